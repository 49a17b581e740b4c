/*
 * Finds the books whose rows in db_stocks_amount need sending and prepares them for the upload.
 * DoGetStockBookID picks one of two scans, by time window or by comparison with the upload marks,
 * and returns the ids as quoted text. DoGetStockData turns such a text into stock rows and totals,
 * adding to the datasets it is given, and DoUpStockData sends the platform id and amount from rows
 * shaped that way. Each scan reads the last recorded times first and records its own at the end.
 */
#include "StockBussiness.h"

#include "ErpSql.h"
#include "TickedRows.h"
#include "database/SqlDialect.h"
#include "database/uDBUtils.h"
#include "database/uDBUtils_Dataset.h"
#include "logs/uFunctionUitls_Log.h"

#include <stdexcept>

namespace tessaro::erp {

TStockBussiness::TStockBussiness() {
    // The names have to match the columns the queries below return, such as StockSum from
    // GetStcokDataInOrder and last_mod_date from DoGetStockData.
    TUpStock& f = *UpStockFields;
    f[0] = QStringLiteral("db_stocks_amount");
    f[1] = QString();
    f[2] = QStringLiteral("IsSelect");
    f[3] = QStringLiteral("h_isbn");
    f[4] = QStringLiteral("EXT_ISBN");
    f[5] = QStringLiteral("h_id");
    f[6] = QStringLiteral("RBOOK_ID");
    f[7] = QStringLiteral("h_name");
    f[8] = QStringLiteral("h_amount");
    f[9] = QStringLiteral("s_id");
    f[10] = QStringLiteral("StockSum");
    f[11] = QStringLiteral("last_mod_date");
    f[12] = QStringLiteral("s_id");
}

QString TStockBussiness::DoSearchStockData(const TQryUpStockFields& AQryFields) {
    const QString title = AQryFields[0].trimmed();
    if (title.isEmpty())
        return {};
    return CurrentSqlDialect().likeContains(QStringLiteral("B.h_name"), title);
}

QString TStockBussiness::DoUpStockData(Dataset& ADataSet, const QString& ACallType) {
    TUpArguRecord argu;
    argu.MainData = &ADataSet;
    argu.MainFields = QStringLiteral("RBOOK_ID;H_Amount");
    argu.CallTypeValue = ACallType;
    return UpData(argu);
}

QString TStockBussiness::GetBookIDStr(Dataset& ADataSet) {
    QStringList ids;
    // Ids are read by position, so a query passed here must select the book id first. Repeats stay
    // in the text; DoGetStockData drops them.
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
        ids << ADataSet.Fields(0).AsString();
    ADataSet.First();
    return QuotedIdList(ids);
}

QString TStockBussiness::GetBookIDStrByRightTime(const QString& AEnd, const QString& AStart) const {
    TSqlParams params;
    QString window = QStringLiteral("last_mod_date < :end");
    params << AEnd;
    if (!AStart.trimmed().isEmpty()) {
        // The start condition goes in front of the end condition, so its value is prepended to
        // keep text and parameters in the same order.
        window = QStringLiteral("last_mod_date >= :start and ") + window;
        params.prepend(AStart);
    }
    const auto rows = DBAccess->OpenDataSet(
        QStringLiteral("select distinct h_id from db_stocks_amount where %1 %2 order by h_id")
            .arg(window, GetDBRegion()),
        params);
    return GetBookIDStr(*rows);
}

QString TStockBussiness::GetBookIDStrByErrorTime() const {
    // Marks are kept per book and location, so each location's row is compared with its own mark.
    const QString marks = DataTable->GetKX_BookStock();
    // A row is listed when its time is after or before its mark, or when it has no mark and holds
    // stock. With a mark of 10:00, rows of 09:50 and 10:20 are listed and one of 10:00 is not.
    // Looking both ways matters because a drifted clock can make a new change look old. A book
    // changed at two locations comes back twice.
    const auto rows = DBAccess->OpenDataSet(
        QStringLiteral("select A.h_id from db_stocks_amount A inner join %1 K on K.BookID = A.h_id and "
                       "K.StationID = A.s_id where A.last_mod_date > K.LastUpdateDateTime "
                       "union all "
                       "select A.h_id from db_stocks_amount A inner join %1 K on K.BookID = A.h_id and "
                       "K.StationID = A.s_id where A.last_mod_date < K.LastUpdateDateTime "
                       "union all "
                       "select A.h_id from db_stocks_amount A where A.h_amount > 0 and not exists "
                       "(select 1 from %1 K where K.BookID = A.h_id and K.StationID = A.s_id)")
            .arg(marks),
        TSqlParams{});
    return GetBookIDStr(*rows);
}

QString TStockBussiness::DoGetStockBookID(const QString& ACurrTime, const QString& AHWTime) {
    QString lastLocal, lastNet, currNet, currLocal;
    GetLastStockUpTime(lastLocal, lastNet);
    const bool drifted = CheckDateTimeError(lastNet, lastLocal, currNet, currLocal);
    const QString ids = drifted ? GetBookIDStrByErrorTime() : GetBookIDStrByRightTime(ACurrTime, AHWTime);
    // Recorded only after the scan: if the query raises, the earlier times stay in place for the
    // next call.
    WriteCurrStockUpTime(currLocal, currNet);
    return ids;
}

void TStockBussiness::DoGetStockData(std::unique_ptr<Dataset>& ATotal, std::unique_ptr<Dataset>& ABatch,
                                     std::unique_ptr<Dataset>& ARows, const QString& ABookIDs, bool AIsB2C) {
    const QStringList ids = DistinctIds(ParseIdList(ABookIDs, TIdListForm::Quoted));
    if (ids.isEmpty())
        return;
    try {
        const QString mapping =
            AIsB2C ? QStringLiteral("%1 C on A.H_ID = C.LBOOK_ID").arg(DataTable->GetT_B2C_BOOK_UPLOAD())
                   : QStringLiteral("%1 C on A.H_ID = C.LBOOK_ID and coalesce(C.Company_ID, '') = ''")
                         .arg(DataTable->GetKX_BOOK_MAPPING());
        // The shop upload keeps no ISBN extension.
        const QString extIsbn = AIsB2C ? QStringLiteral("''") : QStringLiteral("C.EXT_ISBN");
        // The change time travels with the amount: the upload marks what was read here, never a
        // later value. ISBN and title are for the screens that list the rows.
        const QString sql =
            QStringLiteral("select C.RBOOK_ID, A.H_Amount, A.H_ID, A.s_id, A.last_mod_date, B.h_isbn, "
                           "%3 as EXT_ISBN, B.h_name from db_stocks_amount A inner join %1 left join "
                           "db_product B on B.h_id = A.H_ID where A.H_ID in (%IDS%) %2 order by A.H_ID, "
                           "A.s_id")
                .arg(mapping, GetDBRegion(), extIsbn);
        std::unique_ptr<Dataset> rows = OpenByIdChunks(sql, ids);
        // A null ATotal marks the first call, which creates the layouts and hands over the opened
        // rows themselves. Later calls add to the totals and append copies. The totals are built
        // before the move, since rows is null afterwards.
        if (!ATotal) {
            ATotal = rows->CloneLayout();
            ABatch = rows->CloneLayout();
            CalTotalStock(ATotal, *rows);
            rows->First();
            ARows = std::move(rows);
        } else {
            CalTotalStock(ATotal, *rows);
            // ARows can be null while ATotal is kept, so an empty layout is made before copying.
            if (!ARows)
                ARows = rows->CloneLayout();
            CopyDataSet(*rows, *ARows);
        }
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("GetStockData"), QStringLiteral("取上传stock数据"), e);
    }
}

void TStockBussiness::GetStcokDataInOrder(std::unique_ptr<Dataset>& ADataSet, const QString& ABookIDs) {
    TStockCorvell::GetStcokDataInOrder(ADataSet, ABookIDs);
    // Distinct ids keep the sums right: an id repeated in two chunks would give two rows for one
    // book, each with the full sum.
    const QStringList ids = DistinctIds(ParseIdList(ABookIDs, TIdListForm::Quoted));
    if (ids.isEmpty())
        throw std::invalid_argument("stock sums need at least one book id");
    ADataSet = OpenByIdChunks(QStringLiteral("select h_id, sum(h_amount) as StockSum from db_stocks_amount "
                                             "where h_id in (%IDS%) %1 group by h_id")
                                  .arg(GetDBRegion()),
                              ids, {}, {}, false);
}

} // namespace tessaro::erp
