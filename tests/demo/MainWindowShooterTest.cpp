/*
 * Posts counter messages to a registered window and checks how many pictures the shooter on it has
 * saved. The messages travel through the window registry as events, so nothing is counted until
 * the event loop runs; Settle gives it that time. Whether a picture is due depends on a changed
 * counter value, on the window being shown and on the quiet start being over. The last test covers
 * how the folder is read from the command line.
 */
#include "threads/WindowRegistry.h"
#include "uMainWindowShooter.h"
#include "uMsgUtils.h"

#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

using namespace std::chrono_literals;

/// A registered window with the shooter on it, as the program installs it.
class MainWindowShooterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        window.resize(320, 200);
        // The handler answers zero to everything, because the tests look at the shooter and not at
        // the window's reply.
        handle = WindowRegistry().Register(&window, [](const TWindowMessage&) { return qintptr(0); });
    }
    // Runs before the members are destroyed, so the registry does not keep the address of a dead
    // window.
    void TearDown() override { WindowRegistry().Unregister(handle); }

    TMainWindowShooter& Install(std::chrono::milliseconds AQuietStart) {
        // The settle time is 50 ms, a quarter of what Settle waits, so a due picture is saved
        // before the count is read.
        return *new TMainWindowShooter(window, folder.path() + "/shots", AQuietStart, 50ms);
    }
    void Post(unsigned AMsg, qintptr AValue) {
        TWindowMessage message;
        message.Msg = AMsg;
        message.WParam = AValue;
        ASSERT_TRUE(WindowRegistry().PostTo(handle, new TWindowMessageEvent(message)));
    }
    /// Lets the posted messages and the settle time pass.
    static void Settle() { QTest::qWait(200); }

    QTemporaryDir folder;
    QLabel window{QStringLiteral("我收到的报订单 3")};
    THandle handle = 0;
};

TEST_F(MainWindowShooterTest, EachSynchronisationThatChangedACounterGivesOnePicture) {
    TMainWindowShooter& shooter = Install(0ms);
    window.show();
    // The pictures column is a running total. A counter not heard of before behaves as if it were
    // 0: the first 0 gives nothing, the 3 gives picture one, the repeated 3 nothing, and the first
    // 1 of the other counter gives picture two.
    const struct {
        unsigned msg;
        qintptr value;
        int pictures; // after the step
    } steps[] = {
        {WM_ORDER_COUNT, 0, 0},          // the value the window starts with
        {WM_ORDER_COUNT, 3, 1},          // changed
        {WM_ORDER_COUNT, 3, 1},          // the same again
        {WM_CLIENT_NOMATCH_COUNT, 1, 2}, // another counter
        {WM_DESKTOP_MESSAGE, 7, 2},      // no counter
    };
    for (const auto& step : steps) {
        Post(step.msg, step.value);
        Settle();
        EXPECT_EQ(shooter.Count(), step.pictures) << "message " << step.msg << " value " << step.value;
    }
    // Files are numbered from 1, so the second picture has number 2.
    const QImage picture(folder.path() + "/shots/main-window-2.png");
    ASSERT_FALSE(picture.isNull());
    // A picture is measured in device pixels: at a ratio of 2 the window of 320 by 200 gives 640
    // by 400.
    EXPECT_EQ(picture.size(), window.size() * window.devicePixelRatio());
}

TEST_F(MainWindowShooterTest, ABurstOfCountersGivesOnePicture) {
    TMainWindowShooter& shooter = Install(0ms);
    window.show();
    // The event loop does not run between these posts, so all three changes fall into one settle
    // time.
    Post(WM_ORDER_COUNT, 2);
    Post(WM_RATION_COUNT, 1);
    Post(WM_PENDING_BOOK_COUNT, 4);
    Settle();
    EXPECT_EQ(shooter.Count(), 1);
}

TEST_F(MainWindowShooterTest, CountersBeforeShowingAndInTheQuietStartAreTheStartingState) {
    // The quiet start must outlast one Settle: 200 ms after showing is still inside the 300 ms,
    // and the further wait of 300 ms leads well past it.
    TMainWindowShooter& shooter = Install(300ms);
    Post(WM_ORDER_COUNT, 2); // not shown yet
    Settle();
    window.show();
    Post(WM_CLIENT_NOMATCH_COUNT, 1); // the count at showing
    Settle();
    EXPECT_EQ(shooter.Count(), 0);
    QTest::qWait(300);
    // The value 1 was remembered during the quiet start although it gave no picture, so repeating
    // it is no change.
    Post(WM_CLIENT_NOMATCH_COUNT, 1); // unchanged after the quiet start
    Settle();
    EXPECT_EQ(shooter.Count(), 0);
    // A falling counter is a change too: it was 2 before the window was shown and is 1 now.
    Post(WM_ORDER_COUNT, 1);
    Settle();
    EXPECT_EQ(shooter.Count(), 1);
}

TEST(ScreenshotFolderArgument, IsTheValueAfterTheOption) {
    EXPECT_EQ(ScreenshotFolderArgument({"Ordwick", "--screenshot", "/tmp/shots"}), "/tmp/shots");
    EXPECT_EQ(ScreenshotFolderArgument({"Ordwick"}), "");
    EXPECT_EQ(ScreenshotFolderArgument({"Ordwick", "--screenshot"}), "");
}

} // namespace
} // namespace tessaro::test
