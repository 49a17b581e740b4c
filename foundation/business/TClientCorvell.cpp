/*
 * Manages the trader's partner relations on the platform: searching, ending and answering them,
 * and issuing invitation codes. Requests go through PartnerRouterCall, and the replies are parsed
 * under a catch that logs malformed ones, so a bad reply becomes a failure result or leaves the
 * caller's data as it was. For codes, GetSelectCreInviteId gathers the ids and names,
 * CreateInviteCode requests the codes and writes them into the rows, and
 * UpdateClientInviteCodeStatus later refreshes code, expiry and state. Queries on local data are
 * hooks, which SynErpClientByChange hands on as callbacks.
 */
#include "business/TClientCorvell.h"

#include "CommonFunction.h"
#include "CommonXMLInfo.h"
#include "FellowXMLInfo.h"
#include "MessageRows.h"
#include "QVXMLBaseUtils.h"
#include "business/TFactoryCorvell.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/BusinessParamUtils.h"

namespace tessaro {

// Null until it is assigned, so it must be set before any caller uses it.
std::unique_ptr<TClientCorvell> ClientBussiness;

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// Any value other than 1 is treated as a client search.
bool IsSupplierKind(const TCompanySearchCondition& ACondition) {
    return ACondition.Number1 == 1;
}

// Gives the condition's numbered texts their meaning for the three partner queries, so a change
// here affects each of them. The page values are sent even when the caller has asked for no
// paging.
void AddSearchParams(TRouterParams& AParams, const TCompanySearchCondition& ACondition) {
    AParams.Add(QStringLiteral("fellowName"), ACondition.Text1)
        .Add(QStringLiteral("pageNo"), ACondition.Text4)
        .Add(QStringLiteral("pageSize"), ACondition.Text5)
        .Add(QStringLiteral("province"), ACondition.Text2)
        .Add(QStringLiteral("city"), ACondition.Text3);
}

/// Parses a "fellow.query" reply; null when it is not usable (a malformed one is logged).
std::unique_ptr<TGetClientByNet> ParseFellows(const QString& AReply, const QString& ARoutine,
                                              const QString& ATitle) {
    if (AReply.isEmpty())
        return nullptr;
    try {
        auto reply = std::make_unique<TGetClientByNet>(AReply, ErrorClass<TXMLErrorMessage>);
        // A refusal by the platform is a well-formed reply, so it gives null without a log entry.
        return reply->IsSuccess() ? std::move(reply) : nullptr;
    } catch (const std::exception& e) {
        LogMalformedReply(ARoutine, ATitle, e);
        return nullptr;
    }
}

/// The expiry date has passed by the server's date; an unreadable date reads as long past.
bool Expired(const TDateTime& AToday, const QString& AExpireDate) {
    // The comparison is strict, so a code still counts as valid on its last day: with today 10
    // May, an expiry of 10 May gives false and one of 9 May gives true.
    return AToday > QVStrToDateTime(AExpireDate);
}

} // namespace

// Sets the column names at these positions. Positions 0 and 2 are not set here, yet
// SynErpClientByChange reads them as the id and name columns, so they must hold those by the time
// it runs.
TClientCorvell::TClientCorvell() {
    NoMatchClientFields[1] = QStringLiteral("IsSelect");
    NoMatchClientFields[4] = QStringLiteral("Telephone");
    NoMatchClientFields[9] = QStringLiteral("UpState");
    NoMatchClientFields[10] = QStringLiteral("NetClient");
    NoMatchClientFields[11] = QStringLiteral("SelfMatch");
    NoMatchClientFields[12] = QStringLiteral("CancelMatch");
    NoMatchClientFields[13] = QStringLiteral("LCOM_ID");
    NoMatchClientFields[14] = QStringLiteral("RCOM_ID");
}

TClientCorvell::~TClientCorvell() = default;

// The hooks from here to GetClientInfoBySrc leave their datasets untouched and return empty
// values; CheckClientInfoChange answers that nothing changed.
QString TClientCorvell::DoSearchClientData(const TQryClientFields&) {
    return {};
}

QString TClientCorvell::DoSearchNoClientData(const TQryClientFields&) {
    return {};
}

void TClientCorvell::GetClientData(std::unique_ptr<Dataset>&, const QString&) {}

void TClientCorvell::GetNoMatchClientData(std::unique_ptr<Dataset>&, const QString&) {}

void TClientCorvell::GetMatchClientData(std::unique_ptr<Dataset>&, const QString&) {}

void TClientCorvell::GetClientDataByLocal(std::unique_ptr<Dataset>&, const QString&) {}

bool TClientCorvell::CheckClientInfoChange(const QString&, const QString&) {
    return false;
}

void TClientCorvell::GetClientSrc(std::unique_ptr<Dataset>&) {}

void TClientCorvell::GetClientInfoBySrc(std::unique_ptr<Dataset>&, const QString&) {}

QString TClientCorvell::SearchClientData(const TQryClientFields& AFields) {
    return DoSearchClientData(AFields);
}

QString TClientCorvell::SearchNoClientData(const TQryClientFields& AFields) {
    return DoSearchNoClientData(AFields);
}

// True only when the platform confirms the removal. AErrorCodes gains entries only when a readable
// reply refuses it, so false with no new codes means an empty id, no reply or a malformed one.
bool TClientCorvell::CancelJoin(const QString& APartnerID, TCompanyType AKind, bool AForce,
                                QStringList& AErrorCodes) {
    if (APartnerID.isEmpty())
        return false;
    const QString reply = PartnerRouterCall(
        QStringLiteral("fellow.delete"),
        {{QStringLiteral("fellowCompanyId"), APartnerID},
         {QStringLiteral("fellowType"), AKind == ctClient ? QStringLiteral("2") : QStringLiteral("1")},
         {QStringLiteral("isForce"), AForce ? QStringLiteral("1") : QStringLiteral("0")}},
        true);
    if (reply.isEmpty())
        return false;
    try {
        const TCommResponseInfo info(reply, ErrorClass<TCompanyFellowDelete>);
        const bool ok = info.CheckSuccessful();
        if (!ok)
            AppendSubErrorCodes(info, AErrorCodes);
        return ok;
    } catch (const std::exception& e) {
        LogMalformedReply(QStringLiteral("CancelJoin"), QStringLiteral("解除伙伴关系"), e);
        return false;
    }
}

// Works in two stages: the reply is parsed completely before a row is touched, so each failure
// return leaves AData unchanged. AIDs and ANames are the matching comma lists that
// GetSelectCreInviteId builds, and AIDField must be the column those ids came from.
TGetInviteCode TClientCorvell::CreateInviteCode(Dataset& AData, const QString& AIDs, const QString& ANames,
                                                const QString& AIDField) {
    if (AIDs.isEmpty())
        return gicFail;
    const QString reply = PartnerRouterCall(
        QStringLiteral("fellow.invitecode.generate"),
        {{QStringLiteral("erpClientIds"), AIDs}, {QStringLiteral("erpClientNames"), ANames}}, true);
    if (reply.isEmpty())
        return gicFail;
    QStringList ids, codes;
    try {
        const TCreateClientInvite info(reply, ErrorClass<TXMLErrorMessage>);
        if (!info.IsSuccess())
            return gicFail;
        const TGetInviteCode result = info.GetVnviteCode(ids, codes);
        // Outcomes other than gicData carry no codes to write, so they go to the caller unchanged.
        if (result != gicData)
            return result;
    } catch (const std::exception& e) {
        LogMalformedReply(QStringLiteral("CreateInviteCode"), QStringLiteral("生成邀请码"), e);
        return gicFail;
    }
    const TControlsDisabledScope quiet(AData);
    for (AData.First(); !AData.Eof(); AData.Next()) {
        if (!AData.FieldByName(QStringLiteral("IsSelect")).AsBoolean())
            continue;
        // Ids and codes correspond by position. A selected row whose id is not in the reply keeps
        // its old values.
        const qsizetype at = ids.indexOf(AData.FieldByName(AIDField).AsString().trimmed());
        if (at < 0)
            continue;
        AData.Edit();
        AData.FieldByName(QStringLiteral("Code")).SetAsString(codes[at]);
        AData.FieldByName(QStringLiteral("IsTemp")).SetAsBoolean(false);
        // The state is a text of two lines, the label and then the code: code AB12 gives "邀请码", a
        // line break and "AB12".
        AData.FieldByName(QStringLiteral("UpState")).SetAsString("邀请码" + kLineBreak + codes[at]);
        AData.Post();
    }
    AData.First();
    return gicData;
}

// Takes a reply the caller has already fetched. It returns false, with AData untouched, when the
// reply is empty, refused, malformed or lists no ids; true does not mean that a row matched.
bool TClientCorvell::UpdateClientInviteCodeStatus(Dataset& AData, const QString& AReply,
                                                  const QString& AIDField) {
    if (AReply.isEmpty())
        return false;
    QStringList ids, codes, dates;
    try {
        const TGetClientInvite info(AReply, ErrorClass<TXMLErrorMessage>);
        if (!info.IsSuccess())
            return false;
        info.GetInviteCode(ids, codes, dates);
    } catch (const std::exception& e) {
        LogMalformedReply(QStringLiteral("UpdateClientInviteCodeStatus"), QStringLiteral("取邀请码状态"), e);
        return false;
    }
    if (ids.isEmpty())
        return false;
    // Read once before the loop, so that each row is judged against the same day.
    const TDateTime today = QVStrToDateTime(GetTodayDate());
    const TControlsDisabledScope quiet(AData);
    for (AData.First(); !AData.Eof(); AData.Next()) {
        const qsizetype at = ids.indexOf(AData.FieldByName(AIDField).AsString().trimmed());
        if (at < 0)
            continue;
        AData.Edit();
        // Written for joined partners as well, because GetSelectCreInviteId uses this date to
        // decide whether they may get a new code. value() gives an empty text where the list is
        // shorter than the ids.
        AData.FieldByName(QStringLiteral("ExpireTime")).SetAsString(dates.value(at));
        // A filled RCOM_ID marks a partner who has joined; such a row keeps its code and state and
        // receives just the date above.
        if (AData.FieldByName(QStringLiteral("RCOM_ID")).AsString().trimmed().isEmpty()) {
            const QString code = codes.value(at);
            // The empty check must come first, since Expired would read a missing date as long
            // past. With today 10 May, a date of 9 May sets IsTemp and the expired label, while no
            // date leaves the code shown as valid.
            const bool expired = !dates.value(at).isEmpty() && Expired(today, dates.value(at));
            AData.FieldByName(QStringLiteral("Code")).SetAsString(code);
            AData.FieldByName(QStringLiteral("IsTemp")).SetAsBoolean(expired);
            AData.FieldByName(QStringLiteral("UpState"))
                .SetAsString((expired ? QStringLiteral("邀请码过期") : QStringLiteral("邀请码")) +
                             kLineBreak + code);
        }
        AData.Post();
    }
    AData.First();
    return true;
}

// Collects the selected rows that may receive a code. False means that at least one was left out,
// yet the others are still in the lists, so the caller has to look at both. AIDs and ANames must
// be empty on entry, because the first character of each is cut off at the end.
bool TClientCorvell::GetSelectCreInviteId(Dataset& AData, const QString& ASelectField,
                                          const QString& AIDField, const QString& ANameField, QString& AIDs,
                                          QString& ANames) {
    bool result = true;
    const TDateTime today = QVStrToDateTime(GetTodayDate());
    const TControlsDisabledScope quiet(AData);
    for (AData.First(); !AData.Eof(); AData.Next()) {
        if (!AData.FieldByName(ASelectField).AsBoolean())
            continue;
        const bool joined = !AData.FieldByName(QStringLiteral("RCOM_ID")).AsString().trimmed().isEmpty();
        const QString expire = AData.FieldByName(QStringLiteral("ExpireTime")).AsString().trimmed();
        // Holds back only partners who have joined and have an expiry date that has not passed. A
        // selected row without RCOM_ID is taken whatever its date.
        if (joined && !expire.isEmpty() && !Expired(today, expire)) {
            result = false; // its code is still valid
            continue;
        }
        AIDs += u',' + AData.FieldByName(AIDField).AsString();
        // The platform pairs ids with names by position after splitting at ",".
        ANames += u',' + AData.FieldByName(ANameField).AsString().replace(u',', u'，');
    }
    AData.First();
    // Each item was added with a comma in front: ids 7 and 9 stand as ",7,9" and become "7,9".
    // With nothing collected the text is empty and stays so.
    AIDs.remove(0, 1);
    ANames.remove(0, 1);
    return result;
}

// Gathers the selected rows that have a partner to cancel. The result is 0 when at least one
// selected row has no RCOM_ID, but the others are collected all the same. It is 1 with empty AIDs
// when nothing was selected. AIDs must be empty on entry, as in GetSelectCreInviteId.
int TClientCorvell::GetSelectCancelInviteId(Dataset& AData, const QString& ASelectField,
                                            const QString& AIDField, QString& AIDs) {
    int result = 1;
    const TControlsDisabledScope quiet(AData);
    for (AData.First(); !AData.Eof(); AData.Next()) {
        if (!AData.FieldByName(ASelectField).AsBoolean())
            continue;
        if (AData.FieldByName(QStringLiteral("RCOM_ID")).AsString().trimmed().isEmpty())
            result = 0;
        else
            AIDs += u',' + AData.FieldByName(AIDField).AsString();
    }
    AData.First();
    AIDs.remove(0, 1);
    return result;
}

// Fills a dataset with partners. ACondition works both ways: it brings the search terms and
// receives the total in Number3, which keeps its old value when the reply is not usable.
void TClientCorvell::GetClientByNet(Dataset& AData, TCompanySearchCondition& ACondition) {
    TRouterParams params;
    // Clients are limited to accepted relations, while suppliers are asked for without an
    // acceptStatus. The overload with lists sends that limit for both kinds, so the two can return
    // different suppliers.
    if (IsSupplierKind(ACondition))
        params.Add(QStringLiteral("fellowType"), QStringLiteral("1"));
    else
        params.Add(QStringLiteral("fellowType"), QStringLiteral("2"))
            .Add(QStringLiteral("acceptStatus"), QStringLiteral("1"));
    params.Add(QStringLiteral("needPage"), ACondition.Number2 ? QStringLiteral("1") : QStringLiteral("0"));
    AddSearchParams(params, ACondition);
    const QString reply = PartnerRouterCall(QStringLiteral("fellow.query"), params, false);
    const QString title = QStringLiteral("取伙伴关系(客户)");
    CreateLogInfoNoSql(QStringLiteral("GetClientByNet"), QStringLiteral("GetClientByNet"), title, reply);
    if (const auto fellows = ParseFellows(reply, QStringLiteral("GetClientByNet"), title)) {
        fellows->GetClinetInfo(AData);
        ACondition.Number3 = fellows->GetTotalCount();
    }
}

void TClientCorvell::GetClientByNet(QStringList& AIDs, QStringList& ANames,
                                    TCompanySearchCondition& ACondition) {
    TRouterParams params;
    params
        .Add(QStringLiteral("fellowType"),
             IsSupplierKind(ACondition) ? QStringLiteral("1") : QStringLiteral("2"))
        .Add(QStringLiteral("acceptStatus"), QStringLiteral("1"));
    AddSearchParams(params, ACondition);
    const QString reply = PartnerRouterCall(QStringLiteral("fellow.query"), params, false);
    if (const auto fellows =
            ParseFellows(reply, QStringLiteral("GetClientByNet"), QStringLiteral("取伙伴关系"))) {
        // Cleared only after the reply has proved usable, so a failed query leaves the caller's
        // earlier lists in place.
        AIDs.clear();
        ANames.clear();
        fellows->GetClinetInfo(AIDs, ANames);
        ACondition.Number3 = fellows->GetTotalCount();
    }
}

// Asks for clients whose request is still unanswered, whatever kind ACondition names, and for no
// paging. NotifyNoAcceptRet sends the answer to such a request.
void TClientCorvell::GetNoAcceptClientByNet(Dataset& AData, TCompanySearchCondition& ACondition) {
    TRouterParams params;
    params.Add(QStringLiteral("fellowType"), QStringLiteral("2"))
        .Add(QStringLiteral("acceptStatus"), QStringLiteral("0"))
        .Add(QStringLiteral("needPage"), QStringLiteral("0"));
    AddSearchParams(params, ACondition);
    const QString reply = PartnerRouterCall(QStringLiteral("fellow.query"), params, false);
    const QString title = QStringLiteral("取未接受伙伴关系(客户)");
    CreateLogInfoNoSql(QStringLiteral("GetNoAcceptClientByNet"), QStringLiteral("GetNoAcceptClientByNet"),
                       title, reply);
    if (const auto fellows = ParseFellows(reply, QStringLiteral("GetNoAcceptClientByNet"), title)) {
        {
            // The inner block ends the quiet scope once the cursor is back on the first row,
            // before the total is stored.
            const TControlsDisabledScope quiet(AData);
            fellows->GetClinetInfo(AData);
            AData.First();
        }
        ACondition.Number3 = fellows->GetTotalCount();
    }
}

// AAcceptStatus is passed on unchanged. True means the platform confirmed the answer; a refusal,
// no reply and a malformed reply all give false, and unlike in CancelJoin no error codes are
// returned.
bool TClientCorvell::NotifyNoAcceptRet(const QString& AClientID, const QString& AAcceptStatus) {
    const QString reply = PartnerRouterCall(
        QStringLiteral("fellow.acceptstatus.update"),
        {{QStringLiteral("clientId"), AClientID}, {QStringLiteral("acceptStatus"), AAcceptStatus}}, false);
    if (reply.isEmpty())
        return false;
    try {
        return TCommResponseInfo(reply, ErrorClass<TCommResponseInfoErr>).CheckSuccessful();
    } catch (const std::exception& e) {
        LogMalformedReply(QStringLiteral("NotifyNoAcceptRet"), QStringLiteral("回复伙伴请求"), e);
        return false;
    }
}

void TClientCorvell::IniCompanyData(std::unique_ptr<Dataset>& AData) {
    // The old dataset is released before the new one is opened, so if opening throws, AData is
    // null and not a stale copy.
    AData.reset();
    AData =
        DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetT_COMPANY(), TLockType::ltBatchOptimistic);
}

// Describes the copy of the ERP's clients and leaves the work to SynErpCompanyByChange. The
// callbacks capture this object and must not be kept beyond its lifetime.
void TClientCorvell::SynErpClientByChange() {
    TErpCompanyCopy copy;
    copy.MarkName = QStringLiteral("CLIENT_SYN");
    copy.CompanyType = QStringLiteral("2");
    copy.IDField = NoMatchClientFields[0];
    copy.NameField = NoMatchClientFields[2];
    copy.Changed = [this](const QString& AMark, const QString& ANow) {
        return CheckClientInfoChange(AMark, ANow);
    };
    // Passed as a callback so that the rows are read only when asked for. The empty text sets no
    // filter, and the result is null if the hook opens nothing.
    copy.Rows = [this] {
        std::unique_ptr<Dataset> data;
        GetClientDataByLocal(data, QString());
        return data;
    };
    SynErpCompanyByChange(copy);
}

} // namespace tessaro
