// Creates 1,000 downloaded orders as ERP sales documents (general edition, pauses off) on the test
// cluster, with 1 and with 20 lines per order. BM_CreateOrders reports documents per second and the
// database commands per document as the access layer counts them; BM_CreateOrdersOnTheWire runs the same
// with the server logging every round trip and reports those per document beside the counter's figure
// (counted_minus_wire is 0 when the counter tells the truth). Needs TESSARO_PG_PORT (and _HOST, _USER);
// the wire figures also TESSARO_PG_SOCKET. Without them it skips.
#include "CreateTableWork.h"
#include "Definition.h"
#include "ErpDBFixture.h"
#include "MaxID.h"
#include "StatementLog.h"
#include "TestDatabase.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <soci/postgresql/soci-postgresql.h>
#include <string>

namespace {

using namespace tessaro;
using namespace tessaro::test;

constexpr int kOrders = 1000;

/// A fresh database with the local and ERP schemas and the session globals pointing at it.
struct CreateWorld {
    TestDatabase db{"tessaro_bench_create"};

    CreateWorld() {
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
        DBConnManager = std::make_unique<TDBConnManager>();
        UseErpStation();
        UseErpEditionGlobals(ErpEditions::General);
        OrderType = "0";
        erp::MaxID->SetSleeper([](std::chrono::milliseconds) {});
    }
    ~CreateWorld() { DBConnManager.reset(); }

    /// Replaces every order with kOrders open, matched ones of ALines lines over the sample books.
    void Orders(int ALines) {
        soci::session s(soci::postgresql, db.connectionString());
        s << "delete from zcd34.kx_receive_order";
        s << "delete from zcd34.kx_receive_order_item";
        s << "delete from zcd34.kx_order_pxd";
        s << "delete from yw_px_item where px_id like 'XS010%'";
        s << "delete from yw_px where px_id like 'XS010%'";
        s << ("insert into zcd34.kx_receive_order (order_id, order_no, client_id, postscript, total_my, "
              "total_sy, "
              "isclient, isbook, state) select 'O' || lpad(g::text, 5, '0'), 'C-' || g, 'C001', '', 100, 0, "
              "0, 0, 0 "
              "from generate_series(1, " +
              std::to_string(kOrders) + ") g");
        s << ("insert into zcd34.kx_receive_order_item (order_id, item_id, book_id, price, order_amount, "
              "sort_number, logistics_no, isproblem, detailstate) select 'O' || lpad(g::text, 5, '0'), "
              "l::text, "
              "'B000' || (1 + l % 3), 25.00, 2, l::text, l::text, 1, 0 from generate_series(1, " +
              std::to_string(kOrders) + ") g, generate_series(1, " + std::to_string(ALines) + ") l");
    }
};

CreateWorld& World() {
    static CreateWorld world;
    return world;
}

void BM_CreateOrders(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster");
        return;
    }
    CreateWorld& world = World();
    const int lines = static_cast<int>(state.range(0));
    erp::TCreateTableWork work;
    work.SetPause([](std::chrono::milliseconds) {});
    long long commands = 0;
    long long documents = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.Orders(lines);
        auto main = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER());
        auto detail = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM());
        ResetDBCommandCount();
        state.ResumeTiming();
        if (!work.CreateTableXS(*main, *detail, nullptr))
            state.SkipWithError("creation failed");
        commands += GetDBCommandCount();
        documents += kOrders;
    }
    state.counters["docs_per_s"] =
        benchmark::Counter(static_cast<double>(documents), benchmark::Counter::kIsRate);
    state.counters["commands_per_doc"] = static_cast<double>(commands) / static_cast<double>(documents);
}
BENCHMARK(BM_CreateOrders)->Arg(1)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreateOrdersOnTheWire(benchmark::State& state) {
    if (!TestDatabase::available() || Env("TESSARO_PG_SOCKET", "").empty()) {
        state.SkipWithError("no test cluster with its server log");
        return;
    }
    CreateWorld& world = World();
    const StatementLog log{world.db.name()};
    const int lines = static_cast<int>(state.range(0));
    erp::TCreateTableWork work;
    work.SetPause([](std::chrono::milliseconds) {});
    long long counted = 0;
    long long wire = 0;
    long long documents = 0;
    for (auto _ : state) {
        state.PauseTiming();
        log.RoundTripLogging(true);
        DBConnManager = std::make_unique<TDBConnManager>(); // sessions that log
        world.Orders(lines);
        auto main = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER());
        auto detail = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM());
        const QString marker = log.Mark();
        ResetDBCommandCount();
        state.ResumeTiming();
        if (!work.CreateTableXS(*main, *detail, nullptr))
            state.SkipWithError("creation failed");
        state.PauseTiming();
        counted += GetDBCommandCount();
        wire += log.RoundTripsSince(marker);
        documents += kOrders;
        log.RoundTripLogging(false);
        DBConnManager = std::make_unique<TDBConnManager>();
        state.ResumeTiming();
    }
    const auto perDocument = [&](long long AValue) {
        return static_cast<double>(AValue) / static_cast<double>(documents);
    };
    state.counters["wire_per_doc"] = perDocument(wire);
    state.counters["counted_per_doc"] = perDocument(counted);
    state.counters["counted_minus_wire"] = static_cast<double>(counted - wire);
}
BENCHMARK(BM_CreateOrdersOnTheWire)
    ->Arg(1)
    ->Arg(20)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
