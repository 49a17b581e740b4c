/*
 * Builds, cleans and posts the report of one error. PostErrorReport drives the rest:
 * ScrubErrorText cuts the message first, CreateErrorLogXML wraps the result in the request
 * envelope and logs it, and the bound slot sends it. CreateErrorLogXML does no scrubbing itself,
 * so a direct caller must pass text that is fit to be logged and sent. It logs and rethrows its
 * failures, which PostErrorReport turns into false.
 */
#include "uErrorReport.h"

#include "BusinessParamUtils.h"
#include "CommonFunction.h"
#include "QVXmlDocument.h"
#include "uClientComUtils.h"
#include "uFunctionUitls_Log.h"
#include "uFunctionUitls_Text.h"
#include "uReplyCheckUtils.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>
#include <exception>

namespace tessaro {

namespace {

// The envelope of a request: "message" with its "head", and the "body" returned.
QVXmlNode CreateEnvelope(QVXmlDocument& AXml) {
    QVXmlNode root = AXml.createRoot(u"message");
    root.setAttribute(u"version", XMLVersion);
    QVXmlNode head = root.appendChild(u"head");
    head.setAttribute(u"successful", QStringLiteral("1"));
    head.setAttribute(u"errorCode", {});
    head.setAttribute(u"currTime", {});
    head.setAttribute(u"sessionId", CurrentSessionID());
    head.setAttribute(u"erpName", UserEnvir.ERPName);
    head.setAttribute(u"erpVersion", UserEnvir.ERPVersion);
    head.setAttribute(u"pluginName", UserEnvir.PluginName);
    head.setAttribute(u"pluginVersion", UserEnvir.PluginVersion);
    // The caller gets "body" rather than the root, and hangs its own content below it.
    return root.appendChild(u"body");
}

QString CData(const QString& AText) {
    QString text = AText;
    // The end mark inside the text would close the section early, so it is split over two
    // sections: "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>", which a parser reads back as
    // "a]]>b".
    text.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
    return QStringLiteral("<![CDATA[") + text + QStringLiteral("]]>");
}

} // namespace

QString CreateErrorLogXML(const QString& AClassName, const QString& AFunctionName, const QString& AErrorTime,
                          const QString& AMessage) {
    // Taken before the try block, so that the success entry and the failure entry can both use it.
    const QString logID = QStringLiteral("ErrorLogPost") + QString::number(GetRandomCount(1));
    try {
        // Read afresh for each report; kept local so that no worker writes the shared UserEnvir.
        const QString osName = QSysInfo::prettyProductName();
        const QString osVersion = QSysInfo::productVersion();
        const QString computer = QSysInfo::machineHostName();

        QVXmlDocument xml;
        QVXmlNode reports = CreateEnvelope(xml).appendChild(u"errorReports");
        reports.setAttribute(u"osName", osName + QStringLiteral("  (") + computer + u')');
        reports.setAttribute(u"osVersion", osVersion);
        reports.setAttribute(u"erpName", UserEnvir.ERPName);
        // Version "5.2" with serial "17" is written as "5.2(17)"; the head carries the version
        // without the serial.
        reports.setAttribute(u"erpVersion", UserEnvir.ERPVersion + u'(' + UserEnvir.ERPVersionSerial + u')');
        reports.setAttribute(u"pluginName", UserEnvir.PluginName);
        reports.setAttribute(u"pluginVersion", UserEnvir.PluginVersion);
        QVXmlNode item = reports.appendChild(u"item");
        item.setAttribute(u"className", AClassName);
        item.setAttribute(u"functionName", AFunctionName);
        item.setAttribute(u"errorTime", AErrorTime);
        // The writer knows no CDATA: a marker that cannot occur in the text takes its place.
        const QString marker = QStringLiteral("CDATA-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        item.setText(marker);
        QString text = xml.writeToString();
        // The message goes in after the document is serialised, so the writer does not escape it
        // and CData alone decides its form.
        text.replace(marker, CData(AMessage));
        CreateLogInfo(nullptr, logID, QStringLiteral("CreateErrorLogXML"), QStringLiteral("上传错误信息"),
                      text);
        return text;
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, logID, QStringLiteral("CreateErrorLogXML"),
                           QStringLiteral("上传错误信息"), QString::fromUtf8(e.what()), true);
        throw;
    }
}

QString ScrubErrorText(const QString& AMessage) {
    // The patterns ask for more than a keyword, to spare ordinary prose: "Selected" lacks the
    // space after SELECT, and "Update failed" lacks a table name followed by SET.
    static const QRegularExpression sql(
        QStringLiteral(
            R"(\b(?:SELECT\s|INSERT\s+INTO\b|UPDATE\s+\S+\s+SET\b|DELETE\s+FROM\b|EXEC(?:UTE)?\s|)"
            R"(CREATE\s+(?:TABLE|DATABASE|INDEX|VIEW|PROC)|ALTER\s+TABLE\b|DROP\s+(?:TABLE|DATABASE)\b|)"
            R"(MERGE\s+INTO\b|TRUNCATE\s+TABLE\b))"),
        QRegularExpression::CaseInsensitiveOption);
    // The quoted forms are tried before the bare one, so a semicolon inside quotes stays part of
    // the value: "server = db1; pwd='a;b'" becomes "server=***; pwd=***".
    static const QRegularExpression connection(
        QStringLiteral(R"(\b(host|hostaddr|dbname|user|password|pwd|uid|port|server|database|driver|dsn|)"
                       R"(data source|initial catalog|user id)\s*=\s*(?:'[^']*'|"[^"]*"|[^;\s]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = MaskSecrets(AMessage);
    const QRegularExpressionMatch statement = sql.match(text);
    // Everything from the first statement to the end is dropped, since the end of the SQL cannot
    // be told from the text after it: "Save failed: SELECT * FROM t" becomes "Save failed: [SQL]".
    // Settings after that point go with it, so the next step only has to mask those before it.
    if (statement.hasMatch())
        text = text.left(statement.capturedStart()).trimmed() + QStringLiteral(" [SQL]");
    text.replace(connection, QStringLiteral("\\1=***"));
    return text;
}

bool PostErrorReport(const QString& AFunctionName, const QString& AMessage) {
    try {
        // Leaves before the document is built, so an unbound slot causes no log entry either.
        if (!OnPostStrRemoteEvent)
            return false;
        const QString xml = CreateErrorLogXML({}, AFunctionName, GetDateTimeStr(TDateTime::now(), false),
                                              ScrubErrorText(AMessage));
        QString reply;
        // Starts false: a call skipped while offline leaves the report to be sent later.
        bool success = false;
        OnPostStrRemoteEvent(www + QStringLiteral("/errorReport.html") + wwwLogInUserOrPassCompress.get(),
                             xml, reply, success, true);
        // Both are needed: the call must have gone through and the reply must report acceptance.
        // The reply is not examined when the call failed.
        return success && CheckUpSuccess(reply, false);
    } catch (const std::exception& e) {
        CreateLogInfoNoSql(QStringLiteral("PostErrorReport"), QStringLiteral("PostErrorReport"), {},
                           QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace tessaro
