/*
 * Describes the trader's sales documents to the shared outgoing-document queries, and sends them
 * with the code tables of the ERP edition. Family() holds the tables, joins and approval rule, and
 * the search, the page, the count and the final check all take it, so a change there reaches all
 * four. The constructor names the result columns of those queries for the upload. DoGetUpPXData
 * fills the head and line sets; DoUpPxData sends such sets and passes the reply on to the base
 * class. The discount lookup stands apart and reads the sales lines directly.
 */
#include "PXBusiness.h"

#include "Definition.h"
#include "ErpSql.h"
#include "OutgoingDocuments.h"
#include "QuillonParam.h"
#include "database/uDBUtils.h"
#include "database/uDBUtils_Dataset.h"
#include "logs/uFunctionUitls_Log.h"

namespace tessaro::erp {

namespace {

// Built at each call: the local table names follow the logged-in company.
TOutgoingFamily Family() {
    TOutgoingFamily f;
    f.Table = QStringLiteral("yw_px");
    f.ItemTable = QStringLiteral("yw_px_Item");
    f.Key = QStringLiteral("px_id");
    f.Class = QStringLiteral("xs");
    f.PartnerColumn = QStringLiteral("C_ID");
    // The same 2 is written out in the join on D below, so the two must change together.
    f.ComType = 2;
    f.MarkTable = DataTable->GetKX_PX();
    f.MarkKey = QStringLiteral("px_id");
    f.Columns = QStringLiteral(
        "C.C_DepartMent, B.ORDER_ID, D.RCOM_ID, D.RCompany_Name, A.input_date, A.total_amount, A.real_money, "
        "A.total_money, A.px_id, A.Memo as PostScript, A.transport_number, Z.Consignment_style_name, "
        "A.stock_date, A.train_pack, F.Memo, G.MarkFlag, F.IsClient, F.IsSelect, F.Status, H.QQ, F.Code");
    // The inner join on D drops a document whose client has no mapping row. The other joins are
    // left joins: a document without an order, a mark or a KX_Temp row stays in the list with
    // nulls in those columns.
    f.Joins = QStringLiteral("left join %1 B on B.PXD_ID = A.px_id left join db_Clients C on C.C_ID = A.C_ID "
                             "inner join %2 D on D.LCOM_ID = A.C_ID and D.COM_TYPE = 2 left join %3 G on "
                             "G.px_id = A.px_id left join %4 F on F.TempUniqueID = A.PX_ID left join %5 H on "
                             "H.COMPANY_ID = D.RCOM_ID left join dz_consignment_style Z on "
                             "Z.Consignment_style_id = A.Consignment_style_id")
                  .arg(DataTable->GetKX_ORDER_PXD(), DataTable->GetT_COMPANY_MAPPING(), DataTable->GetKX_PX(),
                       DataTable->GetKX_Temp(), DataTable->GetT_COMPANY());
    f.PartnerName = QStringLiteral("C.C_DepartMent");
    f.ItemColumns = QStringLiteral(
        "D.h_name, D.h_publish_date, D.h_writer, D.h_type, D.pub_id, E.pub_name, D.h_isbn, D.kb_id, D.zz_id, "
        "D.h_banci, D.pagecount, D.h_package_ammount, D.inside_id, D.h_input_date, F.RBOOK_ID, F.ext_Isbn, "
        "A.h_price, A.h_amount, A.H_discount, A.H_id, A.PX_ID, A.Sort_Number");
    // The Company_ID test belongs to the join and not to a where clause: a book that has only
    // company-specific mappings, or none, keeps its line and gets a null RBOOK_ID.
    f.ItemJoins =
        QStringLiteral("left join db_product D on D.h_id = A.H_ID left join db_publishs E on E.pub_id "
                       "= D.pub_id left join %1 F on F.LBOOK_ID = A.H_ID and coalesce(F.Company_ID, "
                       "'') = ''")
            .arg(DataTable->GetKX_BOOK_MAPPING());
    // The setting is loaded when the condition is asked for, so a change takes effect at the next
    // query. With 1 a verified document is enough, with 2 only money_arrear counts, and any other
    // value needs both is_verify and stock_arrear.
    f.Approval = [] {
        switch (FYHPXArrear.load()) {
        case 1:
            return QStringLiteral("A.is_verify = 1");
        case 2:
            return QStringLiteral("A.money_arrear = 1");
        default:
            return QStringLiteral("A.is_verify = 1 and A.stock_arrear = 1");
        }
    };
    f.PageSizeOptional = true;
    f.TransportSearch = true;
    f.Routine = QStringLiteral("GetUpPXData");
    f.Caption = QStringLiteral("取上传批销单数据");
    return f;
}

/// The rows of a code table, or null when it cannot be read: the upload then goes without its codes.
std::unique_ptr<Dataset> CodeTable(const QString& ASql) {
    try {
        return DBAccess->OpenDataSet(ASql, TSqlParams{});
    } catch (const std::exception& e) {
        // Each code table is opened by its own call, so a failure costs only that table and the
        // remaining ones are still read.
        LogFailure(QStringLiteral("GetBookZKBData"), QString(), e);
        return nullptr;
    }
}

} // namespace

// The names must match the column names that the queries in Family() return. PostScript, for
// example, is the alias given there to A.Memo, because F.Memo is selected as well.
TPXBusiness::TPXBusiness() {
    TUpPXMain& m = *UpMainFields;
    m[TUpPXMain::DocumentId] = QStringLiteral("px_id");
    m[TUpPXMain::InputDate] = QStringLiteral("input_date");
    m[TUpPXMain::PartnerName] = QStringLiteral("C_DepartMent");
    m[TUpPXMain::TotalAmount] = QStringLiteral("total_amount");
    m[TUpPXMain::RealMoney] = QStringLiteral("real_money");
    m[TUpPXMain::TotalMoney] = QStringLiteral("total_money");
    m[TUpPXMain::Key] = QStringLiteral("px_id");
    m[TUpPXMain::FreightWay] = QStringLiteral("Consignment_style_name");
    m[TUpPXMain::FreightNo] = QStringLiteral("transport_number");
    m[TUpPXMain::FreightDate] = QStringLiteral("stock_date");
    m[TUpPXMain::RailwayAmount] = QStringLiteral("train_pack");
    m[TUpPXMain::Postscript] = QStringLiteral("PostScript");
    TUpPXDetail& d = *UpDetailFields;
    NameDocumentLines(d, QStringLiteral("PageCount"), QStringLiteral("px_id"));
    // The sale discount reads the same h_discount column that NameDocumentLines has already given
    // to the Discount slot.
    d[TUpPXDetail::SaleDiscount] = QStringLiteral("h_discount");
    d[TUpPXDetail::SortNumber] = QStringLiteral("Sort_Number");
}

QString TPXBusiness::DoSearchPXData(const TQryUPFields& AFields) {
    return OutgoingSearch(Family(), AFields);
}

int TPXBusiness::CheckUpPXData(Dataset& AMainData) {
    return OutgoingFinalCheck(Family(), AMainData, (*UpMainFields)[TUpPXMain::Key]);
}

bool TPXBusiness::DoUpPxData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType,
                             bool AShowError, QString& AReply, TADOConnection* AConn) {
    // This local owns the three code tables, while the record below holds plain pointers to them,
    // so it must live until UpData has returned. A pointer is null when its table could not be
    // read.
    TCodeTables codes = GetBookZKBData();
    TUpArguRecord record;
    record.MainData = &AMainData;
    record.DetailData = &ADetailData;
    record.FormatData = codes.FormatCodes.get();
    record.BindingData = codes.BindingCodes.get();
    record.ReasonData = codes.EditionCodes.get();
    record.MainFields = QStringLiteral("px_id;ORDER_ID;RCOM_ID;input_date;RCompany_Name;PostScript");
    record.DetailFields = QStringLiteral(
        "RBOOK_ID;h_discount;h_amount;ext_Isbn;h_isbn;h_name;h_price;h_id;h_writer;pub_id;h_type;h_publish_"
        "date;"
        "zz_id;kb_id;h_banci;pagecount;pub_name;h_input_date;inside_id;h_package_ammount;Sort_Number");
    record.MainKeyField = QStringLiteral("px_id");
    record.DetailKeyField = QStringLiteral("px_id");
    record.CallTypeValue = ACallType;
    // UpData has to run first: its reply goes into AReply, which the base class then receives
    // along with both datasets. The returned value is the base's verdict.
    AReply = UpData(record);
    return TPXBusinessBase::DoUpPxData(AMainData, ADetailData, ACallType, AShowError, AReply, AConn);
}

void TPXBusiness::DoGetUpPXData(Dataset& AMainData, Dataset& ADetailData, Dataset& AThird, Dataset& AFourth,
                                const TQryUPFields& AFields, bool /*AFlag*/) {
    OutgoingPage(Family(), AFields, DoSearchPXData(AFields), AMainData, ADetailData, AThird, AFourth);
    // Works on the rows just loaded, so it has to follow OutgoingPage.
    CheckUpData(AMainData, ADetailData, QStringLiteral("px_id"));
}

// Takes no search fields, so the number does not shrink when the user narrows the list.
int TPXBusiness::GetPxCount() {
    return OutgoingCount(Family());
}

void TPXBusiness::GetPXDiscount(Dataset& ADataSet, QString& ABookIds, QString& AClientIds) {
    const QStringList books = DistinctIds(ParseIdList(ABookIds, TIdListForm::Quoted));
    const QStringList clients = DistinctIds(ParseIdList(AClientIds, TIdListForm::Quoted));
    // %A% takes the clients and %B% the books, so the clients must go first in the ForIdChunkPairs
    // call. Swapped lists would still run, but would compare client ids with book ids.
    const QString sql =
        QStringLiteral("select B.c_id, A.h_id, A.h_discount, B.input_date from yw_px_item A inner "
                       "join yw_px B on B.px_id = A.px_id where B.receipts_class = 'XS' and B.c_id "
                       "in (%A%) and A.h_id in (%B%)");
    // The impossible condition yields no rows but the right columns. The chunk results are
    // gathered in this set, and it is also what the caller gets when either list is empty, since
    // no chunk query runs then.
    std::unique_ptr<Dataset> result = DBAccess->OpenDataSet(
        QStringLiteral("select B.c_id, A.h_id, A.h_discount, B.input_date from yw_px_item A "
                       "inner join yw_px B on B.px_id = A.px_id where 1 = 0"),
        TSqlParams{});
    ForIdChunkPairs(sql, clients, books, [&](Dataset& ARows) { CopyDataSet(ARows, *result); });
    // Every chunk pair arrives as a separate result, so the order can only be made over the
    // gathered rows. With the date descending, the first row of a client and book holds the latest
    // discount.
    result->Sort(QStringLiteral("c_id;h_id;input_date DESC"));
    TakeDataSet(ADataSet, *result);
}

TPXBusiness::TCodeTables TPXBusiness::GetBookZKBData() {
    const QString edition = VersionSerial.trimmed().toUpper();
    TCodeTables codes;
    // The class becomes part of the SQL text, so it is meant for fixed names like those below.
    const auto reason = [](const char* AClass) {
        return QStringLiteral(
                   "select reason_id, reason_name, reason_class from dz_reason where reason_class = '%1'")
            .arg(QString::fromLatin1(AClass));
    };
    // An empty edition counts as known. For a low version or an unknown edition, the edition codes
    // come from the mapping table with Flag 2. U and X keep all three code sets in dz_reason, told
    // apart by reason_class. The rest (empty, E and F) mix the two: format and binding have their
    // own tables, edition codes come from dz_reason. The column names differ by source, but the
    // code is always first and the name second.
    const bool known =
        edition.isEmpty() || edition == u"U" || edition == u"X" || edition == u"E" || edition == u"F";
    if (IsLowVersion || !known) {
        codes.FormatCodes = CodeTable(QStringLiteral("select kb_id, kb_name from dz_kaiben"));
        codes.BindingCodes = CodeTable(QStringLiteral("select zz_id, zz_name from dz_zhuangzhen"));
        codes.EditionCodes = CodeTable(QStringLiteral("select LCODE, LCODENAME from %1 where Flag = 2")
                                           .arg(DataTable->GetKX_CODE_MAPPING()));
    } else if (edition == u"U" || edition == u"X") {
        codes.FormatCodes = CodeTable(reason("dz_kaiben"));
        codes.BindingCodes = CodeTable(reason("dz_zhuangzhen"));
        codes.EditionCodes = CodeTable(reason("BAN_CI"));
    } else {
        codes.FormatCodes = CodeTable(QStringLiteral("select kb_id, kb_name from dz_kaiben"));
        codes.BindingCodes = CodeTable(QStringLiteral("select zz_id, zz_name from dz_zhuangzhen"));
        codes.EditionCodes = CodeTable(reason("BAN_CI"));
    }
    return codes;
}

} // namespace tessaro::erp
