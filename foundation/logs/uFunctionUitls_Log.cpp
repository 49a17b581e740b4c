/*
 * Stores the message and error logs in database tables and in dated GBK trace files, passing each
 * message through MaskSecrets first. A message entry goes to its table and then to a file of its
 * own, while the NoSql variant appends to a file shared by the entries of a key and day. An error
 * entry goes to its table and may then be uploaded and marked as sent; when the insert fails, it
 * goes to the day's error file instead. A thread-local flag keeps one upload from starting
 * another.
 */
#include "logs/uFunctionUitls_Log.h"

#include "CommonFunction.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"
#include "platform/uErrorReport.h"
#include "settings/uAppPaths.h"
#include "text/uFunctionUitls_Text.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace tessaro {

namespace {

// Set while this thread uploads an error report: errors met on the way are recorded, not reported.
thread_local bool t_reporting = false;

// Keeps t_reporting set while it lives, also when the upload raises. CreateErrorLogInfo opens a
// scope only when the flag is clear, so resetting to false restores the earlier state. A copy's
// destructor would clear the flag too early, hence no copying.
class TReportingScope {
public:
    TReportingScope() { t_reporting = true; }
    ~TReportingScope() { t_reporting = false; }
    TReportingScope(const TReportingScope&) = delete;
    TReportingScope& operator=(const TReportingScope&) = delete;
};

constexpr QFileDevice::Permissions kOwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// QDir::mkdir makes one level and no parents, so the folder above must exist; EnsureTraceFolder
// therefore creates the root before the day's folder.
void EnsureFolder(const QString& AFolder) {
    QDir dir(AFolder);
    if (dir.exists())
        return;
    if (!QDir().mkdir(AFolder, kOwnerFolder))
        throw std::runtime_error(QStringLiteral("创建文件夹失败").toStdString());
}

// "XmlNode" and the day's folder, created readable by the user only.
QString EnsureTraceFolder(const QString& ADay) {
    const QString root = AppDataPath(QStringLiteral("XmlNode"));
    EnsureFolder(root);
    const QString dayFolder = root + u'/' + ADay;
    EnsureFolder(dayFolder);
    return dayFolder;
}

// Goes to Qt's warning output instead of the error log, so that a writer whose work failed does
// not call the writers again.
void Report(const char* AWriter, const std::exception& AError) {
    qWarning().noquote() << AWriter << QString::fromUtf8(AError.what());
}

// ARoutine is stored in MESSAGE_Type. The values follow the placeholders, with the title before
// the routine, unlike this function's own parameters.
void InsertLogRow(const QString& ATable, const QString& ALogID, const QString& ARoutine,
                  const QString& ATitle, const QString& AMessage, bool AWithFlag) {
    if (AWithFlag)
        DBAccess->ExcSql("INSERT INTO " + ATable +
                             " (LOG_ID, MessageTitle, MESSAGE_Type, MESSAGE, Flag) "
                             "VALUES (:id, :title, :routine, :message, :flag)",
                         {ALogID, ATitle, ARoutine, AMessage, static_cast<int>(TErrorUploadFlag::NotSent)});
    else
        DBAccess->ExcSql("INSERT INTO " + ATable +
                             " (LOG_ID, MessageTitle, MESSAGE_Type, MESSAGE) "
                             "VALUES (:id, :title, :routine, :message)",
                         {ALogID, ATitle, ARoutine, AMessage});
}

// Trace files are written in GBK; a logged document that declares another encoding (the platform's
// replies say utf-8) is declared as what the file holds, so that it reads back as it was.
QString AsWritten(const QString& AText) {
    // Group 1 keeps the text up to the equals sign and group 2 the quote character, so
    // encoding='utf-8' becomes encoding='gbk' and the rest of the declaration stays.
    static const QRegularExpression declaration(
        QStringLiteral(R"((<\?xml\b[^?>]*?\bencoding\s*=\s*)(["'])[^"']*\2)"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = AText;
    text.replace(declaration, QStringLiteral("\\1\\2gbk\\2"));
    return text;
}

// Appends one dashed-header entry to the day's file of the key (local date), creating it with the first.
void AppendTraceEntry(const QString& AFileKey, const QString& ARoutine, const QString& AText) {
    // One reading of the clock gives both the file's day and the header's time, so an entry
    // written around midnight matches the date of its file.
    const TDateTime now = TDateTime::now();
    const QString day = QVDateTimeToStr(now, true);
    EnsureTraceFolder(day);
    const QString entry =
        TraceHeaderLine(QVDateTimeToStr(now, false), ARoutine) + QStringLiteral("\r\n") + AsWritten(AText);
    const QString file = TraceFileName(AFileKey, day);
    // AppendText refuses a missing file and CreateText would wipe an existing one, hence the
    // choice.
    if (QFile::exists(file))
        AppendText(file, entry);
    else
        CreateText(file, entry);
}

QString ErrorLogFileKey() {
    return QStringLiteral("ErrorLog");
}

} // namespace

QString ErrorLogFileName(const QString& ADay) {
    return TraceFileName(ErrorLogFileKey(), ADay);
}

// Builds the path without creating anything. The key "../x" becomes ".._x" in the loop and "_._x"
// after the check of its first character, so it remains a plain name inside the day's folder.
QString TraceFileName(const QString& AKey, const QString& ADay) {
    QString key = AKey.trimmed();
    for (QChar& c : key)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'))
            c = u'_';
    if (key.startsWith(u'.'))
        key[0] = u'_';
    return AppDataPath(QStringLiteral("XmlNode")) + u'/' + ADay + u'/' + key + u'_' + ADay +
           QStringLiteral(".xml");
}

QString TraceHeaderLine(const QString& ADateTime, const QString& ARoutine) {
    return QStringLiteral("-----------------------") + ADateTime + u' ' + ARoutine +
           QStringLiteral("-----------------------");
}

// Quoted values come first: password="a b" becomes password="***", which the second pattern leaves
// alone because its value cannot start with a quote. Unquoted, sessionId=abc&x=1 becomes
// sessionId=***&x=1. The current session id and digest follow; an empty one is skipped, since an
// empty search text matches between characters and would fill the text with asterisks.
QString MaskSecrets(const QString& AText) {
    static const QRegularExpression parameter(QStringLiteral(R"(((?:password|sessionId)=)[^&;#\s"'<>]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(
        QStringLiteral(R"(((?:password|sessionId)\s*=\s*)(["'])[^"']*\2)"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = AText;
    masked.replace(attribute, QStringLiteral("\\1\\2***\\2"));
    masked.replace(parameter, QStringLiteral("\\1***"));
    // A session id or digest stays secret whatever its length; a short one may mask a few more letters.
    for (const QString& secret : {CurrentSessionID().trimmed(), LogInPassWord.trimmed()})
        if (!secret.isEmpty())
            masked.replace(secret, QStringLiteral("***"));
    return masked;
}

// The row is written before the file within one try block, so when the insert or the query for the
// server date fails, no trace file is written.
bool CreateLogInfo(TADOConnection*, const QString& ALogID, const QString& ARoutine, const QString& ATitle,
                   const QString& AMessage) {
    if (AMessage.trimmed().isEmpty() || ALogID.trimmed().isEmpty())
        return true;
    try {
        const QString message = MaskSecrets(AMessage);
        InsertLogRow(DataTable->GetT_MSG_LOG(), ALogID, ARoutine, ATitle, message, false);
        const QString day = GetTodayDate();
        EnsureTraceFolder(day);
        CreateText(TraceFileName(ALogID, day), AsWritten(message));
    } catch (const std::exception& e) {
        Report("CreateLogInfo", e);
    }
    return true;
}

bool CreateLogInfoNoSql(const QString& AFileKey, const QString& ARoutine, const QString&,
                        const QString& AMessage) {
    if (AMessage.trimmed().isEmpty())
        return true;
    try {
        AppendTraceEntry(AFileKey, ARoutine, MaskSecrets(AMessage));
    } catch (const std::exception& e) {
        Report("CreateLogInfoNoSql", e);
    }
    return true;
}

// The inner try covers the table entry alone. If the fallback file fails as well, that exception
// leaves the inner handler and ends as a warning in the outer one.
bool CreateErrorLogInfo(TADOConnection*, const QString& ALogID, const QString& ARoutine,
                        const QString& ATitle, const QString& AMessage, bool AUpError) {
    if (AMessage.trimmed().isEmpty())
        return true;
    try {
        const QString message = MaskSecrets(AMessage);
        QString table;
        try {
            // Turns missing database objects into an exception, so that the entry takes the same
            // way to the day's file as a failed insert.
            if (!DataTable || !DBAccess)
                throw std::runtime_error(QStringLiteral("没有数据库").toStdString());
            table = DataTable->GetT_Error_LOG();
            InsertLogRow(table, ALogID, ARoutine, ATitle, message, true);
        } catch (const std::exception& e) {
            // The table cannot take the entry (database unreachable, no local database yet): the day's
            // error file keeps it, so that an outage leaves a trace. Such an entry is not reported.
            AppendTraceEntry(ErrorLogFileKey(), ARoutine,
                             MaskSecrets(ALogID.trimmed() + u' ' + ATitle) + QStringLiteral("\r\n") +
                                 message + QStringLiteral("\r\n") + QStringLiteral("未能写入错误日志表：") +
                                 MaskSecrets(QString::fromUtf8(e.what())));
            return true;
        }
        // An error met during an upload ends here: its row stays NotSent and no second report
        // starts within the first.
        if (!AUpError || t_reporting)
            return true;
        bool accepted = false;
        {
            TReportingScope scope;
            accepted = PostErrorReport(ARoutine, AMessage);
        }
        // The row is found by LOG_ID, so the id must be unique for this entry alone to change. A
        // rejected report leaves it at NotSent.
        if (accepted)
            DBAccess->ExcSql("UPDATE " + table + " SET Flag = :flag WHERE LOG_ID = :id",
                             {static_cast<int>(TErrorUploadFlag::Sent), ALogID});
    } catch (const std::exception& e) {
        Report("CreateErrorLogInfo", e);
    }
    return true;
}

QString LogKey(const QString& ARoutine) {
    return ARoutine + QString::number(GetRandomCount(1));
}

// what() is read as UTF-8, which is also what toStdString produces for the exceptions raised here.
QString FailureText(const std::exception& AError) {
    if (const auto* db = dynamic_cast<const EDBError*>(&AError))
        return db->Message();
    return QString::fromUtf8(AError.what());
}

void LogFailure(const QString& ARoutine, const QString& ATitle, const std::exception& AError, bool AUpError) {
    CreateErrorLogInfo(nullptr, LogKey(ARoutine), ARoutine, ATitle, FailureText(AError), AUpError);
}

// AFuncName only feeds the key; ALogType is what ends up in MESSAGE_Type.
TWriteErrorLogEvent ErrorLogWriterEvent() {
    return [](const QString& AFuncName, const QString& ALogType, const QString& ALogTitle,
              const QString& ALogMessage, bool AUpError, bool& AResult) {
        AResult = CreateErrorLogInfo(nullptr, LogKey(AFuncName), ALogType, ALogTitle, ALogMessage, AUpError);
    };
}

TWriteMessageLogEvent MessageLogWriterEvent() {
    return [](const QString& AFuncName, const QString& ALogType, const QString& ALogTitle,
              const QString& ALogMessage, bool& AResult) {
        AResult = CreateLogInfo(nullptr, LogKey(AFuncName), ALogType, ALogTitle, ALogMessage);
    };
}

// The id is used as given, without LogKey, so keeping it unique is up to the caller.
void WriteDBErrorLog(const QString& ALogID, const QString& ARoutine, const QString& ATitle,
                     const QString& AMessage, bool AUpload) {
    CreateErrorLogInfo(nullptr, ALogID, ARoutine, ATitle, AMessage, AUpload);
}

// AResult comes back true even when writing failed, so it cannot serve as a check of success.
void WriteErrorLogEvent(const QString& ALogID, const QString& ARoutine, const QString& ATitle,
                        const QString& AMessage, bool AUpError, bool& AResult) {
    AResult = CreateErrorLogInfo(nullptr, ALogID, ARoutine, ATitle, AMessage, AUpError);
}

void WriteMessageLogEvent(const QString& ALogID, const QString& ARoutine, const QString& ATitle,
                          const QString& AMessage, bool& AResult) {
    AResult = CreateLogInfo(nullptr, ALogID, ARoutine, ATitle, AMessage);
}

} // namespace tessaro
