/*
 * Provides the matcher's book source with SQL over the ERP test tables, along with free functions
 * that insert the rows it reads. The list lookups go through OpenFiltered, which adds an IN filter
 * and a fixed order. The methods here raise their counter before they touch the database, so a
 * call that throws is counted as well. Books reach the standard-ISBN table either through
 * StandBookISBN, which copies the missing ones, or together with a new product in AddBookToLocal.
 */
#include "ErpBookSource.h"

#include "base/SqlFilter.h"

#include <QHash>
#include <QSet>
#include <stdexcept>

namespace tessaro::test {

namespace {

// Joins a select, an IN filter and an order into one query. The values travel as parameters, while
// the select, column and order become part of the SQL text, so they must be fixed strings from the
// code.
std::unique_ptr<Dataset> OpenFiltered(const QString& ASelect, const QString& AColumn,
                                      const QStringList& AValues, const QString& AOrder) {
    const TSqlFragment filter = TSqlFilter::In(TSqlColumn(AColumn), AValues).Render();
    // A select ending in " AND" already has its WHERE clause, so a blank is enough to attach the
    // filter; otherwise the filter opens the clause.
    const QString where = ASelect.endsWith(QLatin1String(" AND")) ? " " : " WHERE ";
    return DBAccess->OpenDataSetEx(NumberSqlMarkers(ASelect + where + filter.Sql + " ORDER BY " + AOrder),
                                   filter.Params);
}

} // namespace

// The inner join leaves out mappings whose local book is not in db_product. The order keeps all
// local books of one remote id next to each other.
std::unique_ptr<Dataset> ErpBookSource::GetHasMatchBookData(const QStringList& ARBookIDs) {
    ++counters->mappingReads;
    return OpenFiltered("SELECT m.RBOOK_ID, m.LBOOK_ID, m.Company_ID, p.h_name FROM " +
                            DataTable->GetKX_BOOK_MAPPING() +
                            " m INNER JOIN db_product p ON p.h_id = m.LBOOK_ID",
                        "m.RBOOK_ID", ARBookIDs, "m.RBOOK_ID, m.LBOOK_ID");
}

// Within one ISBN the lowest price comes first and the name settles equal prices, so the row order
// is the same on each run unless both are equal.
std::unique_ptr<Dataset> ErpBookSource::GetStandISBNBook(const QStringList& AISBNs) {
    ++counters->standardReads;
    return OpenFiltered("SELECT s.BookID AS BOOKID, s.ISBN, p.h_name, p.h_id, p.h_output_price FROM " +
                            DataTable->GetKX_StandBookISBN() +
                            " s INNER JOIN db_product p ON p.h_id = s.BookID",
                        "s.ISBN", AISBNs, "s.ISBN, p.h_output_price, p.h_name");
}

QString ErpBookSource::StandBookISBN() {
    ++counters->refreshes;
    // Tested after the counter is raised, so a refresh that fails still shows up as an attempt.
    if (*failRefresh)
        throw std::runtime_error("refresh failed");
    const QString table = DataTable->GetKX_StandBookISBN();
    const auto missing =
        DBAccess->OpenDataSet("SELECT COUNT(*) AS n FROM db_product p WHERE NOT EXISTS (SELECT 1 FROM " +
                                  table + " s WHERE s.BookID = p.h_id)",
                              TSqlParams{});
    // An empty result tells the caller that nothing was copied. The NOT EXISTS condition above is
    // repeated in the insert below, and the two have to stay alike for that answer to be true.
    if (missing->FieldByName("n").AsInteger() == 0)
        return {};
    DBAccess->ExcSql("INSERT INTO " + table +
                         " (BookID, BookName, ISBN) SELECT h_id, h_name, h_isbn FROM db_product p WHERE NOT "
                         "EXISTS (SELECT 1 FROM " +
                         table + " s WHERE s.BookID = p.h_id)",
                     TSqlParams{});
    // A fixed time rather than the clock, so that tests see the same value on each run.
    return QStringLiteral("2026-12-26 10:00:00");
}

bool ErpBookSource::AddBookToLocal(const TAddBookParam& AParam, int AMode, QString& ANewID) {
    ++counters->adds;
    // The id is the running number padded to four digits: the first book is N0001 and the twelfth
    // N0012. Each source object counts from zero, so two sources writing to the same tables would
    // produce the same ids.
    ANewID = QStringLiteral("N%1").arg(counters->adds, 4, 10, QChar('0'));
    // The three rows share the new id. AParam is read by position: 1 is the name, 3 the price, 12
    // the remote id, 13 the ISBN, 14 the external ISBN and 15 the company. The price arrives as
    // text, hence the cast, and the mode is stored as the mapping's flag.
    const QList<TSqlBatchItem> items{
        {"INSERT INTO db_product (h_id, h_name, h_isbn, h_output_price) VALUES (:p1, :p2, :p3, "
         "CAST(:p4 AS NUMERIC))",
         {ANewID, AParam[1], AParam[13], AParam[3]}},
        {"INSERT INTO " + DataTable->GetKX_StandBookISBN() +
             " (BookID, BookName, ISBN) VALUES (:p1, :p2, :p3)",
         {ANewID, AParam[1], AParam[13]}},
        {"INSERT INTO " + DataTable->GetKX_BOOK_MAPPING() +
             " (LBOOK_ID, RBOOK_ID, EXT_ISBN, Company_ID, Flag) VALUES (:p1, :p2, :p3, :p4, :p5)",
         {ANewID, AParam[12], AParam[14], AParam[15], QString::number(AMode)}}};
    DBAccess->ExcSqlBatch(items, true);
    return true;
}

// True as soon as one of the books was bought from more than one supplier. The sets drop repeats,
// so two receipts from the same supplier count once, and a book without receipts does not appear
// at all.
bool ErpBookSource::CheckBookMuliSource(const QStringList& ABookIDs) {
    ++counters->multiSourceCalls;
    const auto groups =
        OpenFiltered("SELECT i.h_id, j.f_id FROM yw_jh j INNER JOIN yw_jh_item i ON i.jh_id = j.jh_id",
                     "i.h_id", ABookIDs, "i.h_id, j.f_id");
    QHash<QString, QSet<QString>> suppliers;
    for (groups->First(); !groups->Eof(); groups->Next())
        suppliers[groups->FieldByName("h_id").AsString()].insert(groups->FieldByName("f_id").AsString());
    for (const auto& set : suppliers)
        if (set.size() > 1)
            return true;
    return false;
}

void AddPartnerMapping(const QString& ARComID, const QString& ALComID, int AType) {
    DBAccess->ExcSql("INSERT INTO " + DataTable->GetT_COMPANY_MAPPING() +
                         " (RCOM_ID, LCOM_ID, COM_TYPE) VALUES (:p1, :p2, :p3)",
                     {ARComID, ALComID, AType});
}

// Without the standard row the book counts as missing, so the next StandBookISBN call copies it
// and returns a time.
void AddErpBook(const QString& AId, const QString& AName, const QString& AISBN13, double APrice,
                bool AWithStandard) {
    DBAccess->ExcSql(
        "INSERT INTO db_product (h_id, h_name, h_isbn, h_output_price) VALUES (:p1, :p2, :p3, :p4)",
        {AId, AName, AISBN13, APrice});
    if (AWithStandard)
        DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_StandBookISBN() +
                             " (BookID, BookName, ISBN) VALUES (:p1, :p2, :p3)",
                         {AId, AName, AISBN13});
}

// Adds no product. GetHasMatchBookData joins on db_product, so the row stays hidden there until
// the local book exists.
void AddBookMappingRow(const QString& ALBookID, const QString& ARBookID, const QString& ACompanyID,
                       const QString& AFlag) {
    DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_BOOK_MAPPING() +
                         " (LBOOK_ID, RBOOK_ID, Company_ID, Flag) VALUES (:p1, :p2, :p3, :p4)",
                     {ALBookID, ARBookID, ACompanyID, AFlag});
}

// Writes a receipt header and one item under the same receipt id, which is what
// CheckBookMuliSource joins on. Use a new receipt id for each call, since each call inserts its
// own header.
void AddPurchase(const QString& AReceipt, const QString& ASupplier, const QString& ABookID) {
    DBAccess->ExcSql("INSERT INTO yw_jh (jh_id, receipts_class, f_id) VALUES (:p1, 'GR', :p2)",
                     {AReceipt, ASupplier});
    DBAccess->ExcSql("INSERT INTO yw_jh_item (jh_id, h_id) VALUES (:p1, :p2)", {AReceipt, ABookID});
}

} // namespace tessaro::test
