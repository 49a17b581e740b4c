/*
 * Finds books to reorder and sends the ticked ones as a quick order. SearchData fills the list and
 * also keeps a query for an empty set of the same layout, without which UpOrderData sends nothing.
 * The upload copies the ticked rows into such a set, splits them by supplier, writes them as XML
 * and posts it; the ticks go only once the order is accepted. DoUpOrderDataEx is a separate path
 * that hands ready head and line sets to an uploader from a replaceable factory.
 */
#include "QuickOrder.h"

#include "ErpSql.h"
#include "OrderBusiness.h"
#include "database/SqlDialect.h"
#include "database/uDBUtils.h"
#include "database/uDBUtils_Dataset.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/BusinessParamUtils.h"
#include "platform/fmXMLFrame.h"
#include "platform/uClientComUtils.h"
#include "platform/uReplyCheckUtils.h"

#include <stdexcept>

namespace tessaro::erp {

namespace {

// The fields copied from the list into the working set. They must include every field in
// kBookFields and the supplier fields that the XML nodes read, or those would stay empty in the
// order.
const QString kTickedFields =
    QStringLiteral("RBOOK_ID;H_ISBN;H_NAME;h_output_price;h_publish_date;pub_id;pub_name;h_writer"
                   ";IsSelect;f_id;f_department;f_contact_man;f_tel;h_id;RCOM_ID");
// Pairs with kBookFields by position: bookId takes RBOOK_ID, price takes h_output_price. Both
// lists need the same length and order.
const QString kBookXml =
    QStringLiteral("bookId;isbn;bookName;price;publishDate;codePublishCom;publishCom;author");
const QString kBookFields =
    QStringLiteral("RBOOK_ID;H_ISBN;H_NAME;h_output_price;h_publish_date;pub_id;pub_name;h_writer");

// Empty text raises as well, so an optional value must be tested for emptiness before it comes
// here.
double Number(const QString& AText, const char* AWhat) {
    bool ok = false;
    const double value = AText.trimmed().toDouble(&ok);
    if (!ok)
        throw std::invalid_argument(std::string(AWhat) + " is not a number: " + AText.toStdString());
    return value;
}

/// The start of the day `ADays` days before the server's current date.
QString DaysBack(const QString& ADays, const char* AWhat) {
    // The cast drops a fraction, so "7.9" counts as 7 days. With 7 on the 10th of a month, the
    // result is the 3rd at 00:00:00.
    const qint64 days = static_cast<qint64>(Number(ADays, AWhat));
    return GetServerDate().addDays(-days).date().toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(" 00:00:00");
}

bool Ticked(const Dataset& ADataSet) {
    return ADataSet.FieldByName(QStringLiteral("IsSelect")).AsBoolean();
}

/// The distinct suppliers of the rows with or without a platform id, ordered by supplier.
std::unique_ptr<Dataset> Suppliers(Dataset& ATicked, bool APlatform) {
    auto suppliers = std::make_unique<Dataset>(std::vector<FieldDef>{{"f_id", FieldType::String},
                                                                     {"RCOM_ID", FieldType::String},
                                                                     {"f_department", FieldType::String},
                                                                     {"f_contact_man", FieldType::String},
                                                                     {"f_tel", FieldType::String}});
    // Repeats are found only by comparing with the supplier added last, so the rows must already
    // be sorted by f_id. The contact data come from the first row of each supplier.
    QString previous;
    bool first = true;
    for (ATicked.First(); !ATicked.Eof(); ATicked.Next()) {
        const QString supplier = ATicked.FieldByName("f_id").AsString().trimmed();
        const QString platform = ATicked.FieldByName("RCOM_ID").AsString().trimmed();
        // With APlatform true this skips the rows without a platform id, and with false the rows
        // that have one. Rows without a supplier are skipped in both cases.
        if (supplier.isEmpty() || platform.isEmpty() != !APlatform)
            continue;
        if (!first && supplier.compare(previous, Qt::CaseInsensitive) == 0)
            continue;
        suppliers->AppendRecord({supplier, platform, ATicked.FieldByName("f_department").AsString(),
                                 ATicked.FieldByName("f_contact_man").AsString(),
                                 ATicked.FieldByName("f_tel").AsString()});
        previous = supplier;
        first = false;
    }
    suppliers->First();
    return suppliers;
}

} // namespace

// The uploader factory and the browser opener are replaceable members; these are their defaults.
TQuickOrder::TQuickOrder()
    : CreateOrderUpload([] { return std::make_unique<TOrderBusiness>(); }),
      OpenBrowser([](const QString& AUrl) { OpenUrl(AUrl); }) {
    tessaro::TQuickOrder& f = *QuickOrderFields;
    // The position in this table is the slot number, with slot 0 left blank. The loop below reads
    // Count entries, so a new slot needs its name at the matching place.
    const char* const names[] = {"",
                                 "IsSelect",
                                 "h_id",
                                 "h_isbn",
                                 "h_name",
                                 "h_output_price",
                                 "h_amount",
                                 "pub_id",
                                 "h_publish_date",
                                 "h_writer",
                                 "pub_name",
                                 "f_id",
                                 "f_contact_man",
                                 "f_tel",
                                 "f_department",
                                 "input_date",
                                 "RCOM_ID",
                                 "RBOOK_ID",
                                 "TempNum"};
    for (std::size_t i = 0; i < tessaro::TQuickOrder::Count; ++i)
        f[i] = QString::fromUtf8(names[i]);
}

void TQuickOrder::SearchData(std::unique_ptr<Dataset>& ADataSet, const TQryQuickOrderFields& AQryFields) {
    const QString stockBelow = AQryFields[0].trimmed();
    const QString boughtWithin = AQryFields[1].trimmed();
    const QString supplierPart = AQryFields[2].trimmed();
    const QString coverBelow = AQryFields[3].trimmed();
    const QString salesWindow = AQryFields[4].trimmed();
    const QString titlePart = AQryFields[5].trimmed();
    const QString lastBuyFrom = AQryFields[6].trimmed();
    const QString lastBuyTo = AQryFields[7].trimmed();
    // At least one of these five criteria is needed. Otherwise the dataset and the kept layout
    // query stay as they were. Purchase days, sales window and end date do not start a search on
    // their own.
    if (stockBelow.isEmpty() && coverBelow.isEmpty() && supplierPart.isEmpty() && titlePart.isEmpty() &&
        lastBuyFrom.isEmpty())
        return;

    const SqlDialect& dialect = CurrentSqlDialect();
    const QString purchase =
        JHType.get().trimmed() == QStringLiteral("0") ? QStringLiteral("GR") : QStringLiteral("YD");
    // The values carry no names, so they must be added in the order in which their placeholders
    // stand in the final statement: the class, the two sales dates from the joins, then the values
    // of the where clause. Moving a clause means moving its value too.
    TSqlParams params{purchase};
    // The latest receipt of each book from a supplier the platform knows.
    const QString latest =
        QStringLiteral(
            "(select h_id, f_id, input_date, f_contact_man, f_tel, f_department, RCOM_ID, RCompany_Name from "
            "(select I.h_id, J.f_id, J.input_date, D.f_contact_man, D.f_tel, D.f_department, M.RCOM_ID, "
            "M.RCompany_Name, row_number() over (partition by I.h_id order by J.jh_id desc) as rn "
            "from yw_jh_item I inner join yw_jh J on J.jh_id = I.jh_id inner join db_factory D on D.f_id = "
            "J.f_id "
            "inner join %1 M on M.LCOM_ID = J.f_id and M.COM_TYPE = 1 where J.receipts_class = :cls) X "
            "where rn = 1) F")
            .arg(DataTable->GetT_COMPANY_MAPPING());
    // The inner join leaves out books never received from a mapped supplier in the chosen class.
    // Stock is summed per book before it is joined, so several stock rows do not multiply the
    // book's row.
    QString joins =
        QStringLiteral(
            " from db_product A inner join %1 on F.h_id = A.h_id "
            "left join (select h_id, sum(h_amount) as h_amount from db_stocks_amount group by h_id) C "
            "on C.h_id = A.h_id left join db_publishs G on G.pub_id = A.pub_id "
            "left join %2 R on R.TempUniqueID = A.H_ID "
            "left join %3 H on H.LBOOK_ID = A.H_ID and H.Company_ID = F.RCOM_ID")
            .arg(latest, DataTable->GetKX_Temp(), DataTable->GetKX_BOOK_MAPPING());
    const QString columns = QStringLiteral(
        "R.IsSelect, A.H_ID, A.H_NAME, A.H_ISBN, A.h_output_price, coalesce(C.h_amount, 0) as h_amount, "
        "A.pub_id, A.h_publish_date, A.h_writer, 1 as h_discount, A.h_type, A.zz_id, A.kb_id, A.h_banci, "
        "A.pagecount, A.inside_id, A.h_package_ammount, G.pub_name, R.Memo, R.TempNum, F.f_id, "
        "F.f_contact_man, F.f_tel, F.f_department, F.RCOM_ID, F.RCompany_Name, F.input_date, H.RBOOK_ID");
    // Taken before the sales joins are added, so the class is its only parameter. UpOrderData
    // opens this query to get an empty set with the same columns as the list.
    FEmptySql = QStringLiteral("select ") + columns + joins + QStringLiteral(" where 1=0");
    FEmptyParams = params;

    // The condition compares the days the stock will last with the limit: stock times window,
    // divided by the amount sold. Stock 20, a window of 30 and 60 sold give 10 days, so a limit of
    // 15 lists the book. With nothing sold the result is 6000 and the book is left out. A negative
    // sales total counts as nothing sold.
    QString cover;
    if (!coverBelow.isEmpty()) {
        // A cover limit needs a sales window: an empty one raises here.
        const QString from = DaysBack(salesWindow, "sales window");
        joins += QStringLiteral(
            " left join (select I.h_id, sum(I.h_amount) as amount from yw_px_item I inner join yw_px P on "
            "P.px_id = I.px_id where P.receipts_class = 'XS' and P.input_date >= :xsfrom group by I.h_id) XS "
            "on XS.h_id = A.H_ID left join (select I.h_id, sum(I.h_amount) as amount from db_ls_item I "
            "inner join db_ls L on L.ls_id = I.ls_id where L.ls_datetime >= :lsfrom group by I.h_id) LS "
            "on LS.h_id = A.H_ID");
        // One date for each of the two sales sources, :xsfrom and :lsfrom.
        params << from << from;
        // A book without sales counts 0.1 sold in the window.
        cover = QStringLiteral(
            " and coalesce(C.h_amount, 0) * :window / coalesce(nullif((case when XS.amount > 0 then "
            "XS.amount "
            "else 0 end) + (case when LS.amount > 0 then LS.amount else 0 end), 0), 0.1) < :cover");
    }
    QString where = QStringLiteral(" where 1=1");
    if (!stockBelow.isEmpty()) {
        where += QStringLiteral(" and coalesce(C.h_amount, 0) < :stock");
        params << Number(stockBelow, "stock limit");
        // Purchase days only refine the stock limit and are ignored without it. Any supplier's
        // receipt of either class counts here, unlike in the latest receipt above.
        if (!boughtWithin.isEmpty()) {
            where += QStringLiteral(" and exists (select 1 from yw_jh J2 inner join yw_jh_item I2 on "
                                    "I2.jh_id = J2.jh_id where I2.h_id = A.H_ID and J2.receipts_class in "
                                    "('GR', 'YD') and J2.input_date >= :bought)");
            params << DaysBack(boughtWithin, "purchase days");
        }
    }
    if (!cover.isEmpty()) {
        where += cover;
        params << Number(salesWindow, "sales window") << Number(coverBelow, "cover days");
    }
    if (!titlePart.isEmpty())
        where += QStringLiteral(" and ") + dialect.likeContains(QStringLiteral("A.H_NAME"), titlePart);
    if (!supplierPart.isEmpty())
        where +=
            QStringLiteral(" and ") + dialect.likeContains(QStringLiteral("F.f_department"), supplierPart);
    if (!lastBuyFrom.isEmpty()) {
        where += QStringLiteral(" and F.input_date >= :from");
        params << lastBuyFrom;
    }
    if (!lastBuyTo.isEmpty()) {
        where += QStringLiteral(" and F.input_date <= :to");
        // The end of the day is added so that receipts made during the last day are still found.
        params << lastBuyTo + QStringLiteral(" 23:59:59");
    }
    // The lowest stock comes first, so the cut at kMaxRows keeps the scarcest books. The set is
    // opened as editable because the ticks are set and cleared in it.
    ADataSet = DBAccess->OpenDataSetEx(
        dialect.selectTop(kMaxRows, columns + joins + where + QStringLiteral(" order by h_amount")), params);
}

void TQuickOrder::UpOrderData(Dataset& ADataSet) {
    QString result;
    UpOrderData(ADataSet, result);
}

// AResult is "1" for an accepted order, "2" when no row is ticked, "3" when more than
// kMaxSelectedLines are, and "0" in every other case. It starts at "0" so that each early return
// reports an unsent order.
void TQuickOrder::UpOrderData(Dataset& ADataSet, QString& AResult) {
    AResult = QStringLiteral("0");
    if (ADataSet.IsEmpty() || FEmptySql.isEmpty())
        return;
    const std::unique_ptr<Dataset> ticked = DBAccess->OpenDataSetEx(FEmptySql, FEmptyParams);
    {
        // The block keeps the ticked-only filter to the merge. The loop at the end, which clears
        // the ticks, must walk the rows without it.
        TFilterScope tickedOnly(ADataSet);
        tickedOnly.Show(Ticked);
        MergeDataSet(*ticked, &ADataSet, nullptr, {}, {}, {}, {}, kTickedFields);
    }
    if (ticked->IsEmpty()) {
        AResult = QStringLiteral("2");
        return;
    }
    if (ticked->RecordCount() > kMaxSelectedLines) {
        AResult = QStringLiteral("3");
        return;
    }

    // Suppliers() depends on this order to recognise repeats.
    ticked->Sort(QStringLiteral("f_id"));
    auto noSupplierBooks = ticked->CloneLayout();
    auto supplierBooks = ticked->CloneLayout();
    for (ticked->First(); !ticked->Eof(); ticked->Next()) {
        Dataset& target =
            ticked->FieldByName("f_id").AsString().trimmed().isEmpty() ? *noSupplierBooks : *supplierBooks;
        // Values can be copied by position because both targets are clones of this layout.
        QVariantList values;
        for (int i = 0; i < ticked->FieldCount(); ++i)
            values << ticked->Fields(i).Value();
        target.AppendRecord(values);
    }
    noSupplierBooks->First();
    supplierBooks->First();
    // Suppliers without a platform id are sent as hints, those with one as confirmed. A book
    // without any supplier appears in neither list and goes out under noSupplier.
    const auto hintSuppliers = Suppliers(*ticked, false);
    const auto confirmedSuppliers = Suppliers(*ticked, true);

    // The nodes hold plain pointers to the datasets above, and the list holds pointers to the
    // nodes, so all of them must live until the XML has been created.
    TNodeInfo start, noSupplier, noSupplierBook, hint, confirmed, book;
    SetNodeInfo(start, "orderBooks", "noSupplier;hintSupplier;confirmedSupplier", "", "", "", "", nullptr,
                nullptr, false);
    SetNodeInfo(noSupplier, "noSupplier", "NoSupplierBook", "", "", "", "", nullptr, nullptr, false);
    SetNodeInfo(noSupplierBook, "book", "", "", "", kBookXml, kBookFields, noSupplierBooks.get(), nullptr,
                true);
    SetNodeInfo(hint, "hintSupplier", "book", "f_id", "", "supplierName;linkman;telephone",
                "f_department;f_contact_man;f_tel", hintSuppliers.get(), nullptr, true);
    SetNodeInfo(confirmed, "confirmedSupplier", "book", "f_id", "",
                "supplierId;supplierName;linkman;telephone", "RCOM_ID;f_department;f_contact_man;f_tel",
                confirmedSuppliers.get(), nullptr, true);
    // Used under both supplier nodes. The f_id given here and there ties the lines in
    // supplierBooks to their supplier.
    SetNodeInfo(book, "book", "", "", "f_id", kBookXml, kBookFields, nullptr, supplierBooks.get(), true);
    // Child lists refer to these keys and not to the XML names: NoSupplierBook and book both write
    // "book" elements, but from different datasets.
    TNodeInfoList list;
    list.AddObject("StartNodeInfo", &start);
    list.AddObject("noSupplier", &noSupplier);
    list.AddObject("NoSupplierBook", &noSupplierBook);
    list.AddObject("hintSupplier", &hint);
    list.AddObject("confirmedSupplier", &confirmed);
    list.AddObject("book", &book);
    const QString xml = CreateXMLByDataEx(Connection, QStringLiteral("message"), 0, start, list,
                                          LogKey(QStringLiteral("QuickOrder")), QStringLiteral("UpOrderData"),
                                          QStringLiteral("快速报订"));

    QString reply;
    // Stays false when no post handler is set, so that case ends like a failed post, with the
    // ticks kept.
    bool ok = false;
    if (OnPostStrRemoteEvent)
        OnPostStrRemoteEvent(www + QStringLiteral("/orderBook.html") + wwwLogInUserOrPassCompress, xml, reply,
                             ok, true);
    // Only an accepted order counts as sent; a refusal keeps the ticks for another try.
    if (!ok || reply.isEmpty() || !CheckUpSuccess(reply, true))
        return;
    // Set before the browser is opened, so a page that fails to open does not turn an accepted
    // order into a failure.
    AResult = QStringLiteral("1");
    QString site = www;
    site.remove(QStringLiteral(":8080"));
    try {
        if (OpenBrowser)
            OpenBrowser(site + QStringLiteral("/logonWaitOrder.html") + wwwLogInUserOrPass);
    } catch (const std::exception&) {
        // The opener's message carries the address with the login; the order stands without the page.
        CreateErrorLogInfo(Connection, LogKey(QStringLiteral("QuickOrder")), QStringLiteral("UpOrderData"),
                           QStringLiteral("快速报订"), QStringLiteral("无法打开网址: ") + site, false);
    }
    CreateLogInfo(Connection, LogKey(QStringLiteral("QuickOrder")), QStringLiteral("UpOrderData"),
                  QStringLiteral("快速报订返回"), reply);
    // Clearing the ticks keeps the next upload from ordering the same books again. The field
    // reference follows the cursor, so it is fetched once and reads the current row in each pass.
    Field& select = ADataSet.FieldByName(QStringLiteral("IsSelect"));
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
        if (!select.AsBoolean())
            continue;
        ADataSet.Edit();
        select.SetAsBoolean(false);
        ADataSet.Post();
    }
    ADataSet.First();
}

TUpArguRecord TQuickOrder::OrderUpArgu(Dataset& AMainData, Dataset& ADetailData) {
    TUpArguRecord argu;
    argu.MainData = &AMainData;
    argu.DetailData = &ADetailData;
    argu.MainFields = QStringLiteral("Memo;RCOM_ID;input_date;RCompany_Name;Memo");
    argu.DetailFields = QStringLiteral(
        "RBOOK_ID;TempNum;h_isbn;h_name;h_output_price;h_discount;h_id;h_writer;pub_id;h_type;h_publish_date;"
        "zz_id;kb_id;h_banci;pagecount;pub_name;input_date;inside_id;h_package_ammount;Memo;;");
    argu.LogName = QStringLiteral("QuickOrder");
    // Head and lines share the platform's supplier id as their key, so lines belong to an order by
    // supplier and not by a document number.
    argu.MainKeyField = QStringLiteral("RCOM_ID");
    argu.DetailKeyField = QStringLiteral("RCOM_ID");
    argu.CallTypeValue = QStringLiteral("1");
    return argu;
}

QString TQuickOrder::DoUpOrderDataEx(Dataset& AMainData, Dataset& ADetailData) {
    // Without a factory, or when it yields no uploader, nothing is sent and the reply is empty.
    if (!CreateOrderUpload)
        return {};
    const std::unique_ptr<TBusinessBase> upload = CreateOrderUpload();
    if (!upload)
        return {};
    // The uploader is new at each call, so it needs the connection before UpData runs.
    upload->Connection = Connection;
    TUpArguRecord argu = OrderUpArgu(AMainData, ADetailData);
    return upload->UpData(argu);
}

} // namespace tessaro::erp
