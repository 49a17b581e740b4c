/*
 * Runs TUpdateThread against a simulated platform and checks which windows it answers, in which
 * order and with which W value. A recording dispatcher takes the messages, so Run can start the
 * thread, wait for its end and turn the entries into pairs of target and W. The cases vary the
 * reply, the two window handles and the quiet and ShowNoUpdate flags; two more tests cover being
 * offline and being stopped beforehand.
 */
#include "PlatformFixture.h"
#include "RecordingDispatcher.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"
#include "uThreadUtils_Update.h"

#include <QDir>
#include <vector>

namespace tessaro::test {
namespace {

// The messages are recorded and no real window is needed, so the handles only have to be nonzero
// and differ from each other.
constexpr THandle kMain = 0x100;
constexpr THandle kLogin = 0x200;

const QString kNewer =
    QStringLiteral("<message><head successful=\"1\"/><body><versionResult>1</versionResult>"
                   "<pluginVersion>2.0.0</pluginVersion></body></message>");
const QString kCurrent = QStringLiteral(
    "<message><head successful=\"1\"/><body><versionResult>0</versionResult></body></message>");

class UpdateThreadTest : public ::testing::Test {
protected:
    void SetUp() override { QDir().mkpath(platform.home.path() + "/Param"); }
    // The main window handle is global, so it is cleared to keep a value from one test out of the
    // next.
    void TearDown() override { SetMainFormHandle(0); }

    /// The answers the thread sent, as (target, W).
    std::vector<std::pair<THandle, qintptr>> Run(TUpdateThread& AThread) {
        AThread.Start();
        // The entries are read only after the thread has ended, so the list is complete; the bound
        // keeps a hung thread from blocking the whole run.
        EXPECT_TRUE(AThread.wait(30000));
        std::vector<std::pair<THandle, qintptr>> answers;
        for (const auto& entry : recorder->Entries()) {
            EXPECT_EQ(entry.kind, RecordingDispatcher::Kind::Send);
            EXPECT_EQ(entry.message.Msg, WM_APP_EXIT_OR_UPDATE);
            EXPECT_EQ(entry.message.LParam, 0);
            answers.emplace_back(entry.target, entry.message.WParam);
        }
        return answers;
    }

    // Declared before the platform, so it is installed first and removed last, and covers the
    // platform's whole lifetime.
    RecordingDispatcher::Installation recorder = RecordingDispatcher::Install();
    PlatformFixture platform;
};

TEST_F(UpdateThreadTest, TheAnswersGoToTheMainWindowAndTheReplyWindow) {
    using TAnswers = std::vector<std::pair<THandle, qintptr>>;
    // Order counts as well as content. In the quiet case with a login window, the main window
    // first gets 3, then the login window gets 0, and then the main window gets 0. A handle of 0
    // receives nothing.
    const struct {
        const char* name;
        QString reply;
        THandle main;
        THandle replyWindow;
        bool quiet;
        bool showNoUpdate;
        TAnswers answers;
    } cases[] = {
        {"newer, main window only", kNewer, kMain, 0, false, false, {{kMain, 0}}},
        {"newer and quiet", kNewer, kMain, 0, true, false, {{kMain, 3}}},
        {"newer with the login window",
         kNewer,
         kMain,
         kLogin,
         true,
         false,
         {{kMain, 3}, {kLogin, 0}, {kMain, 0}}},
        {"newer, login window only", kNewer, 0, kLogin, false, false, {{kLogin, 0}}},
        {"current, asked to say so", kCurrent, kMain, kLogin, false, true, {{kMain, 2}, {kLogin, 2}}},
        {"current, silent", kCurrent, kMain, kLogin, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->Clear();
        platform.sim.setUrlReply("/hasNewVersion.html", c.reply);
        SetMainFormHandle(c.main);
        TUpdateThread thread;
        thread.ReplyHandle = c.replyWindow;
        thread.IsQuiet = c.quiet;
        thread.ShowNoUpdate = c.showNoUpdate;
        EXPECT_EQ(Run(thread), c.answers);
        // The request to report "no update" holds for one run: the thread clears it, also in the
        // row that set it.
        EXPECT_FALSE(thread.ShowNoUpdate.load());
    }
}

TEST_F(UpdateThreadTest, OfflineSendsNoRequestAndCountsAsCurrent) {
    platform.sim.setUrlReply("/hasNewVersion.html", kNewer);
    FInternetState = false;
    SetMainFormHandle(kMain);
    TUpdateThread thread;
    // Without this flag a current version is answered with silence, and the test could not tell
    // "counts as current" from "did nothing".
    thread.ShowNoUpdate = true;
    const auto answers = Run(thread);
    EXPECT_EQ(answers, (std::vector<std::pair<THandle, qintptr>>{{kMain, 2}}));
    EXPECT_EQ(platform.sim.requestCount(), 0);
    EXPECT_EQ(thread.Caption(), "正在检测新版本");
}

TEST_F(UpdateThreadTest, AStoppedThreadAsksNothing) {
    platform.sim.setUrlReply("/hasNewVersion.html", kNewer);
    SetMainFormHandle(kMain);
    TUpdateThread thread;
    // Stopped before it is started: the newer version on offer would otherwise bring a request and
    // an answer to the main window.
    thread.Terminate();
    EXPECT_TRUE(Run(thread).empty());
    EXPECT_EQ(platform.sim.requestCount(), 0);
}

} // namespace
} // namespace tessaro::test
