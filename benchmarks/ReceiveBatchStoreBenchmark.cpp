// Stores a downloaded batch of 1,000 orders of 20 (and of 5) lines into the test cluster, beside a COPY of
// the same line rows into the same line table: per run the store of new documents, the store of the batch
// delivered again over stored new ones, the COPY, their ratios and the commands the server logged for each
// store. Needs TESSARO_PG_PORT (and _HOST, _USER, and TESSARO_PG_SOCKET for the statement log); without
// them it skips.
#include "CopyTiming.h"
#include "Dataset.h"
#include "StatementLog.h"
#include "TestDatabase.h"
#include "database/uDBUtils.h"
#include "ordering/OrderAccessUtils.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <string>

namespace {

using namespace tessaro;
using namespace tessaro::test;

constexpr int kOrders = 1000;

// The line columns a download fills, as the COPY writes them.
const QStringList kLineColumns = {"ORDER_ID",  "ITEM_ID",      "BOOK_ID",     "RBookID",    "BOOK_NAME",
                                  "RBookName", "ISBN",         "StandISBN",   "PRICE",      "DISCOUNT",
                                  "Author",    "ORDER_AMOUNT", "Sort_Number", "DetailState"};

struct Batch {
    TDataSetPtr headers;
    TDataSetPtr lines;
};

Batch MakeBatch(TOrderAccess& AAccess, int ALines) {
    Batch batch;
    TDataSetPtr unused1, unused2;
    AAccess.GetLoadOrderData(unused1, unused2, batch.headers, batch.lines);
    for (int d = 0; d < kOrders; ++d) {
        const QString id = QString("O%1").arg(d, 6, 10, QChar('0'));
        batch.headers->Append();
        batch.headers->FieldByName("ORDER_ID").SetAsString(id);
        batch.headers->FieldByName("ORDER_NO").SetAsString("NO-" + id);
        batch.headers->FieldByName("CREATE_TIME").SetAsString("2024-03-05 10:00:00");
        batch.headers->FieldByName("CLIENT_ID").SetAsString("PC1");
        batch.headers->FieldByName("CLIENT_NAME").SetAsString("新华书店");
        batch.headers->FieldByName("NetClient_ID").SetAsString("PC1");
        batch.headers->FieldByName("TOTAL_MY").SetAsFloat(1000);
        batch.headers->FieldByName("TOTAL_SY").SetAsFloat(600);
        batch.headers->FieldByName("IsClient").SetAsBoolean(true);
        batch.headers->FieldByName("IsBook").SetAsBoolean(true);
        batch.headers->FieldByName("State").SetAsInteger(0);
        batch.headers->Post();
        for (int l = 0; l < ALines; ++l) {
            const QString book = "Q" + QString::number(l);
            batch.lines->Append();
            batch.lines->FieldByName("ORDER_ID").SetAsString(id);
            batch.lines->FieldByName("ITEM_ID").SetAsString(id + "-" + QString::number(l));
            batch.lines->FieldByName("BOOK_ID").SetAsString(book);
            batch.lines->FieldByName("RBookID").SetAsString(book);
            batch.lines->FieldByName("BOOK_NAME").SetAsString("书" + QString::number(l));
            batch.lines->FieldByName("RBookName").SetAsString("书" + QString::number(l));
            batch.lines->FieldByName("ISBN").SetAsString("9787020002207");
            batch.lines->FieldByName("StandISBN").SetAsString("9787020002207");
            batch.lines->FieldByName("PRICE").SetAsFloat(25);
            batch.lines->FieldByName("DISCOUNT").SetAsFloat(0.6);
            batch.lines->FieldByName("Author").SetAsString("作者");
            batch.lines->FieldByName("ORDER_AMOUNT").SetAsInteger(l + 1);
            batch.lines->FieldByName("Sort_Number").SetAsString(QString::number(l + 1));
            batch.lines->FieldByName("DetailState").SetAsInteger(0);
            batch.lines->Post();
        }
    }
    return batch;
}

/// Milliseconds of a COPY of the lines into the line table, inside a transaction that is rolled back.
double CopyLinesMs(const TestDatabase& ADb, Dataset& ALines) {
    return CopyMs(ADb, DataTable->GetKX_RECEIVE_ORDER_ITEM(), kLineColumns, CopyText(ALines, kLineColumns));
}

/// Milliseconds, server commands and access-layer commands of one store.
struct Measured {
    double ms = 0;
    int serverCommands = 0;
    int accessCommands = 0;
};

Measured Store(const StatementLog& ALog, TOrderAccess& AAccess, Batch& ABatch) {
    const QString marker = ALog.Mark();
    ResetDBCommandCount();
    QElapsedTimer timer;
    timer.start();
    AAccess.SaveLoadOrderData(*ABatch.headers, *ABatch.lines);
    Measured measured;
    measured.ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    measured.accessCommands = GetDBCommandCount();
    measured.serverCommands = ALog.CountSince(marker);
    return measured;
}

// Argument: lines per order. Each run stores the batch as new documents, then delivers it again over the
// stored new ones, then COPYs its lines.
void BM_SaveReceiveBatch(benchmark::State& state) {
    if (!TestDatabase::available()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    TestDatabase database("tessaro_bench_receive");
    database.createLocalSchema(TestDatabase::LocalMode::OwnSchema, "ZCD34");
    {
        soci::session admin(soci::postgresql, TestDatabase::connectionStringFor("postgres"));
        admin << ("alter database " + database.name() + " set log_statement = 'all'");
    }
    const StatementLog log{database.name()};
    OpenLoggedPool(database.name());
    TOrderAccess access;
    const int lines = static_cast<int>(state.range(0));
    Batch batch = MakeBatch(access, lines);
    Measured fresh, again;
    double copyMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DBAccess->ExcSql("TRUNCATE " + DataTable->GetKX_RECEIVE_ORDER() + ", " +
                             DataTable->GetKX_RECEIVE_ORDER_ITEM(),
                         false);
        state.ResumeTiming();
        const Measured first = Store(log, access, batch);
        state.PauseTiming();
        const Measured second = Store(log, access, batch);
        copyMs += CopyLinesMs(database, *batch.lines);
        state.ResumeTiming();
        fresh.ms += first.ms;
        again.ms += second.ms;
        fresh.serverCommands = first.serverCommands;
        fresh.accessCommands = first.accessCommands;
        again.serverCommands = second.serverCommands;
        again.accessCommands = second.accessCommands;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["store_new_ms"] = fresh.ms / runs;
    state.counters["store_again_ms"] = again.ms / runs;
    state.counters["copy_lines_ms"] = copyMs / runs;
    state.counters["new_to_copy"] = fresh.ms / copyMs;
    state.counters["again_to_copy"] = again.ms / copyMs;
    state.counters["server_commands_new"] = fresh.serverCommands;
    state.counters["server_commands_again"] = again.serverCommands;
    state.counters["access_commands_new"] = fresh.accessCommands;
    state.counters["access_commands_again"] = again.accessCommands;
    state.counters["lines"] = static_cast<double>(kOrders) * lines;
    DBConnManager.reset();
    DataTable->SetDataBaseName("");
}

BENCHMARK(BM_SaveReceiveBatch)->Arg(20)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
