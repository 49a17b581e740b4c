// Creates downloaded orders as ERP sales documents (general edition) on the test cluster, side by side:
// the creation facade alone (BM_CreateOrders, pauses off), and the job thread's creation run as the
// scheduler starts it, with its re-check, logging, reports, window messages and counting
// (BM_JobCreationRun), beside the floor of the road's rules (BM_CreationFloor: one transaction, the
// header's claim, the ERP header and one multi-row insert of its lines per document, on one connection).
// All report milliseconds per document, the creation runs also their ratio to the floor (x_floor); the job
// run without and with the creation pauses of the parameter file (0, and the defaults).
// BM_CreateOrdersWithHistory runs the facade over orders whose client has a sales history of 1,000 and of
// 100,000 lines for their books, each line's discount looked up in it. A run that did not create every
// document it was given fails.
// BM_CreateOrdersOnTheWire runs the facade with the server logging every round trip and reports those per
// document beside the access layer's count (counted_minus_wire is 0 when the counter tells the truth). Needs
// TESSARO_PG_PORT (and _HOST, _USER), the wire figures also TESSARO_PG_SOCKET; without them it skips.
#include "ApplicationComposition.h"
#include "BusinessBenchmarkSupport.h"
#include "CreatePauses.h"
#include "CreateTableWork.h"
#include "Definition.h"
#include "ErpDBFixture.h"
#include "MaxID.h"
#include "StatementLog.h"
#include "WindowMessageDispatcher.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "threads/BaseThread.h"
#include "threads/MainFormBase.h"
#include "threads/WindowRegistry.h"
#include "uThreadUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <soci/postgresql/soci-postgresql.h>
#include <string>

namespace {

using namespace tessaro;
using namespace tessaro::test;

/// A fresh database with the local and ERP schemas, the program's composition over it and the test
/// platform, and a main window that takes the job's messages.
struct CreateWorld {
    BusinessBenchmarkEnvironment env{"tessaro_bench_create"};
    std::unique_ptr<TApplicationComposition> composition;
    QObject window;
    THandle handle = 0;
    int messages = 0;

    CreateWorld() {
        env.db.loadErpSampleData();
        env.db.setErpEdition(ErpEditions::General.internalEdition, ErpEditions::General.editionNo);
        UseErpStation();
        UseErpEditionGlobals(ErpEditions::General);
        OrderType = "0";
        LogInInfo.companyType = "2";
        composition = ComposeApplication();
        composition->Console().SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
        composition->Console().SetWWW(env.sim.baseUrl());
        env.sim.setUrlReply("/orderDone.html", "<message><head successful=\"1\"/><body/></message>");
        handle = WindowRegistry().Register(&window, [this](const TWindowMessage&) {
            ++messages;
            return qintptr(0);
        });
        MainFormInfo.Handle = handle;
        hMutex.Open();
    }
    ~CreateWorld() {
        hMutex.Close();
        MainFormInfo.Handle = 0;
        WindowRegistry().Unregister(handle);
        composition.reset();
    }

    /// Replaces every order with AOrders open, matched ones of ALines lines over the sample books.
    void Orders(int AOrders, int ALines) {
        soci::session s(soci::postgresql, env.db.connectionString());
        s << "delete from zcd34.kx_receive_order";
        s << "delete from zcd34.kx_receive_order_item";
        s << "delete from zcd34.kx_order_pxd";
        s << "delete from yw_px_item where px_id like 'XS010%'";
        s << "delete from yw_px where px_id like 'XS010%'";
        s << ("insert into zcd34.kx_receive_order (order_id, order_no, client_id, postscript, total_my, "
              "total_sy, isclient, isbook, state) select 'O' || lpad(g::text, 5, '0'), 'C-' || g, 'C001', "
              "'', " +
              // The header totals are those of its lines (2 copies at 25.00 each, no discount).
              std::to_string(50 * ALines) + ", " + std::to_string(50 * ALines) +
              ", 0, 0, 0 from generate_series(1, " + std::to_string(AOrders) + ") g");
        s << ("insert into zcd34.kx_receive_order_item (order_id, item_id, book_id, price, order_amount, "
              "discount, sort_number, logistics_no, isproblem, detailstate) select 'O' || lpad(g::text, 5, "
              "'0'), l::text, 'B000' || (1 + l % 3), 25.00, 2, 1, l::text, l::text, 1, 0 from "
              "generate_series(1, " +
              std::to_string(AOrders) + ") g, generate_series(1, " + std::to_string(ALines) + ") l");
        s << "analyze";
    }

    /// Replaces the client's sales history of the sample books by ARows earlier sales lines, so that
    /// every order line finds its discount among them.
    void History(int ARows) {
        soci::session s(soci::postgresql, env.db.connectionString());
        s << "delete from yw_px_item where px_id like 'XS01-B%'";
        s << "delete from yw_px where px_id like 'XS01-B%'";
        s << ("insert into yw_px (px_id, receipts_class, c_id, station_id, input_date) select 'XS01-B' || g, "
              "'XS', 'C001', '01', timestamp '2013-01-01' + g * interval '1 minute' from "
              "generate_series(1, " +
              std::to_string(ARows) + ") g");
        s << ("insert into yw_px_item (px_id, h_id, h_amount, h_discount, h_price) select 'XS01-B' || g, "
              "'B000' || (1 + g % 3), 1, 0.5 + (g % 40) / 100.0, 25.00 from generate_series(1, " +
              std::to_string(ARows) + ") g");
        // Vacuumed here, so that no vacuum of the new rows runs beside the timed creation.
        s << "vacuum analyze yw_px";
        s << "vacuum analyze yw_px_item";
    }

    int Created() {
        soci::session s(soci::postgresql, env.db.connectionString());
        int created = 0;
        s << "select count(*) from zcd34.kx_receive_order where state = 2", soci::into(created);
        return created;
    }
};

CreateWorld* World() {
    static CreateWorld world;
    return &world;
}

/// The floor's milliseconds per document by line count, from BM_CreationFloor earlier in the run.
std::map<int, double>& FloorMs() {
    static std::map<int, double> floor;
    return floor;
}

/// A run that did not create every document it was given times refusals: it fails.
void Report(benchmark::State& AState, double AMs, long long ADocuments, long long AExpected, int ALines = 0) {
    if (ADocuments != AExpected) {
        AState.SkipWithError("not every document was created");
        return;
    }
    const double perDoc = AMs / static_cast<double>(ADocuments);
    AState.counters["ms_per_doc"] = perDoc;
    AState.counters["documents"] = static_cast<double>(ADocuments);
    if (const auto floor = FloorMs().find(ALines); ALines > 0 && floor != FloorMs().end())
        AState.counters["x_floor"] = perDoc / floor->second;
}

/// Runs one statement on the floor's connection; a failure ends the benchmark with its message.
bool Run(PGconn* AConn, const std::string& ASql, benchmark::State& AState) {
    PGresult* result = PQexec(AConn, ASql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        AState.SkipWithError(PQresultErrorMessage(result));
    PQclear(result);
    return ok;
}

/// The least the road's rules ask of each document, serially on one connection of the same database:
/// a transaction, the claim of the header (one UPDATE of one row by key, guarded on its state), the ERP
/// header INSERT, one multi-row INSERT of its lines, COMMIT. Five statements of fixed text per document;
/// no number is drawn and nothing of the client's building is done.
void BM_CreationFloor(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster");
        return;
    }
    CreateWorld& world = *World();
    const int orders = static_cast<int>(state.range(0));
    const int lines = static_cast<int>(state.range(1));
    PGconn* conn = PQconnectdb(world.env.db.connectionString().c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        state.SkipWithError(PQerrorMessage(conn));
        PQfinish(conn);
        return;
    }
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.Orders(orders, lines);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        for (int n = 1; n <= orders; ++n) {
            char order[16];
            std::snprintf(order, sizeof order, "O%05d", n);
            const std::string number = "XS010F" + std::to_string(n);
            std::string items = "insert into yw_px_item (px_id, h_id, h_amount, h_discount, h_price, s_id, "
                                "sort_number) values ";
            for (int l = 1; l <= lines; ++l)
                items += (l > 1 ? ", ('" : "('") + number + "', 'B000" + std::to_string(1 + l % 3) +
                         "', 2, 1, 25.00, '01', '" + std::to_string(10 + 10 * l) + "')";
            if (!Run(conn, "begin", state) ||
                !Run(conn,
                     std::string("update zcd34.kx_receive_order set state = 2, updatedatetime = now(), "
                                 "reporttype = 'XS', reportresult = 1 where order_id = '") +
                         order + "' and (state is null or state = 0) and isclient = 0 and isbook = 0",
                     state) ||
                !Run(conn,
                     "insert into yw_px (px_id, station_id, c_id, receipts_class, input_date, stock_date, "
                     "total_money, real_money, Memo, o_id_operator, d_id, i_class_id, o_id_input, "
                     "total_amount, total_count, sale_style_id, sell_reason) values ('" +
                         number +
                         "', '01', 'C001', 'XS', now(), now(), 100, 100, 'memo', '001', '01', '0001', "
                         "'001', " +
                         std::to_string(2 * lines) + ", " + std::to_string(lines) + ", '01', '*')",
                     state) ||
                (lines > 0 && !Run(conn, items, state)) || !Run(conn, "commit", state))
                break;
        }
        ms += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    PQfinish(conn);
    const double perDoc = ms / static_cast<double>(orders) / static_cast<double>(state.iterations());
    FloorMs()[lines] = perDoc;
    state.counters["ms_per_doc"] = perDoc;
    state.counters["documents"] = world.Created();
    if (world.Created() != orders)
        state.SkipWithError("not every document was created");
}

void BM_CreateOrders(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster");
        return;
    }
    CreateWorld& world = *World();
    const int orders = static_cast<int>(state.range(0));
    const int lines = static_cast<int>(state.range(1));
    erp::MaxID->SetSleeper([](std::chrono::milliseconds) {});
    erp::TCreateTableWork work;
    work.SetPause([](std::chrono::milliseconds) {});
    long long commands = 0;
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.Orders(orders, lines);
        auto main = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER());
        auto detail = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM());
        ResetDBCommandCount();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        if (!work.CreateTableXS(*main, *detail, nullptr))
            state.SkipWithError("creation failed");
        ms += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        commands += GetDBCommandCount();
    }
    Report(state, ms, world.Created(), orders, lines);
    state.counters["commands_per_doc"] = static_cast<double>(commands) / orders;
}

/// The facade over orders of 5 lines whose client has a sales history of the given rows for their books:
/// each line looks its discount up in the history, so a look-up's cost shows as the history grows.
void BM_CreateOrdersWithHistory(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster");
        return;
    }
    CreateWorld& world = *World();
    const int orders = static_cast<int>(state.range(0));
    const int lines = static_cast<int>(state.range(1));
    world.History(static_cast<int>(state.range(2)));
    erp::MaxID->SetSleeper([](std::chrono::milliseconds) {});
    erp::TCreateTableWork work;
    work.SetPause([](std::chrono::milliseconds) {});
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.Orders(orders, lines);
        auto main = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER());
        auto detail = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM());
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        if (!work.CreateTableXS(*main, *detail, nullptr))
            state.SkipWithError("creation failed");
        ms += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    world.History(0);
    Report(state, ms, world.Created(), orders);
    state.counters["history_rows"] = static_cast<double>(state.range(2));
}

void BM_CreateOrdersOnTheWire(benchmark::State& state) {
    if (!TestDatabase::available() || Env("TESSARO_PG_SOCKET", "").empty()) {
        state.SkipWithError("no test cluster with its server log");
        return;
    }
    CreateWorld& world = *World();
    const StatementLog log{world.env.db.name()};
    const int orders = static_cast<int>(state.range(0));
    const int lines = static_cast<int>(state.range(1));
    erp::MaxID->SetSleeper([](std::chrono::milliseconds) {});
    erp::TCreateTableWork work;
    work.SetPause([](std::chrono::milliseconds) {});
    long long counted = 0;
    long long wire = 0;
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        log.RoundTripLogging(true);
        DBConnManager = std::make_unique<TDBConnManager>(); // sessions that log
        world.Orders(orders, lines);
        auto main = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER());
        auto detail = DBAccess->OpenDataSetEx("SELECT * FROM " + DataTable->GetKX_RECEIVE_ORDER_ITEM());
        const QString marker = log.Mark();
        ResetDBCommandCount();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        if (!work.CreateTableXS(*main, *detail, nullptr))
            state.SkipWithError("creation failed");
        ms += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        counted += GetDBCommandCount();
        wire += log.RoundTripsSince(marker);
        log.RoundTripLogging(false);
        DBConnManager = std::make_unique<TDBConnManager>();
        state.ResumeTiming();
    }
    Report(state, ms, world.Created(), orders);
    state.counters["wire_per_doc"] = static_cast<double>(wire) / orders;
    state.counters["counted_per_doc"] = static_cast<double>(counted) / orders;
    state.counters["counted_minus_wire"] = static_cast<double>(counted - wire);
}

/// The job thread of the scheduler with only its order creation due, started as the main window starts
/// it; the main thread serves the job's window messages until it ended. Arguments: orders, lines per
/// order, and 1 for the default creation pauses of the parameter file, 0 for none.
void BM_JobCreationRun(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster");
        return;
    }
    CreateWorld& world = *World();
    const int orders = static_cast<int>(state.range(0));
    const int lines = static_cast<int>(state.range(1));
    const bool withPauses = state.range(2) != 0;
    erp::MaxID = std::make_unique<erp::TMaxID>(); // the program's own, after the facade's run above
    WriteParamValues(u"OtherSet", {{QStringLiteral("CreateNumberPause"), withPauses ? "" : "0"},
                                   {QStringLiteral("CreateCodePause"), withPauses ? "" : "0"}});
    ApplyCreatePauses();
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.Orders(orders, lines);
        world.messages = 0;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        auto job = std::make_unique<TAutoUpOrLoadThread>();
        job->Options.IsLoadOrderTable = true;
        const std::shared_ptr<TBaseThread> thread = [&] {
            TBaseThread* started = ActiveThreadList.LaunchUnguarded(std::move(job));
            for (const auto& listed : ActiveThreadList.Snapshot())
                if (listed.get() == started)
                    return listed;
            return std::shared_ptr<TBaseThread>();
        }();
        if (thread)
            WaitForThread(*thread, -1);
        ms += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        QCoreApplication::processEvents();
        ActiveThreadList.Purge();
    }
    Report(state, ms, world.Created(), orders, withPauses ? 0 : lines);
    state.counters["window_messages"] = world.messages;
}

// The floor first: the runs after it report their ratio to it (x_floor).
BENCHMARK(BM_CreationFloor)
    ->Args({1000, 1})
    ->Args({1000, 5})
    ->Args({1000, 20})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateOrders)
    ->Args({1000, 1})
    ->Args({1000, 5})
    ->Args({1000, 20})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateOrdersWithHistory)
    ->Args({1000, 5, 1000})
    ->Args({1000, 5, 100000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateOrdersOnTheWire)
    ->Args({1000, 1})
    ->Args({1000, 20})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobCreationRun)
    ->Args({1000, 1, 0})
    ->Args({1000, 5, 0})
    ->Args({1000, 20, 0})
    ->Args({100, 20, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
