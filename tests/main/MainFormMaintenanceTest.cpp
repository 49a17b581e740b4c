/*
 * Sends key events to a main window that has the maintenance commands installed, and checks what
 * the chords, F5 and the help menu then show or start. The fixture sets the installer after the
 * base SetUp, so a window from Main() gets the commands. A chord is sent as single presses and
 * releases; the window itself has to notice which keys are held together. Dialogs are closed by
 * callbacks armed before the action that opens them.
 */
#include "MainFormMaintenance.h"

#include "MainFormFixture.h"
#include "fmAbout.h"
#include "fmCheckThread.h"
#include "fmMainForm_Maintenance.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>

namespace tessaro::test {
namespace {

class MainFormMaintenanceTest : public MainFormFixture {
protected:
    void SetUp() override {
        MainFormFixture::SetUp();
        TfrmMainForm::SetMaintenanceInstaller(&InstallMainFormMaintenance);
    }
    void TearDown() override {
        // The installer is static state of the window class, so leaving it set would give the
        // commands to windows of later tests.
        TfrmMainForm::SetMaintenanceInstaller({});
        MainFormFixture::TearDown();
    }
    void Key(QEvent::Type AType, int AKey) {
        QKeyEvent event(AType, AKey, Qt::NoModifier);
        QApplication::sendEvent(&Main(), &event);
    }
    void Chord(int AChord) {
        // Chords are numbered from 1 and the key list from 0, so chord 6 takes ChordKeys()[5].
        const int key = TMainFormMaintenance::ChordKeys()[AChord - 1];
        for (int k : {int(Qt::Key_Control), int(Qt::Key_Alt), int(Qt::Key_Shift), key})
            Key(QEvent::KeyPress, k);
        for (int k : {key, int(Qt::Key_Shift), int(Qt::Key_Alt), int(Qt::Key_Control)})
            Key(QEvent::KeyRelease, k);
    }
    QAction* HelpEntry(const char* AName) { return Main().pmMainHelp->findChild<QAction*>(AName); }
};

TEST_F(MainFormMaintenanceTest, TheChordsRevealTheWindowsHiddenControls) {
    TfrmMainForm& main = Main();
    EXPECT_FALSE(main.btnBookStock->isVisible());
    EXPECT_FALSE(main.btnHelp->isVisible());
    // Chord 6 is left out because it opens the running-tasks dialog, which would wait for someone
    // to close it.
    for (int chord : {1, 2, 3, 4, 5, 7})
        Chord(chord);
    for (QToolButton* b :
         {main.btnBookStock, main.btnShowMsg, main.btnComMSG, main.btnHelp, main.btnBookType, main.btnTest})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    for (const char* entry : {"mniLookParam", "mniNPur", "mniNReSetData", "mniNUpAllSaleData", "mniNLogInfo",
                              "NErrorInfo", "NSQL"}) {
        ASSERT_NE(HelpEntry(entry), nullptr) << entry;
        EXPECT_TRUE(HelpEntry(entry)->isVisible()) << entry;
    }
}

TEST_F(MainFormMaintenanceTest, ChordSixShowsNoTasksAndF5StartsOneCountPass) {
    TModalAction<TfrmCheckThread> tasks([](TfrmCheckThread& ADialog) {
        EXPECT_EQ(ADialog.cxlblCount->text(), "0");
        // The pool figures show as numbers, with or without a pool.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^当前连接总数:\\d+;  可用连接数：\\d+;  被用连接数：\\d+$"))
                .match(ADialog.cxlblConnNum->text())
                .hasMatch())
            << ADialog.cxlblConnNum->text().toStdString();
        ADialog.done(7);
    });
    Chord(6);
    EXPECT_EQ(tasks.Seen(), 1);

    // The difference is compared, as the window may have started jobs already. The second F5 press
    // is flagged as auto-repeat, so the held key must add one thread, not two.
    const std::size_t before = JobThreads().size();
    Key(QEvent::KeyPress, Qt::Key_F5);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&Main(), &repeat);
    Key(QEvent::KeyRelease, Qt::Key_F5);
    ASSERT_EQ(JobThreads().size(), before + 1);
    EXPECT_TRUE(JobThreads().back()->Options.IsGetDealInfo);
}

TEST_F(MainFormMaintenanceTest, TheHelpMenuOpensTheAboutBox) {
    TModalAction<TfrmAbout> about([](TfrmAbout& ADialog) { ADialog.done(6); });
    Main().pmMainHelp->actions().first()->trigger();
    EXPECT_EQ(about.Seen(), 1);
    EXPECT_TRUE(boxes.Records().empty());
}

} // namespace
} // namespace tessaro::test
