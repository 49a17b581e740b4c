/*
 * Turns an error message into a report and posts it to the platform. PostErrorReport scrubs the
 * message, wraps it in the report XML and hands it to the slot OnPostStrRemoteEvent. The report
 * counts as delivered only when both the call and the platform's reply say so.
 */
#include "platform/uErrorReport.h"

#include "CommonFunction.h"
#include "QVXmlDocument.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uReplyCheckUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <QRegularExpression>
#include <exception>

namespace tessaro {

QString ScrubErrorText(const QString& AMessage) {
    static const QRegularExpression sql(
        QStringLiteral(
            R"(\b(?:SELECT\s|INSERT\s+INTO\b|UPDATE\s+\S+\s+SET\b|DELETE\s+FROM\b|EXEC(?:UTE)?\s|)"
            R"(CREATE\s+(?:TABLE|DATABASE|INDEX|VIEW|PROC)|ALTER\s+TABLE\b|DROP\s+(?:TABLE|DATABASE)\b|)"
            R"(MERGE\s+INTO\b|TRUNCATE\s+TABLE\b))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression connection(
        QStringLiteral(R"(\b(host|hostaddr|dbname|user|password|pwd|uid|port|server|database|driver|dsn|)"
                       R"(data source|initial catalog|user id)\s*=\s*(?:'[^']*'|"[^"]*"|[^;\s]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = MaskSecrets(AMessage);
    const QRegularExpressionMatch statement = sql.match(text);
    // Everything from the first statement keyword to the end is dropped, including text that
    // follows the SQL: "Open failed: SELECT * FROM t" becomes "Open failed: [SQL]".
    if (statement.hasMatch())
        text = text.left(statement.capturedStart()).trimmed() + QStringLiteral(" [SQL]");
    // The setting's name stays and its value goes: "server=db1;pwd='a b'" becomes
    // "server=***;pwd=***". Quoted values are matched whole, so a blank inside one leaves no
    // remainder.
    text.replace(connection, QStringLiteral("\\1=***"));
    return text;
}

bool PostErrorReport(const QString& AFunctionName, const QString& AMessage) {
    try {
        if (!OnPostStrRemoteEvent)
            return false;
        const QString xml = CreateErrorLogXML({}, AFunctionName, GetDateTimeStr(TDateTime::now(), false),
                                              ScrubErrorText(AMessage));
        QString reply;
        // Starts false: a call skipped while offline leaves the report to be sent later.
        bool success = false;
        OnPostStrRemoteEvent(www + QStringLiteral("/errorReport.html") + wwwLogInUserOrPassCompress.get(),
                             xml, reply, success, true);
        // The false keeps the check from opening a message box; a successful reply may still bring
        // a new session id.
        return success && CheckUpSuccess(reply, false);
    } catch (const std::exception& e) {
        CreateLogInfoNoSql(QStringLiteral("PostErrorReport"), QStringLiteral("PostErrorReport"), {},
                           QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace tessaro
