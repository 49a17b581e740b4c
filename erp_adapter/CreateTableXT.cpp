/*
 * Turns a downloaded client return into one yw_px header and its yw_px_item rows. PrepareRun reads
 * salespeople, purchase prices and storages for the whole run up front, and BuildDocument then
 * reads only what those look-ups still lack, through the document's own session. The statements
 * are only collected here: ERP rows go to ADoc.ERP and the write-back of the number to ADoc.Local,
 * and the base class checks and executes them later. Both look-up sets remember lower-case ids, so
 * an id is asked for once even when the database had no row for it.
 */
#include "CreateTableXT.h"

#include "MaxID.h"
#include "platform/uPurviewUtils.h"

#include <cmath>

namespace tessaro::erp {

TCreateTableXT::TCreateTableXT(Dataset& AMainDataSet, Dataset& ADetailDataSet, TADOConnection* AConn,
                               TProgressDisplay* AProgressBar)
    : TCutomerCreateTable(AMainDataSet, ADetailDataSet, AConn, AProgressBar) {
    BookIDField = QStringLiteral("Book_ID");
    PriceField = QStringLiteral("Price");
    AmountField = QStringLiteral("REJECT_AMOUNT");
    DiscountField = QStringLiteral("DISCOUNT");
    PartnerIDField = QStringLiteral("CLIENT_ID");
    TableIDField = QStringLiteral("REJECT_ID");
    TotalSYField = QStringLiteral("TOTAL_SY");
    TotalMYField = QStringLiteral("TOTAL_MY");
    TableNoField = QStringLiteral("clientErpRejectId");
    PostscriptField = QStringLiteral("postscript");
    RejectNoField = QStringLiteral("reject_no");
    ClaimOpenFields = {QStringLiteral("IsClient"), QStringLiteral("IsBook")};
    ClaimAnalysedOnly = true;
    // Without this right the three fields stay empty, and BuildDocument takes an empty field name
    // as "use the downloaded quantity and discount and skip no line".
    if (PurviewManager && PurviewManager->CheckHasPDA()) {
        ConfirmDiscountField = QStringLiteral("confirm_discount");
        ConfirmAmountField = QStringLiteral("confirm_amount");
        BookStateField = QStringLiteral("book_state");
    }
    TableType = QStringLiteral("XT");
    MainTableName = DataTable->GetKX_RECEIVE_REJECT();
    DetailTableName = DataTable->GetKX_RECEIVE_REJECT_ITEM();
}

QString TCreateTableXT::Caption() const {
    return QStringLiteral("生成本地批销退货单");
}

QString TCreateTableXT::LineOrder() const {
    return QStringLiteral("LOGISTICS_NO, ITEM_ID");
}

// The same column that BuildDocument's last statement fills, so a return with a number there
// already has its ERP document.
QString TCreateTableXT::CreatedNoSql() const {
    return QStringLiteral("h.erp_reject_no");
}

// IsUX is excluded as well, so the two branches that add columns in BuildDocument never compete
// for the same line.
bool TCreateTableXT::WritesPurchasePrice() const {
    const TCreateRunSettings& s = Settings();
    return !s.IsLowVersion && !s.Is("A") && !s.Is("9.6") && !s.IsUX();
}

// Adds the missing books to m_prices. ASession is the document's session while one is being built
// and null during PrepareRun.
void TCreateTableXT::ReadPurchasePrices(const QStringList& ABooks, soci::session* ASession) {
    QStringList books;
    for (const QString& book : ABooks)
        if (!m_books.contains(book.toLower()))
            books << book;
    if (books.isEmpty())
        return;
    // A book has a purchase price only when its newest history entry is a purchase with a positive net price.
    MergeRows(m_prices,
              OpenInChunks(QStringLiteral("SELECT A.h_id, A.h_discount * A.h_price AS Price FROM "
                                          "yw_jhpxth_history A WHERE A.receipts_class IN ('GR', 'QY', "
                                          "'YD') AND A.h_id IN (%1) AND A.h_discount * A.h_price > 0 AND "
                                          "NOT EXISTS (SELECT 1 FROM yw_jhpxth_history B WHERE B.h_id = "
                                          "A.h_id AND B.input_date > A.input_date) ORDER BY A.h_id"),
                           {}, books, ASession));
    // Books without a price row are marked too; otherwise every document holding them would run
    // the query again.
    for (const QString& book : books)
        m_books.insert(book.toLower());
}

// Runs before the first document is claimed, hence the null session. An empty client list leaves
// m_salers as the empty dataset it was created as, which MergeRows can still replace later.
void TCreateTableXT::PrepareRun() {
    const QStringList clients = Distinct(*MainDataSet, PartnerIDField);
    const QStringList books = Distinct(*DetailDataSet, BookIDField);
    if (!clients.isEmpty())
        m_salers = OpenSalers(clients);
    for (const QString& client : clients)
        m_clients.insert(client.toLower());
    if (WritesPurchasePrice())
        ReadPurchasePrices(books, nullptr);
    PrefetchStock(false, books);
}

void TCreateTableXT::BuildDocument(TCreateDocument& ADoc) {
    const TCreateRunSettings& s = Settings();
    const bool ux = s.IsUX();
    const bool withPrice = WritesPurchasePrice();
    const QString client = Text(ADoc.Header, PartnerIDField);
    // The memo is put together from the download's own number, its postscript and its reject
    // number.
    const QString memo = MakeMemo(Text(ADoc.Header, TableNoField), Text(ADoc.Header, PostscriptField), 50,
                                  Text(ADoc.Header, RejectNoField));
    // Drawn before any row is built, because header, lines and write-back all carry this value. It
    // may be a mark rather than a real number, so don't parse or shorten it here.
    ADoc.Number = DrawNumber(ADoc);
    // A client that turned up only after PrepareRun is looked up now, within the document's
    // transaction.
    if (!client.isEmpty() && !m_clients.contains(client.toLower())) {
        MergeRows(m_salers, OpenSalers({client}, &ADoc.Session));
        m_clients.insert(client.toLower());
    }
    if (withPrice)
        ReadPurchasePrices(Distinct(ADoc.Lines, BookIDField), &ADoc.Session);
    QString saler, department;
    // A client without a salesperson row falls to the operator of the run, with no department.
    if (!ClientSaler(*m_salers, client, saler, department)) {
        saler = s.OpID;
        department.clear();
    }

    TStatementList lines;
    // Raised before use, so the lines are numbered 20, 30, 40 and so on.
    int sortNumber = 10;
    int count = 0;
    qint64 amountTotal = 0;
    Money listTotal;
    Money netTotal;
    for (ADoc.Lines.First(); !ADoc.Lines.Eof(); ADoc.Lines.Next()) {
        // Lines in state 1 or 2 are left out entirely: they add nothing to the sums, the count or
        // the sort numbers.
        if (!BookStateField.isEmpty()) {
            const QString state = Text(ADoc.Lines, BookStateField);
            if (state == QLatin1String("1") || state == QLatin1String("2"))
                continue;
        }
        const QString book = Text(ADoc.Lines, BookIDField);
        const QString stock = GetStockValue(book);
        // The confirmed discount wins, then the downloaded one, then full price. The quantity
        // below has no such fallback: with a confirmed field set, only that field is read.
        QString discount =
            ConfirmDiscountField.isEmpty() ? QString() : Text(ADoc.Lines, ConfirmDiscountField);
        if (discount.isEmpty())
            discount = Text(ADoc.Lines, DiscountField);
        if (discount.isEmpty())
            discount = QStringLiteral("1.00");
        const Money amount =
            Number(ADoc.Lines, ConfirmAmountField.isEmpty() ? AmountField : ConfirmAmountField);
        const Money price = Number(ADoc.Lines, PriceField);
        sortNumber += 10;
        const Money disc = DiscountNumber(discount);
        // Money is counted on whole copies, while the row binds the amount as it was read. For
        // price 20, 3 copies and discount 0.75 the list total grows by 60 and the net total by 45.
        const Money copies = Money::FromInt(Whole(amount));
        listTotal += Money::Product(price, copies, 2);
        netTotal += Money::Product(price, copies, disc, 2);
        // The values stand in the order of the column list below; a column added to one needs its
        // value at the same place in the other. The last value is the quantity without its sign,
        // so -3 gives 3.
        TSqlParams row{ADoc.Number,
                       book,
                       Bound(amount),
                       Bound(disc),
                       Bound(price),
                       stock,
                       QString::number(sortNumber),
                       Bound(amount.IsNegative() ? -amount : amount)};
        QStringList columns{"px_id",   "h_id", "h_amount",    "h_discount",
                            "h_price", "s_id", "sort_number", "listing_amount"};
        // With real_money_item present, CheckCreatedMoney can hold the header's net total against
        // the lines; in the other editions it checks only the list total.
        if (ux) {
            columns << "ItemExclusiveCode"
                    << "real_money_item";
            row << GetExceCode(TableType, QStringLiteral("1831"))
                << Bound(Money::Product(price, copies, disc, 4));
        } else if (withPrice) {
            QString purchase;
            GetClientSalerInfo(*m_prices, QStringLiteral("Price"), QStringLiteral("h_id"), book, purchase);
            columns << "h_price_real";
            const std::optional<Money> purchasePrice = Money::Parse(purchase);
            // A purchase text that does not parse is bound as null, not as 0, so an unknown price
            // stays distinguishable from a free book.
            row << (purchasePrice ? Bound(*purchasePrice) : QVariant());
        }
        lines.Insert(QStringLiteral("yw_px_item"), columns, row);
        ++count;
        amountTotal += Whole(amount);
    }

    // Inserted after the loop because it needs the totals, yet placed ahead of the lines, which
    // are appended next.
    ADoc.ERP.Insert(
        QStringLiteral("yw_px"),
        {"px_id", "station_id", "c_id", "receipts_class", "input_date", "total_money", "real_money", "Memo",
         "o_id_operator", "d_id", "i_class_id", "o_id_input", "total_amount", "total_count"},
        // Skipped and recounted lines make the download's totals stale: the lines decide.
        {ADoc.Number, s.Station, client, TableType, m_now, Bound(listTotal), Bound(netTotal), memo, saler,
         department, QStringLiteral("0001"), s.OpID, static_cast<double>(amountTotal), count});
    ADoc.ERP.Append(lines);
    // Executed in the same transaction as the ERP rows, so the return never carries a number whose
    // document was rolled back.
    ADoc.Local.Add("UPDATE " + MainTableName + " SET erp_reject_no = :no WHERE " + TableIDField + " = :id",
                   {ADoc.Number, ADoc.TableID});
}

} // namespace tessaro::erp
