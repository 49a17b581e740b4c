// The download analysis at download size on the test cluster: 1,000 orders of 20 lines from 120
// platform clients (100 mapped), 5,000 ERP books; half of the lines are matched by mapping, 40 % by
// ISBN and price, 10 % stay unmatched, no book is added. Then the re-check of the stored documents,
// and a bulk COPY of the same 20,000 line rows for comparison. Needs the test cluster
// (TESSARO_PG_PORT, _HOST, _USER); without it it skips.
#include "BusinessBenchmarkSupport.h"
#include "matching/uTableFuncUtils.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <soci/postgresql/soci-postgresql.h>
#include <string>

namespace {

using namespace tessaro;
using namespace tessaro::test;

constexpr int kOrders = 1000;
constexpr int kLines = 20;

// Fills the tables through plain SQL in dependency order: the ISBN rows are selected from
// db_product, so the books come first, and the Q ids of the mappings are the ones the order lines
// draw on later.
void Seed(soci::session& ASession) {
    const std::string n = std::to_string(kOrders);
    ASession
        << "insert into db_clients (c_id, c_department) select 'C' || i, '客户' || i from generate_series(1, "
           "100) i";
    // Only RC1 to RC100 get a mapping while the orders use RC1 to RC120, so clients RC101 to RC120
    // stay unknown. They hold 160 of the 1,000 orders: 20 clients with 8 orders each.
    ASession
        << "insert into zcd34.T_COMPANY_MAPPING (RCOM_ID, LCOM_ID, COM_TYPE) select 'RC' || i, 'C' || i, 2 "
           "from generate_series(1, 100) i";
    ASession << "insert into db_product (h_id, h_name, h_isbn, h_output_price, last_mod_date) select 'B' || "
                "lpad(i::text, 6, '0'), '书名' || i, '978' || lpad(i::text, 10, '0'), 10 + i % 90, timestamp "
                "'2013-01-01' from generate_series(1, 5000) i";
    ASession
        << "insert into zcd34.KX_StandBookISBN (BookID, BookName, ISBN) select h_id, h_name, h_isbn from "
           "db_product";
    // Deleted first, so that one row of this name remains whether or not the schema brought one.
    // Its new value lies after the last_mod_date of the seeded books, 2013-01-01.
    ASession << "delete from zcd34.KX_CONTEXT_PARAM where Param_Name = 'Update_Book_ISBN'";
    ASession
        << "insert into zcd34.KX_CONTEXT_PARAM (Param_Name, Param_Value, Flag) values ('Update_Book_ISBN', "
           "'2014-01-01 00:00:00', 0)";
    // Maps only books 1 to 2500. The lines meant for ISBN and price point at books 2501 to 5000,
    // so the two ways of matching never share a book.
    ASession << "insert into zcd34.KX_BOOK_MAPPING (LBOOK_ID, RBOOK_ID, Company_ID, Flag) select 'B' || "
                "lpad(i::text, 6, '0'), 'Q' || i, '', '1' from generate_series(1, 2500) i";
    ASession
        << "insert into zcd34.KX_RECEIVE_ORDER (ORDER_ID, CLIENT_ID, CLIENT_NAME, NetClient_ID, IsClient, "
           "IsBook, State) select 'O' || o, 'RC' || (o % 120 + 1), '平台' || o, 'RC' || (o % 120 + 1), 1, 1, "
           "0 "
           "from generate_series(1, " +
               n + ") o";
    // Line kinds by l % 10: 0-4 mapped, 5-8 by ISBN and price, 9 unmatched.
    ASession
        << "insert into zcd34.KX_RECEIVE_ORDER_ITEM (ORDER_ID, ITEM_ID, BOOK_ID, RBookID, ISBN, StandISBN, "
           "PRICE, BOOK_NAME) select 'O' || o, l::text, r, r, isbn, isbn, price, title from (select o, l, "
           "case when l % 10 < 5 then 'Q' || ((o * 20 + l) % 2500 + 1) else 'P' || (o * 20 + l) end as r, "
           "case when l % 10 = 9 then '979' || lpad(((o * 20 + l) % 5000)::text, 10, '0') else '978' || "
           "lpad((2501 + (o * 20 + l) % 2500)::text, 10, '0') end as isbn, 10 + (2501 + (o * 20 + l) % 2500) "
           "% 90 as price, '书名' || (2501 + (o * 20 + l) % 2500) as title from generate_series(1, " +
               n + ") o, generate_series(1, 20) l) s";
    // Gives the planner statistics for the new rows; without them the timed queries could run on
    // plans made for empty tables.
    ASession << "analyze";
}

void BM_OrderAnalysis(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    BusinessBenchmarkEnvironment env("tessaro_bench_analysis");
    // Declared after env, so it connects to a database that exists and closes before env is torn
    // down.
    soci::session session(soci::postgresql, env.db.connectionString());
    Seed(session);
    AutoAddBook = QStringLiteral("0");
    double analysisMs = 0, recheckMs = 0, copyMs = 0, analysisTrips = 0, recheckTrips = 0;
    for (auto _ : state) {
        // Both sets are opened before the counter is reset and the timer started, so reading them
        // is in neither analysis figure.
        auto main =
            DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER(), TSqlParams{});
        auto lines =
            DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM(), TSqlParams{});
        TLoadOrderAnalysis analysis(std::make_unique<TBookBussinessSource>(),
                                    std::make_unique<TPartnerBussinessSource>());
        QElapsedTimer timer;
        ResetDBCommandCount();
        timer.start();
        analysis.AnalysisData(*main, *lines);
        analysisMs = static_cast<double>(timer.elapsed());
        analysisTrips = static_cast<double>(GetDBCommandCount());

        // The stored documents as a load form reads them.
        main = DBAccess->OpenDataSetEx(
            "SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER() + " ORDER BY ORDER_ID", TSqlParams{});
        // Sorted like the headers, so the lines of an order stand together. ITEM_ID is text: item
        // 10 comes before item 2.
        lines = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM() +
                                            " ORDER BY ORDER_ID, ITEM_ID",
                                        TSqlParams{});
        // New source objects instead of those the analysis owns, so the re-check gains nothing
        // from what they may have loaded.
        TBookBussinessSource books;
        TPartnerBussinessSource recheckPartners;
        ResetDBCommandCount();
        timer.restart();
        CheckNeedModifyData(nullptr, *main, *lines, "ORDER_ID;CLIENT_ID;NetCLIENT_ID", "EXT_ISBN",
                            "CLIENT_ID", "CLIENT_NAME", 1, books, recheckPartners);
        recheckMs = static_cast<double>(timer.elapsed());
        recheckTrips = static_cast<double>(GetDBCommandCount());

        // The same rows by COPY into a copy of the line table.
        std::string rows;
        // The text is built before the timer restarts. Fields go in unescaped, which works as long
        // as no value holds a tab, a line break or a backslash.
        for (lines->First(); !lines->Eof(); lines->Next()) {
            rows += lines->FieldByName("ORDER_ID").AsString().toStdString() + '\t' +
                    lines->FieldByName("ITEM_ID").AsString().toStdString() + '\t' +
                    lines->FieldByName("BOOK_ID").AsString().toStdString() + '\t' +
                    lines->FieldByName("BOOK_NAME").AsString().toStdString() + '\t' +
                    lines->FieldByName("IsProblem").AsString().toStdString() + '\n';
        }
        PGconn* pg = PQconnectdb(env.db.connectionString().c_str());
        timer.restart();
        // LIKE without INCLUDING takes over the columns but no indexes, so the COPY pays for no
        // index upkeep. The table's creation is inside the measured time, the connection's is not.
        PQclear(PQexec(pg, "CREATE TEMP TABLE copy_lines (LIKE zcd34.KX_RECEIVE_ORDER_ITEM)"));
        PQclear(PQexec(pg, "COPY copy_lines (ORDER_ID, ITEM_ID, BOOK_ID, BOOK_NAME, IsProblem) FROM STDIN"));
        PQputCopyData(pg, rows.data(), static_cast<int>(rows.size()));
        PQputCopyEnd(pg, nullptr);
        // Waits for the server's result of the COPY; without it the timer could stop while rows
        // are still being stored.
        PQclear(PQgetResult(pg));
        copyMs = static_cast<double>(timer.elapsed());
        PQfinish(pg);
    }
    state.counters["analysis_ms"] = analysisMs;
    state.counters["recheck_ms"] = recheckMs;
    state.counters["copy_ms"] = copyMs;
    state.counters["analysis_round_trips"] = analysisTrips;
    state.counters["recheck_round_trips"] = recheckTrips;
}
// One pass only: Seed runs once before the loop, so a second pass would meet tables the first has
// worked on, and the figures are assigned, not summed. The benchmark's own time also covers the
// reads and the COPY, so the counters are the figures to compare.
BENCHMARK(BM_OrderAnalysis)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
