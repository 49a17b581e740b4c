// The client-return review over a return of 10 and of 1,000 lines on the test cluster: building its
// frames (with the ERP fills and the count records) and saving it, with the database commands of each;
// the counts must not grow with the lines. Needs the test cluster (TESSARO_PG_PORT, _HOST, _USER);
// without it it skips.
#include "BookBussiness.h"
#include "BusinessBenchmarkSupport.h"
#include "PXBusiness.h"
#include "THBusiness.h"
#include "base/AccessManagerGlobals.h"
#include "platform/uFunctionUitls_Purview.h"
#include "received/THAccessUtils.h"
#include "returns/fmPDAReceiveRejectDetail.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <soci/postgresql/soci-postgresql.h>
#include <string>

namespace {

using namespace tessaro;
using namespace tessaro::test;
using Clock = std::chrono::steady_clock;

// Fractional milliseconds: a duration of 1,500 microseconds gives 1.5, where an integer
// millisecond count would drop the half.
double Ms(Clock::duration ADuration) {
    return std::chrono::duration<double, std::milli>(ADuration).count();
}

// Seeds one return, R1, then shows and saves it through a new form in each iteration. The show_ms
// and save_ms counters come from its own clock, while the time the library reports also includes
// GetRejectData and building the form.
void BM_ReviewShowAndSave(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    const int lines = static_cast<int>(state.range(0));
    BusinessBenchmarkEnvironment env("tessaro_bench_review");
    env.db.loadErpSampleData();
    {
        soci::session session(soci::postgresql, env.db.connectionString());
        session
            << "insert into zcd34.KX_RECEIVE_REJECT (REJECT_ID, CLIENT_ID, CLIENT_NAME, State, total_status, "
               "IsClient, IsBook, CREATE_TIME) values ('R1', 'C001', '新华书店', 0, 21, 0, 0, now())";
        // Line i = 5, for example, gets ISBN 9787020000005, book B0002, price 15, a confirmed
        // amount of -5 and IsProblem 2.
        session
            << "insert into zcd34.KX_RECEIVE_REJECT_ITEM (REJECT_ID, ITEM_ID, ISBN, BOOK_ID, PRICE, "
               "REJECT_AMOUNT, DISCOUNT, confirm_amount, IsProblem, Book_State, DetailState) select 'R1', "
               "i::text, '97870200' || lpad(i::text, 5, '0'), case when i % 2 = 0 then 'B0001' else 'B0002' "
               "end, 10 + i % 7, -10, 0.6, -(i % 10), case when i % 5 = 0 then 2 else 1 end, 0, 0 from "
               "generate_series(1, " +
                   std::to_string(lines) + ") i";
        session << "insert into zcd34.t_pda_reject_book_check (reject_id, isbn, price, lbook_id, book_name, "
                   "amount) select 'R1', '97870200' || lpad(i::text, 5, '0'), 10 + i % 7, 'B0001', '清点', 3 "
                   "from generate_series(1, " +
                       std::to_string(lines) + ", 5) i";
    }
    PublishPurview(TPurview{true, {}});
    THAccess = std::make_unique<TTHAccess>();
    THBusiness = std::make_unique<erp::TTHBusiness>();
    PXBusiness = std::make_unique<erp::TPXBusiness>();
    BookBussiness = std::make_unique<erp::TBookBussiness>();
    double showMs = 0, saveMs = 0, showCommands = 0, saveCommands = 0;
    for (auto _ : state) {
        TTableSearchCondition c;
        c.PageNo = "1";
        c.PageSize = "20";
        TDataSetPtr l1, l2, l3, rows, items;
        THAccess->GetRejectData(l1, l2, l3, rows, items, c);
        rows->Locate("REJECT_ID", {QStringLiteral("R1")});
        auto form = NewForm<TfrmPDAReceiveRejectDetail>();
        form->Status = 21;
        // The form gets raw pointers. rows and items are declared before it, so they are still
        // alive when it is destroyed at the end of the iteration.
        form->HeaderData = rows.get();
        form->DetailData = items.get();
        // Reset only after GetRejectData, so that its commands stay out of show_commands.
        ResetDBCommandCount();
        const Clock::time_point start = Clock::now();
        form->show();
        form->LoadData();
        // Runs the events that showing and loading have queued, so that their work falls before
        // the shown time and not into the save.
        QApplication::processEvents();
        const Clock::time_point shown = Clock::now();
        showCommands = static_cast<double>(GetDBCommandCount());
        ResetDBCommandCount();
        form->btnSaveClick();
        const Clock::time_point saved = Clock::now();
        // Overwritten in each iteration, unlike the summed times: the counters report the commands
        // of the last pass, which works on a return that earlier passes have already saved.
        saveCommands = static_cast<double>(GetDBCommandCount());
        showMs += Ms(shown - start);
        saveMs += Ms(saved - shown);
        benchmark::DoNotOptimize(form->Frames().size());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["show_ms"] = showMs / n;
    state.counters["save_ms"] = saveMs / n;
    state.counters["show_commands"] = showCommands;
    state.counters["save_commands"] = saveCommands;
    // These globals would outlive the function, so they are released here in reverse order of
    // creation, before env is destroyed on return.
    BookBussiness.reset();
    PXBusiness.reset();
    THBusiness.reset();
    THAccess.reset();
}
BENCHMARK(BM_ReviewShowAndSave)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when QApplication is constructed, so the default must be set
    // before that. A value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
