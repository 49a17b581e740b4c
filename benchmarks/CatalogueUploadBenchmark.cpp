// 10,000 books through the catalogue upload against replies that link each book: one request per book,
// the links and standard-ISBN rows in batches. Needs the test cluster (TESSARO_PG_PORT, _HOST, _USER);
// without it it skips.
#include "BusinessBenchmarkSupport.h"
#include "TestBookBussiness.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

using namespace tessaro;
using namespace tessaro::test;

// Must stay at 1,000 or more, because the two windows reported at the end reach that far into the
// answer times.
constexpr int kBooks = 10000;

std::unique_ptr<Dataset> Source() {
    auto source = EmptyBookRows();
    for (int i = 0; i < kBooks; ++i) {
        // Pads to six digits: 42 becomes B000042. The ISBN below counts up likewise, to
        // 9787000000042, so no two books share one.
        const QString id = QStringLiteral("B%1").arg(i, 6, 10, QChar(u'0'));
        source->AppendRecord({id, QStringLiteral("图书") + id, QString::number(9787000000000LL + i), "29.8",
                              "2012-01-01", "人民文学出版社", "作者", "01", "32", "P", "1", "300", "20", id,
                              "5", "2013-05-01 10:00:00", "", "", ""});
    }
    return source;
}

void BM_CatalogueUpload(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    BusinessBenchmarkEnvironment env("tessaro_bench_catalogue");

    // The reply to each book links it; the answer times show whether a book costs more while many wait.
    QElapsedTimer clock;
    std::vector<qint64> answeredAt;
    // Reserved up front, so that the vector does not reallocate during the timed upload.
    answeredAt.reserve(kBooks);
    env.sim.setRouterResponder("combook.upload", [&](const TRecordedRequest& r) {
        answeredAt.push_back(clock.nsecsElapsed());
        // Echoes the book's own id and derives the platform id from it: B000042 is linked to
        // QB000042, so each book gets a different link.
        const QString id = r.value("erpBookId");
        return QStringLiteral("<combookUploadResponse erpBookId=\"%1\" resultCode=\"1\" qmlBookId=\"Q%1\"/>")
            .arg(id);
    });

    TestBookBussiness book;
    double totalMs = 0;
    bool allDone = false;
    for (auto _ : state) {
        // Building the 10,000 rows is kept out of the benchmark's time.
        state.PauseTiming();
        auto source = Source();
        auto work = source->CloneLayout();
        QStringList conflicts;
        state.ResumeTiming();
        // Zero point of the answer times as well as of the total.
        clock.start();
        allDone = book.UpLocalBook(source.get(), *work, conflicts, false, "2", 0, false);
        totalMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    // Mean gap between two answers, so ATo must be greater than AFrom. From answer 0 at 2 ms to
    // answer 999 at 1001 ms it is 999 ms over 999 gaps, 1 ms per book.
    const auto perBook = [&](int AFrom, int ATo) {
        return static_cast<double>(answeredAt[ATo] - answeredAt[AFrom]) / 1e6 / (ATo - AFrom);
    };
    // Has to come before perBook is called, which indexes up to kBooks - 1. The size check also
    // fails a run in which a book was sent twice.
    if (!allDone || answeredAt.size() != kBooks) {
        state.SkipWithError("not every book was linked");
        return;
    }
    state.counters["ms_per_book"] = totalMs / kBooks;
    state.counters["ms_per_book_first_1000"] = perBook(0, 999);
    // Set beside the first window: a clearly higher value here means that a book costs more as the
    // run goes on.
    state.counters["ms_per_book_last_1000"] = perBook(kBooks - 1000, kBooks - 1);
    state.counters["requests"] = env.sim.requestCount();
    // Read back from the table, so it shows the links that were stored and not merely answered.
    state.counters["mappings"] = static_cast<double>(
        DBAccess
            ->OpenDataSet(QStringLiteral("select count(*) from %1").arg(DataTable->GetKX_BOOK_MAPPING()),
                          TSqlParams{})
            ->Fields(0)
            .AsInteger());
}
// A single pass, since answeredAt is not emptied between passes: a second would bring it to 20,000
// entries and fail the size check.
BENCHMARK(BM_CatalogueUpload)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
