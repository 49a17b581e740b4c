/*
 * Provides the server's time, date ranges, stored parameters, connection settings and the writing
 * of GBK text files. The month and week ranges start from one reading of the database clock, or
 * from a day the caller passes. Ordinary parameters and partner start dates share one table, where
 * the Flag column tells them apart. The partner functions come in two forms: one works on the
 * caller's session, the other takes a pooled connection and calls the first. Connection settings
 * are read from the parameter file and then published as a whole.
 */
#include "logs/uFunctionUitls_ServerTime.h"

#include "CommonFunction.h"
#include "GbkCodec.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "settings/uFunctionUitls_Param.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <stdexcept>

namespace tessaro {

namespace {

const QStringList& DownloadMarks() {
    static const QStringList marks = {"RECEIVE_ORDER_HW", "RECEIVE_ALLOT_HW",  "RECEIVE_REJECT_HW",
                                      "RECEIVE_BOOK_HW",  "RECEIVE_CLIENT_HW", "RECEIVE_PurView_HW",
                                      "receive_book_info"};
    return marks;
}

QDate FirstOfMonth(const QDate& day) {
    return QDate(day.year(), day.month(), 1);
}

QDate LastOfMonth(const QDate& day) {
    return QDate(day.year(), day.month(), GetMaxDay(day.year(), day.month()));
}

// A blank name selects the default parameter file; another name is used as given, untrimmed.
QString ParamFile(const QString& AFileName) {
    return AFileName.trimmed().isEmpty() ? ParamFileName() : AFileName;
}

void WriteFile(const QString& AFileName, const QString& AText, QIODevice::OpenMode AMode) {
    QFile file(AFileName);
    const bool opened = (AMode & QIODevice::Append)
                            ? file.open(AMode)
                            : file.open(AMode, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!opened)
        throw std::runtime_error(("无法写入文件 " + AFileName + ": " + file.errorString()).toStdString());
    // The permissions passed to open apply to a newly created file, so one that existed before
    // gets them here. Appending leaves them as they are.
    if (!(AMode & QIODevice::Append))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = Gbk::encode(AText + QStringLiteral("\r\n"));
    // flush brings out a write error, such as a full disk, while it can still be raised; on
    // closing in the destructor it would go unnoticed.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(("无法写入文件 " + AFileName + ": " + file.errorString()).toStdString());
}

} // namespace

TDateTime GetServerDate(TADOConnection*) {
    const auto rows = DBAccess->OpenDataSet(CurrentSqlDialect().serverTimeQuery());
    if (rows->IsEmpty())
        throw EDBError(QStringLiteral("读取服务器时间失败"));
    const QString text = rows->Fields(0).AsString().trimmed();
    const TDateTime value = QVStrToDateTime(text);
    // A year of 1900 that the text does not start with is taken as a failed conversion; a server
    // that really answers 1900 passes.
    if (value.date().year() == 1900 && !text.startsWith(QStringLiteral("1900")))
        throw EDBError(QStringLiteral("读取服务器时间失败: ") + text);
    return value;
}

// Queries the server on each call, so two calls around midnight can give different days.
QString GetTodayDate(TADOConnection* AConn) {
    return QVDateTimeToStr(GetServerDate(AConn), true).trimmed();
}

QString GetTodayDateTime(TADOConnection* AConn) {
    return QVDateTimeToStr(GetServerDate(AConn), false);
}

// Returns empty text when no handler is set, the request reports failure, the body is blank or the
// conversion raises.
QString GetTodayDateTimeByNet() {
    if (!OnGetMemoryRemoteEvent)
        return {};
    // The raw bytes: the reply is plain text, not an encoded message.
    QByteArray body;
    bool ok = false;
    OnGetMemoryRemoteEvent(www + QStringLiteral("/currTime.html"), body, ok);
    const QString text = ok ? QString::fromLatin1(body).trimmed() : QString();
    if (text.isEmpty())
        return {};
    try {
        return QVDateTimeToStr(GetDateTimeByTime(text), false);
    } catch (const std::exception&) {
        return {};
    }
}

// For an invalid year or month, such as month 13, daysInMonth returns 0.
int GetMaxDay(int AYear, int AMonth) {
    return QDate(AYear, AMonth, 1).daysInMonth();
}

// A count below 1 returns before the server is queried and leaves both dates as they were.
void GetDataAreaByMonth(int ACount, TDateTime& AFromDate, TDateTime& AToDate) {
    if (ACount < 1)
        return;
    GetDataAreaByMonth(GetServerDate(), ACount, AFromDate, AToDate);
}

// The current month counts as one. For 15 March and ACount 3, the end is 31 March, and 1 March
// less two months gives 1 January as the start.
void GetDataAreaByMonth(const TDateTime& AToday, int ACount, TDateTime& AFromDate, TDateTime& AToDate) {
    if (ACount < 1)
        return;
    const QDate today = AToday.date();
    AToDate = TDateTime(LastOfMonth(today));
    AFromDate = TDateTime(FirstOfMonth(today).addMonths(-(ACount - 1)));
}

void GetDataAreaByWeek(int ACount, TDateTime& AFromDate, TDateTime& AToDate) {
    if (ACount < 1)
        return;
    GetDataAreaByWeek(GetServerDate(), ACount, AFromDate, AToDate);
}

// Weeks run from Monday to Sunday and the current one counts. For Wednesday the 15th, dayOfWeek is
// 3, so adding 1 - 3 days gives Monday the 13th; the range ends on Sunday the 19th, and with
// ACount 2 it starts on the 6th.
void GetDataAreaByWeek(const TDateTime& AToday, int ACount, TDateTime& AFromDate, TDateTime& AToDate) {
    if (ACount < 1)
        return;
    const QDate today = AToday.date();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    AToDate = TDateTime(monday.addDays(6));
    AFromDate = TDateTime(monday.addDays(-7 * qint64(ACount - 1)));
}

// Gives an exclusive upper bound that takes in the whole last day, whereas the range functions
// return that last day itself.
TDateTime GetDataAreaEnd(const TDateTime& ADate) {
    return TDateTime(ADate.date().addDays(1));
}

bool IsDownloadMark(const QString& AName) {
    return DownloadMarks().contains(AName.trimmed(), Qt::CaseInsensitive);
}

// A missing row and an empty value both give empty text. Ordinary values come back unchanged;
// download marks are parsed and formatted again as date and time.
QString GetParamValue(const QString& AName) {
    const auto rows =
        DBAccess->OpenDataSet("SELECT Param_Value FROM " + DataTable->GetKX_CONTEXT_PARAM() +
                                  CurrentSqlDialect().noLockHint() + " WHERE Param_Name = :name",
                              {AName});
    if (rows->IsEmpty())
        return {};
    const QString value = rows->Fields(0).AsString();
    if (!IsDownloadMark(AName))
        return value;
    if (value.trimmed().isEmpty())
        return {};
    return GetDateTimeStr(QVStrToDateTime(value), false);
}

void UpdateParamValue(const QString& AName, const QString& AValue) {
    const TSqlBatchItem statement = UpdateParamValueStatement(AName, AValue);
    DBAccess->ExcSql(statement.Sql, statement.Params);
}

// Returns the statement without running it, so that it can join a batch. The Flag condition spares
// rows with a nonzero Flag, the column where partner rows carry their kind. A name without a
// matching row changes nothing, as there is no insert.
TSqlBatchItem UpdateParamValueStatement(const QString& AName, const QString& AValue) {
    return {"UPDATE " + DataTable->GetKX_CONTEXT_PARAM() +
                " SET Param_Value = :value WHERE Param_Name = :name AND (Flag IS NULL OR Flag = 0)",
            {AValue, AName}};
}

// Lookup and write both use the caller's session, and committing is left to the caller. The time
// of ADay is dropped: 14:30 is stored as midnight of that day.
void SavePartnerStartDate(soci::session& ASession, const QString& APartnerID, TPartnerKind AKind,
                          const TDateTime& ADay) {
    const QString table = DataTable->GetKX_CONTEXT_PARAM();
    const QString value = QVDateTimeToStr(ADay, true) + QStringLiteral(" 00:00:00");
    const int flag = static_cast<int>(AKind);
    // Looked up by name and kind: a row of the same partner id under the other kind must not swallow it.
    const auto rows = DBAccess->OpenDataSet(
        ASession, "SELECT 1 FROM " + table + " WHERE Param_Name = :name AND Flag = :flag",
        {APartnerID, flag});
    if (!rows->IsEmpty())
        DBAccess->DoExcSql(ASession,
                           "UPDATE " + table +
                               " SET Param_Value = :value WHERE Param_Name = :name AND Flag = :flag",
                           false, {value, APartnerID, flag});
    else
        DBAccess->DoExcSql(ASession,
                           "INSERT INTO " + table +
                               " (Param_Name, Param_Value, Flag) VALUES (:name, :value, :flag)",
                           false, {APartnerID, value, flag});
}

// conn is declared first so that it outlives the transaction on its session. Commit is reached
// only when lookup and write have not raised.
void SavePartnerStartDate(const QString& APartnerID, TPartnerKind AKind, const TDateTime& ADay) {
    const TPooledConn conn;
    TSessionTransaction transaction(conn.Session());
    SavePartnerStartDate(conn.Session(), APartnerID, AKind, ADay);
    transaction.Commit();
}

// Rows of that id without a kind (Flag NULL or 0) go too; a row with another nonzero Flag stays.
void DeletePartnerStartDate(soci::session& ASession, const QString& APartnerID, TPartnerKind AKind) {
    DBAccess->DoExcSql(ASession,
                       "DELETE FROM " + DataTable->GetKX_CONTEXT_PARAM() +
                           " WHERE Param_Name = :name AND (Flag = :flag OR Flag IS NULL OR Flag = 0)",
                       false, {APartnerID, static_cast<int>(AKind)});
}

void DeletePartnerStartDate(const QString& APartnerID, TPartnerKind AKind) {
    const TPooledConn conn;
    DeletePartnerStartDate(conn.Session(), APartnerID, AKind);
}

// The values are collected in a local object and published last, so a failure on the way leaves
// the settings in use unchanged. A file without the SqlServer section changes nothing either.
void GetDataBaseInfo(const QString& AFileName) {
    QVXmlDocument doc;
    GetParam(doc, ParamFile(AFileName));
    if (ParamSection(doc, u"SqlServer").isNull())
        return;
    const QString engine = GetParamValue(doc, u"SqlServer", u"Engine").trimmed();
    TConnectionSettings settings;
    try {
        // Converting the name to an engine and back raises for an unknown one. The handler logs
        // that name without upload, and the caller gets the general connection failure text.
        settings.Engine = DBEngineName(DBEngineFromName(engine));
    } catch (const std::exception&) {
        if (OnWriteErrorLogEvt) {
            bool result = false;
            OnWriteErrorLogEvt(QStringLiteral("GetDataBaseInfo"), QStringLiteral("GetDataBaseInfo"),
                               QStringLiteral("数据库设置"), QStringLiteral("未知的数据库引擎: ") + engine,
                               false, result);
        }
        throw EDBError(DBConnectFailText);
    }
    settings.Values.Server = GetParamValue(doc, u"SqlServer", u"Server").trimmed();
    settings.Values.User = GetParamValue(doc, u"SqlServer", u"NAME").trimmed();
    settings.Values.Password = GetParamValue(doc, u"SqlServer", u"PassWord").trimmed();
    settings.Values.Database = GetParamValue(doc, u"SqlServer", u"DataBase").trimmed();
    settings.Values.Port = GetParamValue(doc, u"SqlServer", u"ServerPort").trimmed();
    PublishConnectionSettings(settings);
}

// Nothing is published here: GetDataBaseInfo has to read the file for the new values to reach the
// connection settings. Engine is not among the values written.
void SetDataBaseInfo(const QString& AServer, const QString& ADataBase, const QString& AUserName,
                     const QString& APassWord, const QString& AServerPort, const QString& AFileName) {
    ModifyParam(
        [&](QVXmlDocument& doc) {
            // Checked before the first value is set, so a missing section raises with the document
            // unchanged.
            if (ParamSection(doc, u"SqlServer").isNull())
                throw std::runtime_error(
                    QStringLiteral("参数文件中没有数据库设置(Param/SqlServer)").toStdString());
            SetParamValue(doc, u"SqlServer", u"Server", AServer);
            SetParamValue(doc, u"SqlServer", u"DataBase", ADataBase);
            SetParamValue(doc, u"SqlServer", u"NAME", AUserName);
            SetParamValue(doc, u"SqlServer", u"PassWord", APassWord);
            SetParamValue(doc, u"SqlServer", u"ServerPort", AServerPort);
        },
        ParamFile(AFileName));
}

// Both results are cleared first, so a failing read leaves them empty instead of holding old
// addresses. UserEnvir.PluginVersion is set along the way.
void GetServiceInfo(QString& AWww, QString& AClientOrFactoryWww) {
    AWww.clear();
    AClientOrFactoryWww.clear();
    QVXmlDocument doc;
    GetParam(doc, ParamFileName());
    AWww = GetParamValue(doc, u"Service", u"www").trimmed();
    AClientOrFactoryWww = GetParamValue(doc, u"Service", u"ClientOrFactoryWWW").trimmed();
    UserEnvir.PluginVersion = GetParamValue(doc, u"Service", u"Version").trimmed();
}

// fromUserInput completes typed text, such as a host name without a scheme; blank input gives an
// invalid address and raises.
void OpenUrl(const QString& AUrl) {
    const QUrl url = QUrl::fromUserInput(AUrl.trimmed());
    if (!url.isValid() || url.isEmpty())
        throw std::runtime_error(("无效的网址: " + AUrl).toStdString());
    if (!QDesktopServices::openUrl(url))
        throw std::runtime_error(("无法打开网址: " + url.toString()).toStdString());
}

void CreateText(const QString& AFileName, const QString& AText) {
    WriteFile(AFileName, AText, QIODevice::WriteOnly | QIODevice::Truncate);
}

// Opening for append would create a missing file, so its absence is checked first. New files come
// from CreateText, which restricts them to the owner.
void AppendText(const QString& AFileName, const QString& AText) {
    if (!QFile::exists(AFileName))
        throw std::runtime_error(("文件不存在: " + AFileName).toStdString());
    WriteFile(AFileName, AText, QIODevice::WriteOnly | QIODevice::Append);
}

} // namespace tessaro
