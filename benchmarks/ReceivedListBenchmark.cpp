// The received-order list headless: one page of 20 orders loaded and re-checked, with 1 and with 20
// lines per order, and a hand creation of 200 ticked orders in its two passes. Reports the time and the
// database commands the access layer counted. Needs TESSARO_PG_PORT (and _HOST, _USER); without them it
// skips.
#include "CreateTableWork.h"
#include "Definition.h"
#include "ErpDBFixture.h"
#include "MaxID.h"
#include "TestDatabase.h"
#include "base/AccessManagerGlobals.h"
#include "database/uDBUtils.h"
#include "ordering/OrderAccessUtils.h"
#include "platform/uClientComUtils.h"
#include "received/ReceivedDocuments.h"
#include "threads/BaseThread.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <soci/postgresql/soci-postgresql.h>
#include <string>

namespace {

using namespace tessaro;
using namespace tessaro::test;

// Two benchmarks work on one shared ListWorld, which creates the test database, points the global
// connection settings and services at it, and releases them at exit. Each benchmark calls Orders
// to replace the stored orders; one then loads the same page again and again, while the other
// creates documents from ticked orders in two passes and rechecks the list. Both reach the
// database through those globals, so World must be called before any other access. Env supplies
// the connection settings and treats an empty variable like an unset one.
std::string Env(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

struct ListWorld {
    // As a member, db exists before the constructor body and outlives the destructor body, so the
    // connection manager is gone before the database object is.
    TestDatabase db{"tessaro_bench_received_list"};

    ListWorld() {
        db.createLocalSchema(TestDatabase::LocalMode::OwnSchema, "ZCD34");
        db.loadErpSchema();
        db.loadErpSampleData();
        db.setErpEdition(ErpEditions::General.internalEdition, ErpEditions::General.editionNo);
        DataBaseEngine = "postgresql";
        ServerName = QString::fromStdString(Env("TESSARO_PG_HOST", "127.0.0.1"));
        ServerPort = QString::fromStdString(Env("TESSARO_PG_PORT", ""));
        UserName = QString::fromStdString(Env("TESSARO_PG_USER", "postgres"));
        Password.clear();
        DataBaseName = QString::fromStdString(db.name());
        LogInInfo.companyId = "AB12CD34";
        DataTable->SetDataBaseName("");
        // The manager takes no arguments, so the connection globals above are set before it is
        // made.
        DBConnManager = std::make_unique<TDBConnManager>();
        UseErpStation();
        UseErpEditionGlobals(ErpEditions::General);
        OrderType = "0";
        // The replacement returns at once, so waits requested through the sleeper add nothing to
        // the measured time.
        erp::MaxID->SetSleeper([](std::chrono::milliseconds) {});
        auto work = std::make_unique<erp::TCreateTableWork>();
        work->SetPause([](std::chrono::milliseconds) {});
        CreateTableWork = std::move(work);
        OrderAccess = std::make_unique<TOrderAccess>();
    }
    ~ListWorld() {
        // Threads are stopped first because one still running could use the objects released
        // below.
        ActiveThreadList.StopAllAndWait(10000);
        OrderAccess.reset();
        CreateTableWork.reset();
        DBConnManager.reset();
    }

    /// Replaces every order with AOrders open, matched ones of ALines lines.
    void Orders(int AOrders, int ALines) {
        // A separate soci session is used instead of DBAccess, which keeps this preparation apart
        // from the access layer being measured.
        soci::session s(soci::postgresql, db.connectionString());
        s << "delete from zcd34.kx_receive_order";
        s << "delete from zcd34.kx_receive_order_item";
        s << "delete from zcd34.kx_order_pxd";
        s << "delete from yw_px_item where px_id like 'XS010%'";
        s << "delete from yw_px where px_id like 'XS010%'";
        // Order 7 becomes O00007 with number C-7. lpad cuts longer text, so 100000 would become
        // 10000 and collide; keep AOrders below 100,000. The zeros in isclient and isbook are what
        // the ready test of the creation benchmark asks for.
        s << ("insert into zcd34.kx_receive_order (order_id, order_no, client_id, total_my, total_sy, "
              "isclient, "
              "isbook, state, create_time) select 'O' || lpad(g::text, 5, '0'), 'C-' || g, 'C001', 100, 0, "
              "0, 0, "
              "0, now() from generate_series(1, " +
              std::to_string(AOrders) + ") g");
        s << ("insert into zcd34.kx_receive_order_item (order_id, item_id, book_id, price, order_amount, "
              "sort_number, logistics_no, isproblem, detailstate) select 'O' || lpad(g::text, 5, '0'), "
              "l::text, "
              "'B000' || (1 + l % 3), 25.00, 2, l::text, l::text, 1, 0 from generate_series(1, " +
              std::to_string(AOrders) + ") g, generate_series(1, " + std::to_string(ALines) + ") l");
    }
};

ListWorld* World() {
    // Built on the first call only, so callers check TestDatabase::available() beforehand.
    static ListWorld world;
    return &world;
}

void BM_LoadAndRecheckPage(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster");
        return;
    }
    ListWorld& world = *World();
    // Twenty orders fill exactly one page of PageSize 20. They are stored once, before timing
    // starts, and every iteration loads them again.
    world.Orders(20, static_cast<int>(state.range(0)));
    TTableSearchCondition condition;
    condition.PageNo = "1";
    condition.PageSize = "20";
    long long commands = 0;
    long long pages = 0;
    for (auto _ : state) {
        ResetDBCommandCount();
        const TReceivedDocuments::TPage page = TReceivedDocuments::LoadPage(0, condition);
        benchmark::DoNotOptimize(page.List->RecordCount());
        commands += GetDBCommandCount();
        ++pages;
    }
    // Commands are summed over all iterations, so this is an average per page.
    state.counters["commands_per_page"] = static_cast<double>(commands) / static_cast<double>(pages);
}
// Wall time is reported because CPU time of this process would leave out the waiting for the
// server.
BENCHMARK(BM_LoadAndRecheckPage)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreateTickedOrdersInTwoPasses(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster");
        return;
    }
    ListWorld& world = *World();
    const int lines = static_cast<int>(state.range(0));
    long long commands = 0;
    long long created = 0;
    // Selects rows that are ticked while both IsClient and IsBook are false; both passes get the
    // same test.
    const auto ready = [](const Dataset& ARows) {
        return ARows.FieldByName("IsSelect").AsBoolean() && !ARows.FieldByName("IsClient").AsBoolean() &&
               !ARows.FieldByName("IsBook").AsBoolean();
    };
    for (auto _ : state) {
        state.PauseTiming();
        // Orders are stored afresh for each iteration, untimed, so that creation starts again from
        // 200 open ones.
        world.Orders(200, lines);
        auto list = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER());
        auto items = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM());
        // The tick column is added only if the query did not already return it.
        if (!list->FindField("IsSelect"))
            list->AddField("IsSelect", FieldType::Boolean);
        for (list->First(); !list->Eof(); list->Next()) {
            list->Edit();
            list->FieldByName("IsSelect").SetAsBoolean(true);
            list->Post();
        }
        // Reset after the two queries above, so only the passes and the recheck are counted.
        ResetDBCommandCount();
        state.ResumeTiming();
        QString ids;
        // The results of both passes are added up, so an order reported by the first pass must not
        // be reported again by the second.
        created += TReceivedDocuments::CreatePass(0, *list, *items, ready, ids);
        created += TReceivedDocuments::CreatePass(0, *list, *items, ready, ids);
        TReceivedDocuments::Recheck(0, *list, *items);
        commands += GetDBCommandCount();
    }
    // The test is for equality: one iteration must give exactly 200, and a missing order fails it
    // just as a doubly counted one does.
    if (created != 200LL * static_cast<long long>(state.iterations()))
        state.SkipWithError("not every order was created");
    // kIsRate divides by the measured time, so 200 orders in 4 seconds show as 50.
    state.counters["docs_per_s"] =
        benchmark::Counter(static_cast<double>(created), benchmark::Counter::kIsRate);
    state.counters["commands_per_doc"] = static_cast<double>(commands) / static_cast<double>(created);
}
BENCHMARK(BM_CreateTickedOrdersInTwoPasses)
    ->Arg(1)
    ->Arg(20)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
