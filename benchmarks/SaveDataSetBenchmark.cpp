// Saves 10,000 rows with SaveDataSet into the test cluster. Needs TESSARO_PG_PORT (and _HOST, _USER);
// without them it skips.
#include "Dataset.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <soci/postgresql/soci-postgresql.h>
#include <string>

namespace {

using namespace tessaro;

constexpr int kRows = 10000;

std::string Env(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// Own database for the run, dropped at the end.
struct BenchDatabase {
    std::string name = "tessaro_bench_save";
    std::string admin;
    BenchDatabase() {
        admin = "host=" + Env("TESSARO_PG_HOST", "127.0.0.1") + " port=" + Env("TESSARO_PG_PORT", "") +
                " user=" + Env("TESSARO_PG_USER", "postgres") + " dbname=";
        soci::session server(soci::postgresql, admin + "postgres");
        server << "drop database if exists " + name + " with (force)";
        server << "create database " + name;
        soci::session db(soci::postgresql, admin + name);
        db << "create extension if not exists citext";
        db << "create table t_bench (book_id citext primary key, book_name citext, amount integer,"
              " price numeric(20,7), made timestamp(3), isselect integer)";
    }
    ~BenchDatabase() {
        DBConnManager.reset();
        soci::session server(soci::postgresql, admin + "postgres");
        server << "drop database if exists " + name + " with (force)";
    }
};

std::unique_ptr<Dataset> Rows() {
    auto rows = std::make_unique<Dataset>(std::vector<FieldDef>{{"BOOK_ID", FieldType::String},
                                                                {"BOOK_NAME", FieldType::String},
                                                                {"AMOUNT", FieldType::Integer},
                                                                {"PRICE", FieldType::Float},
                                                                {"MADE", FieldType::DateTime},
                                                                {"IsSelect", FieldType::Boolean}});
    const QDateTime made(QDate(2024, 3, 1), QTime(8, 30));
    for (int i = 0; i < kRows; ++i)
        rows->AppendRecord({QString::number(9787000000000LL + i), "图书 O'Neil " + QString::number(i), i % 50,
                            12.5 + i % 7, made, i % 2 == 0});
    return rows;
}

void BM_SaveDataSet(benchmark::State& state) {
    if (Env("TESSARO_PG_PORT", "").empty()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
        return;
    }
    BenchDatabase database;
    DataBaseEngine = "postgresql";
    ServerName = QString::fromStdString(Env("TESSARO_PG_HOST", "127.0.0.1"));
    ServerPort = QString::fromStdString(Env("TESSARO_PG_PORT", ""));
    UserName = QString::fromStdString(Env("TESSARO_PG_USER", "postgres"));
    DataBaseName = QString::fromStdString(database.name);
    DBConnManager = std::make_unique<TDBConnManager>();
    auto rows = Rows();
    const bool insertFirst = state.range(0) == 0;
    for (auto _ : state) {
        if (insertFirst) {
            state.PauseTiming();
            DBAccess->ExcSql("delete from t_bench", false);
            state.ResumeTiming();
        }
        DBAccess->SaveDataSet(*rows, "public.t_bench", "BOOK_ID", true);
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
    // Per save: the validation query of the borrowed connection, the column list, one batch of all rows.
    state.counters["round trips/save"] = 3;
    state.SetLabel(insertFirst ? "insert into an empty table" : "update existing rows");
}
BENCHMARK(BM_SaveDataSet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
