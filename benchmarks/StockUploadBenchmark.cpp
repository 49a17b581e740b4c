// The automatic stock pass over 200,000 mapped books: selection and stock reads in batches of 1000 ids, 200
// requests to "/stock.html" of 1000 books each, and the marks in one staged write, both into an empty mark
// table (every pair inserted) and again over the marks of the first pass (every pair updated), beside a
// COPY of the same mark rows into the emptied mark table. Needs the test cluster (TESSARO_PG_PORT, _HOST,
// _USER); without it it skips.
#include "BusinessBenchmarkSupport.h"
#include "CommonFunction.h"
#include "CopyTiming.h"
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
#include <libpq-fe.h>
#include <malloc.h>
#include <soci/postgresql/soci-postgresql.h>
#include <string>

namespace {

using namespace tessaro;
using namespace tessaro::test;

/// Milliseconds of a COPY of the mark rows into the emptied mark table, in a transaction rolled back.
double CopyMarksMs(const TestDatabase& ADb, Dataset& AMarks) {
    std::string rows;
    for (AMarks.First(); !AMarks.Eof(); AMarks.Next())
        rows += AMarks.FieldByName("BookID").AsString().toStdString() + '\t' +
                AMarks.FieldByName("StationID").AsString().toStdString() + '\t' +
                AMarks.FieldByName("Amount").AsString().toStdString() + '\t' +
                QVDateTimeToStr(AMarks.FieldByName("LastUpdateDateTime").AsDateTime(), false).toStdString() +
                '\n';
    return CopyMs(ADb, QStringLiteral("zcd34.KX_BookStock"),
                  {"BookID", "StationID", "Amount", "LastUpdateDateTime"}, rows);
}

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
    double selectMs = 0, uploadMs = 0, marksMs = 0, marksAgainMs = 0, copyMs = 0;
    long long marksCommands = 0;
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
        ResetDBCommandCount();
        stock.DealRetInfo(*rows);
        marksMs = static_cast<double>(clock.restart());
        marksCommands = GetDBCommandCount();
        stock.DealRetInfo(*rows);
        marksAgainMs = static_cast<double>(clock.restart());
        copyMs = CopyMarksMs(env.db, *stock.MarkRows(*rows));
    }
    state.counters["select_ms"] = selectMs;
    state.counters["upload_ms"] = uploadMs;
    state.counters["marks_ms"] = marksMs;
    state.counters["marks_again_ms"] = marksAgainMs;
    state.counters["marks_copy_ms"] = copyMs;
    state.counters["marks_per_copy"] = copyMs > 0 ? marksMs / copyMs : 0;
    state.counters["marks_again_per_copy"] = copyMs > 0 ? marksAgainMs / copyMs : 0;
    state.counters["marks_db_commands"] = static_cast<double>(marksCommands);
    state.counters["requests"] = requests;
    state.counters["stock_queries"] = static_cast<double>(stock.StockDataCalls.size());
    state.counters["peak_rss_mb"] = MemoryMB("VmHWM:");
}
BENCHMARK(BM_StockUploadPass)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
