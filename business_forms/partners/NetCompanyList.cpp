/*
 * Fetches the trader's platform partners, marks those already matched to a local partner, and
 * builds the filter for showing them. The caller starts with EmptyNetCompanies, lets
 * DownloadNetCompanies fill that dataset, then calls MarkNetCompanies, whose IsMatch field the
 * filter reads.
 */
#include "partners/NetCompanyList.h"

#include "base/AccessBaseUtils.h"
#include "base/AccessManagerGlobals.h"
#include "business/TFactoryCorvell.h"
#include "logs/uFunctionUitls_Log.h"
#include "partners/CompanyMappingAccessUtils.h"
#include "platform/BusinessParamUtils.h"
#include "platform/fmXMLFrame_Reply.h"

namespace tessaro {

std::unique_ptr<Dataset> EmptyNetCompanies() {
    TDataSetPtr companies;
    BaseAccess->GetEmptyCompanies(companies);
    return companies;
}

bool DownloadNetCompanies(Dataset& ACompanies, int AFellowType) {
    QString reply;
    bool ok = false;
    // Without a handler ok stays false, so the function returns before touching the dataset.
    if (OnGetStrRemoteEvent)
        OnGetStrRemoteEvent(
            PlatformUrl(QStringLiteral("/company.html"), {{"fellowType", QString::number(AFellowType)}}),
            reply, ok);
    if (!ok)
        return false;
    TFrmXMLFrame frame;
    // The four lists run in parallel, one entry per nesting level. Only the fourth, "company", has
    // fields and a dataset, hence index 3. XML names and field names pair up by position:
    // companyid goes to COMPANY_ID, telephone to TEL_CODE.
    frame.SetNodeLevel(4);
    frame.NodeNames = {"message", "body", "companys", "company"};
    frame.XmlNames = {"", "", "", "companyid;companyname;address;linkman;telephone"};
    frame.FieldNames = {"", "", "", "COMPANY_ID;COMPANY_NAME;COMPANY_ADDR;LINKMAN;TEL_CODE"};
    frame.KeyFields = {"", "", "", ""};
    frame.DataSets[3] = &ACompanies;
    const QString routine = QStringLiteral("GetClientData");
    const bool suppliers = AFellowType == 1;
    CreateDataByDeCompress(nullptr, frame, reply, LogKey(routine), routine,
                           suppliers ? QStringLiteral("下载供应商") : QString(),
                           suppliers ? reply : QString());
    return true;
}

void MarkNetCompanies(Dataset& ACompanies, int AKind) {
    std::unique_ptr<Dataset> rows;
    if (AKind == 1)
        FactoryBussiness->GetMatchFactoryData(rows, QString());
    else
        TCompanyMappingAccess().GetClientPairs(rows);
    FactoryBussiness->CheckHasMatchAndModify(
        ACompanies, *rows, QStringLiteral("COMPANY_ID"), QStringLiteral("RCOM_ID"), QStringLiteral("IsMatch"),
        QStringLiteral("1"), AKind == 1 ? QStringLiteral("COMPANY_NAME_PY") : QString(),
        AKind == 1 ? QStringLiteral("f_DepartMent") : QString(), QStringLiteral("0"));
    // Puts the cursor back on the first row after the marking.
    ACompanies.First();
}

Dataset::FilterPredicate NetCompanyFilter(const QString& AName, const QString& AAddress,
                                          bool AUnmatchedOnly) {
    const QString name = AName.trimmed();
    const QString address = AAddress.trimmed();
    if (name.isEmpty() && address.isEmpty() && !AUnmatchedOnly)
        return {};
    // The texts are captured by value because the predicate is used after this function has
    // returned. A row must pass all the conditions: with name "abc" and no address, "XABC" passes
    // and "XAB" does not.
    return [name, address, AUnmatchedOnly](const Dataset& ARow) {
        if (AUnmatchedOnly && ARow.FieldByName(QStringLiteral("IsMatch")).AsBoolean())
            return false;
        if (!name.isEmpty() &&
            !ARow.FieldByName(QStringLiteral("COMPANY_NAME")).AsString().contains(name, Qt::CaseInsensitive))
            return false;
        return address.isEmpty() || ARow.FieldByName(QStringLiteral("COMPANY_ADDR"))
                                        .AsString()
                                        .contains(address, Qt::CaseInsensitive);
    };
}

} // namespace tessaro
