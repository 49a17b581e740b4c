/*
 * Fetches the home-page message counters in a background thread and hands them to the main window
 * as one text. Run drives it all: it builds the address, makes the remote call, has the reply
 * parsed and posts the result. A failed call, a stop request or an unusable reply ends the run
 * without a message.
 */
#include "MsgCautionThread.h"

#include "Definition.h"
#include "QVXmlDocument.h"
#include "WindowMessageDispatcher.h"
#include "business/BookCorvell.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uReplyCheckUtils.h"
#include "uMsgUtils.h"

#include <array>

namespace tessaro {

QString UserMessageUrl() {
    // Without a BookBussiness object the dbid parameter is still sent, only empty.
    const QString dbId = BookBussiness ? BookBussiness->GetDBID() : QString();
    return www + QStringLiteral("/userMessage.html") + wwwLogInUserOrPass.get() + QStringLiteral("&dbid=") +
           dbId + QStringLiteral("&appType=") + ErpAppType + QStringLiteral("&appVer=&pluginVer=") +
           UserEnvir.PluginVersion;
}

QString UserMessageCounts(const QString& AReply, bool& APositive) {
    APositive = false;
    if (!CheckUpSuccess(AReply, false))
        return {};
    QVXmlDocument xml;
    xml.readFromString(AReply);
    const QVXmlNode messages = xml.root().child(u"body").child(u"userMessages");
    if (messages.isNull())
        return {};
    std::array<QString, 13> values;
    // A type the reply leaves out reads "0", so the text has thirteen fields at fixed places: type
    // 3 is the third.
    values.fill(QStringLiteral("0"));
    for (const QVXmlNode& message : messages.children(u"message")) {
        bool isType = false;
        const int type = message.attribute(u"messageType").toInt(&isType);
        const QString content = message.attribute(u"messageContent");
        if (!isType || type < 1 || type > 13 || content.isEmpty())
            continue;
        // When a type comes twice, the later content replaces the earlier one.
        values[static_cast<size_t>(type - 1)] = content;
        if (content.toInt() > 0)
            APositive = true;
    }
    return QStringList(values.begin(), values.end()).join(u';');
}

TMsgCautionThread::TMsgCautionThread() {
    SetCaption(QStringLiteral("正在下载首页消息"));
    SetName(QStringLiteral("MsgCautionThread"));
}

void TMsgCautionThread::Run() {
    if (!OnGetStrRemoteEvent)
        return;
    QString reply;
    bool ok = false;
    OnGetStrRemoteEvent(UserMessageUrl(), reply, ok);
    // The stop request is looked at after the call, so a task stopped meanwhile does not reach the
    // window.
    if (!ok || Terminated())
        return;
    bool positive = false;
    const QString counts = UserMessageCounts(reply, positive);
    // A usable reply gives at least "0;0;...;0", so an empty text can only mean an unusable one.
    if (counts.isEmpty())
        return;
    SendWindowMessage(MainFormHandle.load(),
                      TWindowMessage{WM_USER_MESSAGE_COUNTS, 0, 0, counts, std::nullopt});
    if (positive)
        CreateLogInfoNoSql(QStringLiteral("getUserMessages"), QStringLiteral("getUserMessages"),
                           QStringLiteral("首页消息提醒"), reply);
}

} // namespace tessaro
