// The synchronisation road at download size on the test cluster: 1,000 orders of 20 (and of 5) lines served
// by the test platform, through the download (call and reply walk), the store, the analysis and the
// creation step of the job thread; per stage its time and the database commands the access layer counted,
// and a bulk COPY of the same line rows into the line table, with each stage's and the whole road's time
// over the COPY's. Then the stock upload step over 200,000 books with its peak memory. Needs the test
// cluster (TESSARO_PG_PORT, _HOST, _USER); without it it skips.
#include "ApplicationComposition.h"
#include "BusinessBenchmarkSupport.h"
#include "CopyTiming.h"
#include "CreateTableWork.h"
#include "ErpDBFixture.h"
#include "MaxID.h"
#include "ReceiveTableXMLInfo.h"
#include "WindowMessageDispatcher.h"
#include "base/AccessManagerGlobals.h"
#include "business/CreateTableUtils.h"
#include "matching/uTableFuncUtils.h"
#include "ordering/OrderAccessUtils.h"
#include "threads/BaseThread.h"
#include "threads/MainFormBase.h"
#include "uThreadUtils.h"

#include <QElapsedTimer>
#include <QThread>
#include <benchmark/benchmark.h>
#include <fstream>
#include <libpq-fe.h>
#include <soci/postgresql/soci-postgresql.h>
#include <string>

namespace {

using namespace tessaro;
using namespace tessaro::test;

constexpr int kOrders = 1000;
constexpr int kStockBooks = 200000;

/// The composition of the program over the benchmark's database and test platform.
struct RoadWorld {
    explicit RoadWorld(const char* APrefix) : env(APrefix) {
        env.db.loadErpSampleData();
        env.db.setErpEdition(ErpEditions::General.internalEdition, ErpEditions::General.editionNo);
        UseErpStation();
        UseErpEditionGlobals(ErpEditions::General);
        OrderType = "0";
        LogInInfo.companyType = "2";
        composition = ComposeApplication();
        composition->Console().SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
        composition->Console().SetWWW(env.sim.baseUrl());
        SetWindowMessageDispatcher(nullptr);
        erp::MaxID->SetSleeper([](std::chrono::milliseconds) {});
        if (auto* work = dynamic_cast<erp::TCreateTableWork*>(CreateTableWork.get()))
            work->SetPause([](std::chrono::milliseconds) {});
        hMutex.Open();
    }
    ~RoadWorld() {
        hMutex.Close();
        composition.reset();
    }

    BusinessBenchmarkEnvironment env;
    std::unique_ptr<TApplicationComposition> composition;
};

// One line's money in cents: 2 copies at 25.00, at a discount of 0.6; the header totals are those of its
// lines, so that the store's money check lets every order through.
constexpr int kLineListCents = 2 * 2500;
constexpr int kLineNetCents = kLineListCents * 6 / 10;

/// One increment reply of kOrders orders of ALines lines each, every line a mapped ERP book.
QString OrderReply(int ALines) {
    QString xml = QStringLiteral("<receiveOrderIncrementGetResponse ackToken=\"BENCH\"><orders>");
    for (int o = 1; o <= kOrders; ++o) {
        xml += QStringLiteral("<order orderId=\"O%1\" orderNo=\"NO-%1\" createTime=\"20240305143015\" "
                              "clientId=\"PC1\" clientName=\"平台PC1\" my=\"%2\" sy=\"%3\"><orderItems>")
                   .arg(o)
                   .arg(kLineListCents * ALines)
                   .arg(kLineNetCents * ALines);
        for (int l = 1; l <= ALines; ++l)
            xml += QStringLiteral("<orderItem itemId=\"%1-%2\" qmlBookId=\"Q%2\" bookName=\"书%2\" "
                                  "isbn=\"9787020002207\" price=\"2500\" amount=\"2\" discount=\"6000000\" "
                                  "orderNo=\"%2\"/>")
                       .arg(o)
                       .arg(l);
        xml += QStringLiteral("</orderItems></order>");
    }
    return xml + QStringLiteral("</orders></receiveOrderIncrementGetResponse>");
}

/// Milliseconds of a COPY of the lines into the line table, inside a transaction that is rolled back.
double CopyLinesMs(const TestDatabase& ADb, Dataset& ALines) {
    const QStringList columns{"ORDER_ID",  "ITEM_ID", "BOOK_ID",     "RBookID",
                              "BOOK_NAME", "PRICE",   "order_amount"};
    return CopyMs(ADb, QStringLiteral("zcd34.KX_RECEIVE_ORDER_ITEM"), columns, CopyText(ALines, columns));
}

void WaitForWorkers() {
    while (true) {
        ActiveThreadList.Purge();
        if (ActiveThreadList.Snapshot().empty())
            return;
        QThread::msleep(5);
    }
}

/// Runs the stage and records its milliseconds and database commands under the name.
template <class F> void Stage(benchmark::State& AState, const std::string& AName, F AStage) {
    QElapsedTimer timer;
    ResetDBCommandCount();
    timer.start();
    AStage();
    AState.counters[AName + "_ms"] = static_cast<double>(timer.elapsed());
    AState.counters[AName + "_round_trips"] = static_cast<double>(GetDBCommandCount());
}

void BM_OrderRoad(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    const int lines = static_cast<int>(state.range(0));
    RoadWorld world("tessaro_bench_road");
    {
        soci::session session(soci::postgresql, world.env.db.connectionString());
        session
            << "insert into db_product (h_id, h_name, h_isbn, h_output_price) select 'BK' || i, '书' || i, "
               "'9787020002207', 25 from generate_series(1, 20) i";
        session
            << "insert into zcd34.KX_BOOK_MAPPING (LBOOK_ID, RBOOK_ID, Company_ID, Flag) select 'BK' || i, "
               "'Q' || i, '', '1' from generate_series(1, 20) i";
        session
            << "insert into zcd34.T_COMPANY_MAPPING (RCOM_ID, LCOM_ID, COM_TYPE) values ('PC1', 'C001', 2)";
        session << "analyze";
    }
    world.env.sim.setRouterReply("receiveorder.increment.get", OrderReply(lines));
    world.env.sim.setUrlReply("/orderDone.html", "<message><head successful=\"1\"/><body/></message>");
    for (auto _ : state) {
        TDataSetPtr main, detail, third, fourth;
        OrderAccess->GetLoadOrderData(main, detail, third, fourth);
        Stage(state, "download", [&] {
            QString reply;
            bool ok = false;
            OnGetStrRemoteEventEx("receiveorder.increment.get", TRouterParams(QString()), reply, ok);
            const TQueryReceiveOrderInfo info(reply, ErrorClass<TXMLErrorMessage>);
            QString token;
            info.GetOrderInfo(main.get(), detail.get(), token);
        });
        Stage(state, "store", [&] { OrderAccess->SaveLoadOrderData(*main, *detail); });
        state.counters["copy_lines_ms"] = CopyLinesMs(world.env.db, *detail);
        state.counters["store_to_copy"] = state.counters["store_ms"] / state.counters["copy_lines_ms"];
        Stage(state, "analysis", [&] {
            TLoadOrderAnalysis analysis(std::make_unique<TBookBussinessSource>(),
                                        std::make_unique<TPartnerBussinessSource>());
            analysis.AnalysisData(*main, *detail);
        });
        Stage(state, "creation", [&] {
            TAutoUpOrLoadThread job;
            job.LoadOrderTableOrCreateTable();
            WaitForWorkers();
        });
        state.counters["road_ms"] = state.counters["download_ms"] + state.counters["store_ms"] +
                                    state.counters["analysis_ms"] + state.counters["creation_ms"];
        for (const std::string stage : {"analysis", "creation", "road"})
            state.counters[stage + "_to_copy"] =
                state.counters[stage + "_ms"] / state.counters["copy_lines_ms"];
        state.counters["store_analysis_to_copy"] =
            (state.counters["store_ms"] + state.counters["analysis_ms"]) / state.counters["copy_lines_ms"];
    }
    soci::session session(soci::postgresql, world.env.db.connectionString());
    int created = 0;
    session << "select count(*) from zcd34.kx_receive_order where state = 2", soci::into(created);
    state.counters["documents_created"] = created;
    state.counters["lines"] = static_cast<double>(kOrders) * lines;
    // A road that refused orders times refusals, not creation.
    if (created != kOrders)
        state.SkipWithError("not every order was created");
}
BENCHMARK(BM_OrderRoad)->Arg(20)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StockUploadStep(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    RoadWorld world("tessaro_bench_road_stock");
    {
        soci::session session(soci::postgresql, world.env.db.connectionString());
        session << "delete from db_stocks_amount";
        session << "insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) select 'S' || "
                   "lpad(i::text, "
                   "6, '0'), '0101', i % 50 + 1, timestamp '2013-06-01' + i * interval '1 second' from "
                   "generate_series(1, " +
                       std::to_string(kStockBooks) + ") i";
        session << "insert into zcd34.KX_BOOK_MAPPING (LBOOK_ID, RBOOK_ID, Company_ID, Flag) select 'S' || "
                   "lpad(i::text, 6, '0'), 'Q' || i, '', '6' from generate_series(1, " +
                       std::to_string(kStockBooks) + ") i";
        session << "analyze";
    }
    int requests = 0;
    // The test platform keeps every request it saw; that memory is the platform's, not the step's.
    PlatformSimulator& sim = world.env.sim;
    sim.setUrlResponder("/stock.html", [&requests, &sim](const TRecordedRequest&) {
        ++requests;
        sim.clearRequests();
        return QStringLiteral("<message><head successful=\"1\"/><body/></message>");
    });
    // The peak counts from here: the seeding and the test platform's start are not the step's.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = MemoryMB("VmRSS:");
    for (auto _ : state) {
        TAutoUpOrLoadThread job;
        job.UpStockInfo();
    }
    state.counters["rss_before_mb"] = before;
    state.counters["peak_rss_mb"] = MemoryMB("VmHWM:");
    state.counters["requests"] = requests;
}
BENCHMARK(BM_StockUploadStep)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
