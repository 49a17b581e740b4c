/*
 * Builds a complete demo for each test and takes it down again. SetUp goes from the outside in:
 * private folders and environment, database and demo platform, the ERP and local schemas, the
 * parameter file that points to them, and last the composition that reads it. Much of the
 * program's state is global to the process, so it is cleared before composing and again in
 * TearDown, or one test's login would leak into the next. The remaining helpers read the database
 * and the recorded requests, and wait for workers.
 */
#include "DemoFixture.h"

#include "SetUpTool.h"
#include "database/uDBUtils.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "threads/BaseThread.h"
#include "threads/MainFormBase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cstdlib>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

namespace tessaro::test {

namespace {

// A variable that is set but empty counts as unset and gives the fallback.
QString Env(const char* AName, const char* AFallback) {
    const QString value = qEnvironmentVariable(AName);
    return value.isEmpty() ? QString::fromLatin1(AFallback) : value;
}

} // namespace

void DemoFixture::SetUp() {
    if (!TestDatabase::available())
        GTEST_SKIP() << "no test cluster";
    ASSERT_TRUE(home.isValid() && keys.isValid() && runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
    qputenv("TESSARO_KEY_DIR", QFile::encodeName(keys.path()));
    // The private home starts empty, so the skin folder is linked in from beside the test binary.
    QFile::link(QCoreApplication::applicationDirPath() + "/Skin", home.path() + "/Skin");
    db = std::make_unique<TestDatabase>("tessaro_demo");
    platform = std::make_unique<demo::TDemoPlatform>(QStringLiteral(TESSARO_DEMO_DATA_DIR));

    const setup::TSetUpServer server{Env("TESSARO_PG_HOST", "127.0.0.1"), Env("TESSARO_PG_PORT", ""),
                                     Env("TESSARO_PG_USER", "postgres"), QString(),
                                     QString::fromStdString(db->name())};
    const QString erp = QString::fromStdString(TestDatabase::erpSqlDir());
    // The schema comes first because the later scripts build on its tables.
    setup::CreateErpDatabase(server, {erp + "/ErpSchema.sql", erp + "/ErpProcedures.sql",
                                      erp + "/ErpSampleData.sql", erp + "/ErpDemoData.sql"});
    const demo::TDemoAccount& account = platform->Account();
    setup::ConnectTo(server, {account.CompanyID, account.UserName, {}});
    setup::CreateLocalDatabase(
        {account.CompanyID, account.UserName, setup::DemoSetUpDir() + QStringLiteral("/LocalDemoSeed.sql")});
    // The program finds everything through its parameter file, as after the run command's set-up.
    DBConnManager.reset();
    PublishConnectionSettings({});
    LogInInfo = {};
    LogInUserName.clear();
    DataTable->SetDataBaseName(QString());

    QMap<QString, QString> values =
        setup::ReadValuesFile(QStringLiteral(TESSARO_DEMO_DATA_DIR "/account.conf"));
    // Inserting a map replaces values under equal keys, so the server, database and loopback
    // address of this run win over those in the account file.
    values.insert({{"PgHost", server.Server},
                   {"PgPort", server.Port},
                   {"PgUser", server.User},
                   {"DataBase", server.DataBase},
                   {"Www", platform->Server().baseUrl()}});
    QDir().mkpath(home.path() + "/Param");
    setup::WriteParamAssignments(
        setup::ReadParamTemplate(setup::DemoSetUpDir() + QStringLiteral("/DemoParam.txt"), values));
    // Switched on before composing, so that the login's requests are recorded too.
    platform->Server().setRecording(true);
    composition = ComposeApplication();
}

void DemoFixture::TearDown() {
    // Workers may still use the connections, the composition and the platform, so they are stopped
    // before any of these goes away.
    ActiveThreadList.StopAllAndWait(30000);
    ActiveThreadList.Purge();
    // TearDown also runs after a skipped SetUp; resetting the pointers that were never filled does
    // nothing.
    composition.reset();
    DBConnManager.reset();
    PublishConnectionSettings({});
    DataTable->SetDataBaseName(QString());
    LogInFormHandle = 0;
    SetMainFormHandle(0);
    ChangeLogInInfo({});
    ChangeSessionID(QString());
    IsChangeUser = false;
    IsCheckUpdate = false;
    IsStopAllThread = false;
    OldLogInUserName.clear();
    LogInUserName.clear();
    LogInPassWord.clear();
    wwwLogInUserOrPass = QString();
    wwwLogInUserOrPassCompress = QString();
    www.clear();
    TempWWW.clear();
    UserEnvir = {};
    platform.reset();
    db.reset();
    qunsetenv("TESSARO_HOME");
    qunsetenv("TESSARO_KEY_DIR");
}

long long DemoFixture::Count(const std::string& ASql) const {
    soci::session session(soci::postgresql, db->connectionString());
    long long n = 0;
    // The query runs in a session of its own and therefore sees only committed rows.
    session << ASql, soci::into(n);
    return n;
}

std::string DemoFixture::Scalar(const std::string& ASql) const {
    soci::session session(soci::postgresql, db->connectionString());
    std::string value;
    // An aggregate such as string_agg over no rows yields one null row. The indicator lets that,
    // like a missing row, become an empty string instead of an exception.
    soci::indicator indicator = soci::i_null;
    session << ASql, soci::into(value, indicator);
    return session.got_data() && indicator == soci::i_ok ? value : std::string();
}

// The first part of that name wins. A missing part reads the same as an empty one, which the
// callers' ackToken test relies on.
QString DemoFixture::Part(const demo::TRecordedRequest& ARequest, const QString& AName) {
    for (const auto& [name, data] : ARequest.Parts)
        if (name == AName)
            return QString::fromUtf8(data);
    return {};
}

void DemoFixture::WaitForWorkers() {
    // Waiting this way keeps the event loop running, so messages from workers to this thread are
    // still handled. Finished threads are purged on each pass, and the wait ends when the list is
    // empty.
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            ActiveThreadList.Purge();
            return ActiveThreadList.Snapshot().empty();
        },
        120000))
        << "workers still run";
}

} // namespace tessaro::test
