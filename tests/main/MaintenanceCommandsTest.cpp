/*
 * Tests the maintenance commands without a main window: a recording host notes what they ask for,
 * in call order, and hand-made key events drive the chords. The chord tests compare the visibility
 * of the hidden controls after key sequences. The reset tests add the local database and the real
 * job controller, trigger menu entries, and then look at the rows, the launched job captions and
 * the message boxes. The commands work on a host and its controls, so both must exist first and
 * outlive them.
 */
#include "ToolsFixture.h"
#include "fmMainForm_Maintenance.h"
#include "fmUpOrLoadFunction.h"
#include "platform/uPurviewUtils.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <condition_variable>
#include <mutex>

namespace tessaro::test {
namespace {

/// A plain window carrying the commands; what they ask of it is recorded.
class TRecordingHost : public TMaintenanceHost {
public:
    QWidget* MaintenanceWindow() override { return &Window; }
    void OpenModalForm(const QString& AClassName, const QString&, const QVariant& AParam) override {
        Calls << "open " + AClassName + " " + AParam.toString();
    }
    void ShowRunningTasks() override { Calls << "tasks"; }
    void StartCountPass() override { Calls << "count"; }
    void ResetData() override { Calls << "reset"; }
    void RequestHomePageMessages() override { Calls << "home"; }
    TNavigationMenuPage* NavigationPage() override { return nullptr; }

    QWidget Window;
    QStringList Calls;
};

void Key(QWidget* ATarget, QEvent::Type AType, int AKey, bool AAutoRepeat = false) {
    // The event claims no modifiers, even while Control, Alt and Shift are down, so the commands
    // must track the held keys from earlier presses and releases.
    QKeyEvent event(AType, AKey, Qt::NoModifier, QString(), AAutoRepeat);
    QApplication::sendEvent(ATarget, &event);
}

/// Control, Alt and Shift held, the further keys pressed in order, then everything let go.
void Chord(QWidget* ATarget, std::initializer_list<int> AKeys) {
    for (int modifier : {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift})
        Key(ATarget, QEvent::KeyPress, modifier);
    for (int key : AKeys)
        Key(ATarget, QEvent::KeyPress, key);
    for (int key : AKeys)
        Key(ATarget, QEvent::KeyRelease, key);
    for (int modifier : {Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Control})
        Key(ATarget, QEvent::KeyRelease, modifier);
}

class MaintenanceChordTest : public ::testing::Test {
protected:
    void SetUp() override {
        controls = TMaintenanceControls::Create(&host.Window);
        child = new QWidget(&host.Window);
        // isVisible() is false for a child of a hidden window, so the window must be shown for the
        // buttons' own state to be seen.
        host.Window.show();
        maintenance = std::make_unique<TMainFormMaintenance>(host, controls);
    }
    /// Which of the hidden controls are visible, in table order.
    QString Visible() const {
        // One digit per control, 13 in all: four buttons, seven menu entries, two buttons. Chord 1
        // switches digits 1 to 3, chord 2 digits 4 to 8, chords 3, 4 and 5 digits 9, 10 and 11,
        // and chord 7 the last two.
        QString bits;
        for (QWidget* w : {controls.btnBookStock, controls.btnShowMsg, controls.btnComMSG, controls.btnHelp})
            bits += w->isVisible() ? u'1' : u'0';
        for (QAction* a :
             {controls.mniLookParam, controls.mniNPur, controls.mniNReSetData, controls.mniNUpAllSaleData,
              controls.mniNLogInfo, controls.NErrorInfo, controls.NSQL})
            bits += a->isVisible() ? u'1' : u'0';
        for (QWidget* w : {controls.btnBookType, controls.btnTest})
            bits += w->isVisible() ? u'1' : u'0';
        return bits;
    }
    static int K(int AChord) { return TMainFormMaintenance::ChordKeys()[AChord - 1]; }

    TRecordingHost host;
    TMaintenanceControls controls;
    QWidget* child = nullptr;
    std::unique_ptr<TMainFormMaintenance> maintenance;
};

TEST_F(MaintenanceChordTest, TheSevenKeysAreDistinctAndCollideWithNothing) {
    const QList<int>& keys = TMainFormMaintenance::ChordKeys();
    ASSERT_EQ(keys.size(), 7);
    EXPECT_EQ(QSet<int>(keys.begin(), keys.end()).size(), 7);
    int letters = 0;
    for (int key : keys) {
        letters += key >= Qt::Key_A && key <= Qt::Key_Z;
        EXPECT_NE(key, Qt::Key_F5);
        EXPECT_NE(key, Qt::Key_H) << "the settings dialog's chord";
    }
    EXPECT_EQ(letters, 6);
    EXPECT_FALSE(TMainFormMaintenance::ChordKeys()[5] >= Qt::Key_A &&
                 TMainFormMaintenance::ChordKeys()[5] <= Qt::Key_Z);
}

TEST_F(MaintenanceChordTest, EachChordTogglesItsControls) {
    EXPECT_EQ(Visible(), "0000000000000");
    struct Case {
        std::initializer_list<int> Keys;
        QString After;
    };
    // The cases build on each other, as a chord toggles its digits from where the case before left
    // them. In the last one K(1) turns digits 1 to 3 on; the press of K(3) then runs chord 1
    // again, turning them off, and chord 3, turning digit 9 off, which leaves 0000000001111.
    const Case cases[] = {
        {{K(1)}, "1110000000000"},
        {{K(1)}, "0000000000000"}, // twice hides the three buttons again
        {{K(2)}, "0001111100000"},
        {{K(3)}, "0001111110000"},
        {{K(4)}, "0001111111000"},
        {{K(5)}, "0001111111100"},
        {{K(7)}, "0001111111111"},
        {{K(2)}, "0000000011111"},
        // Held together: the second press finds both held, and chord 1 acts again before chord 3.
        {{K(1), K(3)}, "0000000001111"},
    };
    for (const Case& c : cases) {
        Chord(child, c.Keys);
        EXPECT_EQ(Visible(), c.After);
    }
    EXPECT_TRUE(host.Calls.isEmpty());
    EXPECT_TRUE(maintenance->HeldKeys().isEmpty());
}

TEST_F(MaintenanceChordTest, AutoRepeatAndKeysWithoutAllThreeModifiersDoNothing) {
    for (int modifier : {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift})
        Key(child, QEvent::KeyPress, modifier);
    Key(child, QEvent::KeyPress, K(1));
    EXPECT_EQ(Visible(), "1110000000000");
    // Five repeats are an odd number: if they toggled, the buttons would end hidden, whereas an
    // even number would end where it began and prove nothing.
    for (int i = 0; i < 5; ++i)
        Key(child, QEvent::KeyPress, K(1), true);
    EXPECT_EQ(Visible(), "1110000000000") << "a held chord does not flicker";
    Key(child, QEvent::KeyRelease, K(1));
    Key(child, QEvent::KeyRelease, Qt::Key_Alt);
    Key(child, QEvent::KeyPress, K(1));
    EXPECT_EQ(Visible(), "1110000000000") << "Alt is not held";
}

TEST_F(MaintenanceChordTest, ChordSixShowsTheRunningTasksAndF5CountsOncePerPress) {
    Chord(child, {K(6)});
    EXPECT_EQ(host.Calls, QStringList({"tasks"}));
    host.Calls.clear();
    Key(child, QEvent::KeyPress, Qt::Key_F5);
    for (int i = 0; i < 10; ++i)
        Key(child, QEvent::KeyPress, Qt::Key_F5, true);
    Key(child, QEvent::KeyRelease, Qt::Key_F5);
    Key(&host.Window, QEvent::KeyPress, Qt::Key_F5);
    EXPECT_EQ(host.Calls, QStringList({"count", "count"}));
}

TEST_F(MaintenanceChordTest, KeysOfADialogAndAfterDeactivationReachNoChord) {
    QDialog dialog(&host.Window);
    auto* inside = new QWidget(&dialog);
    // The dialog is a child of the window yet a window of its own, so its keys must not reach the
    // commands although the parent chain leads there.
    Chord(inside, {K(1)});
    Key(inside, QEvent::KeyPress, Qt::Key_F5);
    EXPECT_EQ(Visible(), "0000000000000");
    EXPECT_TRUE(host.Calls.isEmpty());

    for (int modifier : {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift})
        Key(child, QEvent::KeyPress, modifier);
    // Releases go to whichever window is active, so keys held at this moment would go on seeming
    // held; losing activation therefore empties the list, and K(1) alone does nothing.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&host.Window, &deactivate);
    EXPECT_TRUE(maintenance->HeldKeys().isEmpty());
    Key(child, QEvent::KeyPress, K(1));
    EXPECT_EQ(Visible(), "0000000000000") << "keys let go elsewhere are not held";
}

TEST_F(MaintenanceChordTest, TheButtonsOpenTheirFormsThroughTheWindow) {
    // No chord is pressed first: click() and trigger() also work on hidden controls. btnShowMsg
    // asks for the home page messages and opens no form.
    controls.btnBookStock->click();
    controls.btnBookType->click();
    controls.btnShowMsg->click();
    controls.btnComMSG->click();
    controls.mniNReSetData->trigger();
    EXPECT_EQ(host.Calls, QStringList({"open TfrmUpStock 0", "open TfrmBookType 0", "home",
                                       "open TfrmCompanyMessage ", "reset"}));
}

/// Records the script calls of the menu drawing.
class TRecordingPage : public TNavigationMenuPage {
public:
    void addHeadMenu(const QString& AUrl, const QString& ACaption) override {
        Calls << AUrl + " " + ACaption;
    }
    void addChildMenu(const QString& AUrl, const QString& AName, const QString&) override {
        Calls << AUrl + " " + AName;
    }
    QStringList Calls;
};

/// The reset commands against the local schema, with the real job controller.
class MaintenanceResetTest : public ToolsFixture {
protected:
    void SetUp() override {
        ToolsFixture::SetUp();
        // A skip in the base SetUp does not leave this function by itself, so it must return
        // before using the schema.
        if (IsSkipped())
            return;
        LogInInfo.companyType = "2";
        // Both marks get a text of their own, so a test can tell a row that was emptied from one
        // that was left alone.
        Direct("UPDATE zcd34.KX_CONTEXT_PARAM SET PARAM_VALUE = 'mark' WHERE PARAM_NAME IN "
               "('RECEIVE_PurView_HW', 'SEND_BOOK_SaleData')");
        Direct("INSERT INTO zcd34.KX_OtherSet (SetName, SetValue, Flag) VALUES ('UpSaleData', 'today', 2)");
        controller = std::make_unique<TMainFormFunc>();
        MainFormFunc = controller.get();
        // Runs when a thread is launched, and the captions it collects show which jobs a command
        // started; the mutex covers launches from other threads.
        ActiveThreadList.SetLaunchHook([this](TBaseThread& AThread) {
            std::lock_guard lock(launchedMutex);
            launched << AThread.Caption();
        });
        controls = TMaintenanceControls::Create(&host.Window);
        maintenance = std::make_unique<TMainFormMaintenance>(host, controls);
    }
    void TearDown() override {
        // The hook captures this fixture, so it is taken out first; then the threads must end
        // before the commands and the controller go. Googletest also calls TearDown after a
        // skipped SetUp, where the two pointers are null and reset() does nothing.
        ActiveThreadList.SetLaunchHook({});
        WaitForThreads();
        maintenance.reset();
        controller.reset();
        ToolsFixture::TearDown();
    }
    std::string Mark(const std::string& AName) const {
        return Value("SELECT PARAM_VALUE FROM zcd34.KX_CONTEXT_PARAM WHERE PARAM_NAME = '" + AName + "'");
    }
    std::string DayRecord() const {
        return Value("SELECT SetValue FROM zcd34.KX_OtherSet WHERE SetName = 'UpSaleData'");
    }
    QStringList Launched() {
        std::lock_guard lock(launchedMutex);
        return launched;
    }

    TRecordingHost host;
    TMaintenanceControls controls;
    std::unique_ptr<TMainFormFunc> controller;
    std::unique_ptr<TMainFormMaintenance> maintenance;
    std::mutex launchedMutex;
    QStringList launched;
};

TEST_F(MaintenanceResetTest, ResettingTheRightsEmptiesTheMarkAndDownloadsThemAll) {
    controls.mniNPur->trigger();
    EXPECT_EQ(Mark("RECEIVE_PurView_HW"), "");
    EXPECT_EQ(Mark("SEND_BOOK_SaleData"), "mark");
    EXPECT_TRUE(Launched().contains("正在下载权限管理"));
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "重置成功，请退出后重新登录。");
    EXPECT_EQ(boxes.Records()[0].Icon, itIcoOk);
}

TEST_F(MaintenanceResetTest, AFailingResetStartsNothingAndShowsNoSuccess) {
    // Without the table the updates of both commands fail, and each must stop before launching its
    // job and report with itIcoExcl.
    Direct("ALTER TABLE zcd34.KX_CONTEXT_PARAM RENAME TO KX_CONTEXT_PARAM_GONE");
    controls.mniNPur->trigger();
    controls.mniNUpAllSaleData->trigger();
    EXPECT_TRUE(Launched().isEmpty());
    ASSERT_EQ(boxes.Records().size(), 2u);
    for (const auto& box : boxes.Records()) {
        EXPECT_NE(box.Text, "重置成功，请退出后重新登录。");
        EXPECT_EQ(box.Icon, itIcoExcl);
    }
}

TEST_F(MaintenanceResetTest, UploadingAllSalesDataEmptiesBothRowsAndStartsTheUpload) {
    controls.mniNUpAllSaleData->trigger();
    EXPECT_EQ(DayRecord(), "");
    EXPECT_EQ(Mark("SEND_BOOK_SaleData"), "");
    EXPECT_EQ(Mark("RECEIVE_PurView_HW"), "mark");
    EXPECT_TRUE(Launched().contains("正在同步商业数据信息"));
    EXPECT_TRUE(boxes.Records().empty());
}

/// Stands for a sales-data upload that is still running.
class TRunningUpload : public TBaseThread {
public:
    // The caption is the same text the real upload carries, and it is how the command recognises
    // that one is running.
    TRunningUpload() { SetCaption(QStringLiteral("正在同步商业数据信息")); }
    void Release() {
        std::lock_guard lock(FMutex);
        FReleased = true;
        FWake.notify_all();
    }

protected:
    void Run() override {
        std::unique_lock lock(FMutex);
        // The condition is checked under the lock before waiting, so a Release() that comes before
        // the thread gets here is not lost.
        FWake.wait(lock, [this] { return FReleased; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FReleased = false;
};

TEST_F(MaintenanceResetTest, UploadingAllSalesDataWhileOneRunsChangesNothing) {
    auto* running = static_cast<TRunningUpload*>(ActiveThreadList.Launch(std::make_unique<TRunningUpload>()));
    ASSERT_NE(running, nullptr);
    controls.mniNUpAllSaleData->trigger();
    // Released before the checks, because a failed ASSERT leaves the test at once and TearDown
    // would then wait for a thread that nobody wakes. The list owns the thread, so the pointer is
    // not used afterwards.
    running->Release();
    EXPECT_EQ(DayRecord(), "today");
    EXPECT_EQ(Mark("SEND_BOOK_SaleData"), "mark");
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records()[0].Text, "商业数据正在上传，请稍后再试。");
    EXPECT_EQ(Launched(), QStringList({"正在同步商业数据信息"})) << "only the running one";
}

TEST_F(MaintenanceResetTest, TheTestButtonDrawsTheMenuAgain) {
    sim.setRouterReply("company.privilegeset.get",
                       "<privilegeSetGetResponse><menus>"
                       "<menu code=\"01\" name=\"销售\" type=\"1\" url=\"u01\" orderNo=\"1\" params=\"\"/>"
                       "</menus><functions/></privilegeSetGetResponse>");
    PurviewManager->LoadMenu();
    // The plain host returns no page, so this one adds a page that records the drawing; the
    // fixture's own commands stay bound to host and take no part.
    struct TPageHost : TRecordingHost {
        TNavigationMenuPage* NavigationPage() override { return &Page; }
        TRecordingPage Page;
    } pageHost;
    const TMaintenanceControls own = TMaintenanceControls::Create(&pageHost.Window);
    const TMainFormMaintenance commands(pageHost, own);
    own.btnTest->click();
    EXPECT_EQ(pageHost.Page.Calls, QStringList({"u01 销售"}));
}

} // namespace
} // namespace tessaro::test
