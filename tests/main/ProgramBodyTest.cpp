/*
 * Runs the program body from the login dialog to the end of the main window and checks what each
 * way of ending leaves behind. Run() blocks until the body returns, so a test arranges its steps
 * beforehand: a TModalAction acts on the login dialog, and where a main window is expected a timer
 * waits for MainFormHandle to become non-zero. The terminate handler set in SetUp counts the ends
 * and stops the running event loop. Afterwards the tests read that counter, the logout requests at
 * the simulated platform, the global handles and RunOnce.
 */
#include "ProgramBody.h"

#include "LogInFixture.h"
#include "fmLogInForm.h"
#include "uMsgUtils.h"
#include "uRunOnce.h"

#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <unistd.h>

namespace tessaro::test {
namespace {

// The process id keeps test programs that run at the same time from claiming the same user: the
// tag "road" in process 4711 gives "road_4711".
QString UniqueUser(const char* ATag) {
    return QStringLiteral("%1_%2").arg(QString::fromLatin1(ATag)).arg(QCoreApplication::applicationPid());
}

class ProgramBodyTest : public LogInFixture {
protected:
    void SetUp() override {
        LogInFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so the rest has to be left
        // out here before m_db is used.
        if (IsSkipped())
            return;
        m_db->createLocalSchema(TestDatabase::LocalMode::OwnSchema, "ZCD34");
        WriteParamValues(u"LogIn", {{"CompanyID", "AB12CD34"}});
        SetTerminateHandler([this] {
            ++terminations;
            // Once the event loop has ended, an exit would end this test program's next loop at once.
            if (QThread::currentThread()->loopLevel() > 0)
                QCoreApplication::exit(0);
        });
    }
    /// The program body with a factory that counts the main windows it made.
    int Run() {
        return RunProgramBody(*composition, [this](TApplicationComposition& AComposition) {
            ++mainForms;
            return CreateStandInMainForm(AComposition);
        });
    }
    static void Type(TfrmLogInForm& AForm, const QString& AUser) {
        AForm.cxUserName->setText(AUser);
        AForm.cxPassWord->setText("s3cret");
    }

    int mainForms = 0;
};

TEST_F(ProgramBodyTest, ACancelledLoginShowsNoMainWindowAndRegistersNothing) {
    // A completed login closes the dialog with 6; any other result, here 7, has to end the body
    // without a main window.
    TModalAction<TfrmLogInForm> cancel([](TfrmLogInForm& f) { f.done(7); });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(cancel.Seen(), 1);
    EXPECT_EQ(mainForms, 0);
    EXPECT_EQ(MainFormHandle.load(), 0u);
    EXPECT_FALSE(RunOnce->Registered());
    EXPECT_EQ(LogInFormHandle.load(), 0u);
}

TEST_F(ProgramBodyTest, ASecondInstanceOfTheUserEndsAtTheClickAndSendsNothing) {
    const QString user = UniqueUser("second");
    QProcess first;
    first.setProgram(QStringLiteral(TESSARO_RUNONCE_HELPER));
    first.setArguments({user});
    first.start();
    // The helper's line is the starting signal: once "registered" has been read, the first
    // instance holds the user name and Run() is certain to be the second.
    ASSERT_TRUE(first.waitForReadyRead(15000));
    ASSERT_EQ(QString::fromLocal8Bit(first.readLine()).trimmed(), "registered");

    const QByteArray before = ParamBytes();
    TModalAction<TfrmLogInForm> logIn([&](TfrmLogInForm& f) {
        Type(f, user);
        f.imgPassClick();
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(logIn.Seen(), 1);
    EXPECT_EQ(mainForms, 0);
    EXPECT_EQ(sim.requestCount(), 0);
    EXPECT_EQ(ParamBytes(), before);
    // The refused instance must leave the first one alone, so the helper has to be running still
    // before the test kills it.
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(5000);
}

TEST_F(ProgramBodyTest, ALoginOpensTheMainWindowUntilTheExit) {
    const QString user = UniqueUser("road");
    THandle shown = 0;
    TModalAction<TfrmLogInForm> logIn([&](TfrmLogInForm& f) {
        Type(f, user);
        f.imgPassClick();
    });
    // Once the main window runs, the tray's exit entry ends the program.
    QTimer exit;
    // The handle is set inside Run(), so it has to be polled from there. Ticks during the login
    // see zero and do nothing, and shown makes sure that the message is posted once.
    QObject::connect(&exit, &QTimer::timeout, [&] {
        if (shown == 0 && MainFormHandle.load() != 0) {
            shown = MainFormHandle.load();
            PostWindowMessage(shown, WM_APP_EXIT_OR_UPDATE, 1);
        }
    });
    exit.start(20);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(mainForms, 1);
    EXPECT_NE(shown, 0u);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(Requests("/logout.html").size(), 1u);
    EXPECT_TRUE(RunOnce->Registered());
    EXPECT_EQ(RunOnce->UserName(), user);
    EXPECT_EQ(MainFormHandle.load(), 0u) << "the main window is gone";
}

struct OutsideEndCase {
    const char* name;
    void (*end)();
};

const OutsideEndCase kOutsideEnds[] = {
    {"TERM", [] { ::kill(::getpid(), SIGTERM); }},
    {"INT", [] { ::kill(::getpid(), SIGINT); }},
    {"HUP", [] { ::kill(::getpid(), SIGHUP); }},
    // The desktop session's end quits the event loop without asking the window.
    {"loop quit", [] { QCoreApplication::quit(); }},
};

TEST_F(ProgramBodyTest, AnEndFromOutsideClosesTheProgramAsTheExitDoes) {
    for (const OutsideEndCase& c : kOutsideEnds) {
        SCOPED_TRACE(c.name);
        // The test framework has already prepared the first case; later ones rebuild the fixture
        // by hand. The address comparison works because c is a reference into the array, not a
        // copy.
        if (&c != kOutsideEnds) {
            TearDown();
            SetUp();
        }
        // The fixture's platform and counter live across the cases.
        const int terminationsBefore = terminations;
        const size_t logoutsBefore = Requests("/logout.html").size();
        // The blank in a case name becomes an underscore, so "loop quit" gives "loop_quit_" and
        // the process id.
        const QString user = UniqueUser(c.name).replace(u' ', u'_');
        THandle shown = 0;
        TModalAction<TfrmLogInForm> logIn([&](TfrmLogInForm& f) {
            Type(f, user);
            f.imgPassClick();
        });
        QTimer end;
        QObject::connect(&end, &QTimer::timeout, [&] {
            if (shown == 0 && MainFormHandle.load() != 0) {
                shown = MainFormHandle.load();
                c.end();
            }
        });
        end.start(20);
        EXPECT_EQ(Run(), 0);
        EXPECT_NE(shown, 0u);
        EXPECT_EQ(terminations - terminationsBefore, 1);
        EXPECT_EQ(Requests("/logout.html").size() - logoutsBefore, 1u);
        EXPECT_EQ(MainFormHandle.load(), 0u) << "the main window is gone";
    }
}

TEST_F(ProgramBodyTest, ATermDuringTheLoginEndsTheProgramWithoutASession) {
    // Without a main loop after it, an exit would stay pending for the next test's dialogs: the end
    // closes the login dialog instead.
    SetTerminateHandler([this] {
        // With no modal dialog open the cast yields null and the call is merely counted.
        ++terminations;
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->done(0);
    });
    // The signal comes before any click, so neither a logon nor a logout may reach the platform.
    TModalAction<TfrmLogInForm> term([](TfrmLogInForm&) { ::kill(::getpid(), SIGTERM); });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(term.Seen(), 1);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(mainForms, 0);
    EXPECT_TRUE(Requests("user.logon").empty());
    EXPECT_TRUE(Requests("/logout.html").empty());
}

} // namespace
} // namespace tessaro::test
