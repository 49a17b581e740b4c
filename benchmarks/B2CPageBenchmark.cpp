// The shop upload page's load over 50,000 ERP books on the test cluster: the page of 50 books, its
// count and the lookup lists, for page 1 and page 1,000. Reports milliseconds and the database commands
// of one load, which must not grow with the page number; without the test cluster it skips.
#include "BookBussiness.h"
#include "BusinessBenchmarkSupport.h"
#include "catalogue/B2CUpLoadRules.h"
#include "catalogue/UpBookListRules.h"
#include "database/uDBUtils.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tessaro;
using namespace tessaro::test;

// With 50 books to a page this makes page 1,000 the last full one; fewer books would leave that
// run without rows to load.
constexpr int kBooks = 50000;

void Exec(const QString& ASql) {
    DBAccess->ExcSql(ASql, TSqlParams{}, false);
}

struct Environment {
    // The member env is built before this body runs, so the connection pool already exists when
    // the book object and the rows are created.
    Environment() : env("tessaro_bench_b2cpage") {
        BookBussiness = std::make_unique<erp::TBookBussiness>();
        Exec(
            QStringLiteral("insert into db_product (h_id, h_name, h_isbn, h_output_price, h_type, pub_id, "
                           "h_factory, h_exist, h_input_date, last_mod_date) select 'K' || lpad(g::text, 6, "
                           "'0'), '书' || g, '978702' || lpad(g::text, 7, '0'), 20, '01', 'P001', 'F001', 1, "
                           "'2020-01-01', '2020-01-01' from generate_series(1, %1) g")
                .arg(kBooks));
        // Selects from db_product, so it must follow the insert above; each book gets one stock
        // row.
        Exec(QStringLiteral("insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) select h_id, "
                            "'0101', 5, '2020-01-01' from db_product"));
        Exec(QStringLiteral("analyze"));
        // Worked out once from default inputs, so both page numbers search with the same condition
        // and its cost stays out of the counted load.
        condition = BookBussiness->SearchUpBookData(TUpBookListRules::Fill(TUpBookInputs{}));
    }
    // Drops the global book object while env, and with it the pool, is still alive.
    ~Environment() { BookBussiness.reset(); }
    BusinessBenchmarkEnvironment env;
    QString condition;
};

// Built on the first call, which comes after the check for a cluster, and then shared by both page
// runs, so the books are inserted once.
Environment* Shared() {
    static Environment environment;
    return &environment;
}

void BM_B2CPageLoad(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    Environment* shared = Shared();
    // The cast holds because Environment's constructor put an erp::TBookBussiness into the global.
    auto* books = dynamic_cast<erp::TBookBussiness*>(BookBussiness.get());
    const int page = static_cast<int>(state.range(0));
    long long commands = 0;
    int rows = 0;
    int pages = 0;
    for (auto _ : state) {
        // Reset in each pass, so db_commands is the count of the last load and not the sum of
        // five.
        ResetDBCommandCount();
        std::unique_ptr<Dataset> list;
        std::unique_ptr<Dataset> work;
        books->GetUplocalBookDataSetByB2C(list, work, shared->condition, page);
        pages = TUpBookListRules::PageCount(books->GetUplocalBookCount(shared->condition, true),
                                            TB2CUpLoadRules::PageSize);
        benchmark::DoNotOptimize(TB2CUpLoadRules::LookupLists(*list));
        // Read after the lookup lists, so the page, the count and the lists are all included.
        commands = GetDBCommandCount();
        rows = list->RecordCount();
    }
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
    state.counters["db_commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_B2CPageLoad)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
