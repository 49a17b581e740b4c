/*
 * Writes downloaded client orders into the ERP as yw_px with yw_px_item, or as pre_sd with
 * pre_sd_item when TableType is "SD". PrepareRun reads sales history, salers and stock for the
 * whole run; BuildDocument then completes those look-ups for one order, prices its lines and
 * queues the statements. Depending on the run's settings, a line's discount comes from a stored
 * procedure, a database function or the client's newest sale, and is 1.00 when none answers.
 */
#include "CreateTableXS.h"

#include "ERPVersionInfo.h"
#include "MaxID.h"

namespace tessaro::erp {

namespace {

const QString kOne = QStringLiteral("1.00");

// Only the newest sale of each client and book: a look-up takes that one, so a long history costs the
// server's scan and never the transfer or the run's index of every earlier sale.
QString HistorySql(const QString& AClients) {
    // AClients is a list of placeholders whose values the caller binds. It is concatenated rather
    // than passed through arg(), so %1 stays open for the chunks of books.
    return "SELECT c_id, h_id, h_discount, input_date FROM (SELECT B.c_id, A.h_id, A.h_discount, "
           "B.input_date, ROW_NUMBER() OVER (PARTITION BY B.c_id, A.h_id ORDER BY B.input_date DESC) AS "
           "tessaro_newest FROM yw_px_item A LEFT JOIN yw_px B ON A.px_id = B.px_id WHERE B.receipts_class = "
           "'XS' AND B.c_id IN (" +
           AClients + ") AND A.h_id IN (%1)) n WHERE tessaro_newest = 1 ORDER BY c_id, h_id";
}

} // namespace

TCreateTableXS::TCreateTableXS(Dataset& AMainDataSet, Dataset& ADetailDataSet, TADOConnection* AConn,
                               TProgressDisplay* AProgressBar, const QString& ATableType)
    : TCutomerCreateTable(AMainDataSet, ADetailDataSet, AConn, AProgressBar) {
    BookIDField = QStringLiteral("Book_ID");
    PriceField = QStringLiteral("Price");
    AmountField = QStringLiteral("ORDER_AMOUNT");
    DiscountField = QStringLiteral("DISCOUNT");
    PartnerIDField = QStringLiteral("CLIENT_ID");
    TableIDField = QStringLiteral("ORDER_ID");
    TotalSYField = QStringLiteral("TOTAL_SY");
    TotalMYField = QStringLiteral("TOTAL_MY");
    TableNoField = QStringLiteral("ORDER_NO");
    PostscriptField = QStringLiteral("postscript");
    ItemMemoField = QStringLiteral("Memo");
    ClaimOpenFields = {QStringLiteral("IsClient"), QStringLiteral("IsBook")};
    ClaimAnalysedOnly = true;
    // "SD" sends the documents to the pre_sd tables, any other value to yw_px; the value itself is
    // also stored as receipts_class.
    TableType = ATableType;
    MainTableName = DataTable->GetKX_RECEIVE_ORDER();
    DetailTableName = DataTable->GetKX_RECEIVE_ORDER_ITEM();
}

QString TCreateTableXS::GetStockValue(const QString& ABookID) {
    return GetOutStockValue(ABookID);
}

QString TCreateTableXS::Caption() const {
    return QStringLiteral("生成本地批销单");
}

QString TCreateTableXS::LineOrder() const {
    return QStringLiteral("Sort_Number, LOGISTICS_NO");
}

QString TCreateTableXS::CreatedNoSql() const {
    // Reads back the number that BuildDocument stores in the link table. MAX reduces several links
    // to one value and gives NULL when the order has none. The enclosing query must call the order
    // table h.
    return "(SELECT MAX(x.PXD_ID) FROM " + DataTable->GetKX_ORDER_PXD() + " x WHERE x.ORDER_ID = h.ORDER_ID)";
}

void TCreateTableXS::PrepareRun() {
    const QStringList clients = Distinct(*MainDataSet, PartnerIDField);
    QStringList books;
    QStringList allBooks;
    if (!DetailDataSet->IsEmpty()) {
        QSet<QString> seen;
        for (DetailDataSet->First(); !DetailDataSet->Eof(); DetailDataSet->Next()) {
            const QString book = Text(*DetailDataSet, BookIDField);
            // Keys are lower case, so ab1 and AB1 count as one book. Only a book's first line is
            // tested for IsProblem; a book left out here gets its history later, from
            // CompleteLookups.
            if (book.isEmpty() || seen.contains(book.toLower()))
                continue;
            seen.insert(book.toLower());
            allBooks << book;
            if (Text(*DetailDataSet, QStringLiteral("IsProblem")) == QLatin1String("1"))
                books << book;
        }
        DetailDataSet->First();
    }
    // Empty datasets take over when a query below is skipped, because BuildDocument dereferences
    // both pointers regardless.
    m_history = std::make_unique<Dataset>();
    m_salers = std::make_unique<Dataset>();
    if (!clients.isEmpty() && !books.isEmpty()) {
        TSqlParams fixed;
        const QString clientList = InList(clients, fixed);
        m_history = OpenInChunks(HistorySql(clientList), fixed, books);
    }
    // A book in m_books has had its history read for all clients of this run, not just for the one
    // that ordered it.
    for (const QString& book : books)
        m_books.insert(book.toLower());
    if (!clients.isEmpty())
        m_salers = OpenSalers(clients);
    for (const QString& client : clients)
        m_clients.insert(client.toLower());
    // Every line needs a storage whatever its IsProblem value, so this takes all books and not the
    // shorter list.
    PrefetchStock(true, allBooks);
}

void TCreateTableXS::CompleteLookups(const QString& AClient, const QStringList& ABooks,
                                     soci::session* ASession) {
    if (AClient.isEmpty())
        return;
    QStringList books;
    // For a client already known, only books outside m_books are read: with m_books holding a, an
    // order for a and b fetches b. For a new client both are fetched, since the earlier read of a
    // did not include that client.
    const bool newClient = !m_clients.contains(AClient.toLower());
    for (const QString& book : ABooks)
        if (newClient || !m_books.contains(book.toLower()))
            books << book;
    if (newClient) {
        MergeRows(m_salers, OpenSalers({AClient}, ASession));
        m_clients.insert(AClient.toLower());
    }
    // The books are not added to m_books afterwards: they were read for this client alone, and
    // marking them would make other clients' history look loaded.
    if (!books.isEmpty()) {
        TSqlParams fixed;
        const QString clientList = InList({AClient}, fixed);
        MergeRows(m_history, OpenInChunks(HistorySql(clientList), fixed, books, ASession));
    }
}

QHash<int, QString> TCreateTableXS::FunctionDiscounts(TCreateDocument& ADoc, const QString& AClient) {
    QHash<int, QString> discounts;
    if (ADoc.Lines.IsEmpty())
        return discounts;
    // Builds one SELECT per line, joined by UNION ALL, so the whole order takes one query. k is
    // the line's position rather than its book, so two lines of the same book keep separate
    // answers. The name suffix is the number of values already bound: 0, 4, 8 with three function
    // arguments, 0, 6, 12 with five. Values must be pushed in the order of their placeholders.
    const auto query = [&](bool AFive) {
        QStringList selects;
        TSqlParams params;
        int line = 0;
        for (ADoc.Lines.First(); !ADoc.Lines.Eof(); ADoc.Lines.Next(), ++line) {
            const QString n = QString::number(params.size());
            selects << "SELECT :k" + n + " AS k, dbo.uf_GetClientPxDiscount(:s" + n + ", :c" + n + ", :h" +
                           n + (AFive ? ", :a" + n + ", :p" + n : QString()) + ") AS d";
            params << line << Settings().Station << AClient << Text(ADoc.Lines, BookIDField);
            if (AFive)
                params << Text(ADoc.Lines, AmountField) << Text(ADoc.Lines, PriceField);
        }
        // On its own connection: a failing function must not spoil the document's transaction.
        const auto rows = DBAccess->OpenDataSet(selects.join(QStringLiteral(" UNION ALL ")), params);
        QHash<int, QString> found;
        for (rows->First(); !rows->Eof(); rows->Next())
            found.insert(rows->Fields(0).AsInteger(), rows->Fields(1).AsString().trimmed());
        return found;
    };
    try {
        // "A" goes straight to the five-argument form, so its failure is final. The others try
        // three arguments first and repeat with five if the call throws. When nothing works the
        // map is empty, and BuildDocument falls back to 1.00 for each line instead of failing the
        // order.
        discounts = query(Settings().Is("A"));
    } catch (const std::exception&) {
        if (Settings().Is("A"))
            return {};
        try {
            discounts = query(true);
        } catch (const std::exception&) {
            return {};
        }
    }
    return discounts;
}

QString TCreateTableXS::ProcedureDiscount(TCreateDocument& ADoc, const QString& AClient, const QString& ABook,
                                          const QString& AStock) {
    // The procedure's answer is not taken from its own result set but fetched afterwards by token:
    // from a table named after the token for "X", otherwise from a function filtered by it. A
    // fresh token per call keeps the answers of different lines apart.
    const bool guid = Settings().Is("X");
    const QString token = Token(guid);
    const QString call = ADoc.Dialect.procedureCall(QStringLiteral("up_GetClientsPxDiscount"),
                                                    {{QStringLiteral("Station_id")},
                                                     {QStringLiteral("c_id")},
                                                     {QStringLiteral("h_id")},
                                                     {QStringLiteral("s_id")},
                                                     {QStringLiteral("price_class")},
                                                     {QStringLiteral("token")},
                                                     {QStringLiteral("jh_item_id")},
                                                     {QStringLiteral("o_id")}},
                                                    false);
    // The values follow the order of the parameter names above. Call and read share ADoc.Session,
    // so the read can see what the procedure wrote before the document is committed.
    DBAccess->OpenDataSet(
        ADoc.Session, call,
        {Settings().Station, AClient, ABook, AStock, TableType, token, QString(), Settings().OpID});
    // tokenTable refuses any token that is not a GUID, so the name it quotes is safe.
    const auto rows =
        guid ? DBAccess->OpenDataSet(ADoc.Session, "SELECT value_1 FROM " + ADoc.Dialect.tokenTable(token))
             : DBAccess->OpenDataSet(ADoc.Session,
                                     QStringLiteral("SELECT value_1 FROM dbo.uf_Select_SysSpOutput() "
                                                    "WHERE token = :t"),
                                     {token});
    return rows->IsEmpty() ? QString() : rows->Fields(0).AsString().trimmed();
}

void TCreateTableXS::BuildDocument(TCreateDocument& ADoc) {
    const TCreateRunSettings& s = Settings();
    const bool sd = TableType == QLatin1String("SD");
    const bool ux = s.IsUX();
    const QString client = Text(ADoc.Header, PartnerIDField);
    const QString memo =
        MakeMemo(Text(ADoc.Header, TableNoField), Text(ADoc.Header, PostscriptField), 50, {});
    ADoc.Number = DrawNumber(ADoc);

    QString saler, department;
    const QStringList books = Distinct(ADoc.Lines, BookIDField);
    // Must precede ClientSaler and the history search in the loop, which look only at rows already
    // loaded.
    CompleteLookups(client, books, &ADoc.Session);
    ClientSaler(*m_salers, client, saler, department);
    const bool byFunction = s.Is("A") || s.Is("E") || s.Is("F");
    // Asked before the loop because FunctionDiscounts moves the same ADoc.Lines cursor to its end;
    // both walks count lines from 0, which is how the answers find their line.
    const QHash<int, QString> functionDiscounts =
        byFunction ? FunctionDiscounts(ADoc, client) : QHash<int, QString>();

    TStatementList lines, messages;
    // Raised by 10 before use, so the first line gets 20, the second 30.
    int sortNumber = 10;
    int count = 0;
    qint64 amountTotal = 0;
    Money listTotal;
    Money netTotal;
    int line = 0;
    for (ADoc.Lines.First(); !ADoc.Lines.Eof(); ADoc.Lines.Next(), ++line) {
        const QString book = Text(ADoc.Lines, BookIDField);
        const Money price = Number(ADoc.Lines, PriceField);
        const Money amount = Number(ADoc.Lines, AmountField);
        const QString stock = GetStockValue(book);
        QString discount = kOne;
        if (ux) {
            const QString answer = ProcedureDiscount(ADoc, client, book, stock);
            if (!answer.isEmpty())
                discount = answer;
        } else if (byFunction) {
            if (const QString answer = functionDiscounts.value(line); !answer.isEmpty())
                discount = answer;
        } else {
            QString answer;
            // The key columns and values must pair up in order: h_id with the book, c_id with the
            // client.
            GetBookDiscountByHistroy(*m_history, QStringLiteral("h_discount"), QStringLiteral("h_id"),
                                     QStringLiteral("c_id"), book, client, answer);
            if (!answer.isEmpty())
                discount = answer;
        }
        ++count;
        sortNumber += 10;
        amountTotal += Whole(amount);
        const Money discountValue = DiscountNumber(discount);
        // The line keeps the four decimals of the ERP's amounts; the header sums lines rounded to cents,
        // each rounded once from the exact product.
        const QVariant money = Bound(Money::Product(price, amount, discountValue, 4));
        // Two lines of price 9.99, amount 3 and discount 0.85 each come to 25.4745. The header
        // adds 25.47 twice and gets 50.94; adding the four-decimal values first would give 50.949,
        // hence 50.95. The list total leaves the discount out: 29.97 per line, 59.94 together.
        listTotal += Money::Product(price, amount, 2);
        netTotal += Money::Product(price, amount, discountValue, 2);
        const QVariant disc = Bound(discountValue);
        const QVariant boundAmount = Bound(amount);
        const QVariant boundPrice = Bound(price);
        const QString sort = QString::number(sortNumber);
        if (!sd) {
            if (ux)
                lines.Insert(QStringLiteral("yw_px_item"),
                             {"px_id", "h_id", "h_amount", "h_discount", "h_price", "s_id",
                              "ItemExclusiveCode", "real_money_item", "sort_number"},
                             {ADoc.Number, book, boundAmount, disc, boundPrice, stock,
                              GetExceCode(TableType, "1279"), money, sort});
            else
                lines.Insert(QStringLiteral("yw_px_item"),
                             {"px_id", "h_id", "h_amount", "h_discount", "h_price", "s_id", "sort_number"},
                             {ADoc.Number, book, boundAmount, disc, boundPrice, stock, sort});
            continue;
        }
        if (ux) {
            // Kept in a variable because the memo row below must carry the same code as the line
            // it belongs to.
            const QString code = GetExceCode(TableType, "1152");
            lines.Insert(QStringLiteral("pre_sd_item"),
                         {"sd_id", "h_id", "h_pre_sd", "h_discount", "h_price", "s_id", "ItemExclusiveCode",
                          "real_money_item", "sort_number"},
                         {ADoc.Number, book, boundAmount, disc, boundPrice, stock, code, money, sort});
            const QString lineMemo = Text(ADoc.Lines, ItemMemoField);
            if (!lineMemo.isEmpty())
                messages.Insert(QStringLiteral("db_dj_message"),
                                {"source_item_id", "itemexclusivecode", "dj_id", "dj_message", "input_date",
                                 "h_id", "o_id"},
                                {code, code, ADoc.Number, lineMemo, m_now, book, s.OpID});
        } else if (s.IsLowVersion || s.Is("A")) {
            // This layout holds the amount in h_amount instead of h_pre_sd and takes no storage,
            // so stock is not written.
            lines.Insert(QStringLiteral("pre_sd_item"),
                         {"sd_id", "h_id", "h_amount", "h_discount", "h_price", "sort_number"},
                         {ADoc.Number, book, boundAmount, disc, boundPrice, sort});
        } else if (CompareERPVersion(s.ERPVersion, QStringLiteral("5.2.3")) > 0) {
            // The comparison is strict: 5.2.3 itself takes the last branch, which omits s_id.
            lines.Insert(QStringLiteral("pre_sd_item"),
                         {"sd_id", "h_id", "h_pre_sd", "h_discount", "h_price", "s_id", "sort_number"},
                         {ADoc.Number, book, boundAmount, disc, boundPrice, stock, sort});
        } else {
            lines.Insert(QStringLiteral("pre_sd_item"),
                         {"sd_id", "h_id", "h_pre_sd", "h_discount", "h_price", "sort_number"},
                         {ADoc.Number, book, boundAmount, disc, boundPrice, sort});
        }
    }

    // The header's money is that of the lines written, whatever the download's totals said.
    const QVariant totalMoney = Bound(listTotal);
    const QVariant realMoney = Bound(netTotal);
    if (!sd) {
        // Columns and values are matched by position, so an insertion in one list needs the same
        // place in the other; the optional columns below are therefore appended to both.
        QStringList columns{"px_id",      "station_id",  "c_id",       "receipts_class", "input_date",
                            "stock_date", "total_money", "real_money", "Memo",           "o_id_operator",
                            "d_id",       "i_class_id",  "o_id_input", "total_amount",   "total_count"};
        TSqlParams row{ADoc.Number,    s.Station,
                       client,         TableType,
                       m_now,          m_now,
                       totalMoney,     realMoney,
                       memo,           saler,
                       department,     QStringLiteral("0001"),
                       s.OpID,         QVariant(static_cast<double>(amountTotal)),
                       QVariant(count)};
        if (ux) {
            columns << "sell_reason";
            row << QStringLiteral("*");
        } else if (!s.IsLowVersion) {
            columns << "sale_style_id"
                    << "sell_reason";
            row << QStringLiteral("01") << QStringLiteral("*");
        }
        ADoc.ERP.Insert(QStringLiteral("yw_px"), columns, row);
    } else {
        QStringList columns{"sd_id",          "station_id",   "c_id",        "receipts_class",
                            "input_date",     "total_money",  "real_money",  "Memo",
                            "o_id_operator",  "d_id",         "i_class_id",  "o_id_input",
                            "station_id_aim", "total_amount", "total_count", "sd_date"};
        TSqlParams row{ADoc.Number,
                       s.Station,
                       client,
                       TableType,
                       m_now,
                       totalMoney,
                       realMoney,
                       memo,
                       saler,
                       department,
                       QStringLiteral("0001"),
                       s.OpID,
                       s.Station,
                       QVariant(static_cast<double>(amountTotal)),
                       QVariant(count),
                       m_now};
        if (!s.IsLowVersion && !ux) {
            columns << "sale_style_id";
            row << QStringLiteral("01");
        }
        ADoc.ERP.Insert(QStringLiteral("pre_sd"), columns, row);
    }
    // The lines were collected apart because the header needs their totals. Appending them now
    // puts the header row first, then its lines, then the memos that refer to those lines.
    ADoc.ERP.Append(lines);
    ADoc.ERP.Append(messages);
    // This link is what CreatedNoSql looks up; without it the order would show no ERP number. It
    // goes into the local list, separate from the ERP statements.
    ADoc.Local.Insert(DataTable->GetKX_ORDER_PXD(), {"ORDER_ID", "PXD_ID"}, {ADoc.TableID, ADoc.Number});
}

} // namespace tessaro::erp
