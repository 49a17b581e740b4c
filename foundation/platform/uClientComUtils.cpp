/*
 * Defines the process-wide variables that other units share. Those of type TSharedText take a lock
 * for each read and write, while the plain QString ones have none, so a write to one of them must
 * not overlap its use on another thread.
 */
#include "platform/uClientComUtils.h"

namespace tessaro {

TUserEnvir UserEnvir;
QString www;
QString TempWWW;
QString LogInUserName;
QString OldLogInUserName;
QString LogInPassWord;
TSharedText wwwLogInUserOrPass;
TSharedText wwwLogInUserOrPassCompress;
TSharedText SessionIDParam;
bool IsChangeUser = false;
QString UserName, Password, DataBaseName, ServerName, ServerPort;
QString DataBaseEngine = QStringLiteral("mssql");
TSharedText Station, StationName;
TSharedText StockCode, StockName;
TSharedText JHType, OrderType;
TSharedText OpID, OpName, OpDepartID;
TSharedText CheckAccount, AutoAddBook;
TSharedText IsSound, MsgSound, AutoLoadTableRemind;
QString LookNoMatch, DeskPicFilePath, PicIsStretch;
QString OldCompanyID;
QString QVSetUpDateTime;
QString ApplicatonTitle;
// Atomic, so a loop on another thread can poll the stop request without taking a lock.
std::atomic<bool> IsStopAllThread{false};
bool IsMainProcessTerm = false;
bool IsCheckUpdate = false;
QString XMLVersion = QStringLiteral("1");
QString ErpCompanyIDConst = QStringLiteral("ErpCompanyID");
QString SetUpTempFileName = QStringLiteral("OrdwickSetUp");

} // namespace tessaro
