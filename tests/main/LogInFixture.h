/*
 * Lets login tests run the program's real composition in a closed world: a PostgreSQL test
 * database, a simulated platform and temporary folders for settings and keys. SetUp builds this
 * from the bottom up, ending with the parameter file, the canned replies and ComposeApplication.
 * TearDown stops the background threads first and then blanks the process-wide globals, so that
 * one test does not leak into the next. TModalAction handles nested dialogs from a timer, since a
 * login blocks while they are open. The query helpers read the recorded requests, the raw
 * parameter file and the database.
 */
#pragma once

#include "AppTermination.h"
#include "ApplicationComposition.h"
#include "ComUtils.h"
#include "Fixtures.h"
#include "LocalDBFixture.h"
#include "PlatformSimulator.h"
#include "boxes/MsgBoxUtils.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "threads/BaseThread.h"
#include "threads/MainFormBase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace tessaro::test {

// Has to equal the session in user-logon.xml, the reply SetUp installs for user.logon, because
// tests compare the two.
inline const QString kLogonSession = QStringLiteral("SESSION-7f3a9c2e51d8");
inline const QString kUpdateCurrent = QStringLiteral(
    "<message><head successful=\"1\"/><body><versionResult>0</versionResult></body></message>");
inline const QString kUpdateNewer =
    QStringLiteral("<message><head successful=\"1\"/><body><versionResult>1</versionResult>"
                   "<pluginVersion>2.0.0</pluginVersion></body></message>");

/// Runs an action on every new modal dialog of type T while it lives (the login's nested dialogs).
template <class T> class TModalAction {
public:
    // Looks every 10 ms at the active modal widget. The timer also fires inside a dialog's nested
    // event loop, so the action can run while the code that opened the dialog is blocked. A dialog
    // of another type gives a null cast and is passed over.
    explicit TModalAction(std::function<void(T&)> AAction) : FAction(std::move(AAction)) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || dialog == FLast)
                return;
            // Noted before the action runs, so later ticks skip this dialog even if the action
            // leaves it open.
            FLast = dialog;
            ++FSeen;
            FAction(*dialog);
        });
        FTimer.start(10);
    }
    int Seen() const { return FSeen; }

private:
    std::function<void(T&)> FAction;
    QTimer FTimer;
    // A QPointer turns null when its dialog is destroyed, so a new dialog that happens to get the
    // same address still counts as new.
    QPointer<T> FLast;
    int FSeen = 0;
};

/// The program's composition over a private application folder, a test platform on loopback and a
/// fresh database holding the ERP sample (the local schema is left to the test). The parameter file
/// names the simulator and the database; the termination seam only counts.
class LogInFixture : public DBSessionFixture {
protected:
    // Starts from the base fixture and returns early if that one skipped the test, since there is
    // no database to load the sample into then.
    void SetUp() override {
        DBSessionFixture::SetUp();
        if (IsSkipped())
            return;
        LogInInfo.companyId.clear();
        m_db->loadErpSchema();
        m_db->loadErpSampleData();
        ASSERT_TRUE(home.isValid() && keys.isValid());
        // Set before the first parameter is written, so that the file and its key land in the
        // private folders.
        qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
        qputenv("TESSARO_KEY_DIR", QFile::encodeName(keys.path()));
        QDir().mkpath(home.path() + "/Param");
        QFile::link(QCoreApplication::applicationDirPath() + "/Skin", home.path() + "/Skin");
        WriteParamValues(u"Service", {{"www", sim.baseUrl()},
                                      {"ClientOrFactoryWWW", sim.baseUrl()},
                                      {"AppKey", PlatformSimulator::TestAppKey},
                                      {"Secret", PlatformSimulator::TestSecret},
                                      {"ERPType", "gantry"}});
        WriteParamValues(u"SqlServer", {{"Server", ServerName},
                                        {"ServerPort", ServerPort},
                                        {"NAME", UserName},
                                        {"PassWord", ""},
                                        {"DataBase", DataBaseName},
                                        {"Engine", "postgresql"}});
        ServerName.clear(); // the login reads them from the file
        DataBaseName.clear();
        sim.setRouterReply("user.logon", readFixture("user-logon.xml"));
        sim.setRouterReply("company.privilegeset.get",
                           "<privilegeSetGetResponse><menus/><functions/></privilegeSetGetResponse>");
        sim.setRouterReply("user.get", readFixture("user-get.xml"));
        sim.setRouterReply("user.client.query", readFixture("user-clients.xml"));
        sim.setUrlReply("/hasNewVersion.html", kUpdateCurrent);
        sim.setUrlReply("/exceptionLogon.html", "<message><head successful=\"1\"/></message>");
        sim.setUrlReply("/logout.html", "<message><head successful=\"1\"/></message>");
        composition = ComposeApplication();
        www = sim.baseUrl(); // as the login reads it
        TempWWW = www;
        composition->Console().SetWWW(www);
        composition->Console().SetTimeouts({2000, 1});
        FInternetState = true;
        // The handler captures the fixture, which is why TearDown replaces it before the fixture
        // goes.
        SetTerminateHandler([this] { ++terminations; });
    }
    // GoogleTest calls this after a skipped or failed SetUp too, so each step has to cope with
    // things that were never built. The threads end before the composition and the globals they
    // may use are taken away, and the base class with its database comes last.
    void TearDown() override {
        ActiveThreadList.StopAllAndWait(30000);
        ActiveThreadList.Purge();
        composition.reset();
        SetTerminateHandler({});
        LogInFormHandle = 0;
        SetMainFormHandle(0);
        ChangeLogInInfo({});
        IsChangeUser = false;
        IsCheckUpdate = false;
        IsStopAllThread = false;
        FInternetState = true;
        OldLogInUserName.clear();
        LogInUserName.clear();
        LogInPassWord.clear();
        wwwLogInUserOrPass = QString();
        wwwLogInUserOrPassCompress = QString();
        SessionIDParam = QString();
        www.clear();
        TempWWW.clear();
        UserEnvir = {};
        qunsetenv("TESSARO_HOME");
        qunsetenv("TESSARO_KEY_DIR");
        DBSessionFixture::TearDown();
    }

    TApplicationConsole& Console() const { return composition->Console(); }

    // A file that cannot be opened gives an empty array, so two reads of a missing file compare
    // equal.
    QByteArray ParamBytes() const {
        QFile file(ParamFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    /// The requests of a router method or a URL path.
    std::vector<TRecordedRequest> Requests(const QString& AName) const {
        // Returns copies, in the order recorded; the name is compared with both the router method
        // and the path.
        std::vector<TRecordedRequest> found;
        for (const auto& r : sim.requests())
            if (r.RouterMethod == AName || r.Path == AName)
                found.push_back(r);
        return found;
    }
    long long Count(const std::string& ASql) const {
        soci::session session(soci::postgresql, m_db->connectionString());
        long long n = 0;
        session << ASql, soci::into(n);
        return n;
    }
    // PostgreSQL folds unquoted names to lower case, so a schema created as ZCD34 has to be asked
    // for as zcd34.
    bool LocalSchemaExists(const std::string& ASchema = "zcd34") const {
        return Count("SELECT count(*) FROM pg_namespace WHERE nspname = '" + ASchema + "'") > 0;
    }
    /// Waits until every background task has ended.
    static void WaitForThreads() {
        // Each poll drops the finished threads and then looks for any left. The event loop runs in
        // between, so results the tasks queued for the main thread are delivered during the wait.
        // Threads still alive after 30 seconds fail the test.
        EXPECT_TRUE(QTest::qWaitFor(
            [] {
                ActiveThreadList.Purge();
                return ActiveThreadList.Snapshot().empty();
            },
            30000));
    }

    // Members are destroyed in reverse order, so the composition would go before the simulator it
    // talks to, and the simulator before the folders.
    QTemporaryDir home, keys;
    PlatformSimulator sim;
    std::unique_ptr<TApplicationComposition> composition;
    TMsgBoxAnswers boxes;
    int terminations = 0;
};

} // namespace tessaro::test
