/*
 * Holds the worker threads that put one request to the platform and hand the raw reply to a
 * window. Callers set a thread's public fields before it starts; Run picks the method name and
 * parameters from them, posts, and sends the reply text as a window message when the call
 * succeeded. The two lookup functions keep the differences between the kinds in tables, so the Run
 * methods stay the same for each kind. The partner download differs: it leaves the work to
 * BaseAccess and sends no message.
 */
#include "uThreadUtils_Requests.h"

#include "WindowMessageDispatcher.h"
#include "base/AccessManagerGlobals.h"
#include "base/BaseAccessUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "uMsgUtils.h"

#include <QStringList>
#include <optional>

namespace tessaro {

namespace {

// What varies between the status queries: the remote method, the name of its id parameter, and the
// title and type used for the log.
struct TStatusQuery {
    QString Method;
    QString Param;
    QString Title;
    QString LogType;
};

// Returns nullopt for a kind that has no status query, which makes the thread end without a call.
// A new kind needs an entry here.
std::optional<TStatusQuery> StatusQueryOf(TLoadTableStatusType AKind) {
    switch (AKind) {
    case lttOrderStatus:
        return TStatusQuery{QStringLiteral("receiveorder.status.get"), QStringLiteral("orderIds"),
                            QStringLiteral("取收到的报订单状态"), QStringLiteral("GetReceiveOrderStatus")};
    case lttUpPxStatus:
        return TStatusQuery{QStringLiteral("sendallot.status.get"), QStringLiteral("allotIds"),
                            QStringLiteral("取发出的进货单状态"), QStringLiteral("GetUpAllotStatus")};
    case lttUpTHStatus:
        return TStatusQuery{QStringLiteral("sendreject.status.get"), QStringLiteral("rejectIds"),
                            QStringLiteral("取发出的退货单状态"), QStringLiteral("GetUpTHStatus")};
    default:
        return std::nullopt;
    }
}

// Passes the reply on unparsed in LText. WParam tells the window what is answered: 0 for table
// states and book categories, 1 to 5 for registration checks.
void SendText(THandle ATarget, unsigned AMsg, qintptr AWParam, const QString& AText) {
    TWindowMessage message;
    message.Msg = AMsg;
    message.WParam = AWParam;
    message.LText = AText;
    SendWindowMessage(ATarget, message);
}

// Names and values are parallel lists: the value at a position belongs to the name at the same
// position. With no handler installed the result is false and the reply empty, which callers treat
// like a failed call.
bool PostLarge(const QString& AMethod, QStringList ANames, QStringList AValues, QString& AReply) {
    bool success = false;
    AReply.clear();
    if (OnPostStrRemoteByLoargeEventEx)
        OnPostStrRemoteByLoargeEventEx(AMethod, ANames, AValues, AReply, success, true, {});
    return success;
}

// How one registration field is checked: its name on the platform, whether the company id may go
// along, the code the form gets back and the suffix of the log name.
struct TRegistField {
    QString FieldName;
    bool WithCompany;
    int ReplyCode;
    QString LogName;
};

// The reply codes are how the form tells the answers apart, so they must stay distinct and in step
// with the form's handler.
std::optional<TRegistField> RegistFieldOf(TCheckRegistInfoType AType) {
    switch (AType) {
    case crUserName:
        return TRegistField{QStringLiteral("userName"), false, 1, QStringLiteral("UserName")};
    case crMail:
        return TRegistField{QStringLiteral("email"), true, 2, QStringLiteral("EMail")};
    case crCompanyName:
        return TRegistField{QStringLiteral("companyName"), true, 3, QStringLiteral("CompanyName")};
    case crTelephone:
        return TRegistField{QStringLiteral("telephone"), true, 4, QStringLiteral("telephone")};
    case crInviteCode:
        return TRegistField{QStringLiteral("inviteCode"), true, 5, QStringLiteral("InviteCode")};
    default:
        return std::nullopt;
    }
}

} // namespace

TLoadTableStatus::TLoadTableStatus() {
    SetCaption(QStringLiteral("正在下载单据状态"));
    SetName(QStringLiteral("TLoadTableStatus"));
}

void TLoadTableStatus::Run() {
    // Blanks count as empty here, but DocIds itself is sent as it was set.
    if (DocIds.trimmed().isEmpty())
        return;
    const std::optional<TStatusQuery> query = StatusQueryOf(StatusType);
    if (!query)
        return;
    QString reply;
    const bool success = PostLarge(query->Method, {query->Param}, {DocIds}, reply);
    CreateLogInfoNoSql(query->LogType, query->LogType, query->Title, reply);
    if (success)
        SendText(ReplyHandle, WM_REFRESH_TABLE_STATUS, 0, reply);
}

TCheckRegistInfo::TCheckRegistInfo() {
    SetName(QStringLiteral("TCheckRegistInfo"));
}

void TCheckRegistInfo::Run() {
    const std::optional<TRegistField> field = RegistFieldOf(CheckType);
    // Pairs keep a ";" or "=" in the typed value from adding a parameter to the signed call.
    TRouterParams params;
    int replyCode = 0;
    QString logName;
    if (field) {
        params.Add(QStringLiteral("fieldName"), field->FieldName);
        params.Add(QStringLiteral("fieldValue"), CheckValue);
        // The id goes along when the field allows it, the company is being edited and an id is
        // known. Editing an e-mail address thus sends fieldName "email", fieldValue and companyId
        // and answers with code 2; a user name check never carries the id.
        if (field->WithCompany && IsModify && !LogInInfo.companyId.isEmpty())
            params.Add(QStringLiteral("companyId"), LogInInfo.companyId);
        replyCode = field->ReplyCode;
        logName = field->LogName;
    }
    QString reply;
    bool success = false;
    if (OnPostStrRemoteEventEx)
        OnPostStrRemoteEventEx(QStringLiteral("company.available.check"), params, reply, success, true);
    CreateLogInfoNoSql("AvailableCheck" + logName, "AvailableCheck" + logName,
                       QStringLiteral("判断商家注册的信息是否可用"), reply);
    if (success)
        SendText(FormHandle, WM_REFRESH_DATA, replyCode, reply);
}

TB2CLoadBookType::TB2CLoadBookType() {
    SetName(QStringLiteral("TB2CLoadBookType"));
}

void TB2CLoadBookType::Run() {
    QString reply;
    // Both lists are sent even if one is empty; a failed call leaves the window without a message.
    if (PostLarge(QStringLiteral("b2c.book.catalog.get"),
                  {QStringLiteral("bookIds"), QStringLiteral("isbns")}, {BookIds, Isbns}, reply))
        SendText(ReplyHandle, WM_REFRESH_DATA, 0, reply);
}

TLoadFactoryORClientThread::TLoadFactoryORClientThread(int AKind) : FKind(AKind) {
    SetCaption(KindCaption(AKind));
    SetName(QStringLiteral("TLoadFactoryORClientThread"));
}

QString TLoadFactoryORClientThread::KindCaption(int AKind) {
    if (AKind == 1)
        return QStringLiteral("正在下载供应商信息");
    if (AKind == 2)
        return QStringLiteral("正在下载客户信息");
    return {};
}

void TLoadFactoryORClientThread::Run() {
    if (BaseAccess)
        BaseAccess->LoadFactoryORClientDataInfo(static_cast<TPartnerKind>(FKind), nullptr);
}

} // namespace tessaro
