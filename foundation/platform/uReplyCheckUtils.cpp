/*
 * Reads the head of the platform's replies and acts on it: a success can renew the session id, a
 * failure has its code turned into a text for the user. The two CheckUpSuccess forms differ on
 * replies they cannot read: the short one returns false, the log-in one lets the exception reach
 * its caller. Both end their error path in ErrShowMessage, which also asks for an update check on
 * a version mismatch. GetXMLDateTime takes the platform's time from the same head.
 */
#include "platform/uReplyCheckUtils.h"

#include "CommonFunction.h"
#include "ConvertError.h"
#include "Definition.h"
#include "QVXmlDocument.h"
#include "WindowMessageDispatcher.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "uMsgUtils.h"

#include <QHash>

namespace tessaro {
namespace {

constexpr int kVersionMismatch = 998;

// Built once, on the first call. A code that is not listed, such as 105, yields an empty string,
// which ErrShowMessage treats as nothing to show.
const QHash<int, QString>& errorTexts() {
    static const QHash<int, QString> texts = {
        {100, QStringLiteral("用户名或密码不正确,请使用Tessaro账户及密码登录")},
        {101, QStringLiteral("商家帐号未激活")},
        {102, QStringLiteral("商家未通过审核")},
        {103, QStringLiteral("商家帐户被锁定")},
        {104, QStringLiteral("用户名不存在,请使用Tessaro账户及密码登录")},
        {106, QStringLiteral("该用户已停用")},
        {200, QStringLiteral(
                  "超过一次最多下载的5000本图书的限制。必须让用户通过过滤条件的设置，缩小下载图书的范围")},
        {201, QStringLiteral("下载图书的数据源为空")},
        {202, QStringLiteral("业务数据异常（必要字段缺失）")},
        {203, QStringLiteral("解压失败")},
        {204, QStringLiteral("xml数据格式异常")},
        {205, QStringLiteral("上传数据为空")},
        {206, QStringLiteral("元素名称不正确")},
        {207, QStringLiteral("successful 字段不为1（或者找不到successful字段）")},
        {208, QStringLiteral("不允许下载指定商家的图书，因为该商家不是您的供应商")},
        {300, QStringLiteral("创建“我发出的配货单”错误码")},
        {301, QStringLiteral("创建“我发出的退货单”错误码")},
        {302, QStringLiteral("创建图书库存错误码")},
        {303, QStringLiteral("查询我收到的报订单异常")},
        {304, QStringLiteral("查询我收到的配货单异常")},
        {305, QStringLiteral("查询我收到的退货单异常")},
        {311, QStringLiteral("已有配货单正在上传中，请稍候再试!")},
        {312, QStringLiteral("已有退货单正在上传中，请稍候再试!")},
        {316, QStringLiteral("征订书目已被供应商删除")},
        {998, QStringLiteral("当前Kelmar交互系统与网站版本不一致，需要升级!")},
        {999, QStringLiteral("未知异常")},
    };
    return texts;
}

QVXmlNode headOf(const QVXmlDocument& AXml) {
    return AXml.root().child(u"head");
}

// Decimal only: " 998 " gives 998, while a blank or non-numeric code throws instead of passing for
// code 0.
int errorCodeOf(const QVXmlNode& AHead) {
    const QString text = AHead.attribute(u"errorCode").trimmed();
    bool ok = false;
    const int code = text.toInt(&ok, 10);
    if (!ok)
        throw EConvertError("'" + text.toStdString() + "' is not a valid integer value");
    return code;
}

// Clears the flag however the box ends.
class TMessageShownScope {
public:
    // The flag is a plain bool, not a counter: if two scopes were nested, the end of the inner one
    // would clear it for both.
    TMessageShownScope() { IsMainProcessTerm = true; }
    ~TMessageShownScope() { IsMainProcessTerm = false; }
    TMessageShownScope(const TMessageShownScope&) = delete;
    TMessageShownScope& operator=(const TMessageShownScope&) = delete;
};

} // namespace

bool CheckUpSuccess(const QString& AReply, bool AShow) {
    if (AReply.trimmed().isEmpty())
        return false;
    // The try also covers ChangeSessionID and the message box, so a std::exception from either of
    // them ends as false too.
    try {
        QVXmlDocument doc;
        doc.readFromString(AReply);
        const QVXmlNode head = headOf(doc);
        if (head.isNull())
            return false;
        const QString successful = head.attribute(u"successful").trimmed();
        if (successful == u"1") {
            const QString sessionId = head.attribute(u"sessionId").trimmed();
            // Only a non-blank id is taken, so a reply without one leaves the current session
            // alone.
            if (!sessionId.isEmpty())
                ChangeSessionID(sessionId);
            return true;
        }
        // Values other than "1" and "0" fall through to false without a message.
        if (successful == u"0") {
            QString text;
            ErrShowMessage(errorCodeOf(head), AShow, text);
        }
    } catch (const std::exception&) {
        // An unreadable reply is a failed call; the caller logs it with its own context.
    }
    return false;
}

bool CheckUpSuccess(const QString& AReply, bool AFill, QString& AWebsiteName) {
    QVXmlDocument doc;
    doc.readFromString(AReply);
    const QVXmlNode head = headOf(doc);
    const QString successful = head.attribute(u"successful").trimmed();
    if (successful == u"1") {
        // Without AFill the reply is only judged: the session id, LogInInfo and AWebsiteName keep
        // their values.
        if (AFill) {
            const QVXmlNode user = doc.root().child(u"body").child(u"user");
            ChangeSessionID(head.attribute(u"sessionId").trimmed());
            LogInInfo.companyId = user.attribute(u"companyId").trimmed();
            LogInInfo.companyType = user.attribute(u"companyType").trimmed();
            LogInInfo.companyName = user.attribute(u"companyName").trimmed();
            LogInInfo.userId = user.attribute(u"userId").trimmed();
            LogInInfo.isAdmin = user.attribute(u"isAdmin").trimmed();
            LogInInfo.isP2P = user.attribute(u"isP2P").trimmed();
            AWebsiteName = user.attribute(u"b2cWebsiteName").trimmed();
        }
        return true;
    }
    if (successful == u"0") {
        QString text;
        // The box is requested whatever AFill says, so this form belongs on the user-interface
        // thread.
        ErrShowMessage(errorCodeOf(head), true, text);
    }
    return false;
}

TDateTime GetXMLDateTime(const QString& AReply) {
    QVXmlDocument doc;
    doc.readFromString(AReply);
    const QVXmlNode head = headOf(doc);
    if (head.isNull())
        throw EConvertError("the reply has no head");
    return GetDateTimeByTime(head.attribute(u"currTime").trimmed());
}

void ErrShowMessage(int ACode, bool AShow, QString& AText) {
    // Set before AShow is looked at, so a caller that wants no box still gets the text.
    AText = errorTexts().value(ACode);
    if (!AShow || AText.isEmpty())
        return;
    // Needs its name: an unnamed temporary would be destroyed at once and clear the flag before
    // the box opens.
    const TMessageShownScope shown;
    if (!OnShowMessageEvent)
        return;
    OnShowMessageEvent(AText);
    // Comes after the slot has returned, so the text is shown before the update check is
    // requested. With no slot bound, no check is requested either.
    if (ACode == kVersionMismatch)
        PostWindowMessage(MainFormHandle.load(), WM_CHECK_UPDATE_NOW, 1, 0);
}

} // namespace tessaro
