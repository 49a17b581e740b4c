// SaveDataSet of 10,000 and 100,000 rows into the test cluster, into an empty table and over existing
// rows, beside a COPY of the same rows into the same table. Needs TESSARO_PG_PORT (and _HOST, _USER);
// without them it skips. The round trips are the commands the access layer counted for one save.
#include "Dataset.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <soci/postgresql/soci-postgresql.h>
#include <string>

namespace {

using namespace tessaro;

// A variable that is set but empty counts as unset, so with an empty fallback the caller can test
// both cases with one empty() check.
std::string Env(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// SkipWithError only marks the run as skipped; the caller must return by itself when this gives
// false.
bool HaveCluster(benchmark::State& state) {
    if (!Env("TESSARO_PG_PORT", "").empty())
        return true;
    state.SkipWithError("no test cluster: TESSARO_PG_PORT is not set");
    return false;
}

// Own database for the run, with the pool pointed at it; dropped at the end.
struct BenchDatabase {
    std::string name = "tessaro_bench_save";
    std::string admin;
    BenchDatabase() {
        // Ends in an open "dbname=", so that a database name can be appended: "postgres" for the
        // server commands, name for the benchmark's own tables.
        admin = "host=" + Env("TESSARO_PG_HOST", "127.0.0.1") + " port=" + Env("TESSARO_PG_PORT", "") +
                " user=" + Env("TESSARO_PG_USER", "postgres") + " dbname=";
        soci::session server(soci::postgresql, admin + "postgres");
        // Run from the postgres database, because a database cannot be dropped over a connection
        // to itself. The force option ends sessions that an interrupted run may have left, which
        // would otherwise block the drop.
        server << "drop database if exists " + name + " with (force)";
        server << "create database " + name;
        soci::session db(soci::postgresql, admin + name);
        // Must come before the table, whose book_id and book_name columns use the citext type.
        db << "create extension if not exists citext";
        db << "create table t_bench (book_id citext primary key, book_name citext, amount integer,"
              " price numeric(20,7), made timestamp(3), isselect integer)";
        // The connection globals are filled before the manager is created, so that it finds this
        // database and not earlier settings.
        DataBaseEngine = "postgresql";
        ServerName = QString::fromStdString(Env("TESSARO_PG_HOST", "127.0.0.1"));
        ServerPort = QString::fromStdString(Env("TESSARO_PG_PORT", ""));
        UserName = QString::fromStdString(Env("TESSARO_PG_USER", "postgres"));
        DataBaseName = QString::fromStdString(name);
        DBConnManager = std::make_unique<TDBConnManager>();
    }
    ~BenchDatabase() {
        // The pool goes first, so that its connections are released before their database is
        // dropped.
        DBConnManager.reset();
        soci::session server(soci::postgresql, admin + "postgres");
        server << "drop database if exists " + name + " with (force)";
    }
};

// Builds the same rows on every call. Row 60 has BOOK_ID 9787000000060, amount 10, price 16.5 and
// IsSelect true. The ids are distinct, as the primary key demands, and each name holds an
// apostrophe and non-ASCII text, which the save has to carry through.
std::unique_ptr<Dataset> Rows(int count) {
    auto rows = std::make_unique<Dataset>(std::vector<FieldDef>{{"BOOK_ID", FieldType::String},
                                                                {"BOOK_NAME", FieldType::String},
                                                                {"AMOUNT", FieldType::Integer},
                                                                {"PRICE", FieldType::Float},
                                                                {"MADE", FieldType::DateTime},
                                                                {"IsSelect", FieldType::Boolean}});
    const QDateTime made(QDate(2024, 3, 1), QTime(8, 30));
    for (int i = 0; i < count; ++i)
        rows->AppendRecord({QString::number(9787000000000LL + i), "图书 O'Neil " + QString::number(i), i % 50,
                            12.5 + i % 7, made, i % 2 == 0});
    return rows;
}

// The rate divides rows times iterations by the measured time: 3 iterations of 10,000 rows count
// as 30,000 rows.
void Label(benchmark::State& state, bool insert) {
    state.SetLabel(insert ? "insert into an empty table" : "update existing rows");
    state.counters["rows/s"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SaveDataSet(benchmark::State& state) {
    if (!HaveCluster(state))
        return;
    const BenchDatabase database;
    auto rows = Rows(static_cast<int>(state.range(0)));
    const bool insert = state.range(1) == 0;
    // The update case fills the table once before timing, so that each measured save meets its
    // keys already present.
    if (!insert)
        DBAccess->SaveDataSet(*rows, "public.t_bench", "BOOK_ID", true);
    long long commands = 0;
    for (auto _ : state) {
        // Each save starts from the same table: emptied, or with its rows and no dead row versions.
        state.PauseTiming();
        // VACUUM cannot run inside a transaction block, so this call must stay outside one.
        DBAccess->ExcSql(insert ? "truncate t_bench" : "vacuum t_bench", false);
        state.ResumeTiming();
        // Comes after the truncate or vacuum, so that only the commands of the save are counted.
        ResetDBCommandCount();
        DBAccess->SaveDataSet(*rows, "public.t_bench", "BOOK_ID", true);
        commands = GetDBCommandCount();
    }
    state.counters["round trips/save"] = double(commands);
    Label(state, insert);
}
// Gives four runs: both row counts, each as insert (0) and as update (1). Real time matters
// because the server does much of the work in another process, which the benchmark's CPU time
// would not show.
BENCHMARK(BM_SaveDataSet)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"rows", "update"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The floor: the same rows read from the dataset as text and sent with one COPY into the emptied table.
void BM_CopySameRows(benchmark::State& state) {
    if (!HaveCluster(state))
        return;
    const BenchDatabase database;
    auto rows = Rows(static_cast<int>(state.range(0)));
    soci::session session(soci::postgresql, database.admin + database.name);
    // SOCI offers no COPY call here, so the code borrows the libpq connection. The session still
    // owns it and closes it.
    PGconn* conn = static_cast<soci::postgresql_session_backend*>(session.get_backend())->conn_;
    // Positions in the dataset layout of Rows; their order must match the column list of the COPY
    // command below.
    const int written[] = {0, 1, 2, 3, 4}; // IsSelect is no column the save writes
    for (auto _ : state) {
        state.PauseTiming();
        session << "truncate t_bench";
        state.ResumeTiming();
        // Building the text is part of the measured time, as reading the dataset is for the save.
        std::string text;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            for (const int column : written) {
                if (column > 0)
                    text += '\t';
                const Field& field = rows->Fields(column);
                // \N is COPY's text mark for null. Values go in unescaped, which works because
                // Rows makes none with a tab, a newline or a backslash.
                text += field.IsNull() ? std::string("\\N") : field.AsString().toStdString();
            }
            text += '\n';
        }
        PQclear(PQexec(conn, "COPY t_bench (book_id, book_name, amount, price, made) FROM STDIN"));
        // The length parameter is an int, so the whole text must stay below 2 GB.
        PQputCopyData(conn, text.data(), static_cast<int>(text.size()));
        PQputCopyEnd(conn, nullptr);
        // libpq takes no new command until PQgetResult has returned null, so the loop drains every
        // result, and the outcome of the COPY arrives here.
        while (PGresult* result = PQgetResult(conn)) {
            if (PQresultStatus(result) != PGRES_COMMAND_OK)
                state.SkipWithError(PQresultErrorMessage(result));
            PQclear(result);
        }
    }
    Label(state, true);
}
BENCHMARK(BM_CopySameRows)
    ->ArgsProduct({{10000, 100000}})
    ->ArgNames({"rows"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
