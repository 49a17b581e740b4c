/*
 * Turns downloaded supplier deliveries into ERP purchase receipts, one yw_jh header with its
 * yw_jh_item lines per document. The constructor tells the base class which tables and columns
 * hold the download. PrepareRun loads the storage data for the whole run, and BuildDocument relies
 * on it to merge the lines of a document, total them and add the inserts. The new receipt number
 * finally goes back to the download's own row. Table type "YD" takes one storage for all lines,
 * while other types look it up per book.
 */
#include "CreateTableJH.h"

#include "MaxID.h"

#include <vector>

namespace tessaro::erp {

TCreateTableJH::TCreateTableJH(Dataset& AMainDataSet, Dataset& ADetailDataSet, TADOConnection* AConn,
                               TProgressDisplay* AProgressBar, const QString& ATableType)
    : TCutomerCreateTable(AMainDataSet, ADetailDataSet, AConn, AProgressBar) {
    BookIDField = QStringLiteral("Book_ID");
    PriceField = QStringLiteral("Price");
    AmountField = QStringLiteral("AMOUNT");
    DiscountField = QStringLiteral("DISCOUNT");
    // The supplier id becomes f_id of the receipt.
    PartnerIDField = QStringLiteral("SUPPLIER_ID");
    TableIDField = QStringLiteral("ALLOT_ID");
    TotalSYField = QStringLiteral("TOTAL_SY");
    TotalMYField = QStringLiteral("TOTAL_MY");
    // This number goes into the memo and into source_code, which ties the receipt to the
    // supplier's delivery.
    TableNoField = QStringLiteral("supplierErpAllotId");
    PostscriptField = QStringLiteral("postscript");
    ClaimOpenFields = {QStringLiteral("IsClient"), QStringLiteral("IsBook")};
    ClaimAnalysedOnly = true;
    // The type is written as receipts_class and also decides in PrepareRun and BuildDocument where
    // the storage comes from.
    TableType = ATableType;
    MainTableName = DataTable->GetKX_RECEIVE_ALLOT();
    DetailTableName = DataTable->GetKX_RECEIVE_ALLOT_ITEM();
}

// Adds the update to the given list with bound values and does not run it here. CreatedNoSql names
// the same column, so the two must change together.
void TCreateTableJH::SaveERPJHNo(TStatementList& ALocal, const QString& ATableID, const QString& AERPNo) {
    ALocal.Add("UPDATE " + MainTableName + " SET erp_jh_no = :no WHERE " + TableIDField + " = :id",
               {AERPNo, ATableID});
}

// Nothing to load, since GetDiscount reads the discount from the download line itself.
void TCreateTableJH::IniDiscountData(const QStringList&, const QStringList&, soci::session*) {}

// A line without a discount counts as full price: factor "1" leaves price times amount unchanged.
QString TCreateTableJH::GetDiscount(const QString&, Dataset& ALine, const QString&) {
    const QString discount = Text(ALine, DiscountField);
    return discount.isEmpty() ? QStringLiteral("1") : discount;
}

QString TCreateTableJH::Caption() const {
    return QStringLiteral("生成本地进货单");
}

QString TCreateTableJH::LineOrder() const {
    return LogisticsNoField.isEmpty() ? TableIDField : LogisticsNoField;
}

QString TCreateTableJH::CreatedNoSql() const {
    return QStringLiteral("h.erp_jh_no");
}

// Has to run before BuildDocument, which takes the storage from the prefetched stock or, for "YD",
// from m_logicalStock.
void TCreateTableJH::PrepareRun() {
    const QStringList books = Distinct(*DetailDataSet, BookIDField);
    IniDiscountData(Distinct(*MainDataSet, PartnerIDField), books);
    if (TableType != QLatin1String("YD")) {
        PrefetchStock(false, books);
        return;
    }
    try {
        // Ordering by s_id makes the choice stable when a station has several logical storages:
        // the first id wins.
        const auto rows = DBAccess->OpenDataSet(
            QStringLiteral(
                "SELECT s_id FROM db_stocks WHERE s_attribute = :a AND station_id = :st ORDER BY s_id"),
            {QStringLiteral("逻辑"), Settings().Station});
        if (!rows->IsEmpty())
            m_logicalStock = rows->Fields(0).AsString().trimmed();
    } catch (const std::exception&) {
        // Without the logical storage the lines go to the default one.
    }
    // "未知" counts as no storage, just like an empty value, so both fall back to the configured
    // stock code.
    if (m_logicalStock.isEmpty() || m_logicalStock == QLatin1String("未知"))
        m_logicalStock = Settings().StockCode;
}

void TCreateTableJH::BuildDocument(TCreateDocument& ADoc) {
    const TCreateRunSettings& s = Settings();
    const bool ux = s.IsUX();
    const QString partner = Text(ADoc.Header, PartnerIDField);
    const QString memo = MakeMemo(Text(ADoc.Header, TableNoField), Text(ADoc.Header, PostscriptField), 50,
                                  Text(ADoc.Header, RejectNoField));
    // The number is drawn first because the header, every item and the final update of the
    // download all carry it.
    ADoc.Number = DrawNumber(ADoc);
    IniDiscountData({partner}, Distinct(ADoc.Lines, BookIDField), &ADoc.Session);

    // Lines of one book make one ERP line: quantities and line money add up, the first line's other
    // values stay, and every line still uses up its sort number.
    struct TLine {
        QString Book, Stock, Code, Sort;
        Money Amount, Discount = Money::FromInt(1), Price, Net;
    };
    std::vector<TLine> merged;
    // Holds positions in merged rather than pointers, which would dangle when the vector grows.
    // Keys are lower-case, so "AB1" and "ab1" become one line that keeps the spelling met first.
    QHash<QString, std::size_t> byBook;
    int sortNumber = 10;
    qint64 amountTotal = 0;
    for (ADoc.Lines.First(); !ADoc.Lines.Eof(); ADoc.Lines.Next()) {
        const QString book = Text(ADoc.Lines, BookIDField);
        const Money amount = Number(ADoc.Lines, AmountField);
        const Money price = Number(ADoc.Lines, PriceField);
        // Raised before use and also for lines merged away: for books A, A, B the ERP lines get 20
        // and 40.
        sortNumber += 10;
        amountTotal += Whole(amount);
        const Money discount = DiscountNumber(GetDiscount(partner, ADoc.Lines, book));
        const Money money = Money::Product(price, amount, discount);
        if (const auto it = byBook.constFind(book.toLower()); it != byBook.cend()) {
            merged[*it].Amount += amount;
            // Each download line adds money at its own price and discount. Two copies at 10.00
            // with 0.8 and one with 0.7 give amount 3 and net 16 + 7 = 23, while the line still
            // shows discount 0.8.
            merged[*it].Net += money;
            continue;
        }
        // The values follow the member order of TLine. Amount, discount, price and net share one
        // type, so a swap would still compile.
        TLine line{book, {}, {}, QString::number(sortNumber), amount, discount, price, money};
        line.Stock = TableType == QLatin1String("YD") ? m_logicalStock : GetStockValue(book);
        // Drawn after the merge check, so a book uses one code however many download lines it has.
        if (ux)
            line.Code = GetExceCode(TableType, QStringLiteral("1743"));
        byBook.insert(book.toLower(), merged.size());
        merged.push_back(line);
    }
    // The header carries the money of the lines as written, not the download's totals.
    Money listTotal;
    Money netTotal;
    for (const TLine& line : merged) {
        listTotal += Money::Product(line.Price, line.Amount, 2);
        // Rounding per line comes before adding: two lines of 1.004 total 2.00, not 2.01.
        netTotal += Round2(line.Net);
    }

    // Columns and row match by position, so an entry must be added to both at the same place.
    // total_amount sums the quantities of the download lines, whereas total_count is the number of
    // lines after merging.
    QStringList columns{"jh_id",       "station_id", "f_id",        "receipts_class", "input_date",
                        "total_money", "real_money", "Memo",        "o_id_operator",  "d_id",
                        "i_class_id",  "o_id_input", "source_code", "total_amount",   "total_count"};
    TSqlParams row{ADoc.Number,
                   s.Station,
                   partner,
                   TableType,
                   m_now,
                   Bound(listTotal),
                   Bound(netTotal),
                   memo,
                   s.OpID,
                   s.OpDepartID,
                   QStringLiteral("0001"),
                   s.OpID,
                   Text(ADoc.Header, TableNoField),
                   static_cast<double>(amountTotal),
                   static_cast<int>(merged.size())};
    // These two columns are written only when the ERP is not a low version, and each list grows by
    // two to stay aligned.
    if (!s.IsLowVersion) {
        columns << "sale_style_id"
                << "buy_reason";
        row << QStringLiteral("01") << QStringLiteral("*");
    }
    ADoc.ERP.Insert(QStringLiteral("yw_jh"), columns, row);
    for (const TLine& line : merged) {
        const QVariant amount = Bound(line.Amount);
        const QVariant discount = Bound(line.Discount);
        const QVariant price = Bound(line.Price);
        // UX items additionally carry the exclusive code and the line's net money to four
        // decimals. In both variants the factory columns repeat the line's own amount, discount
        // and price.
        if (ux)
            ADoc.ERP.Insert(QStringLiteral("yw_jh_item"),
                            {"jh_id", "h_id", "h_amount", "h_discount", "h_price", "s_id", "h_amount_factory",
                             "h_discount_factory", "h_price_factory", "ItemExclusiveCode", "real_money_item",
                             "sort_number"},
                            {ADoc.Number, line.Book, amount, discount, price, line.Stock, amount, discount,
                             price, line.Code, Bound(line.Net.Rounded(4)), line.Sort});
        else
            ADoc.ERP.Insert(QStringLiteral("yw_jh_item"),
                            {"jh_id", "h_id", "h_amount", "h_discount", "h_price", "s_id", "h_amount_factory",
                             "h_discount_factory", "h_price_factory", "sort_number"},
                            {ADoc.Number, line.Book, amount, discount, price, line.Stock, amount, discount,
                             price, line.Sort});
    }
    SaveERPJHNo(ADoc.Local, ADoc.TableID, ADoc.Number);
}

} // namespace tessaro::erp
