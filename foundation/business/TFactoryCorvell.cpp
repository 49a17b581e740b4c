/*
 * Exchanges invitation codes for supplier partnerships with the platform and keeps a searchable
 * copy of the ERP's suppliers in the local company table. Invitation calls go through one helper
 * that posts the code, logs the reply and hands it to a callback that reads it. The copy is driven
 * by a descriptor of names and callbacks, so the shared routine does not depend on the kind of
 * partner. The hook methods do nothing here; a subclass overrides them and fills the remaining
 * column names before the copy is run.
 */
#include "business/TFactoryCorvell.h"

#include "CommonFunction.h"
#include "QVXMLBaseUtils.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/BusinessParamUtils.h"
#include "text/uFirstCharactersHanzi.h"
#include "text/uFunctionUitls_Text.h"

namespace tessaro {

std::unique_ptr<TFactoryCorvell> FactoryBussiness;

namespace {

// Rows per insert statement of the copy: 4 values a row stay within every engine's parameter limit and
// SQL Server's 1000 rows of a VALUES list.
constexpr int kCopyRowsPerInsert = 250;
constexpr int kSpellInitials = 4;
constexpr int kSpellMaxLength = 255;

} // namespace

// Shared by the partner bases

QString PartnerRouterCall(const QString& AMethod, const TRouterParams& AParams, bool APost) {
    QString reply;
    // Starts false and only a slot can set it, so a call without a connected slot ends like a
    // failed one. Text written by a slot that reports failure is dropped too.
    bool ok = false;
    if (APost) {
        if (OnPostStrRemoteEventEx)
            OnPostStrRemoteEventEx(AMethod, AParams, reply, ok, true);
    } else if (OnGetStrRemoteEventEx) {
        OnGetStrRemoteEventEx(AMethod, AParams, reply, ok);
    }
    return ok ? reply : QString();
}

void AppendSubErrorCodes(const TQVXMLBase& AReply, QStringList& AErrorCodes) {
    if (const TXMLErrorMessage* error = AReply.ErrorObject())
        for (const QVXmlNode& sub : error->SubErrors())
            AErrorCodes << sub.attribute(u"code");
}

void LogMalformedReply(const QString& ARoutine, const QString& ATitle, const std::exception& AError) {
    LogFailure(ARoutine, ATitle, AError, false);
}

QList<TSqlBatchItem> ErpCompanyInserts(Dataset& AData, const QString& AIDField, const QString& ANameField,
                                       const QString& ACompanyType) {
    const QString head = "INSERT INTO " + DataTable->GetT_Erp_Company() +
                         " (company_id, company_name, company_py, company_type) VALUES ";
    QList<TSqlBatchItem> items;
    if (AData.IsEmpty())
        return items;
    const Field& id = AData.FieldByName(AIDField);
    const Field& name = AData.FieldByName(ANameField);
    QStringList rows;
    TSqlParams params;
    // Turns the gathered rows into one statement and starts over. The empty test matters for the
    // last call: with exactly 500 rows two statements of 250 are complete, and a third would have
    // nothing in its VALUES list.
    const auto flush = [&] {
        if (rows.isEmpty())
            return;
        items.append({head + rows.join(u','), params});
        rows.clear();
        params.clear();
    };
    for (AData.First(); !AData.Eof(); AData.Next()) {
        // The numbers restart at 0 after each flush, so names are unique within one statement: its
        // second row is (:i1, :n1, :p1, :t1).
        const QString n = QString::number(rows.size());
        rows << "(:i" + n + ", :n" + n + ", :p" + n + ", :t" + n + ")";
        const QString companyName = name.AsString().trimmed();
        // Values are passed by position and must be appended in the order of the placeholders
        // above: id, name, initials, type.
        params << id.AsString().trimmed() << companyName
               << MakeSpellCode(companyName, kSpellInitials, kSpellMaxLength) << ACompanyType;
        if (rows.size() >= kCopyRowsPerInsert)
            flush();
    }
    flush();
    return items;
}

void SynErpCompanyByChange(const TErpCompanyCopy& ACopy) {
    const QString mark = GetParamValue(ACopy.MarkName);
    // Taken before the check and before the rows are read. A partner changed while the copy runs
    // is then not older than the stored mark and is found by the next run; a time taken at the end
    // would skip it.
    const QString now = QVDateTimeToStr(GetServerDate(), false);
    if (!ACopy.Changed || !ACopy.Changed(mark, now))
        return;
    const std::unique_ptr<Dataset> rows = ACopy.Rows ? ACopy.Rows() : nullptr;
    if (!rows)
        return;
    const QList<TSqlBatchItem> inserts =
        ErpCompanyInserts(*rows, ACopy.IDField, ACopy.NameField, ACopy.CompanyType);
    if (inserts.isEmpty())
        return; // with a change but no partner the old rows and the mark stay
    // One transaction: a failed insert keeps the old rows and the old mark.
    QList<TSqlBatchItem> items;
    // Limited to the kind being copied, so a supplier run leaves the client rows in place. It must
    // come before the inserts, or it would remove the new rows. For 600 partners the batch holds
    // this statement, inserts of 250, 250 and 100 rows, and the update of the mark.
    items.append({"DELETE FROM " + DataTable->GetT_Erp_Company() + " WHERE company_type = :type",
                  {ACopy.CompanyType}});
    items << inserts;
    items.append(UpdateParamValueStatement(ACopy.MarkName, now));
    DBAccess->ExcSqlBatch(items, true);
}

// TFactoryCorvell

TFactoryCorvell::TFactoryCorvell() {
    FactoryInfoFields[1] = QStringLiteral("IsSelect");
    FactoryInfoFields[6] = QStringLiteral("RCompany_Name");
    FactoryInfoFields[7] = QStringLiteral("Memo");
    FactoryInfoFields[8] = QStringLiteral("CancelMatch");
    FactoryInfoFields[9] = QStringLiteral("LCOM_ID");
    FactoryInfoFields[10] = QStringLiteral("RCOM_ID");
}

TFactoryCorvell::~TFactoryCorvell() = default;

QString TFactoryCorvell::DoSearchFactoryData(const TQryFactoryinfoFields&) {
    return {};
}

QString TFactoryCorvell::DoSearchNoMatchFactoryData(const TQryFactoryinfoFields&) {
    return {};
}

void TFactoryCorvell::GetFactoryData(std::unique_ptr<Dataset>&, std::unique_ptr<Dataset>&, const QString&) {}

void TFactoryCorvell::GetNoMatchFactoryData(std::unique_ptr<Dataset>&, const QString&) {}

void TFactoryCorvell::GetMatchFactoryData(std::unique_ptr<Dataset>&, const QString&) {}

void TFactoryCorvell::GetLocalSupplier(std::unique_ptr<Dataset>&, const QString&) {}

void TFactoryCorvell::GetLocalFactoryData(std::unique_ptr<Dataset>&, std::unique_ptr<Dataset>&,
                                          const QString&) {}

// While this is not overridden, the supplier copy ends at its change check and writes nothing.
bool TFactoryCorvell::CheckFactoryInfoChange(const QString&, const QString&) {
    return false;
}

void TFactoryCorvell::PDAGetJhRejectPlan(std::unique_ptr<Dataset>&, const QString&, const QString&,
                                         const QString&) {}

void TFactoryCorvell::PDAGetFactoryData(std::unique_ptr<Dataset>&, const QString&, bool) {}

QString TFactoryCorvell::SearchFactoryData(const TQryFactoryinfoFields& AFields) {
    return DoSearchFactoryData(AFields);
}

QString TFactoryCorvell::SearchNoMatchFactoryData(const TQryFactoryinfoFields& AFields) {
    return DoSearchNoMatchFactoryData(AFields);
}

namespace {

/// Posts the invitation code to the method, logs the reply under the routine and lets AJudge read it;
/// false without a code or a reply, and for a malformed reply (logged).
bool InviteCall(const QString& AMethod, const QString& ACode, const QString& ARoutine,
                const QString& ACaption, const std::function<bool(const QString&)>& AJudge) {
    if (ACode.isEmpty())
        return false;
    const QString reply = PartnerRouterCall(AMethod, {{QStringLiteral("inviteCode"), ACode}}, true);
    // Logged before the reply is tested, so a call that brought nothing back leaves a trace as
    // well.
    CreateLogInfoNoSql(ARoutine, ARoutine, ACaption, reply);
    if (reply.isEmpty())
        return false;
    try {
        // The callback builds the reply object, which parses the XML and can throw. Running it
        // inside the try turns a malformed reply into a plain false for both invitation methods.
        return AJudge(reply);
    } catch (const std::exception& e) {
        LogMalformedReply(ARoutine, ACaption, e);
        return false;
    }
}

} // namespace

// The callback runs inside InviteCall, so capturing the list by reference is enough. An empty code
// or a failed call returns false without adding an error code.
bool TFactoryCorvell::EnsureInvite(const QString& AInviteCode, QStringList& AErrorCodes) {
    return InviteCall(QStringLiteral("fellow.add"), AInviteCode, QStringLiteral("EnsureInvite"),
                      QStringLiteral("根据邀请码确定对接"), [&](const QString& AReply) {
                          const TCommResponseInfo info(AReply, ErrorClass<TCommResponseInfoErr>);
                          if (!info.IsSuccess())
                              AppendSubErrorCodes(info, AErrorCodes);
                          return info.IsSuccess();
                      });
}

// ACompany is filled only from a success reply; otherwise the caller's record keeps what it held.
bool TFactoryCorvell::InPutInvite(const QString& AInviteCode, QStringList& AErrorCodes,
                                  TCompanyInfo& ACompany) {
    return InviteCall(QStringLiteral("fellow.invitecode.creater.get"), AInviteCode,
                      QStringLiteral("InPutInvite"), QStringLiteral("取邀请码对应商家信息"),
                      [&](const QString& AReply) {
                          const TCompanyXMLInfo info(AReply, ErrorClass<TInPutInviteCodeErr>);
                          if (info.IsSuccess())
                              info.GetCompanyInfo(ACompany);
                          else
                              AppendSubErrorCodes(info, AErrorCodes);
                          return info.IsSuccess();
                      });
}

void TFactoryCorvell::GetBussinessPartner(std::unique_ptr<Dataset>& AData) {
    // Dropped first, so that after a failed query the caller gets a null dataset and not the rows
    // of an earlier call.
    AData.reset();
    try {
        AData = DBAccess->OpenDataSetEx("SELECT COMPANY_ID, COMPANY_NAME FROM " + DataTable->GetT_COMPANY(),
                                        TLockType::ltBatchOptimistic);
    } catch (const std::exception& e) {
        AData.reset();
        CreateErrorLogInfo(Connection, LogKey("GetBussinessPartner"), QStringLiteral("GetBussinessPartner"),
                           QStringLiteral("取商业伙伴"), QString::fromUtf8(e.what()), false);
    }
}

void TFactoryCorvell::SynErpFactoryByChange() {
    TErpCompanyCopy copy;
    copy.MarkName = QStringLiteral("FACTORY_SYN");
    copy.CompanyType = QStringLiteral("1");
    // Members 0 and 2 are not set by the constructor. They must be filled before this runs, since
    // they name the columns the copy reads.
    copy.IDField = FactoryInfoFields[0];
    copy.NameField = FactoryInfoFields[2];
    copy.Changed = [this](const QString& AMark, const QString& ANow) {
        return CheckFactoryInfoChange(AMark, ANow);
    };
    copy.Rows = [this] {
        std::unique_ptr<Dataset> data, data2;
        GetLocalFactoryData(data, data2, QString());
        return data;
    };
    SynErpCompanyByChange(copy);
}

} // namespace tessaro
