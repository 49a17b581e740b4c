/*
 * Ties the upload of allots, returns and orders to the ERP test columns. Each constructor maps the
 * inherited field slots to column names; the CheckUp methods take already marked documents out of
 * the main dataset; the DoUp methods bundle both datasets into an argument record, send it with
 * UpData and give the reply to the base class. The DoUp methods do not call the check themselves,
 * so a caller that wants marked documents left out must run it first. The checks read through the
 * shared DBAccess and DataTable, which must be set up beforehand.
 */
#include "TestDocumentBusiness.h"

#include "database/uDBUtils.h"
#include "database/uDBUtils_Dataset.h"

namespace tessaro::test {

namespace {

// Lines of every document kind carry the same ERP book columns.
template <class Detail> void NameBookColumns(Detail& d, const QString& AKey) {
    // Written as a template because the three document kinds have detail types of their own; each
    // must accept the TUpLineSlots positions as an index. AKey is the column that ties a line to
    // its document, and it differs by kind.
    d[TUpLineSlots::BookName] = "h_name";
    d[TUpLineSlots::PublishDate] = "h_publish_date";
    d[TUpLineSlots::Author] = "h_writer";
    d[TUpLineSlots::Catalog] = "type_name";
    d[TUpLineSlots::PublisherId] = "h_type";
    d[TUpLineSlots::PublishCompany] = "pub_name";
    d[TUpLineSlots::Isbn] = "h_isbn";
    d[TUpLineSlots::Format] = "kb_id";
    d[TUpLineSlots::Binding] = "zz_id";
    d[TUpLineSlots::Edition] = "h_banci";
    d[TUpLineSlots::PageCount] = "h_pagenum";
    d[TUpLineSlots::PackageSize] = "h_package";
    d[TUpLineSlots::ErpBookCode] = "h_booknumber";
    d[TUpLineSlots::ErpCreateTime] = "h_input_date";
    d[TUpLineSlots::Price] = "h_price";
    d[TUpLineSlots::Amount] = "h_amount";
    d[TUpLineSlots::Discount] = "h_discount";
    d[TUpLineSlots::ErpBookId] = "h_id";
    d[TUpLineSlots::SupplierId] = "s_id";
    d[TUpLineSlots::Key] = AKey;
}

/// Removes the documents whose key has the mark 2 or 3 in the table; returns how many.
int DropMarked(Dataset& AMainData, const QString& AKeyField, const QString& ATable,
               const QString& AKeyColumn) {
    // AKeyColumn is the key's name in the local table and AKeyField its name in the dataset. They
    // need not agree: orders use Order_ID and bd_id.
    const auto marked = DBAccess->OpenDataSet(
        "SELECT " + AKeyColumn + " FROM " + ATable + " WHERE MarkFlag IN (2, 3)", TSqlParams{});
    QStringList ids;
    // Trimmed, because blanks around a stored key would otherwise become part of the id to be
    // matched.
    for (marked->First(); !marked->Eof(); marked->Next())
        ids << marked->Fields(0).AsString().trimmed();
    // The result is the drop in the row count, not the number of marked ids. With 5 documents, and
    // 3 marked ids of which 2 are among them, 3 rows stay and the result is 2. Without marked ids
    // the dataset is not touched and the result is 0.
    const int before = AMainData.RecordCount();
    if (!ids.isEmpty())
        DeleteADODataSet(AMainData, AKeyField, ids);
    return before - AMainData.RecordCount();
}

// The record only points at the two datasets, so both must outlive its use. One key name serves
// for both, which means the lines must carry the document key under the same column name as the
// main rows.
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

// The type follows from the exact spelling of the name: "MarkFlag" becomes an integer column, but
// "markflag" would become text.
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

// Built on the first call and kept until the program ends, so the reference stays valid. The
// document key (px_id, jh_id or bd_id) is not in the list; a layout for lines has to add it.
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
    // A reference to the base class's own table, so the names set here are what its methods see.
    // DocumentId and Key share px_id.
    TUpPXMain& m = *UpMainFields;
    m[TUpPXMain::DocumentId] = "px_id";
    m[TUpPXMain::InputDate] = "input_date";
    m[TUpPXMain::PartnerName] = "C_DepartMent";
    m[TUpPXMain::TotalAmount] = "total_amount";
    m[TUpPXMain::RealMoney] = "real_money";
    m[TUpPXMain::TotalMoney] = "total_money";
    m[TUpPXMain::Key] = "px_id";
    m[TUpPXMain::FreightWay] = "Consignment_style_name";
    m[TUpPXMain::FreightNo] = "transport_number";
    m[TUpPXMain::FreightDate] = "stock_date";
    m[TUpPXMain::RailwayAmount] = "train_pack";
    m[TUpPXMain::Postscript] = "PostScript";
    NameBookColumns(*UpDetailFields, "px_id");
    (*UpDetailFields)[TUpPXDetail::SaleDiscount] = "h_memo";
    (*UpDetailFields)[TUpPXDetail::SortNumber] = "sort_number";
}

int TestPXBusiness::CheckUpPXData(Dataset& AMainData) {
    return DropMarked(AMainData, (*UpMainFields)[TUpPXMain::Key], DataTable->GetKX_PX(), "px_id");
}

bool TestPXBusiness::DoUpPxData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType,
                                bool AShowError, QString& AReply, TADOConnection* AConn) {
    // MainFields and DetailFields are left at their defaults here, while returns and orders fill
    // them in.
    TUpArguRecord record = Record(AMainData, ADetailData, (*UpMainFields)[TUpPXMain::Key], ACallType);
    // The reply is stored before the base method runs, since that method receives it by reference.
    // The result comes from the base method alone.
    AReply = UpData(record);
    return TPXBusinessBase::DoUpPxData(AMainData, ADetailData, ACallType, AShowError, AReply, AConn);
}

// ---- returns

TestTHBusiness::TestTHBusiness() {
    TUpTHMain& m = *UpMainFields;
    m[TUpTHMain::DocumentId] = "jh_id";
    m[TUpTHMain::InputDate] = "input_date";
    m[TUpTHMain::PartnerName] = "f_department";
    m[TUpTHMain::TotalAmount] = "total_amount";
    m[TUpTHMain::RealMoney] = "real_money";
    m[TUpTHMain::TotalMoney] = "total_money";
    m[TUpTHMain::Key] = "jh_id";
    NameBookColumns(*UpDetailFields, "jh_id");
    (*UpDetailFields)[TUpTHDetail::ActionAmount] = "sort_number";
}

QString TestTHBusiness::MainFieldList() {
    return "jh_id;RCOM_ID;input_date;RCompany_Name;memo";
}

QString TestTHBusiness::DetailFieldList() {
    // Neighbouring literals join without a gap, so the split "sort_" and "number" form the last
    // name. The list has 21 entries, and pub_name stands in it twice, at places 10 and 17.
    return "RBOOK_ID;h_amount;Ext_ISBN;h_isbn;h_name;h_price;h_discount;h_id;h_writer;pub_name;type_name;"
           "h_publish_date;zz_id;kb_id;h_banci;h_pagenum;pub_name;h_input_date;h_booknumber;h_package;sort_"
           "number";
}

int TestTHBusiness::CheckUpTHData(Dataset& AMainData) {
    // Looks up the DocumentId slot rather than Key; the constructor gives both jh_id, so they must
    // be changed together.
    return DropMarked(AMainData, (*UpMainFields)[TUpTHMain::DocumentId], DataTable->GetKX_JH(), "jh_id");
}

bool TestTHBusiness::DoUpTHData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType,
                                bool AShowError, QString& AReply, TADOConnection* AConn) {
    TUpArguRecord record = Record(AMainData, ADetailData, (*UpMainFields)[TUpTHMain::Key], ACallType);
    // The lists must be in the record before UpData is called, because that call is what receives
    // them.
    record.MainFields = MainFieldList();
    record.DetailFields = DetailFieldList();
    AReply = UpData(record);
    return TTHBusinessBase::DoUpTHData(AMainData, ADetailData, ACallType, AShowError, AReply, AConn);
}

// ---- orders

TestOrderBusiness::TestOrderBusiness() {
    // Orders map only the shared book columns for their lines and set no slot of their own beyond
    // these.
    TUpOrderMain& m = *UpMainFields;
    m[TUpOrderMain::DocumentId] = "bd_id";
    m[TUpOrderMain::InputDate] = "input_date";
    m[TUpOrderMain::PartnerName] = "f_department";
    m[TUpOrderMain::TotalAmount] = "total_amount";
    m[TUpOrderMain::RealMoney] = "real_money";
    m[TUpOrderMain::TotalMoney] = "total_money";
    m[TUpOrderMain::Key] = "bd_id";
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
    // The local order table calls the key Order_ID, while the dataset has the same value in bd_id.
    return DropMarked(AMainData, (*UpMainFields)[TUpOrderMain::Key], DataTable->GetKX_Order(), "Order_ID");
}

bool TestOrderBusiness::DoUpOrderData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType,
                                      bool AShowError, QString& AReply, TADOConnection* AConn) {
    TUpArguRecord record = Record(AMainData, ADetailData, (*UpMainFields)[TUpOrderMain::Key], ACallType);
    record.MainFields = MainFieldList();
    record.DetailFields = DetailFieldList();
    // Set for orders only; the records for allots and returns keep the default.
    record.OrderTypeValue = "1";
    AReply = UpData(record);
    return TOrderCorvell::DoUpOrderData(AMainData, ADetailData, ACallType, AShowError, AReply, AConn);
}

} // namespace tessaro::test
