// The automatic stock pass over 200,000 mapped books: selection and stock reads in batches of 1000 ids, 200
// requests to "/stock.html" of 1000 books each, and the marks in batches of 500. Needs the test cluster
// (TESSARO_PG_PORT, _HOST, _USER); without it it skips.
#include "BusinessBenchmarkSupport.h"
#include "TestStockBussiness.h"
#include "database/uDBUtils.h"
#include "database/uDBUtils_Dataset.h"
#include "platform/uClientComUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <soci/postgresql/soci-postgresql.h>
#include <string>

namespace {

using namespace tessaro;
using namespace tessaro::test;

constexpr int kBooks = 200000;
constexpr int kSlice = 1000;

void BM_StockUploadPass(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    BusinessBenchmarkEnvironment env("tessaro_bench_stock");
    {
        soci::session session(soci::postgresql, env.db.connectionString());
        session << "insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) select 'B' || "
                   "lpad(i::text, "
                   "6, '0'), '0101', i % 50 + 1, timestamp '2013-06-01' + i * interval '1 second' from "
                   "generate_series(1, " +
                       std::to_string(kBooks) + ") i";
        session << "insert into zcd34.KX_BOOK_MAPPING (LBOOK_ID, RBOOK_ID, Company_ID, Flag) select 'B' || "
                   "lpad(i::text, 6, '0'), 'Q' || i, '', '6' from generate_series(1, " +
                       std::to_string(kBooks) + ") i";
        // A trader's tables carry statistics; fresh ones would mislead the planner into full scans.
        session << "analyze";
    }
    env.sim.setUrlReply("/stock.html", "<message><head successful=\"1\"/><body/></message>");

    TestStockBussiness stock;
    state.counters["rss_before_mb"] = MemoryMB("VmRSS:");
    double selectMs = 0, uploadMs = 0, marksMs = 0;
    int requests = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<Dataset> total, batch, rows;
        QString now;
        stock.GetStockData(total, batch, rows, now, {}, false);
        selectMs = static_cast<double>(clock.restart());
        state.counters["rss_after_select_mb"] = MemoryMB("VmRSS:");
        state.counters["heap_in_use_after_select_mb"] = static_cast<double>(mallinfo2().uordblks) / 1048576.0;
        while (total && !total->IsEmpty()) {
            DeleteADODataSet(*batch);
            CopyDataSet(*total, *batch, kSlice, {}, {}, {}, nullptr, false);
            if (!stock.UpStockData(*batch, "2", false)) {
                state.SkipWithError("an upload was refused");
                return;
            }
            DeleteADODataSet(*total, kSlice);
            // The simulator keeps every request it saw; that memory is the test platform's, not the pass's.
            requests += env.sim.requestCount();
            env.sim.clearRequests();
        }
        uploadMs = static_cast<double>(clock.restart());
        state.counters["rss_after_upload_mb"] = MemoryMB("VmRSS:");
        stock.DealRetInfo(*rows);
        marksMs = static_cast<double>(clock.restart());
    }
    state.counters["select_ms"] = selectMs;
    state.counters["upload_ms"] = uploadMs;
    state.counters["marks_ms"] = marksMs;
    state.counters["requests"] = requests;
    state.counters["stock_queries"] = static_cast<double>(stock.StockDataCalls.size());
    state.counters["peak_rss_mb"] = MemoryMB("VmHWM:");
}
BENCHMARK(BM_StockUploadPass)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
