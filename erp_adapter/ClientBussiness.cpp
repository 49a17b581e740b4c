/*
 * Builds the SQL that reads ERP clients and their links to platform companies, and hands each
 * result back as a dataset. The two search methods only compose condition text. The list readers
 * splice such text into joins over db_clients, the mapping table and KX_Temp, where type 2 marks
 * the client rows. Reads limited to listed ids go through one shared helper, and the two source
 * reads log a failure where the others let it reach the caller.
 */
#include "ClientBussiness.h"

#include "ErpSql.h"
#include "PartnerSql.h"
#include "database/SqlDialect.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"

namespace tessaro::erp {

// ---- clients

TClientBussiness::TClientBussiness() {
    // The index is the meaning of each entry, so a column name must stay at its position.
    // Positions skipped here, such as 1 and 4, keep what the base class left in them.
    TNoMatchClient& f = NoMatchClientFields;
    f[0] = QStringLiteral("c_id");
    f[2] = QStringLiteral("c_DepartMent");
    f[3] = QStringLiteral("c_Contact_Man");
    f[5] = QStringLiteral("c_tel");
    f[6] = QStringLiteral("city_id");
    f[7] = QStringLiteral("p_id");
    f[8] = QStringLiteral("c_Address");
    f[15] = QStringLiteral("c_bank");
    f[16] = QStringLiteral("card_id");
    f[17] = QStringLiteral("c_account");
    f[18] = QStringLiteral("source_id");
    f[19] = QStringLiteral("source_name");
}

// AFields is read by position: 0 to 2 pair with the columns array in the same order, and 3 is the
// switch. A blank part adds nothing, so four blank parts give an empty condition, and " abc " at
// position 0 searches c_department for "abc".
QString TClientBussiness::DoSearchClientData(const TQryClientFields& AFields) {
    QString condition;
    const QString columns[] = {QStringLiteral("c_department"), QStringLiteral("c_contact_man"),
                               QStringLiteral("c_address")};
    for (int i = 0; i < 3; ++i)
        if (!AFields[i].trimmed().isEmpty())
            condition += Contains(columns[i], AFields[i].trimmed());
    // Null covers a row for which an outer join found no mapping, and '' covers a mapping that
    // exists without a platform id.
    if (AFields[3].trimmed() == u"1")
        condition += QStringLiteral(" and (E.RCOM_ID is null or E.RCOM_ID = '')");
    return condition;
}

QString TClientBussiness::DoSearchNoClientData(const TQryClientFields& AFields) {
    const QString name = AFields[0].trimmed();
    return name.isEmpty() ? QString() : Contains(QStringLiteral("c_department"), name);
}

// COM_TYPE = 2 belongs in the join, not in the where-clause: there it would drop the platform
// clients without a mapping, which must appear with null mapping columns. All values go into one
// arg() call, so a "%1" inside the search text is not taken for a placeholder.
void TClientBussiness::GetClientData(std::unique_ptr<Dataset>& AData, const QString& ACondition) {
    AData = DBAccess->OpenDataSetEx(
        QStringLiteral(
            "select B.LCOM_ID, B.RCOM_ID, B.RCompany_Name, B.IsUpSaleData, A.Company_id, A.COMPANY_NAME, "
            "A.LINKMAN, A.TEL_CODE, A.COMPANY_ADDR, A.QQ, C.CancelMatch, C.Memo, C.IsSelect, C.UpState, "
            "C.NetClient, C.SelfMatch, D.c_department, D.C_ID from %1 A left join %2 B on B.RCOM_ID = "
            "A.Company_ID and B.COM_TYPE = 2 left join %3 C on C.TempUniqueID = A.Company_ID left join "
            "db_clients D on D.c_id = B.LCOM_ID where A.Company_Type = 2%4")
            .arg(DataTable->GetT_COMPANY(), DataTable->GetT_COMPANY_MAPPING(), DataTable->GetKX_Temp(),
                 AndCondition(ACondition)),
        TSqlParams{});
}

// The condition is appended as it stands and so must be empty or begin with "and". A client whose
// c_level is null is left out too, because a comparison with null is not true in SQL.
void TClientBussiness::GetNoMatchClientData(std::unique_ptr<Dataset>& AData, const QString& ACondition) {
    AData = DBAccess->OpenDataSet(
        QStringLiteral(
            "select * from db_clients where c_level <> '0' and not exists (select 1 from %1 M where "
            "M.LCOM_ID = db_clients.c_id and M.COM_TYPE = 2) %2")
            .arg(DataTable->GetT_COMPANY_MAPPING(), ACondition),
        TSqlParams{});
}

// The base query already ends in a where-clause, which lets the id filter attach with "and" or be
// omitted altogether.
void TClientBussiness::GetMatchClientData(std::unique_ptr<Dataset>& AData, const QString& AText) {
    AData =
        ForIdsOrAll(QStringLiteral("select B.*, D.C_DepartMent from %1 B left join db_clients D on D.c_id = "
                                   "B.LCOM_ID where B.COM_TYPE = 2")
                        .arg(DataTable->GetT_COMPANY_MAPPING()),
                    QStringLiteral(" and B.RCOM_ID in (%IDS%)"), AText, false);
}

// Starts from db_clients, unlike GetClientData, so unmapped ERP clients stay in the list with null
// platform columns. A client with several type 2 mappings gives one row for each.
void TClientBussiness::GetClientDataByLocal(std::unique_ptr<Dataset>& AData, const QString& ACondition) {
    AData = DBAccess->OpenDataSetEx(
        QStringLiteral(
            "select B.LCOM_ID, B.RCOM_ID, B.RCompany_Name, B.IsUpSaleData, B.UpdateDateTime, A.Company_id, "
            "A.COMPANY_NAME, A.LINKMAN, A.TEL_CODE, A.COMPANY_ADDR, A.QQ, A.PROVINCE, A.CITY, "
            "C.CancelMatch, C.Memo, C.IsSelect, C.UpState, C.NetClient, C.SelfMatch, C.NetPublish, "
            "C.IsTemp, C.Code, C.ExpireTime, D.c_department, D.C_ID, D.c_Contact_Man, D.c_tel, "
            "D.c_Address from db_clients D left join %1 B on B.LCOM_ID = D.C_ID and B.COM_TYPE = 2 "
            "left join %2 A on A.Company_ID = B.RCOM_ID left join %3 C on C.TempUniqueID = B.RCOM_ID%4")
            .arg(DataTable->GetT_COMPANY_MAPPING(), DataTable->GetT_COMPANY(), DataTable->GetKX_Temp(),
                 Where(ACondition)),
        TSqlParams{});
}

bool TClientBussiness::CheckClientInfoChange(const QString& AMark, const QString& ANow) {
    return ChangedBetween(QStringLiteral("db_clients"), AMark, ANow);
}

// When the query throws, the assignment never happens and AData keeps what it held on entry, so a
// caller must test the pointer before reading.
void TClientBussiness::GetClientSrc(std::unique_ptr<Dataset>& AData) {
    try {
        AData = DBAccess->OpenDataSet(QStringLiteral("select source_id, source_name from dz_source"),
                                      TSqlParams{});
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("GetClientSrc"), QString(), e);
    }
}

void TClientBussiness::GetClientInfoBySrc(std::unique_ptr<Dataset>& AData, const QString& ASourceID) {
    try {
        AData = DBAccess->OpenDataSet(QStringLiteral("select c_id from db_clients where c_source = :s"),
                                      TSqlParams{ASourceID});
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("GetClientInfoBySrc"), QString(), e);
    }
}

// The "1 = 1" gives the optional id filter a where-clause to extend.
void TClientBussiness::GetClientByPrint(std::unique_ptr<Dataset>& AData, const QString& AIDs) {
    AData =
        ForIdsOrAll(QStringLiteral("select c_bank, card_id, c_account, c_address, c_contact_man, c_tel, c_id "
                                   "from db_clients where 1 = 1"),
                    QStringLiteral(" and c_id in (%IDS%)"), AIDs, false);
}

} // namespace tessaro::erp
