/*
 * Times loading, sorting, locating and filtering on an in-memory Dataset of 100,000 generated book
 * rows, without a database or a window. makeBooks builds the rows and hands over ownership, so
 * every benchmark works on its own copy. Loading is measured with the build inside the timed loop;
 * the others build once before it and repeat a single operation on the same rows. The sort
 * benchmarks restore ID order outside the timing.
 */
#include "Dataset.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <random>

using namespace tessaro;

namespace {

constexpr int kRows = 100000;

std::unique_ptr<Dataset> makeBooks() {
    auto ds = std::make_unique<Dataset>(std::vector<FieldDef>{{"ID", FieldType::Integer},
                                                              {"ISBN", FieldType::String},
                                                              {"Title", FieldType::String},
                                                              {"Price", FieldType::Float}});
    // The fixed seed gives the same rows in every run, so timings stay comparable.
    std::mt19937 random(42);
    ds->DisableControls();
    for (int i = 0; i < kRows; ++i) {
        const unsigned n = random();
        // For n = 1234567890 the row gets ISBN 9780234567890, title number 17890 and price 78.9.
        // Rows with equal titles also have equal prices, because 50000 is a multiple of 10000.
        ds->LoadRecord({i, QStringLiteral("978%1").arg(n % 1000000000u, 10, 10, QChar(u'0')),
                        QStringLiteral("Title %1 书名").arg(n % 50000u), (n % 10000u) / 100.0});
    }
    ds->EnableControls();
    return ds;
}

// Loading the rows, with the heap they hold afterwards per row.
void BM_LoadRecords(benchmark::State& state) {
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        auto ds = makeBooks();
        // The dataset is still alive here, so the difference is what it holds.
        state.counters["heap bytes/row"] = double(mallinfo2().uordblks - before) / kRows;
        benchmark::DoNotOptimize(ds->RecordCount());
    }
}
BENCHMARK(BM_LoadRecords)->Unit(benchmark::kMillisecond);

void BM_SortByText(benchmark::State& state) {
    auto ds = makeBooks();
    for (auto _ : state) {
        ds->Sort(state.range(0) == 0 ? "ISBN" : "Title;Price");
        benchmark::ClobberMemory();
        state.PauseTiming();
        ds->Sort("ID");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortByText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SortByNumber(benchmark::State& state) {
    auto ds = makeBooks();
    for (auto _ : state) {
        ds->Sort("Price");
        state.PauseTiming();
        ds->Sort("ID");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortByNumber)->Unit(benchmark::kMillisecond);

void BM_LocateText(benchmark::State& state) {
    auto ds = makeBooks();
    ds->Last();
    const QString wanted = ds->FieldByName("ISBN").AsString(); // the worst case: the last row
    for (auto _ : state)
        benchmark::DoNotOptimize(ds->Locate("ISBN", {wanted}));
}
BENCHMARK(BM_LocateText)->Unit(benchmark::kMillisecond);

void BM_LocateNumber(benchmark::State& state) {
    auto ds = makeBooks();
    for (auto _ : state)
        benchmark::DoNotOptimize(ds->Locate("ID", {kRows - 1}));
}
BENCHMARK(BM_LocateNumber)->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State& state) {
    auto ds = makeBooks();
    // Prices run from 0 to 99.99, so about one row in ten passes.
    ds->SetFilter([](const Dataset& d) { return d.FieldByName("Price").AsFloat() < 10; });
    for (auto _ : state) {
        ds->SetFiltered(true);
        benchmark::DoNotOptimize(ds->RecordCount());
        ds->SetFiltered(false);
    }
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

} // namespace
