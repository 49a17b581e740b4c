// The ERP hooks at catalogue size on the test cluster: the stock rows of 20,000 mapped books in three
// locations (the base hands over batches of 1000 ids), and the catalogue list, pages 1 and 40, over
// 50,000 books. Needs the test cluster (TESSARO_PG_PORT, _HOST, _USER); without it it skips.
#include "BookBussiness.h"
#include "BusinessBenchmarkSupport.h"
#include "StockBussiness.h"
#include "database/uDBUtils.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <soci/postgresql/soci-postgresql.h>
#include <string>

namespace {

using namespace tessaro;
using namespace tessaro::test;

/// Counts the statements of a stock pass: one scan for the ids, one read per batch of ids.
class CountingStock : public erp::TStockBussiness {
public:
    QString DoGetStockBookID(const QString& ACurrTime, const QString& AHWTime) override {
        ++Statements;
        return TStockBussiness::DoGetStockBookID(ACurrTime, AHWTime);
    }
    void DoGetStockData(std::unique_ptr<Dataset>& ATotal, std::unique_ptr<Dataset>& ABatch,
                        std::unique_ptr<Dataset>& ARows, const QString& ABookIDs, bool AIsB2C) override {
        ++Statements;
        TStockBussiness::DoGetStockData(ATotal, ABatch, ARows, ABookIDs, AIsB2C);
    }
    int Statements = 0;
};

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
    CountingStock stock;
    std::size_t rows = 0, totals = 0;
    for (auto _ : state) {
        stock.Statements = 0;
        std::unique_ptr<Dataset> total, twin, data;
        QString now;
        stock.GetStockData(total, twin, data, now, {}, false);
        rows = data ? data->RecordCount() : 0;
        totals = total ? total->RecordCount() : 0;
    }
    state.counters["statements"] = stock.Statements;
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
    erp::TBookBussiness books;
    const int page = static_cast<int>(state.range(0));
    std::size_t rows = 0;
    for (auto _ : state) {
        std::unique_ptr<Dataset> list, twin;
        books.GetUplocalBookDataSet(list, twin, {}, page);
        rows = list ? list->RecordCount() : 0;
    }
    // Page 1 reads its last id, page n its first and last id; then the page and its empty twin.
    state.counters["statements"] = page == 1 ? 3 : 4;
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_CatalogueListPage)->Arg(1)->Arg(40)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
