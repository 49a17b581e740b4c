// The batch run of the batch-add dialog over 1,000 and 2,000 selected lines of 500 distinct platform books
// (half new to the ERP, half with one proposed ERP book) in 20 documents, against the test cluster with the
// ERP adapter's book object. Reports lines per second and database commands per distinct book. Needs
// TESSARO_PG_PORT (and _HOST, _USER, _SOCKET for the count of commands); without them it skips.
#include "BookBussiness.h"
#include "StatementLog.h"
#include "TestDatabase.h"
#include "database/uDBUtils.h"
#include "matching/BookBatchRun.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace tessaro;
using namespace tessaro::test;

constexpr int kBooks = 500;
constexpr int kDocuments = 20;

struct BatchWorld {
    TestDatabase db{"tessaro_bench_batch"};
    StatementLog log{db.name()};

    explicit BatchWorld(int ALines) {
        db.createLocalSchema(TestDatabase::LocalMode::OwnSchema, "ZCD34");
        db.loadErpSchema();
        db.loadErpSampleData();
        {
            soci::session session(soci::postgresql, db.connectionString());
            // The proposed ERP books of the odd platform books.
            session
                << ("insert into db_product (h_id, h_name, h_isbn, h_output_price, h_type, h_exist) select "
                    "'BK' || g, '书' || g, '97872' || lpad(g::text, 8, '0'), 20, '01', 1 from "
                    "generate_series(1, " +
                    std::to_string(kBooks) + ") g where g % 2 = 1");
            session
                << ("insert into zcd34.KX_RECEIVE_ORDER (ORDER_ID, CLIENT_ID, NetClient_ID, IsBook, "
                    "IsSelect, "
                    "IsClient, State) select 'O' || d, 'C001', 'NET1', 1, 1, 0, 0 from generate_series(1, " +
                    std::to_string(kDocuments) + ") d");
            // Line n carries platform book n % 500: even books are new (code 2), odd ones proposed (code 4).
            session
                << ("insert into zcd34.KX_RECEIVE_ORDER_ITEM (ORDER_ID, ITEM_ID, RBookID, RBookName, ISBN, "
                    "PRICE, IsProblem, IsTemp, IsSelect, BOOK_ID, BOOK_NAME, StandISBN) select 'O' || (n % " +
                    std::to_string(kDocuments) +
                    " + 1), 'I' || n, 'R' || (n % 500), '书' || (n % 500), case when n % 2 = 0 then "
                    "'97871' else '97872' end || lpad((n % 500)::text, 8, '0'), 20, case when n % 2 = 0 "
                    "then 2 else 4 end, 1, 1, case when n % 2 = 1 then 'BK' || (n % 500) end, case when n % "
                    "2 = 1 then '书' || (n % 500) end, null from generate_series(0, " +
                    std::to_string(ALines - 1) + ") n");
            session << "analyze";
            soci::session admin(soci::postgresql, TestDatabase::connectionStringFor("postgres"));
            admin << ("alter database " + db.name() + " set log_statement = 'all'");
        }
        OpenLoggedPool(db.name());
        BookBussiness = std::make_unique<erp::TBookBussiness>();
    }
    ~BatchWorld() {
        BookBussiness.reset();
        DBConnManager.reset();
        DataTable->SetDataBaseName("");
    }
    /// Undoes the previous run: no added books, no mappings, every document open again.
    void Reset() const {
        soci::session session(soci::postgresql, db.connectionString());
        session << "delete from zcd34.KX_BOOK_MAPPING";
        session << "delete from zcd34.KX_StandBookISBN";
        session << "delete from db_product where h_isbn like '97871%'";
        session << "update zcd34.KX_RECEIVE_ORDER set IsBook = 1";
    }
};

void BM_BookBatchRun(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    const int lines = static_cast<int>(state.range(0));
    BatchWorld world(lines);
    const TReceiveKindColumns& kind = TReceiveKindColumns::Of(0);
    int commands = 0;
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.Reset();
        auto master = DBAccess->OpenDataSetEx("select * from " + DataTable->GetKX_RECEIVE_ORDER() +
                                              " order by ORDER_ID");
        auto detail = DBAccess->OpenDataSetEx("select * from " + DataTable->GetKX_RECEIVE_ORDER_ITEM() +
                                              " order by ORDER_ID, ITEM_ID");
        TBookMatchLists lists;
        const QString marker = world.log.Mark();
        state.ResumeTiming();
        TBookBatchRun run(kind, lists);
        run.TakeSnapshot(*master, *detail);
        added = 0;
        for (int i = 0; i < run.Count(); ++i)
            added += run.Apply(run.Process(i), *master, *detail) ? 1 : 0;
        state.PauseTiming();
        commands = world.log.CountSince(marker);
        state.ResumeTiming();
    }
    state.counters["lines"] = lines;
    state.counters["books"] = kBooks;
    state.counters["added_or_mapped"] = added;
    state.counters["commands_per_book"] = static_cast<double>(commands) / kBooks;
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_BookBatchRun)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
