// Uploads 200 allots and 200 returns through the document loop against the test cluster and the test
// platform; every reply accepts its document with 20 book mappings. Needs TESSARO_PG_PORT (and _HOST,
// _USER, _SOCKET: the cluster folder holding server.log); without them it skips.
//
// Database commands are counted from the server's statement log (log_statement = 'all' for the
// benchmark's database only): PostgreSQL runs every bound statement as a command of its own. The
// SQL Server figure is the grouping SqlDialect::splitBatches gives the same batches.
#include "ApplicationConsole.h"
#include "ComUtils.h"
#include "PlatformSimulator.h"
#include "StatementLog.h"
#include "TestDatabase.h"
#include "TestDocumentBusiness.h"
#include "database/MsSqlDialect.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <soci/postgresql/soci-postgresql.h>
#include <string>

namespace {

using namespace tessaro;
using namespace tessaro::test;

constexpr int kDocuments = 200;
constexpr int kMappings = 20;

/// The local schema, the pool and the platform behind the real composition root, for the whole run.
struct UploadWorld {
    // Members are built in this order and destroyed in reverse: the log needs the name of the
    // database, so db must stay above it, and db is destroyed last.
    TestDatabase db{"tessaro_bench_upload"};
    QTemporaryDir home;
    PlatformSimulator sim;
    std::unique_ptr<TApplicationConsole> console;
    StatementLog log{db.name()};

    UploadWorld() {
        db.createLocalSchema(TestDatabase::LocalMode::OwnSchema, "ZCD34");
        {
            soci::session admin(soci::postgresql, TestDatabase::connectionStringFor("postgres"));
            // PostgreSQL applies a setting made with ALTER DATABASE only to sessions that start
            // later. It therefore has to come before the pool is opened, or the statements of the
            // pool's connections would be missing from the count.
            admin << ("alter database " + db.name() + " set log_statement = 'all'");
        }
        qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
        OpenLoggedPool(db.name());
        FInternetState = true;
        console = std::make_unique<TApplicationConsole>(ErrorLogWriterEvent(), MessageLogWriterEvent());
        console->SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
        console->SetWWW(sim.baseUrl());
        www = sim.baseUrl();
        wwwLogInUserOrPassCompress = "?userName=u&password=d&sessionId=S";
        // Each reply accepts its document and maps books named after the document's id.
        const auto mappings = [](const QString& AMessage) {
            // Allots and returns name their id in different attributes, and one pattern reads
            // both. A message with erpAllotNo="R0L20N1-7" gives the id R0L20N1-7 and mappings from
            // R0L20N1-7-0 to R0L20N1-7-19. These follow the scheme of h_id in Documents, so the
            // names match the document's own lines. With neither attribute the id is empty.
            static const QRegularExpression number(QStringLiteral("erp(?:Allot|Reject)No=\"([^\"]*)\""));
            const QString id = number.match(AMessage).captured(1);
            QString xml = "<bookMappings>";
            for (int i = 0; i < kMappings; ++i)
                xml += QStringLiteral("<bookMapping erpBookId=\"%1-%2\" bookId=\"R%1-%2\"/>").arg(id).arg(i);
            return xml + "</bookMappings>";
        };
        // The two kinds reach the platform by different routes and expect different envelopes:
        // allots a router method with successful="true" on the response, returns a page of their
        // own with successful="1" in the head. Both replies carry kMappings mappings, even for
        // documents of five lines.
        sim.setRouterResponder("allot.upload", [mappings](const TRecordedRequest& r) {
            return "<response successful=\"true\"><body>" + mappings(r.value("message")) +
                   "</body></response>";
        });
        sim.setUrlResponder("/sendReject.html", [mappings](const TRecordedRequest& r) {
            return "<message><head successful=\"1\"/><body>" + mappings(r.Message) + "</body></message>";
        });
    }
    ~UploadWorld() {
        // The console goes first and the pool second, both before the members are destroyed, so
        // that no pooled connection is still open when db is torn down.
        console.reset();
        DBConnManager.reset();
        qunsetenv("TESSARO_HOME");
    }
};

/// Documents of one kind, each of its own partner, with their lines.
std::pair<std::unique_ptr<Dataset>, std::unique_ptr<Dataset>> Documents(bool AAllots, const QString& ARun,
                                                                        int ALines) {
    // The key column has another name for each kind. It stands in both datasets and is what ties
    // the lines to their document.
    const QString key = AAllots ? "px_id" : "jh_id";
    QStringList mainColumns{key,
                            "IsSelect",
                            "input_date",
                            AAllots ? "C_DepartMent" : "f_department",
                            "IsClient",
                            "RCOM_ID",
                            "RCompany_Name",
                            "Memo",
                            "total_amount",
                            "real_money",
                            "total_money"};
    if (AAllots)
        mainColumns << "Order_ID"
                    << "Consignment_style_name"
                    << "transport_number"
                    << "stock_date"
                    << "train_pack"
                    << "PostScript"
                    << "Code"
                    << "MarkFlag";
    auto main = DocumentLayout(mainColumns);
    auto detail = DocumentLayout(BookColumns() + QStringList{key});
    for (int d = 0; d < kDocuments; ++d) {
        // ARun keeps ids apart between iterations, d within one. Run R0L20N1 yields R0L20N1-0 to
        // R0L20N1-199.
        const QString id = QStringLiteral("%1-%2").arg(ARun).arg(d);
        main->Append();
        main->FieldByName(key).SetAsString(id);
        main->FieldByName("input_date").SetAsString("2026-12-20 09:30:00");
        main->FieldByName("RCOM_ID").SetAsString("P" + QString::number(d));
        main->FieldByName("RCompany_Name").SetAsString("Partner " + QString::number(d));
        main->Post();
        for (int l = 0; l < ALines; ++l) {
            detail->Append();
            detail->FieldByName(key).SetAsString(id);
            detail->FieldByName("h_id").SetAsString(QStringLiteral("%1-%2").arg(id).arg(l));
            // The Q prefix differs from the R prefix of the bookId in the reply, so a mapping
            // never repeats the value the line already had.
            detail->FieldByName("RBOOK_ID").SetAsString(QStringLiteral("Q%1-%2").arg(id).arg(l));
            detail->FieldByName("h_name").SetAsString("Book");
            detail->FieldByName("h_isbn").SetAsString("9787020002207");
            detail->FieldByName("h_price").SetAsString("35.5");
            detail->FieldByName("h_amount").SetAsString("3");
            detail->FieldByName("h_discount").SetAsString("0.65");
            detail->FieldByName("h_input_date").SetAsString("2024-01-01 08:00:00");
            detail->FieldByName("h_publish_date").SetAsString("2020-05-01");
            detail->FieldByName("sort_number").SetAsString(QString::number(l));
            detail->Post();
        }
    }
    // Appending moved the cursor to the end; the caller gets the documents positioned on the
    // first.
    main->First();
    return {std::move(main), std::move(detail)};
}

/// SQL Server commands of one accepted document: its mark batch and its mapping batch, grouped as
/// ExcSqlBatch groups them, plus the two message-log entries.
int MsSqlCommandsPerDocument() {
    const MsSqlDialect dialect;
    const auto commands = [&](const QList<TSqlBatchItem>& AItems) {
        // Only the number of bound values per statement goes into the grouping, not the values
        // themselves. Each group that comes back counts as one command.
        QList<int> counts;
        for (const TSqlBatchItem& item : AItems)
            counts << static_cast<int>(item.Params.size());
        return static_cast<int>(
            SqlDialect::splitBatches(counts, dialect.maxBoundParameters(), static_cast<int>(AItems.size()))
                .size());
    };
    QList<TSqlBatchItem> mappings;
    // One accepted document brings kMappings mappings, the same number the simulated reply
    // contains. The ids are placeholders, since only the parameter counts matter here.
    for (int i = 0; i < kMappings; ++i)
        mappings << BookMappingItems("ZCD34..KX_BOOK_MAPPING", "H" + QString::number(i), "R", "P1", "5");
    return commands(UploadMarkItems("ZCD34..KX_PX", "px_id", "D1")) + commands(mappings) + 2;
}

void BM_DocumentUpload(benchmark::State& state) {
    // This check must stay above the static world, whose constructor already connects to the
    // cluster.
    if (Env("TESSARO_PG_PORT", "").empty() || Env("TESSARO_PG_SOCKET", "").empty()) {
        state.SkipWithError("no test cluster: TESSARO_PG_PORT and TESSARO_PG_SOCKET are not set");
        return;
    }
    // Built on the first call that gets this far and shared by all argument pairs, so schema, pool
    // and console are set up once and stay outside the timing. Rows written by earlier runs remain
    // in the database.
    static UploadWorld world;
    const bool allots = state.range(0) == 0;
    const int lines = static_cast<int>(state.range(1));
    TestPXBusiness px;
    TestTHBusiness th;
    int run = 0;
    long long commands = 0, requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs new documents, because a successful upload leaves main empty. The
        // run number starts at 0 again for every argument pair, but the line count and the kind
        // are part of the id as well: R0L20N1 for allots and R0L20N0 for returns never collide in
        // the shared database.
        auto [main, detail] =
            Documents(allots, QStringLiteral("R%1L%2N%3").arg(run++).arg(lines).arg(allots), lines);
        world.sim.clearRequests();
        // Taken after the documents are built and right before the upload, so that CountSince
        // covers just this iteration's statements.
        const QString marker = world.log.Mark();
        state.ResumeTiming();
        int dropped = 0;
        const bool done = allots ? px.UpPxData(*main, *detail, dropped, "2", false, nullptr)
                                 : th.UpTHData(*main, *detail, dropped, "2", false, nullptr);
        state.PauseTiming();
        // A true result is not enough: main must also be empty, which is how the benchmark
        // recognises that no document was left behind.
        if (!done || !main->IsEmpty())
            state.SkipWithError("not every document was accepted");
        requests += world.sim.requestCount();
        commands += world.log.CountSince(marker);
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    // kIsRate divides the total by the elapsed time: three iterations make 600 documents, and 12
    // seconds would give 50 per second. The other counters are averages and are divided by hand.
    state.counters["docs/s"] = benchmark::Counter(kDocuments * iterations, benchmark::Counter::kIsRate);
    state.counters["requests"] = static_cast<double>(requests) / iterations;
    state.counters["pg commands/doc"] = static_cast<double>(commands) / iterations / kDocuments;
    state.counters["mssql commands/doc"] = MsSqlCommandsPerDocument();
    state.SetLabel(
        QStringLiteral("%1 of %2 lines").arg(allots ? "allots" : "returns").arg(lines).toStdString());
}
// The first argument picks the kind, 0 for allots and 1 for returns, the second the lines per
// document. Real time is used because much of the work is waiting for the server and the platform,
// which CPU time would leave out.
BENCHMARK(BM_DocumentUpload)
    ->Args({0, 20})
    ->Args({1, 20})
    ->Args({0, 5})
    ->Args({1, 5})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
