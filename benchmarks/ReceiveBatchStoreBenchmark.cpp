// Stores a downloaded batch of 1,000 orders with 5 lines each into the test cluster: first as new
// documents, then as a batch delivered again over stored ones. Needs TESSARO_PG_PORT (and _HOST, _USER);
// without them it skips.
#include "Dataset.h"
#include "Definition.h"
#include "OrderAccessUtils.h"
#include "TestDatabase.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

using namespace tessaro;

constexpr int kOrders = 1000;
constexpr int kLines = 5;

struct Batch {
    TDataSetPtr headers;
    TDataSetPtr lines;
};

Batch MakeBatch(TOrderAccess& AAccess) {
    Batch batch;
    TDataSetPtr unused1, unused2;
    AAccess.GetLoadOrderData(unused1, unused2, batch.headers, batch.lines);
    for (int d = 0; d < kOrders; ++d) {
        const QString id = QString("O%1").arg(d, 6, 10, QChar('0'));
        batch.headers->Append();
        batch.headers->FieldByName("ORDER_ID").SetAsString(id);
        batch.headers->FieldByName("ORDER_NO").SetAsString("NO-" + id);
        batch.headers->FieldByName("CREATE_TIME").SetAsString("2024-03-05 10:00:00");
        batch.headers->FieldByName("CLIENT_NAME").SetAsString("新华书店");
        batch.headers->Post();
        for (int l = 0; l < kLines; ++l) {
            batch.lines->Append();
            batch.lines->FieldByName("ORDER_ID").SetAsString(id);
            batch.lines->FieldByName("ITEM_ID").SetAsString(id + "-" + QString::number(l));
            batch.lines->FieldByName("RBookID").SetAsString("B" + QString::number(l));
            batch.lines->FieldByName("ORDER_AMOUNT").SetAsInteger(l + 1);
            batch.lines->Post();
        }
    }
    return batch;
}

// Argument 0: every run stores new documents; 1: every run stores the batch over stored new ones.
void BM_SaveReceiveBatch(benchmark::State& state) {
    if (!test::TestDatabase::available()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    test::TestDatabase database("tessaro_bench_receive");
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
    TOrderAccess access;
    Batch batch = MakeBatch(access);
    const bool redeliver = state.range(0) == 1;
    if (redeliver)
        access.SaveLoadOrderData(*batch.headers, *batch.lines);
    for (auto _ : state) {
        if (!redeliver) {
            state.PauseTiming();
            DBAccess->ExcSql("DELETE FROM " + DataTable->GetKX_RECEIVE_ORDER() + "; DELETE FROM " +
                                 DataTable->GetKX_RECEIVE_ORDER_ITEM(),
                             false);
            state.ResumeTiming();
        }
        access.SaveLoadOrderData(*batch.headers, *batch.lines);
    }
    state.counters["documents"] = kOrders;
    state.SetItemsProcessed(state.iterations() * kOrders * (kLines + 1));
    DBConnManager.reset();
    DataTable->SetDataBaseName("");
}

BENCHMARK(BM_SaveReceiveBatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
