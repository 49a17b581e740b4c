// The export of downloaded documents: 2,000 documents of 20 lines over 100 partners, the adding up and
// the workbook writing measured apart.
#include "ExportDocuments.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace tessaro;

/// ADocs documents of ALines lines over APartners partners, books drawn from 400.
std::unique_ptr<test::TDocs> documents(int ADocs, int ALines, int APartners) {
    auto docs = std::make_unique<test::TDocs>(1);
    for (int d = 0; d < ADocs; ++d) {
        const QString id = QString("D%1").arg(d);
        const int partner = d % APartners;
        docs->doc(id, QString("S%1").arg(partner), QString("供应商%1").arg(partner), 120.5, 300.0);
        for (int l = 0; l < ALines; ++l)
            docs->line(id, QString("B%1").arg((d * 7 + l) % 400), 2.0, 28.0);
    }
    return docs;
}

void BM_CollectExcelData(benchmark::State& AState) {
    const auto docs = documents(static_cast<int>(AState.range(0)), 20, 100);
    for (auto _ : AState) {
        TExcelExportData data = docs->collect();
        benchmark::DoNotOptimize(data.Lines->RecordCount());
    }
    AState.SetComplexityN(AState.range(0) * 20);
}
BENCHMARK(BM_CollectExcelData)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_WriteExcelWorkbook(benchmark::State& AState) {
    const auto docs = documents(2000, 20, 100);
    QTemporaryDir dir;
    for (auto _ : AState) {
        AState.PauseTiming();
        TExcelExportData data = docs->collect();
        AState.ResumeTiming();
        WriteExcelWorkbook(dir.filePath("export.xlsx"), data, docs->kind);
    }
}
BENCHMARK(BM_WriteExcelWorkbook)->Unit(benchmark::kMillisecond);

} // namespace
