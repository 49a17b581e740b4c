/*
 * Offers approved purchase orders for upload and passes the chosen ones on to the platform. Family
 * describes the order tables, and the shared outgoing-document functions build the search, the
 * page, the count and the final check from that one description. The search text feeds the page,
 * while the count uses no search fields. The upload itself maps columns by name lists and is
 * finished by the base class.
 */
#include "OrderBusiness.h"

#include "OutgoingDocuments.h"
#include "database/uDBUtils.h"

namespace tessaro::erp {

namespace {

// Built at each call: the local table names follow the logged-in company.
TOutgoingFamily Family() {
    TOutgoingFamily f;
    f.Table = QStringLiteral("pre_bd");
    f.ItemTable = QStringLiteral("pre_bd_item");
    f.Key = QStringLiteral("bd_id");
    f.Class = QStringLiteral("BD");
    // Its upload list pages nothing: page 1 without a size lists every document.
    f.PageSizeOptional = true;
    f.PartnerColumn = QStringLiteral("f_id");
    // Selects the partner's start date row by its Flag in the due conditions; it agrees with the
    // COM_TYPE = 1 that the supplier joins use.
    f.ComType = 1;
    f.MarkTable = DataTable->GetKX_Order();
    f.MarkKey = QStringLiteral("Order_ID");
    // Has to follow the assignment of Key, which is built into the column and join texts here.
    SupplierDocumentColumns(f, DataTable->GetKX_Order(), QStringLiteral("Order_ID"));
    f.Approval = [] { return QStringLiteral("A.is_verify = 1"); };
    f.Routine = QStringLiteral("GetUpOrderData");
    return f;
}

} // namespace

TOrderBusiness::TOrderBusiness() {
    NameSupplierDocumentFields(*UpMainFields, *UpDetailFields, QStringLiteral("bd_id"));
}

QString TOrderBusiness::DoSearchOrderData(const TQryUPFields& AFields) {
    return OutgoingSearch(Family(), AFields);
}

int TOrderBusiness::CheckUpOrderData(Dataset& AMainData) {
    // The field name comes from UpMainFields, so the check reads the same key column that the
    // constructor named.
    return OutgoingFinalCheck(Family(), AMainData, (*UpMainFields)[TUpOrderMain::Key]);
}

bool TOrderBusiness::DoUpOrderData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType,
                                   bool AShowError, QString& AReply, TADOConnection* AConn) {
    TUpArguRecord record;
    record.MainData = &AMainData;
    record.DetailData = &ADetailData;
    // The lists are matched by position, so an entry without a column stays as an empty place
    // between semicolons instead of being dropped.
    record.MainFields = QStringLiteral("bd_id;RCOM_ID;input_date;RCompany_Name;PostScript");
    // The platform's last two line attributes have no ERP column.
    record.DetailFields =
        QStringLiteral("RBOOK_ID;h_amount;h_isbn;h_name;h_price;h_discount;h_id;h_writer;pub_id;h_type;h_"
                       "publish_date;zz_id;kb_id;"
                       "h_banci;pagecount;pub_name;h_input_date;inside_id;h_package_ammount;Sort_Number;;");
    record.MainKeyField = QStringLiteral("bd_id");
    record.DetailKeyField = QStringLiteral("bd_id");
    record.CallTypeValue = ACallType;
    record.OrderTypeValue = QStringLiteral("1");
    // AReply is filled before the base class is called, because the base method receives it as the
    // request and may work on it.
    AReply = UpData(record);
    return TOrderCorvell::DoUpOrderData(AMainData, ADetailData, ACallType, AShowError, AReply, AConn);
}

void TOrderBusiness::DoGetUpOrderData(Dataset& AMainData, Dataset& ADetailData, Dataset& AThird,
                                      Dataset& AFourth, const TQryUPFields& AFields, bool /*AFlag*/) {
    OutgoingPage(Family(), AFields, DoSearchOrderData(AFields), AMainData, ADetailData, AThird, AFourth);
    // Runs once both datasets are filled, as it takes the orders and their lines together, joined
    // by bd_id.
    CheckUpData(AMainData, ADetailData, QStringLiteral("bd_id"));
}

int TOrderBusiness::GetOrderCount() {
    return OutgoingCount(Family());
}

} // namespace tessaro::erp
