// Builds the client statements of one month from an ERP ledger of 200 clients with 50 documents each
// (10,000 lines) on the test cluster. Needs TESSARO_PG_PORT (and _HOST, _USER, _SOCKET for the count of
// database commands); without them it skips.
#include "Definition.h"
#include "StatementLog.h"
#include "TestDatabase.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"
#include "statements/CheckUpAccountAccessUtils.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace tessaro;
using namespace tessaro::test;

// Per client and month: 30 sales, 5 returns, 10 verified receipts, 3 fees and 2 advance receipts, and an
// "SK" receipt paying each sale.
void LoadLedger(soci::session& ADb, int AClients) {
    // The count is joined into the SQL as text, so each insert makes its rows on the server in one
    // statement, however many clients there are.
    const std::string n = std::to_string(AClients);
    ADb << ("insert into db_clients (c_id, c_department, c_level) select 'C' || g, '书店' || g, '1' from "
            "generate_series(1, " +
            n + ") g");
    // Documents 1 to 30 are sales, 31 to 35 returns. At 14 hours apart the last falls on
    // 2014-01-21 at 10:00, so all 35 lie within January.
    ADb << ("insert into yw_px (px_id, receipts_class, c_id, input_date, total_money, real_money, "
            "total_amount, "
            "total_count) select 'XS' || c || '-' || d, case when d <= 30 then 'XS' else 'XT' end, 'C' || c, "
            "timestamp '2014-01-01' + d * interval '14 hours', case when d <= 30 then 100.5 else -20 end, "
            "case when d <= 30 then 70.125 else -14.5 end, 3, 2 from generate_series(1, " +
            n + ") c, generate_series(1, 35) d");
    // Numbers 1 to 10 are the "YS" receipts, dated 3 to 12 January. Numbers 11 to 40 are the "SK"
    // receipts, one a day from 13 January, so those from number 30 on fall in February, after the
    // month being built.
    ADb << ("insert into db_charge (ch_id, input_date, receipts_class, c_id, money_real, money_pre, "
            "is_verify) "
            "select 'CH' || c || '-' || d, timestamp '2014-01-02' + d * interval '1 day', case when d <= 10 "
            "then "
            "'YS' else 'SK' end, 'C' || c, 50, case when d % 2 = 0 then 5 else 0 end, 1 from "
            "generate_series(1, " +
            n + ") c, generate_series(1, 40) d");
    // Receipt d + 10 pays sale d, which skips the ten "YS" receipts: CH1-11 pays 30 of the 70.125
    // of XS1-1.
    ADb << ("insert into db_charge_item (ch_id, px_id, now_money) select 'CH' || c || '-' || (d + 10), 'XS' "
            "|| c || "
            "'-' || d, 30 from generate_series(1, " +
            n + ") c, generate_series(1, 30) d");
    ADb << ("insert into db_charge_other_money (fy_id, input_date, receipts_class, c_id, real_money, "
            "is_verify) "
            "select 'FY' || c || '-' || d, timestamp '2014-01-10' + d * interval '1 day', 'FY', 'C' || c, "
            "2.5, 1 "
            "from generate_series(1, " +
            n + ") c, generate_series(1, 3) d");
    ADb << ("insert into db_charge_pre (ch_id, input_date, receipts_class, c_id, money_real, is_verify) "
            "select "
            "'PRE' || c || '-' || d, timestamp '2014-01-20' + d * interval '1 day', 'YS', 'C' || c, 100, 1 "
            "from "
            "generate_series(1, " +
            n + ") c, generate_series(1, 2) d");
    // A live ERP has its statistics; without them the planner loops over the receipt aggregate.
    ADb << "analyze";
}

// Holds the database, its log reader and the pool for one run. The member order matters: log takes
// its name from db, so db must be declared first.
struct LedgerWorld {
    TestDatabase db{"tessaro_bench_statement"};
    StatementLog log{db.name()};

    explicit LedgerWorld(int AClients) {
        db.createLocalSchema(TestDatabase::LocalMode::OwnSchema, "ZCD34");
        db.loadErpSchema();
        {
            soci::session session(soci::postgresql, db.connectionString());
            LoadLedger(session, AClients);
            soci::session admin(soci::postgresql, TestDatabase::connectionStringFor("postgres"));
            // The setting reaches only sessions opened afterwards. The bulk load above therefore
            // stays out of the log, and the pool must be opened after this line for its statements
            // to be counted.
            admin << ("alter database " + db.name() + " set log_statement = 'all'");
        }
        OpenLoggedPool(db.name());
    }
    ~LedgerWorld() {
        // Runs before the members are destroyed, so the pool lets go of its connections while the
        // database still exists.
        DBConnManager.reset();
        DataTable->SetDataBaseName("");
    }
};

void BM_BuildClientStatements(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    const int clients = static_cast<int>(state.range(0));
    LedgerWorld world(clients);
    const TCheckUpAccount access;
    int lines = 0;
    int commands = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The false condition fetches no rows but yields a dataset with the table's columns, ready
        // to be filled. Both datasets are new in each iteration, so lines do not pile up from one
        // to the next.
        auto master =
            DBAccess->OpenDataSetEx("select * from " + DataTable->GetKX_CheckUpAccount() + " where 1 = 0");
        auto detail = DBAccess->OpenDataSetEx("select * from " + DataTable->GetKX_CheckUpAccount_Item() +
                                              " where 1 = 0");
        TCheckUpAccountRet ret{master.get(), detail.get()};
        // Taken after the two selects above, so that they are not counted.
        const QString marker = world.log.Mark();
        state.ResumeTiming();
        // The range covers the month that LoadLedger fills.
        access.GetSearchData("", "2014-01-01", "2014-01-31", "2", ret);
        state.PauseTiming();
        // Reading the log file is kept out of the measured time. The result is -1 when the log
        // cannot be opened, and round_trips then shows that value.
        commands = world.log.CountSince(marker);
        lines = detail->RecordCount();
        state.ResumeTiming();
    }
    state.counters["clients"] = clients;
    state.counters["lines"] = lines;
    state.counters["round_trips"] = commands;
    // Uses the line count of the last iteration for all of them, which holds because each one
    // builds from the same ledger.
    state.SetItemsProcessed(state.iterations() * lines);
}

// With 50 documents a client, the two sizes are 1,000 and 10,000 documents, so round_trips can be
// compared across a tenfold ledger.
BENCHMARK(BM_BuildClientStatements)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
