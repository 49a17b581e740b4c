/*
 * Finds books whose stock changed, reads their stock rows joined with the book mappings, and sends
 * book ids and amounts through UpData. Book ids travel between the steps as one comma text of
 * quoted ids: DoGetStockBookID writes it and DoGetStockData takes it apart again to bind the ids
 * as parameters. The column names set in the constructor must stay those that the stock query
 * selects.
 */
#include "TestStockBussiness.h"

#include "database/uDBUtils.h"
#include "database/uDBUtils_Dataset.h"

namespace tessaro::test {

// Undoes the quoting that DoGetStockBookID applies: 'A1','B''2' gives A1 and B'2. The text is
// split before the quotes are looked at, so an id must hold no comma.
QStringList UnquotedIds(const QString& AQuotedIds) {
    QStringList ids;
    for (QString id : AQuotedIds.split(u',', Qt::SkipEmptyParts)) {
        id = id.trimmed();
        // A lone quote both starts and ends with a quote; the size check leaves it as it is.
        if (id.startsWith(u'\'') && id.endsWith(u'\'') && id.size() >= 2)
            id = id.mid(1, id.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        ids << id;
    }
    return ids;
}

namespace {

// ":p0, :p1, ..." for a list of values.
QString Placeholders(int ACount) {
    QStringList names;
    for (int i = 0; i < ACount; ++i)
        names << QStringLiteral(":p%1").arg(i);
    return names.join(QStringLiteral(", "));
}

} // namespace

TestStockBussiness::TestStockBussiness() {
    TUpStock& f = *UpStockFields;
    f[0] = QStringLiteral("db_stocks_amount");
    f[5] = QStringLiteral("h_id");
    f[6] = QStringLiteral("RBook_ID");
    f[8] = QStringLiteral("h_amount");
    f[9] = QStringLiteral("s_id");
    f[11] = QStringLiteral("last_mod_date");
    f[12] = QStringLiteral("s_id");
}

QString TestStockBussiness::DoUpStockData(Dataset& ADataSet, const QString& ACallType) {
    // The record keeps a plain pointer to the caller's dataset, and of its columns names only the
    // platform book id and the amount.
    TUpArguRecord argu;
    argu.MainData = &ADataSet;
    argu.MainFields = QStringLiteral("RBook_ID;h_amount");
    argu.CallTypeValue = ACallType;
    return UpData(argu);
}

QString TestStockBussiness::DoGetStockBookID(const QString& ACurrTime, const QString& AHWTime) {
    QString lastLocal, lastNet, currNet, currLocal;
    GetLastStockUpTime(lastLocal, lastNet);
    std::unique_ptr<Dataset> books;
    // Here changes are found by comparing with the stored stock table instead of by time: a book
    // counts if it has stock but no stored row, or if its stored time differs. A book with neither
    // stock nor a stored row is left out, since comparing with null is not true.
    if (CheckDateTimeError(lastNet, lastLocal, currNet, currLocal)) {
        books = DBAccess->OpenDataSet(
            QStringLiteral(
                "select distinct a.h_id from db_stocks_amount a left join %1 k on k.BookID = a.h_id and "
                "k.StationID = a.s_id where (k.BookID is null and a.h_amount > 0) or "
                "k.LastUpdateDateTime <> a.last_mod_date %2 order by a.h_id")
                .arg(DataTable->GetKX_BookStock(), GetDBRegion()),
            TSqlParams{});
    } else if (AHWTime.isEmpty()) {
        // Without a start time there is no lower bound, so everything changed before ACurrTime is
        // taken.
        books = DBAccess->OpenDataSet(
            QStringLiteral(
                "select distinct h_id from db_stocks_amount where last_mod_date < :now %1 order by h_id")
                .arg(GetDBRegion()),
            TSqlParams{ACurrTime});
    } else {
        // The start is included and the end is not, so a change stamped exactly ACurrTime is left
        // for a call that starts there.
        books = DBAccess->OpenDataSet(
            QStringLiteral("select distinct h_id from db_stocks_amount where "
                           "last_mod_date >= :hw and last_mod_date < :now %1 order by h_id")
                .arg(GetDBRegion()),
            TSqlParams{AHWTime, ACurrTime});
    }
    // The local time comes first here, while CheckDateTimeError takes the net time first. All are
    // QString, so a swap would still compile.
    WriteCurrStockUpTime(currLocal, currNet);
    QStringList ids;
    for (books->First(); !books->Eof(); books->Next())
        ids << u'\'' + books->Fields(0).AsString().replace(u'\'', QStringLiteral("''")) + u'\'';
    return ids.join(u',');
}

void TestStockBussiness::DoGetStockData(std::unique_ptr<Dataset>& ATotal, std::unique_ptr<Dataset>& ABatch,
                                        std::unique_ptr<Dataset>& ARows, const QString& ABookIDs,
                                        bool AIsB2C) {
    StockDataCalls << ABookIDs;
    const QStringList ids = UnquotedIds(ABookIDs);
    TSqlParams params;
    for (const QString& id : ids)
        params << id;
    // Both joins are inner, so a book without a mapping row drops out. Outside B2C only mappings
    // without a company count.
    const QString mapping =
        AIsB2C ? QStringLiteral("join %1 m on m.LBOOK_ID = a.h_id").arg(DataTable->GetT_B2C_BOOK_UPLOAD())
               : QStringLiteral(
                     "join %1 m on m.LBOOK_ID = a.h_id and (m.Company_ID is null or m.Company_ID = '')")
                     .arg(DataTable->GetKX_BOOK_MAPPING());
    // The three texts go into one arg call, which fills all the places in a single pass. The
    // placeholders must match params in number and order.
    std::unique_ptr<Dataset> rows = DBAccess->OpenDataSet(
        QStringLiteral("select m.RBOOK_ID as RBook_ID, a.h_amount, a.h_id, a.s_id, a.last_mod_date from "
                       "db_stocks_amount a %1 where a.h_id in (%2) %3 order by a.h_id, a.s_id")
            .arg(mapping, Placeholders(static_cast<int>(ids.size())), GetDBRegion()),
        params);
    if (!ATotal) {
        CalTotalStock(ATotal, *rows);
        // A total that is still null gets an empty layout, because ABatch is cloned from it next.
        if (!ATotal)
            ATotal = std::make_unique<Dataset>(std::vector<FieldDef>{{"h_id", FieldType::String},
                                                                     {"s_id", FieldType::String},
                                                                     {"RBook_ID", FieldType::String},
                                                                     {"h_amount", FieldType::Float}});
        ABatch = ATotal->CloneLayout();
    } else {
        CalTotalStock(ATotal, *rows);
    }
    if (!ARows)
        ARows = rows->CloneLayout();
    CopyDataSet(*rows, *ARows);
}

} // namespace tessaro::test
