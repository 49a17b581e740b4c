#include "TestDocumentBusiness.h"

#include "database/uDBUtils.h"
#include "database/uDBUtils_Dataset.h"

namespace tessaro::test {

namespace {

// Lines of every document kind carry the same ERP book columns.
template <class Detail> void NameBookColumns(Detail& d, const QString& AKey) {
    d[0] = "h_name";
    d[1] = "h_publish_date";
    d[2] = "h_writer";
    d[3] = "type_name";
    d[4] = "h_type";
    d[5] = "pub_name";
    d[6] = "h_isbn";
    d[7] = "kb_id";
    d[8] = "zz_id";
    d[9] = "h_banci";
    d[10] = "h_pagenum";
    d[11] = "h_package";
    d[12] = "h_booknumber";
    d[13] = "h_input_date";
    d[16] = "h_price";
    d[17] = "h_amount";
    d[18] = "h_discount";
    d[19] = "h_id";
    d[20] = "s_id";
    d[21] = AKey;
}

/// Removes the documents whose key has the mark 2 or 3 in the table; returns how many.
int DropMarked(Dataset& AMainData, const QString& AKeyField, const QString& ATable,
               const QString& AKeyColumn) {
    const auto marked = DBAccess->OpenDataSet(
        "SELECT " + AKeyColumn + " FROM " + ATable + " WHERE MarkFlag IN (2, 3)", TSqlParams{});
    QStringList ids;
    for (marked->First(); !marked->Eof(); marked->Next())
        ids << marked->Fields(0).AsString().trimmed();
    const int before = AMainData.RecordCount();
    if (!ids.isEmpty())
        DeleteADODataSet(AMainData, AKeyField, ids);
    return before - AMainData.RecordCount();
}

TUpArguRecord Record(Dataset& AMainData, Dataset& ADetailData, const QString& AKey,
                     const QString& ACallType) {
    TUpArguRecord record;
    record.MainData = &AMainData;
    record.DetailData = &ADetailData;
    record.MainKeyField = AKey;
    record.DetailKeyField = AKey;
    record.CallTypeValue = ACallType;
    return record;
}

} // namespace

std::unique_ptr<Dataset> DocumentLayout(const QStringList& AColumns) {
    std::vector<FieldDef> layout;
    for (const QString& column : AColumns) {
        FieldType type = FieldType::String;
        if (column == "IsSelect" || column == "IsClient")
            type = FieldType::Boolean;
        else if (column == "MarkFlag")
            type = FieldType::Integer;
        layout.push_back({column, type, 0});
    }
    return std::make_unique<Dataset>(layout);
}

const QStringList& BookColumns() {
    static const QStringList columns = {
        "h_name",       "h_publish_date", "h_writer", "type_name", "h_type",     "pub_name",
        "h_isbn",       "kb_id",          "zz_id",    "h_banci",   "h_pagenum",  "h_package",
        "h_booknumber", "h_input_date",   "RBOOK_ID", "Ext_ISBN",  "h_price",    "h_amount",
        "h_discount",   "h_id",           "s_id",     "h_memo",    "sort_number"};
    return columns;
}

// ---- allots

TestPXBusiness::TestPXBusiness() {
    TUpPXMain& m = *UpMainFields;
    m[0] = "px_id";
    m[2] = "input_date";
    m[3] = "C_DepartMent";
    m[4] = "total_amount";
    m[5] = "real_money";
    m[6] = "total_money";
    m[7] = "px_id";
    m[15] = "Consignment_style_name";
    m[16] = "transport_number";
    m[17] = "stock_date";
    m[18] = "train_pack";
    m[19] = "PostScript";
    NameBookColumns(*UpDetailFields, "px_id");
    (*UpDetailFields)[22] = "h_memo";
    (*UpDetailFields)[23] = "sort_number";
}

int TestPXBusiness::CheckUpPXData(Dataset& AMainData) {
    return DropMarked(AMainData, (*UpMainFields)[7], DataTable->GetKX_PX(), "px_id");
}

bool TestPXBusiness::DoUpPxData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType,
                                bool AShowError, QString& AReply, TADOConnection* AConn) {
    TUpArguRecord record = Record(AMainData, ADetailData, (*UpMainFields)[7], ACallType);
    AReply = UpData(record);
    return TPXBusinessBase::DoUpPxData(AMainData, ADetailData, ACallType, AShowError, AReply, AConn);
}

// ---- returns

TestTHBusiness::TestTHBusiness() {
    TUpTHMain& m = *UpMainFields;
    m[0] = "jh_id";
    m[2] = "input_date";
    m[3] = "f_department";
    m[4] = "total_amount";
    m[5] = "real_money";
    m[6] = "total_money";
    m[7] = "jh_id";
    NameBookColumns(*UpDetailFields, "jh_id");
    (*UpDetailFields)[22] = "sort_number";
}

QString TestTHBusiness::MainFieldList() {
    return "jh_id;RCOM_ID;input_date;RCompany_Name;memo";
}

QString TestTHBusiness::DetailFieldList() {
    return "RBOOK_ID;h_amount;Ext_ISBN;h_isbn;h_name;h_price;h_discount;h_id;h_writer;pub_name;type_name;"
           "h_publish_date;zz_id;kb_id;h_banci;h_pagenum;pub_name;h_input_date;h_booknumber;h_package;sort_"
           "number";
}

int TestTHBusiness::CheckUpTHData(Dataset& AMainData) {
    return DropMarked(AMainData, (*UpMainFields)[0], DataTable->GetKX_JH(), "jh_id");
}

bool TestTHBusiness::DoUpTHData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType,
                                bool AShowError, QString& AReply, TADOConnection* AConn) {
    TUpArguRecord record = Record(AMainData, ADetailData, (*UpMainFields)[7], ACallType);
    record.MainFields = MainFieldList();
    record.DetailFields = DetailFieldList();
    AReply = UpData(record);
    return TTHBusinessBase::DoUpTHData(AMainData, ADetailData, ACallType, AShowError, AReply, AConn);
}

// ---- orders

TestOrderBusiness::TestOrderBusiness() {
    TUpOrderMain& m = *UpMainFields;
    m[0] = "bd_id";
    m[2] = "input_date";
    m[3] = "f_department";
    m[4] = "total_amount";
    m[5] = "real_money";
    m[6] = "total_money";
    m[7] = "bd_id";
    NameBookColumns(*UpDetailFields, "bd_id");
}

QString TestOrderBusiness::MainFieldList() {
    return "bd_id;RCOM_ID;input_date;RCompany_Name;memo";
}

QString TestOrderBusiness::DetailFieldList() {
    // The ERP knows no platform book id or publication state of an order line.
    return "RBOOK_ID;h_amount;h_isbn;h_name;h_price;h_discount;h_id;h_writer;h_type;type_name;h_publish_date;"
           "zz_id;kb_id;h_banci;h_pagenum;pub_name;h_input_date;h_booknumber;h_package;sort_number;;";
}

int TestOrderBusiness::CheckUpOrderData(Dataset& AMainData) {
    return DropMarked(AMainData, (*UpMainFields)[7], DataTable->GetKX_Order(), "Order_ID");
}

bool TestOrderBusiness::DoUpOrderData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType,
                                      bool AShowError, QString& AReply, TADOConnection* AConn) {
    TUpArguRecord record = Record(AMainData, ADetailData, (*UpMainFields)[7], ACallType);
    record.MainFields = MainFieldList();
    record.DetailFields = DetailFieldList();
    record.OrderTypeValue = "1";
    AReply = UpData(record);
    return TOrderCorvell::DoUpOrderData(AMainData, ADetailData, ACallType, AShowError, AReply, AConn);
}

} // namespace tessaro::test
