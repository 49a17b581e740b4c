// The ERP hooks at catalogue size on the test cluster: the stock rows of 20,000 mapped books in three
// locations (the base hands over batches of 1000 ids), and the catalogue list, pages 1 and 40, over
// 50,000 books, with the queries each sends. Needs the test cluster (TESSARO_PG_PORT, _HOST, _USER);
// without it it skips.
#include "BookBussiness.h"
#include "BusinessBenchmarkSupport.h"
#include "StockBussiness.h"
#include "database/uDBUtils.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <soci/postgresql/soci-postgresql.h>
#include <string>
#include <thread>

namespace {

using namespace tessaro;
using namespace tessaro::test;

/// Transactions the server finished in the database; each statement outside a transaction is one. A
/// session's figures reach the statistics when it ends, so the pool is closed before reading.
double ServerTransactions(const TestDatabase& ADb) {
    DBConnManager.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    soci::session session(soci::postgresql, ADb.connectionString());
    double count = 0;
    session << "select xact_commit + xact_rollback from pg_stat_database where datname = current_database()",
        soci::into(count);
    DBConnManager = std::make_unique<TDBConnManager>();
    return count;
}

/// What the server counts for the pool's first connection and for each further query, measured with
/// one and with two plain queries; the access layer's round trips per query are its own affair.
struct TQueryCost {
    double Connection = 0;
    double Query = 1;
    double Queries(double ATransactions) const { return (ATransactions - Connection) / Query; }
};

TQueryCost MeasureQueryCost(const TestDatabase& ADb) {
    const auto count = [&ADb](int AQueries) {
        const double before = ServerTransactions(ADb);
        for (int i = 0; i < AQueries; ++i)
            benchmark::DoNotOptimize(DBAccess->OpenDataSet(QStringLiteral("select 1"), TSqlParams{}));
        return ServerTransactions(ADb) - before - 1;
    };
    const double one = count(1);
    const double two = count(2);
    TQueryCost cost;
    cost.Query = two - one > 0 ? two - one : 1;
    cost.Connection = one - cost.Query;
    return cost;
}

void BM_StockData(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    constexpr int kBooks = 20000;
    BusinessBenchmarkEnvironment env("tessaro_bench_erp_stock");
    {
        soci::session session(soci::postgresql, env.db.connectionString());
        session
            << "insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) select 'B' || "
               "lpad(i::text, 6, '0'), s, i % 50 + 1, timestamp '2013-06-01' + i * interval '1 second' from "
               "generate_series(1, " +
                   std::to_string(kBooks) + ") i, (values ('0101'), ('0102'), ('0201')) v(s)";
        session << "insert into zcd34.KX_BOOK_MAPPING (LBOOK_ID, RBOOK_ID, Company_ID, Flag) select 'B' || "
                   "lpad(i::text, 6, '0'), 'Q' || i, '', '6' from generate_series(1, " +
                       std::to_string(kBooks) + ") i";
        session << "analyze";
    }
    const TQueryCost cost = MeasureQueryCost(env.db);
    erp::TStockBussiness stock;
    std::size_t rows = 0, totals = 0;
    double statements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = ServerTransactions(env.db);
        state.ResumeTiming();
        std::unique_ptr<Dataset> total, twin, data;
        QString now;
        stock.GetStockData(total, twin, data, now, {}, false);
        rows = data ? data->RecordCount() : 0;
        totals = total ? total->RecordCount() : 0;
        state.PauseTiming();
        // The first reading session is counted once it ended.
        statements = ServerTransactions(env.db) - before - 1;
        state.ResumeTiming();
    }
    state.counters["server_transactions"] = statements;
    state.counters["queries"] = cost.Queries(statements);
    state.counters["stock_rows"] = static_cast<double>(rows);
    state.counters["book_totals"] = static_cast<double>(totals);
}
BENCHMARK(BM_StockData)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CatalogueListPage(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    constexpr int kBooks = 50000;
    BusinessBenchmarkEnvironment env("tessaro_bench_erp_catalogue");
    {
        soci::session session(soci::postgresql, env.db.connectionString());
        session
            << "insert into db_product (h_id, h_name, h_isbn, h_output_price, pub_id, h_type) select 'B' || "
               "lpad(i::text, 6, '0'), '书名' || i, '978' || i, 10 + i % 90, 'P' || i % 40, '01' from "
               "generate_series(1, " +
                   std::to_string(kBooks) + ") i";
        session << "insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) select 'B' || "
                   "lpad(i::text, 6, '0'), '0101', i % 7, timestamp '2013-06-01' from generate_series(1, " +
                       std::to_string(kBooks) + ") i";
        session << "insert into zcd34.KX_BOOK_MAPPING (LBOOK_ID, RBOOK_ID, Company_ID, Flag) select 'B' || "
                   "lpad(i::text, 6, '0'), 'Q' || i, '', '6' from generate_series(1, " +
                       std::to_string(kBooks / 2) + ") i";
        session << "analyze";
    }
    StockCode = "0101";
    const TQueryCost cost = MeasureQueryCost(env.db);
    erp::TBookBussiness books;
    const int page = static_cast<int>(state.range(0));
    std::size_t rows = 0;
    double statements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = ServerTransactions(env.db);
        state.ResumeTiming();
        std::unique_ptr<Dataset> list, twin;
        books.GetUplocalBookDataSet(list, twin, {}, page);
        rows = list ? list->RecordCount() : 0;
        state.PauseTiming();
        // The first reading session is counted once it ended.
        statements = ServerTransactions(env.db) - before - 1;
        state.ResumeTiming();
    }
    state.counters["server_transactions"] = statements;
    state.counters["queries"] = cost.Queries(statements);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_CatalogueListPage)->Arg(1)->Arg(40)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
