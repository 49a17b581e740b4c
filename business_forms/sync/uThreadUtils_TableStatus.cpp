/*
 * Reports to the platform what became of downloaded documents, through a multipart form post. The
 * document code selects the page, the id field and the log texts; SendTableStatus builds and posts
 * the form and returns the reply without judging it. Callers apply the success check themselves,
 * as the thread does before it answers its window. An unknown code is logged and nothing is
 * posted.
 */
#include "uThreadUtils_TableStatus.h"

#include "WindowMessageDispatcher.h"
#include "base/AccessCallUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/uClientComUtils.h"
#include "platform/uReplyCheckUtils.h"
#include "text/uFunctionUitls_Text.h"
#include "uMsgUtils.h"

#include <optional>

namespace tessaro {

namespace {

struct TReportTarget {
    QString Address;
    QString IdField;
    QString Title;
    QString LogType;
};

// The code is trimmed and upper-cased first, so " xs " finds the order page and sends its ids as
// orderId. Two codes may share a page, as GR and YD do.
std::optional<TReportTarget> TargetOf(const QString& ADocType) {
    const QString code = ADocType.trimmed().toUpper();
    if (code == u"XS" || code == u"SD")
        return TReportTarget{QStringLiteral("/orderDone.html"), QStringLiteral("orderId"),
                             QStringLiteral("生成批销单反馈"), QStringLiteral("orderDone")};
    if (code == u"GR" || code == u"YD")
        return TReportTarget{QStringLiteral("/allotDone.html"), QStringLiteral("allotId"),
                             QStringLiteral("生成进货单反馈"), QStringLiteral("allotDone")};
    if (code == u"XT")
        return TReportTarget{QStringLiteral("/rejectDone.html"), QStringLiteral("rejectId"),
                             QStringLiteral("生成退货单反馈"), QStringLiteral("rejectDone")};
    return std::nullopt;
}

TFormDataField FormField(const QString& AName, const QString& AValue) {
    return TFormDataField{AName, AValue.toUtf8(), {}, {}};
}

} // namespace

QString TableStatusTitle(const QString& ADocType) {
    const std::optional<TReportTarget> target = TargetOf(ADocType);
    return target ? target->Title : QString();
}

std::optional<QString> SendTableStatus(const TTableStatusReport& AReport) {
    const std::optional<TReportTarget> target = TargetOf(AReport.DocType);
    if (!target) {
        CreateErrorLogInfo(nullptr, LogKey("TableStatus"), QStringLiteral("TableStatus"),
                           QStringLiteral("单据状态反馈"), "未知的单据类型: " + AReport.DocType, true);
        return std::nullopt;
    }
    try {
        const QString url = www + target->Address + wwwLogInUserOrPassCompress.get();
        const TMultiPartFormDataStream form{
            FormField(target->IdField, AReport.DocIds),
            FormField(QStringLiteral("resultCode"), QString::number(AReport.ResultCode)),
            FormField(QStringLiteral("postscript"), AReport.Postscript),
            FormField(QStringLiteral("ackToken"), AReport.AckToken)};
        QString reply;
        // No reply came, so there is nothing to log as returned and nullopt tells the caller so.
        if (!access::UrlPostMulti(url, form, reply))
            return std::nullopt;
        // Logged whether the platform accepted or refused the report, since the reply has not been
        // checked yet.
        CreateLogInfo(nullptr, LogKey(target->LogType + "(Return)"), target->LogType,
                      target->Title + "反回报文", reply);
        return reply;
    } catch (const std::exception& e) {
        LogFailure(target->LogType, target->Title, e);
        return std::nullopt;
    }
}

TTableStatusThread::TTableStatusThread() {
    SetName(QStringLiteral("TTableStatusThread"));
}

void TTableStatusThread::Run() {
    // Result code 2 needs ids to be worth sending. Other codes go out even without ids, so a
    // report that carries just an AckToken is still sent.
    if (ResultCode == 2 && DocIds.trimmed().isEmpty())
        return;
    const QString title = TableStatusTitle(DocType);
    if (!title.isEmpty())
        SetCaption(title);
    // The values follow the member order of TTableStatusReport. The first four are all strings, so
    // a swap would compile and send them under the wrong form fields.
    const std::optional<QString> reply = SendTableStatus({DocType, DocIds, AckToken, Postscript, ResultCode});
    if (reply && ReplyHandle != 0) {
        TWindowMessage message;
        message.Msg = WM_REFRESH_DATA;
        message.WParam = 10;
        // With a window set, no message is sent when no reply came; LParam 0 means a reply that
        // failed the check.
        message.LParam = CheckUpSuccess(*reply, false) ? 1 : 0;
        SendWindowMessage(ReplyHandle, message);
    }
}

} // namespace tessaro
