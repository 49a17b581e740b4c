// Copies 20,000 ERP clients into t_erp_company on the test cluster. Needs TESSARO_PG_PORT (and _HOST,
// _USER); without them it skips.
#include "Dataset.h"
#include "Definition.h"
#include "TestDatabase.h"
#include "business/TClientCorvell.h"
#include "business/TFactoryCorvell.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

using namespace tessaro;

constexpr int kClients = 20000;

/// The adapter's hooks: every run sees a change and the same 20,000 clients.
class BenchClients : public TClientCorvell {
public:
    BenchClients() {
        NoMatchClientFields[0] = "c_id";
        NoMatchClientFields[2] = "c_DepartMent";
        rows = std::make_unique<Dataset>(
            std::vector<FieldDef>{{"c_id", FieldType::String}, {"c_DepartMent", FieldType::String}});
        for (int i = 0; i < kClients; ++i)
            rows->AppendRecord(
                {QString("C%1").arg(i, 6, 10, QChar('0')), "新华书店第" + QString::number(i) + "分店"});
    }
    bool CheckClientInfoChange(const QString&, const QString&) override { return true; }
    void GetClientDataByLocal(std::unique_ptr<Dataset>& AData, const QString&) override {
        AData = rows->CloneLayout();
        for (rows->First(); !rows->Eof(); rows->Next())
            AData->AppendRecord({rows->Fields(0).Value(), rows->Fields(1).Value()});
    }
    std::unique_ptr<Dataset> rows;
};

void BM_CopyErpClients(benchmark::State& state) {
    if (!test::TestDatabase::available()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    test::TestDatabase database("tessaro_bench_copy");
    database.createLocalSchema();
    DataBaseEngine = "postgresql";
    ServerName =
        QString::fromLocal8Bit(std::getenv("TESSARO_PG_HOST") ? std::getenv("TESSARO_PG_HOST") : "127.0.0.1");
    ServerPort = QString::fromLocal8Bit(std::getenv("TESSARO_PG_PORT"));
    UserName =
        QString::fromLocal8Bit(std::getenv("TESSARO_PG_USER") ? std::getenv("TESSARO_PG_USER") : "postgres");
    DataBaseName = QString::fromStdString(database.name());
    LogInInfo.companyId = "AB12CD34";
    DataTable->SetDataBaseName("");
    DBConnManager = std::make_unique<TDBConnManager>();
    BenchClients clients;
    // On PostgreSQL every statement with bound values is a command of its own: the delete, each insert
    // of 250 rows and the mark, with BEGIN and COMMIT around them.
    const int roundTrips =
        static_cast<int>(ErpCompanyInserts(*clients.rows, "c_id", "c_DepartMent", "2").size()) + 4;
    for (auto _ : state)
        clients.SynErpClientByChange();
    state.counters["clients"] = kClients;
    state.counters["round_trips"] = roundTrips;
    state.SetItemsProcessed(state.iterations() * kClients);
    DBConnManager.reset();
    DataTable->SetDataBaseName("");
}

BENCHMARK(BM_CopyErpClients)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
