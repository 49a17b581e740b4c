/*
 * Finds local books to upload and returns them as upload rows with a stock amount. Most finders
 * first collect the ids of changed books, either from a time window or by comparing change dates
 * with stored marks, and hand them to GetBookData, which sums the stock, opens the rows and writes
 * the sums into them. The one for a first run instead gets rows and stock in a single query.
 * Results come as a pair: the rows, and an empty set with the same columns. When no ids are found,
 * both are left as the caller passed them.
 */
#include "AutoUpLocalBook.h"

#include "BookBussiness.h"
#include "ErpSql.h"
#include "TickedRows.h"
#include "database/uDBUtils.h"
#include "database/uDBUtils_Dataset.h"
#include "logs/uFunctionUitls_Log.h"

#include <QHash>

namespace tessaro::erp {

namespace {

// Both row queries apply this, so a changed book without a positive price or with a null or empty
// ISBN drops out here, even if a finder listed its id. It relies on db_product having the alias A.
const QString kFilter = QStringLiteral("A.h_exist = 1 and A.h_output_price > 0 and A.H_ISBN > ''");

/// The upload-row columns without the platform publisher, over A, the own mapping C, B and P.
QString Columns(const QString& AAmount) {
    // The amount expression differs per caller, but its alias stays h_amount, the name under which
    // GetBookData looks the column up.
    return QStringLiteral("C.LBook_ID, C.RBook_ID, C.Company_ID, C.Ext_ISBN, ") +
           TBookBussiness::BookColumns() + QStringLiteral(", P.TempNum, ") + AAmount +
           QStringLiteral(" as h_amount");
}

// The left joins keep books without a mapping, publisher or P row. The Company_ID test belongs in
// the on clause: in the where clause it would drop a book mapped only under a company, whereas
// here that book stays with null C columns.
QString Joins() {
    return QStringLiteral(
               " from db_product A left join %1 C on C.LBOOK_ID = A.H_ID and coalesce(C.Company_ID, '') "
               "= '' left join db_publishs B on B.pub_id = A.pub_id left join %2 P on P.TempUniqueID = "
               "A.H_ID ")
        .arg(DataTable->GetKX_BOOK_MAPPING(), DataTable->GetKX_Temp());
}

/// "no mapping row at all" for the book column.
QString Unmapped(const QString& ABook) {
    // Any mapping row counts, whatever its Company_ID, unlike in the C join of Joins. A book
    // mapped only under a company is therefore not unmapped.
    return QStringLiteral("not exists (select 1 from %1 M where M.LBOOK_ID = %2)")
        .arg(DataTable->GetKX_BOOK_MAPPING(), ABook);
}

QString IdsOf(Dataset& ADataSet) {
    return TStockBussiness::GetBookIDStr(ADataSet);
}

// Passes the result of ARun through. A failure is logged and then raised again, so the caller
// still learns of it and must handle it.
template <typename Run> auto Logged(const QString& ARoutine, const QString& ACaption, Run ARun) {
    try {
        return ARun();
    } catch (const std::exception& e) {
        LogFailure(ARoutine, ACaption, e);
        throw;
    }
}

} // namespace

TAutoUpLocalBook::TAutoUpLocalBook() = default;

void TAutoUpLocalBook::GetBookDataByStockDYZero(std::unique_ptr<Dataset>& ADataSet,
                                                std::unique_ptr<Dataset>& ASecond) {
    Logged(QStringLiteral("GetBookDataByStockDY0"), QString(), [&] {
        // S adds up the positive stock rows only, so amounts 5 and -2 give 5. It is joined with
        // inner join, which leaves out books without positive stock. No region condition applies,
        // unlike in GetStockByBookID.
        const QString select =
            QStringLiteral("select ") + Columns(QStringLiteral("S.h_amount")) + Joins() +
            QStringLiteral("inner join (select h_id, sum(h_amount) as h_amount from "
                           "db_stocks_amount where h_amount > 0 group by h_id) S on S.h_id = "
                           "A.H_ID where ");
        ADataSet = DBAccess->OpenDataSetEx(select + kFilter + QStringLiteral(" and S.h_amount > 0 and ") +
                                               Unmapped(QStringLiteral("A.H_ID")) +
                                               QStringLiteral(" order by A.H_ID"),
                                           TSqlParams{});
        // The text ends in "where ", so adding 1=0 gives a set without rows but with the same
        // columns as the first.
        ASecond = DBAccess->OpenDataSetEx(select + QStringLiteral("1=0"), TSqlParams{});
        return 0;
    });
}

void TAutoUpLocalBook::DoGetBookDataByStockByRightTime(std::unique_ptr<Dataset>& ADataSet,
                                                       std::unique_ptr<Dataset>& ASecond,
                                                       const QString& ACurrTime, const QString& AMark) {
    // The window includes AMark and excludes ACurrTime, so when one run's end becomes the next
    // run's mark, a change at that very moment is taken once. AMark is bound first, although it
    // comes last in the argument list.
    const auto rows = DBAccess->OpenDataSet(
        QStringLiteral("select distinct S.h_id from db_stocks_amount S where S.last_mod_date >= :start and "
                       "S.last_mod_date < :end and ") +
            Unmapped(QStringLiteral("S.h_id")) + QStringLiteral(" order by S.h_id"),
        TSqlParams{AMark, ACurrTime});
    GetBookData(IdsOf(*rows), ADataSet, ASecond);
}

void TAutoUpLocalBook::DoGetBookDataByStockByErrorTime(std::unique_ptr<Dataset>& ADataSet,
                                                       std::unique_ptr<Dataset>& ASecond) {
    const QString marks = DataTable->GetKX_BookStock();
    const QString unmapped = Unmapped(QStringLiteral("S.h_id"));
    // Three cases per book and station: stock changed after its mark, stock dated before its mark,
    // and positive stock with no mark. With a mark of 10:00, a change at 10:05 meets the first,
    // one at 09:55 the second and one at 10:00 none. A book can come back once per station;
    // GetBookData removes the repeats.
    const auto rows = DBAccess->OpenDataSet(
        QStringLiteral(
            "select S.h_id from db_stocks_amount S inner join %1 K on K.BookID = S.h_id and K.StationID = "
            "S.s_id where S.last_mod_date > K.LastUpdateDateTime and %2 union all "
            "select S.h_id from db_stocks_amount S inner join %1 K on K.BookID = S.h_id and K.StationID = "
            "S.s_id where S.last_mod_date < K.LastUpdateDateTime and %2 union all "
            "select S.h_id from db_stocks_amount S where S.h_amount > 0 and not exists (select 1 from %1 "
            "K where K.BookID = S.h_id and K.StationID = S.s_id) and %2")
            .arg(marks, unmapped),
        TSqlParams{});
    GetBookData(IdsOf(*rows), ADataSet, ASecond);
}

void TAutoUpLocalBook::DoGetLocalBookByBookInfoByRightTime(std::unique_ptr<Dataset>& ADataSet,
                                                           std::unique_ptr<Dataset>& ASecond,
                                                           const QString& ACurrTime, const QString& AMark) {
    // The first half takes books with an own mapping that changed after that mapping was last
    // updated; the second takes books with no mapping row. A book mapped only under a company is
    // in neither. Each half has its own placeholders, hence the two values passed twice.
    const auto rows = DBAccess->OpenDataSet(
        QStringLiteral(
            "select A.h_id from db_product A inner join %1 C on C.LBOOK_ID = A.h_id and "
            "coalesce(C.Company_ID, '') = '' where A.last_mod_date >= :start1 and A.last_mod_date < :end1 "
            "and A.last_mod_date > C.UpdateDateTime union all "
            "select A.h_id from db_product A where A.last_mod_date >= :start2 and A.last_mod_date < :end2 "
            "and %2")
            .arg(DataTable->GetKX_BOOK_MAPPING(), Unmapped(QStringLiteral("A.h_id"))),
        TSqlParams{AMark, ACurrTime, AMark, ACurrTime});
    GetBookData(IdsOf(*rows), ADataSet, ASecond);
}

void TAutoUpLocalBook::DoGetLocalBookByBookInfoByErrorTime(std::unique_ptr<Dataset>& ADataSet,
                                                           std::unique_ptr<Dataset>& ASecond) {
    const QString stand = DataTable->GetKX_StandBookISBN();
    // Compares per book, without a station, and includes books that have no mark at all. Mapping
    // and stock play no part in this choice.
    const auto rows = DBAccess->OpenDataSet(
        QStringLiteral(
            "select A.h_id from db_product A inner join %1 E on E.BookID = A.h_id where A.last_mod_date > "
            "E.LastUpdateDateTime union all "
            "select A.h_id from db_product A inner join %1 E on E.BookID = A.h_id where A.last_mod_date < "
            "E.LastUpdateDateTime union all "
            "select A.h_id from db_product A where not exists (select 1 from %1 E where E.BookID = A.h_id)")
            .arg(stand),
        TSqlParams{});
    GetBookData(IdsOf(*rows), ADataSet, ASecond);
}

std::unique_ptr<Dataset> TAutoUpLocalBook::GetStockByBookID(const QStringList& AIDs) const {
    return Logged(QStringLiteral("GetStockByBookID"), QStringLiteral("取发生变化图书库存"), [&] {
        // Only %1, the region condition, is filled in here; %IDS% is left for OpenByIdChunks. A
        // book without stock rows in the region gets no result row, not a zero.
        return OpenByIdChunks(
            QStringLiteral("select h_id, sum(h_amount) as Amount from db_stocks_amount where h_id "
                           "in (%IDS%) %1 group by h_id")
                .arg(FStock.GetDBRegion()),
            AIDs, {}, {}, false);
    });
}

void TAutoUpLocalBook::DoGetBookInfoByBookID(const QString& ABookIDs, std::unique_ptr<Dataset>& ADataSet,
                                             std::unique_ptr<Dataset>& ASecond) {
    Logged(QStringLiteral("GetBookInfoByBookID"), QStringLiteral("根据图书ID取图书信息"), [&] {
        const QStringList ids = DistinctIds(ParseIdList(ABookIDs, TIdListForm::Quoted));
        if (ids.isEmpty())
            return 0;
        // The amount starts as a null with a numeric type, so that the column exists for
        // GetBookData to fill in later.
        const QString select = QStringLiteral("select ") +
                               Columns(QStringLiteral("cast(null as numeric(20, 4))")) + Joins() +
                               QStringLiteral("where ");
        std::unique_ptr<Dataset> rows =
            OpenByIdChunks(select + kFilter + QStringLiteral(" and A.H_ID in (%IDS%) order by A.H_ID"), ids);
        // Whether ADataSet is null decides between opening and appending. A caller that wants a
        // fresh list must therefore reset it first, or the new rows join the old ones.
        if (!ADataSet) {
            ADataSet = std::move(rows);
            ASecond = DBAccess->OpenDataSetEx(select + QStringLiteral("1=0"), TSqlParams{});
        } else {
            CopyDataSet(*rows, *ADataSet);
        }
        return 0;
    });
}

void TAutoUpLocalBook::GetBookData(const QString& ABookIDs, std::unique_ptr<Dataset>& ADataSet,
                                   std::unique_ptr<Dataset>& ASecond) {
    const QStringList ids = DistinctIds(ParseIdList(ABookIDs, TIdListForm::Quoted));
    if (ids.isEmpty())
        return;
    // Stock is read separately and merged in memory, since the row query leaves h_amount null. If
    // the sums hold 12 for book a and nothing for book b, a gets 12 and b keeps null.
    const std::unique_ptr<Dataset> stock = GetStockByBookID(ids);
    GetBookInfoByBookID(QuotedIdList(ids), ADataSet, ASecond);
    if (!ADataSet || !stock)
        return;
    // Keys are lower-cased here and at the lookup, so an id written in different case in the two
    // tables still matches.
    QHash<QString, double> amounts;
    for (stock->First(); !stock->Eof(); stock->Next())
        amounts.insert(stock->Fields(0).AsString().toLower(),
                       stock->FieldByName(QStringLiteral("Amount")).AsFloat());
    Field& book = ADataSet->FieldByName(QStringLiteral("H_ID"));
    Field& amount = ADataSet->FieldByName(QStringLiteral("h_amount"));
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
        const auto it = amounts.constFind(book.AsString().toLower());
        if (it == amounts.constEnd())
            continue;
        ADataSet->Edit();
        amount.SetAsFloat(*it);
        ADataSet->Post();
    }
    // The loop leaves the set at its end; callers get it back on the first row.
    ADataSet->First();
}

} // namespace tessaro::erp
