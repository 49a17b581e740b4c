// The dataset grid over 100,000 rows of 10 columns: filling the model, painting one screen of cells and
// a header sort.
#include "grid/QVGrid.h"

#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>

namespace {

using namespace tessaro;

constexpr int Rows = 100000;

std::unique_ptr<Dataset> makeRows() {
    std::vector<FieldDef> layout;
    // Columns 0, 3, 6 and 9 are integers, the rest text. The values below follow the same c % 3
    // test, and the two must change together.
    for (int c = 0; c < 10; ++c)
        layout.push_back({QStringLiteral("F%1").arg(c), c % 3 == 0 ? FieldType::Integer : FieldType::String});
    auto data = std::make_unique<Dataset>(layout);
    data->DisableControls();
    for (int r = 0; r < Rows; ++r) {
        QVariantList values;
        for (int c = 0; c < 10; ++c)
            values.append(c % 3 == 0 ? QVariant((r * 7919 + c) % Rows)
                                     : QVariant(QStringLiteral("图书%1-%2").arg(r).arg(c)));
        data->AppendRecord(values);
    }
    data->EnableControls();
    return data;
}

std::vector<TGridColumn> columns() {
    std::vector<TGridColumn> result;
    for (int c = 0; c < 10; ++c)
        result.push_back(TGridColumn::Text(QStringLiteral("F%1").arg(c), QStringLiteral("列%1").arg(c), 90));
    return result;
}

void BM_FillGrid(benchmark::State& state) {
    const auto data = makeRows();
    for (auto _ : state) {
        // The grid is created and destroyed in each iteration, so both are part of the time. It
        // gets a plain pointer, and data is declared first to outlive it.
        TQVGrid grid;
        grid.resize(1000, 700);
        grid.SetDataset(data.get(), columns());
        benchmark::DoNotOptimize(grid.Model().rowCount());
    }
}
BENCHMARK(BM_FillGrid)->Unit(benchmark::kMillisecond);

void BM_OneScreenOfCells(benchmark::State& state) {
    const auto data = makeRows();
    TQVGrid grid;
    grid.resize(1000, 700);
    grid.SetDataset(data.get(), columns());
    // Painting starts from the middle of the rows rather than the top.
    grid.View()->scrollTo(grid.Model().index(Rows / 2, 0));
    QPixmap target(grid.size());
    for (auto _ : state)
        grid.render(&target);
}
BENCHMARK(BM_OneScreenOfCells)->Unit(benchmark::kMillisecond);

void BM_ModelCellReads(benchmark::State& state) {
    const auto data = makeRows();
    TDatasetTableModel model;
    model.SetDataset(data.get());
    model.SetColumns(columns());
    int row = 0;
    for (auto _ : state) {
        for (int c = 0; c < 10; ++c)
            benchmark::DoNotOptimize(model.data(model.index(row, c)));
        // The stride reaches every row once before any repeats, so reads do not run through
        // neighbouring rows.
        row = (row + 7919) % Rows;
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_ModelCellReads);

void BM_HeaderSort(benchmark::State& state) {
    const auto data = makeRows();
    TQVGrid grid;
    grid.resize(1000, 700);
    grid.SetDataset(data.get(), columns());
    bool descending = false;
    for (auto _ : state) {
        // The direction flips each time, so no iteration sorts rows already in the requested
        // order. Column 0 is an integer, column 1 text.
        grid.View()->sortByColumn(state.range(0), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        descending = !descending;
    }
}
BENCHMARK(BM_HeaderSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when QApplication is constructed, so the default has to be set before
    // that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets and pixmaps need a living QApplication, hence a main of its own. Qt removes the
    // arguments it knows before the benchmark library parses the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
