#pragma once

#include "DateTimeValue.h"
#include "database/uDBUtils.h"

#include <QString>

namespace tessaro {

// Server time. Every business date comes from the database server's clock, so that workstations with
// wrong clocks still stamp documents and marks alike. The connection arguments are not used: every
// query goes through DBAccess. Database failures raise EDBError.

/// The database server's current date and time.
TDateTime GetServerDate(TADOConnection* AConn = nullptr);
/// The server date as "yyyy-mm-dd".
QString GetTodayDate(TADOConnection* AConn = nullptr);
/// The server date-time as "yyyy-mm-dd HH:mm:ss".
QString GetTodayDateTime(TADOConnection* AConn = nullptr);
/// The platform's time as "yyyy-mm-dd HH:mm:ss", fetched from www + "/currTime.html" through the
/// remote-call slot of raw replies; empty on any failure, while offline and while the slot is unbound.
QString GetTodayDateTimeByNet();

/// The number of days of the month.
int GetMaxDay(int AYear, int AMonth);

// Date ranges for list filters. FromDate is the first day at 00:00; ToDate is the last day at 00:00, as the
// date edits show it. Queries take rows from FromDate inclusive up to GetDataAreaEnd(ToDate) exclusive.
// For a count below 1 both outputs stay as they are.

/// The current month and the ACount - 1 months before it, by the server date.
void GetDataAreaByMonth(int ACount, TDateTime& AFromDate, TDateTime& AToDate);
void GetDataAreaByMonth(const TDateTime& AToday, int ACount, TDateTime& AFromDate, TDateTime& AToDate);
/// The current week (Monday to Sunday) and the ACount - 1 weeks before it, by the server date.
void GetDataAreaByWeek(int ACount, TDateTime& AFromDate, TDateTime& AToDate);
void GetDataAreaByWeek(const TDateTime& AToday, int ACount, TDateTime& AFromDate, TDateTime& AToDate);
/// The exclusive end of a range whose last day is ADate: the start of the following day.
TDateTime GetDataAreaEnd(const TDateTime& ADate);

// Context parameters (KX_CONTEXT_PARAM): high-water marks and partner start dates.

/// Partner kinds of the start-date rows.
enum class TPartnerKind : int { Supplier = 1, Client = 2 };

/// The value of the row of that name; empty when there is none. The download marks come back in the
/// compact form yyyyMMddHHmmss of the platform's "since" parameters (a blank mark as empty); every other
/// name as stored.
QString GetParamValue(const QString& AName);
/// True for the names whose value GetParamValue gives in the compact form.
bool IsDownloadMark(const QString& AName);
/// Sets the value of the high-water row of that name; a missing row is not created.
void UpdateParamValue(const QString& AName, const QString& AValue);
/// The statement of UpdateParamValue, for a batch that moves the mark with its data.
TSqlBatchItem UpdateParamValueStatement(const QString& AName, const QString& AValue);
/// Stores the day a partner was matched ("yyyy-mm-dd 00:00:00") in the row of its id and kind.
void SavePartnerStartDate(const QString& APartnerID, TPartnerKind AKind, const TDateTime& ADay);
/// Removes the partner's rows of that kind and those without a kind.
void DeletePartnerStartDate(const QString& APartnerID, TPartnerKind AKind);
/// The same two on a borrowed session, inside the caller's transaction.
void SavePartnerStartDate(soci::session& ASession, const QString& APartnerID, TPartnerKind AKind,
                          const TDateTime& ADay);
void DeletePartnerStartDate(soci::session& ASession, const QString& APartnerID, TPartnerKind AKind);

// SQL Server and service settings in the parameter file. An empty file name means ParamFileName().

/// Reads Param/SqlServer (Server, NAME, PassWord, DataBase, ServerPort), trimmed, into ServerName,
/// UserName, Password, DataBaseName and ServerPort, and Engine into DataBaseEngine ("mssql" when blank),
/// all in one step; without Param or SqlServer nothing changes. An unknown engine is logged and raises
/// "数据库连接失败" with nothing changed.
void GetDataBaseInfo(const QString& AFileName = {});
/// Sets the five SqlServer elements and saves the file (kept in force until it can be written). Raises
/// std::runtime_error when the file has no Param/SqlServer, EParamSaveError when it cannot be read.
void SetDataBaseInfo(const QString& AServer, const QString& ADataBase, const QString& AUserName,
                     const QString& APassWord, const QString& AServerPort, const QString& AFileName = {});
/// Clears both, then reads Param/Service www and ClientOrFactoryWWW into them and Version into
/// UserEnvir.PluginVersion.
void GetServiceInfo(QString& AWww, QString& AClientOrFactoryWww);

// Desktop and files.

/// Shows the address with the desktop's URL opener. Raises std::runtime_error when the address is no
/// valid URL or nothing could open it.
void OpenUrl(const QString& AUrl);
/// Creates or replaces the file with the text and CR LF, in GBK, readable by the user only. Raises
/// std::runtime_error on any file error.
void CreateText(const QString& AFileName, const QString& AText);
/// Appends the text and CR LF, in GBK, to an existing file. Raises std::runtime_error when the file does
/// not exist or cannot be written.
void AppendText(const QString& AFileName, const QString& AText);

} // namespace tessaro
