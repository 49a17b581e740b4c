// The stock upload tab headless over 100,000 shop books with changed stock: the load (stock reads in
// groups of 1000 ids), then 20 inventory requests of 5000 goods ids, each accepted batch removed from the
// front of the list. Per-batch times must stay flat from the first batch to the last. Database commands
// are counted from the server's statement log; the peak resident memory counts from the load on. Needs the
// test cluster; without it it skips.
#include "BusinessBenchmarkSupport.h"
#include "StatementLog.h"
#include "StockBussiness.h"
#include "catalogue/UpStockRules.h"
#include "database/uDBUtils_Dataset.h"
#include "logs/uFunctionUitls_ServerTime.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fstream>
#include <soci/postgresql/soci-postgresql.h>
#include <string>
#include <vector>

namespace {

using namespace tessaro;
using namespace tessaro::test;

constexpr int kBooks = 100000;

void BM_StockFormLoadAndUpload(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    BusinessBenchmarkEnvironment env("tessaro_bench_stockform");
    const std::string n = std::to_string(kBooks);
    {
        soci::session session(soci::postgresql, env.db.connectionString());
        session << "insert into db_product (h_id, h_name, h_isbn, h_output_price, h_exist) select 'S' || "
                   "lpad(g::text, 6, '0'), '书' || g, '978702' || lpad(g::text, 7, '0'), 20, 1 from "
                   "generate_series(1, " +
                       n + ") g";
        session << "insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) select 'S' || "
                   "lpad(g::text, 6, '0'), '0101', g % 50, timestamp '2021-03-01' + g * interval '1 "
                   "second' from generate_series(1, " +
                       n + ") g";
        session << "insert into zcd34.t_b2c_book_upload (LBOOK_ID, RBOOK_ID) select 'S' || lpad(g::text, 6, "
                   "'0'), 'G' || g from generate_series(1, " +
                       n + ") g";
        session << "analyze";
        soci::session admin(soci::postgresql, TestDatabase::connectionStringFor("postgres"));
        admin << ("alter database " + env.db.name() + " set log_statement = 'all'");
    }
    // Sessions opened from here on log their statements.
    DBConnManager = std::make_unique<TDBConnManager>();
    const StatementLog log{env.db.name()};
    env.sim.setRouterReply("b2c.combook.inventory.upload", "<response successful=\"true\"/>");
    StockBussiness = std::make_unique<erp::TStockBussiness>();

    // The peak counts from here: the seeding and the test platform's start are not the form's.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double rssBefore = MemoryMB("VmRSS:");
    double loadMs = 0, sliceMs = 0, firstBatchMs = 0, lastBatchMs = 0, slowestBatchMs = 0;
    int loadCommands = 0, uploadCommands = 0, requests = 0, batches = 0;
    std::vector<double> perBatch;
    for (auto _ : state) {
        UpdateParamValue(QStringLiteral("SEND_BOOK_INVENTORY_HW"), QStringLiteral("2020-01-01 00:00:00"));
        UpdateParamValue(QStringLiteral("B2C_SEND_BOOK_INVENTORY_HW"), QString());
        env.sim.clearRequests();
        QString marker = log.Mark();
        QElapsedTimer clock;
        clock.start();
        TUpStockList list = TUpStockRules::Load();
        loadMs = static_cast<double>(clock.restart());
        loadCommands = log.CountSince(marker);
        if (list.Stock->RecordCount() != kBooks) {
            state.SkipWithError("the load did not list every changed book");
            return;
        }
        const auto slices = TUpStockRules::SliceBatches(*list.Stock);
        sliceMs = static_cast<double>(clock.restart());
        marker = log.Mark();
        perBatch.clear();
        QElapsedTimer batchClock;
        batchClock.start();
        const bool ok = TUpStockRules::SendBatches(slices, [&](int ARows) {
            DeleteADODataSet(*list.Stock, ARows);
            perBatch.push_back(static_cast<double>(batchClock.nsecsElapsed()) / 1e6);
            batchClock.restart();
        });
        if (!ok || !list.Stock->IsEmpty()) {
            state.SkipWithError("an upload was refused");
            return;
        }
        TUpStockRules::AdvanceMark(list.Mark);
        uploadCommands = log.CountSince(marker);
        requests = static_cast<int>(env.sim.requestsTo("b2c.combook.inventory.upload").size());
        batches = static_cast<int>(perBatch.size());
        firstBatchMs = perBatch.front();
        lastBatchMs = perBatch.back();
        slowestBatchMs = *std::max_element(perBatch.begin(), perBatch.end());
    }
    state.counters["load_ms"] = loadMs;
    state.counters["slice_ms"] = sliceMs;
    state.counters["first_batch_ms"] = firstBatchMs;
    state.counters["last_batch_ms"] = lastBatchMs;
    state.counters["slowest_batch_ms"] = slowestBatchMs;
    state.counters["batches"] = batches;
    state.counters["requests"] = requests;
    state.counters["load_db_commands"] = loadCommands;
    state.counters["upload_db_commands"] = uploadCommands;
    state.counters["rss_before_mb"] = rssBefore;
    state.counters["peak_rss_mb"] = MemoryMB("VmHWM:");
    StockBussiness.reset();
}
BENCHMARK(BM_StockFormLoadAndUpload)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
