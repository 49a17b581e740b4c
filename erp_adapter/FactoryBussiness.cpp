/*
 * Builds and runs the supplier queries. GetFactoryData starts from the companies and
 * GetLocalFactoryData from db_factory; both reach the other side through the mapping table, where
 * COM_TYPE = 1 marks the rows used here. The DoSearch methods open nothing and only return
 * condition text. The remaining reads list matched, unmatched or planned suppliers. Results are
 * handed over by replacing the caller's dataset pointer.
 */
#include "FactoryBussiness.h"

#include "ErpSql.h"
#include "PartnerSql.h"
#include "database/uDBUtils.h"

namespace tessaro::erp {

// ---- suppliers

TFactoryBussiness::TFactoryBussiness() {
    // The index is the meaning of a field, so the numbers must not be shifted. Slots not listed
    // here stay as the base class left them.
    TFactoryinfo& f = FactoryInfoFields;
    f[0] = QStringLiteral("f_id");
    f[2] = QStringLiteral("f_DepartMent");
    f[3] = QStringLiteral("f_Contact_Man");
    f[4] = QStringLiteral("f_tel");
    f[5] = QStringLiteral("f_Address");
    f[11] = QStringLiteral("f_bank");
    f[12] = QStringLiteral("f_account");
}

// The first three fields are name, contact and address, in the same order as the columns array.
// Blank fields add nothing, so an empty form gives an empty condition, which restricts nothing.
QString TFactoryBussiness::DoSearchFactoryData(const TQryFactoryinfoFields& AFields) {
    QString condition;
    const QString columns[] = {QStringLiteral("f_DepartMent"), QStringLiteral("f_Contact_Man"),
                               QStringLiteral("f_Address")};
    for (int i = 0; i < 3; ++i)
        if (!AFields[i].trimmed().isEmpty())
            condition += Contains(columns[i], AFields[i].trimmed());
    return condition;
}

// Uses the name alone; the other search fields have no effect here.
QString TFactoryBussiness::DoSearchNoMatchFactoryData(const TQryFactoryinfoFields& AFields) {
    const QString name = AFields[0].trimmed();
    return name.isEmpty() ? QString() : Contains(QStringLiteral("f_DepartMent"), name);
}

void TFactoryBussiness::GetFactoryData(std::unique_ptr<Dataset>& AData, std::unique_ptr<Dataset>& AData2,
                                       const QString& ACondition) {
    // The tests on COM_TYPE and Flag stand in the joins, not in the where clause, so a company
    // without a mapping or setting row is still listed, with nulls in those columns. All five
    // texts go through one arg call, which does not substitute again inside inserted text, so a
    // "%1" within the condition stays as it is.
    const QString sql =
        QStringLiteral(
            "select B.LCOM_ID, B.RCOM_ID, B.RCompany_Name, B.IsUpSaleData, A.Company_id, A.COMPANY_NAME, "
            "A.LINKMAN, A.TEL_CODE, A.COMPANY_ADDR, A.QQ, C.CancelMatch, C.Memo, C.IsSelect, C.UpState, "
            "C.NetClient, C.SelfMatch, D.f_id, D.f_DepartMent, E.SetValue from %1 A left join %2 B on "
            "B.RCOM_ID = A.Company_ID and B.COM_TYPE = 1 left join %3 C on C.TempUniqueID = A.Company_ID "
            "left join db_factory D on D.f_id = B.LCOM_ID left join %4 E on E.SetName = A.Company_ID and "
            "E.Flag = 20 where A.Company_Type = 1%5")
            .arg(DataTable->GetT_COMPANY(), DataTable->GetT_COMPANY_MAPPING(), DataTable->GetKX_Temp(),
                 DataTable->GetKX_OtherSet(), AndCondition(ACondition));
    // The second query adds 1 = 0 to ask for the columns without rows. AData is replaced last, so
    // if either query raises, the caller keeps its former AData.
    auto data = DBAccess->OpenDataSetEx(sql, TSqlParams{});
    AData2 = DBAccess->OpenDataSetEx(sql + QStringLiteral(" and 1 = 0"), TSqlParams{});
    AData = std::move(data);
}

// ACondition is put straight behind the where clause, so it must be empty or begin with "and".
// Suppliers with f_level 0 are left out, and so are those where it is null, since the comparison
// is then not true.
void TFactoryBussiness::GetNoMatchFactoryData(std::unique_ptr<Dataset>& AData, const QString& ACondition) {
    AData = DBAccess->OpenDataSet(
        QStringLiteral("select * from db_factory where f_level <> 0 and not exists (select 1 from %1 M where "
                       "M.LCOM_ID = db_factory.f_id and M.COM_TYPE = 1) %2")
            .arg(DataTable->GetT_COMPANY_MAPPING(), ACondition),
        TSqlParams{});
}

// The left join keeps a mapping whose local supplier no longer exists; its f_DepartMent is then
// null.
void TFactoryBussiness::GetMatchFactoryData(std::unique_ptr<Dataset>& AData, const QString& AText) {
    AData =
        ForIdsOrAll(QStringLiteral("select B.*, D.f_DepartMent from %1 B left join db_factory D on D.f_id = "
                                   "B.LCOM_ID where B.COM_TYPE = 1")
                        .arg(DataTable->GetT_COMPANY_MAPPING()),
                    QStringLiteral(" and B.RCOM_ID in (%IDS%)"), AText, false);
}

// The 1 = 1 gives the name clause something to follow; a blank name lists all of db_factory.
void TFactoryBussiness::GetLocalSupplier(std::unique_ptr<Dataset>& AData, const QString& AName) {
    const QString name = AName.trimmed();
    AData = DBAccess->OpenDataSetEx(
        QStringLiteral("select * from db_factory where 1 = 1") +
            (name.isEmpty() ? QString() : Contains(QStringLiteral("f_department"), name)),
        TSqlParams{});
}

// Starts from the local suppliers, so unmapped ones appear too. The company and setting columns
// hang on B.RCOM_ID and are null for them. A supplier with several mappings appears once for each.
// KX_Temp is joined by f_id here, but by Company_ID in GetFactoryData.
void TFactoryBussiness::GetLocalFactoryData(std::unique_ptr<Dataset>& AData, std::unique_ptr<Dataset>& AData2,
                                            const QString& ACondition) {
    const QString sql =
        QStringLiteral(
            "select B.LCOM_ID, B.RCOM_ID, B.RCompany_Name, B.IsUpSaleData, B.UpdateDateTime, D.Company_id, "
            "D.COMPANY_NAME, D.LINKMAN, D.TEL_CODE, D.COMPANY_ADDR, D.QQ, D.PROVINCE, D.CITY, A.f_id, "
            "A.f_DepartMent, A.f_Contact_Man, A.f_tel, A.f_Address, C.CancelMatch, C.Memo, C.IsSelect, "
            "C.UpState, C.NetClient, C.SelfMatch, C.NetFactory, C.NetPublish, E.SetValue from db_factory A "
            "left join %1 B on B.LCOM_ID = A.f_id and B.COM_TYPE = 1 left join %2 C on C.TempUniqueID = "
            "A.f_id left join %3 D on D.Company_ID = B.RCOM_ID left join %4 E on E.SetName = B.RCOM_ID "
            "and E.Flag = 20")
            .arg(DataTable->GetT_COMPANY_MAPPING(), DataTable->GetKX_Temp(), DataTable->GetT_COMPANY(),
                 DataTable->GetKX_OtherSet());
    // The condition is a bare expression here, without a leading "and". A blank one becomes 1 = 1
    // so that both texts below stay valid SQL.
    const QString condition = ACondition.trimmed().isEmpty() ? QStringLiteral("1 = 1") : ACondition;
    auto data = DBAccess->OpenDataSetEx(sql + Where(condition), TSqlParams{});
    // The brackets matter: in "a or b and 1 = 0" the "and" binds first, and rows matching a would
    // still come back.
    AData2 = DBAccess->OpenDataSetEx(
        sql + Where(QStringLiteral("(") + condition + QStringLiteral(") and 1 = 0")), TSqlParams{});
    AData = std::move(data);
}

bool TFactoryBussiness::CheckFactoryInfoChange(const QString& AMark, const QString& ANow) {
    return ChangedBetween(QStringLiteral("db_factory"), AMark, ANow);
}

// Lists suppliers that have rows in the reject plan, once each however many rows they have,
// because exists only tests for one. ISBN and title sit in the same inner exists, so a single
// planned book must match both.
void TFactoryBussiness::PDAGetJhRejectPlan(std::unique_ptr<Dataset>& AData, const QString& AName,
                                           const QString& AISBN, const QString& ATitle) {
    QString books;
    if (!AISBN.trimmed().isEmpty() || !ATitle.trimmed().isEmpty()) {
        books = QStringLiteral(" and exists (select 1 from db_product H where H.h_id = P.lbook_id");
        if (!AISBN.trimmed().isEmpty())
            books += Contains(QStringLiteral("H.h_isbn"), AISBN.trimmed());
        if (!ATitle.trimmed().isEmpty())
            books += Contains(QStringLiteral("H.h_name"), ATitle.trimmed());
        books += u')';
    }
    AData = DBAccess->OpenDataSetEx(
        QStringLiteral(
            "select F.f_id, F.f_department, F.f_account, F.f_bank from db_factory F where exists (select 1 "
            "from %1 P where P.supplier_id = F.f_id%2)%3 order by F.f_id")
            .arg(DataTable->GetT_JH_Reject_Plan(), books,
                 AName.trimmed().isEmpty() ? QString()
                                           : Contains(QStringLiteral("F.f_department"), AName.trimmed())),
        TSqlParams{});
}

// Without AAll this is the counterpart of PDAGetJhRejectPlan: suppliers with a plan row are left
// out. The name clause is added after the arg call, so a "%1" typed in the name is not taken for a
// place marker.
void TFactoryBussiness::PDAGetFactoryData(std::unique_ptr<Dataset>& AData, const QString& AName, bool AAll) {
    QString sql = QStringLiteral("select * from db_factory F where 1 = 1");
    if (!AAll)
        sql += QStringLiteral(" and not exists (select 1 from %1 P where P.supplier_id = F.f_id)")
                   .arg(DataTable->GetT_JH_Reject_Plan());
    if (!AName.trimmed().isEmpty())
        sql += Contains(QStringLiteral("F.f_department"), AName.trimmed());
    AData = DBAccess->OpenDataSet(sql + QStringLiteral(" order by F.f_id"), TSqlParams{});
}

// The ids travel as one text, and the %IDS% clause is kept apart from the base statement, which is
// complete without it.
void TFactoryBussiness::GetFactoryByPrint(std::unique_ptr<Dataset>& AData, const QString& AIDs) {
    AData = ForIdsOrAll(QStringLiteral("select f_bank, f_account, f_address, f_contact_man, f_tel, f_id from "
                                       "db_factory where 1 = 1"),
                        QStringLiteral(" and f_id in (%IDS%)"), AIDs, false);
}

} // namespace tessaro::erp
