#include "partners/CompanyMapping.h"

#include "database/uDBUtils.h"

namespace tessaro {

void TCompanyMapping::MatchDownloadPartner(const QString& ANetId, const QString& ANetName,
                                           const QString& ALocalId, int APartnerFlag) {
    const QString table = DataTable->GetT_COMPANY_MAPPING();
    const bool client = APartnerFlag == 2;
    DBAccess->ExcSqlBatch(
        {{QStringLiteral("DELETE FROM %1 WHERE RCOM_ID = :r AND COM_TYPE = :t").arg(table),
          {ANetId, APartnerFlag}},
         {QStringLiteral(
              "INSERT INTO %1 (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name, IsUpSaleData) VALUES (:r, :l, "
              ":t, :n, :u)")
              .arg(table),
          {ANetId, ALocalId, QString::number(APartnerFlag), ANetName,
           client ? QStringLiteral("0") : QStringLiteral("1")}}},
        true);
}

} // namespace tessaro
