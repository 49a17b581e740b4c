// The partner screens over large partner sets on the test cluster: the client list of 20,000 ERP clients
// (5,000 mapped) with its row values, the supplier picker marking 20,000 platform companies against
// 5,000 mapping rows, and allowing 2,000 suppliers (one platform post, one statement per chunk).
// Reports milliseconds and the database commands of one run; without the test cluster it skips.
#include "BusinessBenchmarkSupport.h"
#include "ClientBussiness.h"
#include "FactoryBussiness.h"
#include "base/AccessManagerGlobals.h"
#include "database/uDBUtils.h"
#include "fmUpOrLoadFunction.h"
#include "partners/CompanyMapping.h"
#include "partners/NetCompanyList.h"
#include "partners/PartnerListRules.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tessaro;
using namespace tessaro::test;

// Three benchmarks share one environment, built on first use, that fills the client, supplier and
// mapping tables and gives the simulated platform its reply. Each benchmark checks that the
// cluster is there, takes the environment, then loops over its work. The command counter is reset
// just before the measured calls and read right after them, so db_commands shows the last
// iteration and not a sum.
constexpr int kPartners = 20000;
constexpr int kMapped = 5000;
constexpr int kAllowed = 2000;

void Exec(const QString& ASql) {
    DBAccess->ExcSql(ASql, TSqlParams{}, false);
}

/// 20,000 ERP clients and suppliers, 5,000 of each mapped.
void Partners() {
    Exec(QStringLiteral(
             "insert into db_clients (c_id, c_department, c_level) select 'C' || i, '客户' || i, '1' "
             "from generate_series(1, %1) i")
             .arg(kPartners));
    Exec(QStringLiteral(
             "insert into db_factory (f_id, f_department, f_level) select 'F' || i, '供应商' || i, 1 "
             "from generate_series(1, %1) i")
             .arg(kPartners));
    // Row i maps platform company P(i) to client C(i), so C1 to C5000 are mapped and C5001 to
    // C20000 stay unmapped.
    Exec(QStringLiteral(
             "insert into %1 (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name, IsUpSaleData) select 'P' || i, "
             "'C' || i, 2, 'P' || i, 0 from generate_series(1, %2) i")
             .arg(DataTable->GetT_COMPANY_MAPPING())
             .arg(kMapped));
    // The ids S1 to S5000 must keep the form the supplier benchmarks build, or their lookups would
    // find no mapping row.
    Exec(QStringLiteral(
             "insert into %1 (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name) select 'S' || i, 'F' || i, 1, "
             "'S' || i from generate_series(1, %2) i")
             .arg(DataTable->GetT_COMPANY_MAPPING())
             .arg(kMapped));
}

struct Environment {
    // The member env is built before this body runs, which matters because Partners already sends
    // its inserts through DBAccess.
    Environment() : env("tessaro_bench_partners") {
        ClientBussiness = std::make_unique<erp::TClientBussiness>();
        FactoryBussiness = std::make_unique<erp::TFactoryBussiness>();
        BaseAccess = std::make_unique<TBaseAccess>();
        Partners();
        // BM_AllowSuppliers counts its posts at this same address, so the two strings have to stay
        // equal.
        env.sim.setUrlReply("/businessData/allowReport.html",
                            "<message><head successful=\"1\"/><body/></message>");
    }
    // This body runs before env is destroyed, so the global objects are released while the test
    // environment still exists.
    ~Environment() {
        ClientBussiness.reset();
        FactoryBussiness.reset();
        BaseAccess.reset();
    }
    BusinessBenchmarkEnvironment env;
};

Environment* Shared() {
    // Built once, at the first call, and kept until the process exits. Call it only after
    // Available has returned true, since the constructor already writes to the database.
    static Environment environment;
    return &environment;
}

bool Available(benchmark::State& state) {
    if (TestDatabase::available())
        return true;
    // SkipWithError only marks the run and does not leave the function, so the caller must return
    // on false.
    state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
    return false;
}

void BM_ClientList(benchmark::State& state) {
    if (!Available(state))
        return;
    // Called ahead of the loop so that filling the tables is not timed.
    Shared();
    long long commands = 0;
    int rows = 0;
    for (auto _ : state) {
        ResetDBCommandCount();
        std::unique_ptr<Dataset> data;
        ClientBussiness->GetClientDataByLocal(data, QString());
        SetClientRowValues(*data);
        commands = GetDBCommandCount();
        rows = data->RecordCount();
    }
    state.counters["rows"] = rows;
    state.counters["db_commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_ClientList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SupplierPickerMarking(benchmark::State& state) {
    if (!Available(state))
        return;
    Shared();
    long long commands = 0;
    int matched = 0;
    for (auto _ : state) {
        // Building the companies and counting the matches are kept out of the time; only
        // MarkNetCompanies is measured.
        state.PauseTiming();
        const auto companies = EmptyNetCompanies();
        for (int i = 1; i <= kPartners; ++i) {
            companies->Append();
            // Ids run from S1 to S20000 but mapping rows end at S5000, so a match by id can find a
            // quarter of them.
            companies->FieldByName(QStringLiteral("COMPANY_ID")).SetAsString(QStringLiteral("S%1").arg(i));
            companies->FieldByName(QStringLiteral("COMPANY_NAME"))
                .SetAsString(QStringLiteral("网站供应商%1").arg(i));
            companies->Post();
        }
        ResetDBCommandCount();
        state.ResumeTiming();
        MarkNetCompanies(*companies, 1);
        state.PauseTiming();
        commands = GetDBCommandCount();
        matched = 0;
        for (companies->First(); !companies->Eof(); companies->Next())
            matched += companies->FieldByName(QStringLiteral("IsMatch")).AsBoolean() ? 1 : 0;
        state.ResumeTiming();
    }
    state.counters["matched"] = matched;
    state.counters["db_commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_SupplierPickerMarking)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AllowSuppliers(benchmark::State& state) {
    if (!Available(state))
        return;
    Environment* shared = Shared();
    QStringList ids;
    // S1 to S2000 all lie within the 5,000 mapped suppliers; raising kAllowed above kMapped would
    // add ids without a mapping row.
    for (int i = 1; i <= kAllowed; ++i)
        ids << QStringLiteral("S%1").arg(i);
    long long commands = 0;
    std::size_t posts = 0;
    for (auto _ : state) {
        // Without this the posts of earlier iterations would be added to the count.
        shared->env.sim.clearRequests();
        ResetDBCommandCount();
        if (!UpAllowOrStopFactoryer(nullptr, ids.join(u','), 1)) {
            state.SkipWithError("the platform refused the permission");
            return;
        }
        // Reached only when the platform call succeeded, so a refusal leaves the mapping rows
        // untouched by this step.
        TCompanyMapping::SetUpSaleData(ids, true);
        commands = GetDBCommandCount();
        posts = shared->env.sim.requestsTo("/businessData/allowReport.html").size();
    }
    state.counters["posts"] = static_cast<double>(posts);
    state.counters["db_commands"] = static_cast<double>(commands);
}
BENCHMARK(BM_AllowSuppliers)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
