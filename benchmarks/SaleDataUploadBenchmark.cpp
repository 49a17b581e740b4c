// The business-data upload loop of TUpSaleDataThread over 200,000 rows: 40 requests of 5,000 rows to
// "/businessData/report.html" of the test platform, each batch cut from the front of the full dataset.
// Reports the time of the first and the last batches (flat, not growing), the total and the peak memory.
// Needs the test cluster (TESSARO_PG_PORT, _HOST, _USER) for the log writers; without it it skips.
#include "BaseInfo.h"
#include "BusinessBenchmarkSupport.h"
#include "Dataset.h"
#include "business/BaseInfoUtils.h"
#include "uThreadUtils_Upload.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace tessaro;
using namespace tessaro::test;

constexpr int kRows = 200000;

/// The layout of the adapter's business-data selection, filled with kRows books.
std::unique_ptr<Dataset> SaleRows() {
    auto rows = std::make_unique<Dataset>(std::vector<FieldDef>{{"h_id", FieldType::String, 20},
                                                                {"StockAmount", FieldType::Float, 0},
                                                                {"JHAmount", FieldType::Float, 0},
                                                                {"h_isbn", FieldType::String, 20},
                                                                {"h_output_price", FieldType::Float, 0},
                                                                {"h_name", FieldType::String, 100},
                                                                {"TempNum", FieldType::String, 20},
                                                                {"Memo", FieldType::String, 20}});
    for (int i = 0; i < kRows; ++i)
        rows->LoadRecord({QStringLiteral("B%1").arg(i, 6, 10, QChar(u'0')), i % 90 + 1, 2 * (i % 90) + 2,
                          QStringLiteral("9787%1").arg(i, 9, 10, QChar(u'0')), 25.5,
                          QStringLiteral("图书%1").arg(i), QVariant(), QVariant()});
    return rows;
}

void BM_SaleDataBatchLoop(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    BusinessBenchmarkEnvironment env("tessaro_bench_saledata");
    env.sim.setUrlReply("/businessData/report.html", "<message><head successful=\"1\"/><body/></message>");
    AnalysisData = std::make_unique<erp::TAnalysisData>();

    std::vector<double> batchMs;
    int requests = 0;
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto full = SaleRows();
        const auto batch = full->CloneLayout();
        batchMs.clear();
        state.ResumeTiming();
        QElapsedTimer total, one;
        total.start();
        const bool sent =
            SendInBatches(*full, *batch, TUpSaleDataThread::kBatch, QStringLiteral("StockAmount,JHAmount"),
                          QStringLiteral("TempNum,Memo"), [&](Dataset& ABatch) {
                              one.start();
                              const bool ok = AnalysisData->UpSaleData(ABatch);
                              batchMs.push_back(static_cast<double>(one.nsecsElapsed()) / 1e6);
                              // The platform's memory of the requests is not the loop's.
                              requests += env.sim.requestCount();
                              env.sim.clearRequests();
                              return ok;
                          });
        totalMs = static_cast<double>(total.nsecsElapsed()) / 1e6;
        if (!sent) {
            state.SkipWithError("a batch was refused");
            return;
        }
    }
    const auto mean = [&](std::size_t AFrom, std::size_t ACount) {
        double sum = 0;
        for (std::size_t i = AFrom; i < AFrom + ACount; ++i)
            sum += batchMs[i];
        return sum / static_cast<double>(ACount);
    };
    state.counters["batches"] = static_cast<double>(batchMs.size());
    state.counters["requests"] = requests;
    state.counters["first_5_batches_ms"] = mean(0, 5);
    state.counters["last_5_batches_ms"] = mean(batchMs.size() - 5, 5);
    state.counters["total_ms"] = totalMs;
    state.counters["peak_rss_mb"] = MemoryMB("VmHWM:");
    AnalysisData.reset();
}
BENCHMARK(BM_SaleDataBatchLoop)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
