/*
 * Checks the desktop helpers against the real system: autostart and shortcut files, messages sent
 * to forms, processes, threads and the tray. File tests redirect the home and XDG folders to a
 * temporary folder, so nothing of the user's own setup is touched. Message tests record what would
 * be sent and swap the global error log hook for their duration. Process tests start real child
 * processes, which the fixture ends again.
 */
#include "RecordingDispatcher.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "platform/BusinessParamUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "uMsgUtils.h"
#include "ui/uFunctionUitls_Tray.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace tessaro::test {
namespace {

/// Points the configuration, data and home folders at a temporary folder for one test.
class DesktopFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME", "TESSARO_HOME"}) {
            m_saved.emplace_back(name, qgetenv(name));
            // Kept beside the value because qgetenv returns an empty array both for an unset
            // variable and for an empty one.
            m_wasSet.push_back(qEnvironmentVariableIsSet(name));
        }
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        qputenv("TESSARO_HOME", QFile::encodeName(path("app")));
        // Only the configuration folder exists beforehand; Desktop, data and autostart are not
        // made here.
        QDir().mkpath(path("config"));
    }
    // Both lists were filled together, so the same index belongs to the same variable. One that
    // was not set before is removed rather than left empty.
    void TearDown() override {
        for (size_t i = 0; i < m_saved.size(); ++i) {
            if (m_wasSet[i])
                qputenv(m_saved[i].first, m_saved[i].second);
            else
                qunsetenv(m_saved[i].first);
        }
    }
    QString path(const QString& relative) const { return m_dir.path() + '/' + relative; }
    static QString readText(const QString& file) {
        QFile f(file);
        // An unreadable file gives empty text, so the caller's check on the contents fails with a
        // plain message.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Each call opens the file anew. QSettings cannot be copied; returning it works because C++17
    // builds the object directly in the caller.
    QSettings programSettings() const { return QSettings(path("config/Ordwick.conf"), QSettings::IniFormat); }

    QTemporaryDir m_dir;
    // The names are string literals, so keeping bare pointers to them is enough.
    std::vector<std::pair<const char*, QByteArray>> m_saved;
    std::vector<bool> m_wasSet;
};

using RegistryTest = DesktopFoldersTest;

TEST_F(RegistryTest, AutostartOnCheckAndOff) {
    EXPECT_FALSE(RegCheck(RegRunKey, RegRunValueName));
    ASSERT_TRUE(RegInfo("/opt/tessaro/"));
    EXPECT_TRUE(RegCheck(RegRunKey, RegRunValueName));
    // The path written out and the name in lower case must lead to the same entry.
    EXPECT_TRUE(RegCheck("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "ordwick"));
    // The Run key is kept as an autostart desktop entry, while the program's own values go to its
    // settings file.
    EXPECT_TRUE(
        readText(path("config/autostart/Ordwick.desktop")).contains("\nExec=\"/opt/tessaro/Ordwick\"\n"));
    EXPECT_EQ(programSettings().value("ver").toInt(), 1);
    EXPECT_EQ(programSettings().value("path").toString(), "/opt/tessaro/");
    EXPECT_TRUE(RegCheck(RegOrdwickKey, "path"));

    // Removes the autostart entry only; the program's own values stay until UnRegInfo.
    UnRegRun(RegRunKey);
    EXPECT_FALSE(RegCheck(RegRunKey, RegRunValueName));
    EXPECT_TRUE(RegCheck(RegOrdwickKey, "path"));
    UnRegRun(RegRunKey); // nothing left to remove

    RegInfo("/opt/tessaro/");
    UnRegInfo();
    EXPECT_FALSE(RegCheck(RegRunKey, RegRunValueName));
    EXPECT_FALSE(RegCheck(RegOrdwickKey, "path"));
    EXPECT_FALSE(RegCheck(RegOrdwickKey, "ver"));
}

TEST_F(RegistryTest, ValuesThatAreBlankMissingOrDisabledReadAsOff) {
    {
        // The inner block matters: QSettings writes its changes at the latest when destroyed, and
        // RegCheck has to find them in the file.
        QSettings settings = programSettings();
        settings.setValue("blank", "   ");
        // Backslashes in a key correspond to slashes in the settings file, so this is value "set"
        // under "Other\\Key". Values of SOFTWARE\\Ordwick stand at the top level.
        settings.setValue("Other/Key/set", "x");
    }
    const struct {
        const char* key;
        const char* value;
        bool set;
    } cases[] = {
        {"SOFTWARE\\Ordwick", "blank", false},
        {"SOFTWARE\\Ordwick", "missing", false},
        {"Other\\Key", "set", true},
        {"Other\\Key", "missing", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegCheck(c.key, c.value), c.set) << c.key << " " << c.value;

    QDir().mkpath(path("config/autostart"));
    // An entry counts as on only with a non-blank Exec inside the [Desktop Entry] group and
    // without Hidden=true.
    const struct {
        const char* entry;
        bool on;
    } entries[] = {
        {"[Desktop Entry]\nExec=   \n", false},
        {"[Desktop Entry]\nExec=/x/Ordwick\nHidden=true\n", false},
        {"[Other]\nExec=/x/Ordwick\n", false},
        {"[Desktop Entry]\nName=Ordwick\nExec=/x/Ordwick\n", true},
    };
    for (const auto& e : entries) {
        QFile file(path("config/autostart/Ordwick.desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(e.entry);
        // Closing flushes the buffered text before RegCheck reads the file.
        file.close();
        EXPECT_EQ(RegCheck(RegRunKey, RegRunValueName), e.on) << e.entry;
    }
}

TEST_F(RegistryTest, AnUnwritableAutostartFolderAnswersFalse) {
    QFile blocker(path("config/autostart")); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder cannot be created where a file of that name exists, so the failure must come back
    // as false and not pass for success.
    EXPECT_FALSE(RegInfo("/opt/tessaro/"));
    EXPECT_FALSE(RegCheck(RegRunKey, RegRunValueName));
    EXPECT_FALSE(RegInfo(""));
}

TEST_F(RegistryTest, TheStartCommandKeepsAFolderOfAnyCharactersWhole) {
    // Two layers of escaping meet here. Inside the quoted command a quote, dollar sign or backtick
    // takes a backslash, and the desktop file format doubles that backslash again. A percent sign
    // would start a field code, so it is written twice.
    ASSERT_TRUE(RegInfo("/opt/my \"app\" $HOME `x` 100%/"));
    EXPECT_TRUE(readText(path("config/autostart/Ordwick.desktop"))
                    .contains("\nExec=\"/opt/my \\\\\"app\\\\\" \\\\$HOME \\\\`x\\\\` 100%%/Ordwick\"\n"));

    // A line break in the folder stays inside the command instead of starting a key of its own.
    ASSERT_TRUE(RegInfo("/opt/a\nHidden=true\n/"));
    const QString entry = readText(path("config/autostart/Ordwick.desktop"));
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/a\\nHidden=true\\n/Ordwick\"\n")) << entry.toStdString();
    EXPECT_TRUE(RegCheck(RegRunKey, RegRunValueName));
}

using ShortcutTest = DesktopFoldersTest;

TEST_F(ShortcutTest, CreatesAndRemovesDesktopEntries) {
    CreateShortCut("/opt/tessaro/Ordwick", "-min", "Tessaro", "Book exchange", ST_DESKTOP, true, {});
    const QString desktopFile = path("Desktop/Tessaro.desktop");
    const QString text = readText(desktopFile);
    EXPECT_TRUE(text.contains("\nExec=\"/opt/tessaro/Ordwick\" -min\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nComment=Book exchange\n"));
    // With the flag false the same name and place lead to the file to delete; the arguments and
    // the comment are not needed for that.
    CreateShortCut("/opt/tessaro/Ordwick", {}, "Tessaro", {}, ST_DESKTOP, false, {});
    EXPECT_FALSE(QFile::exists(desktopFile));

    // Without a name the entry is called after the target without its suffix: Ordwick.sh gives
    // Ordwick.desktop, here inside a Tessaro subfolder.
    CreateShortCut("/opt/tessaro/Ordwick.sh", {}, {}, {}, ST_PROGRAMS, true, "Tessaro");
    const QString programFile = path("data/applications/Tessaro/Ordwick.desktop");
    EXPECT_TRUE(QFile::exists(programFile));
    CreateShortCut("/opt/tessaro/Ordwick.sh", {}, {}, {}, ST_PROGRAMS, false, "Tessaro");
    EXPECT_FALSE(QFile::exists(programFile));
    // Removing the last entry takes the emptied subfolder with it.
    EXPECT_FALSE(QDir(path("data/applications/Tessaro")).exists());
}

TEST_F(ShortcutTest, RefusesPlacesAndNamesThatDoNotFit) {
    // These two places have no counterpart here and are refused rather than ignored.
    EXPECT_THROW(CreateShortCut("/x/a", {}, "a", {}, ST_SENDTO, true, {}), std::invalid_argument);
    EXPECT_THROW(CreateShortCut("/x/a", {}, "a", {}, ST_CONTEXT, true, {}), std::invalid_argument);
    // A name or subfolder with ".." would lead out of the chosen folder.
    EXPECT_THROW(CreateShortCut("/x/a", {}, "../a", {}, ST_DESKTOP, true, {}), std::invalid_argument);
    EXPECT_THROW(CreateShortCut("/x/a", {}, "a", {}, ST_PROGRAMS, true, "../up"), std::invalid_argument);
    // "../a" seen from Desktop is the home folder, so this is where a stray file would have
    // appeared.
    EXPECT_FALSE(QFile::exists(path("a.desktop")));
}

TEST_F(ShortcutTest, MessengerPageCarriesTheQueryInOrder) {
    EXPECT_THROW(ConnectQQUrl("12345"), std::runtime_error) << "no built-in chat host";
    WriteParamValues(u"OtherSet", {{QStringLiteral("QQChatHost"), QStringLiteral("chat.example.net")}});
    // The number is trimmed before it goes into the address, and the parameters keep this exact
    // order.
    EXPECT_EQ(ConnectQQUrl(" 12345 "),
              "http://chat.example.net/msgrd?V=1&Uin=12345&Exe=QQ&Site=Ordwick&Menu=No");
}

class SendToFormTest : public ::testing::Test {
protected:
    void SetUp() override { m_savedHook = OnWriteErrorLogEvt; }
    // A handler set in a test captures a local list by reference, so it must not stay installed
    // once that test has returned.
    void TearDown() override { OnWriteErrorLogEvt = m_savedHook; }

private:
    TWriteErrorLogEvent m_savedHook;
};

TEST_F(SendToFormTest, TheFormGetsTheNumberAndTheText) {
    auto dispatcher = RecordingDispatcher::Install();
    dispatcher->SetResult([](const RecordingDispatcher::Entry&) { return qintptr{42}; });
    EXPECT_EQ(SendMessageByFormName("frmUpPX", WM_REFRESH_DATA, 10, "0"), 42);
    EXPECT_EQ(SendMessageByFormName("frmUpTH", WM_REFRESH_DATA, 0, {}), 42);
    const auto entries = dispatcher->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, RecordingDispatcher::Kind::SendToForm);
    EXPECT_EQ(entries[0].formName, "frmUpPX");
    EXPECT_EQ(entries[0].message.Msg, WM_REFRESH_DATA);
    EXPECT_EQ(entries[0].message.WParam, 10);
    EXPECT_EQ(entries[0].message.LText, QString("0"));
    // Empty text is passed on as no text at all, with LParam 0, which a form can tell apart from
    // the text "0" above.
    EXPECT_EQ(entries[1].message.LText, std::nullopt);
    EXPECT_EQ(entries[1].message.LParam, 0);
}

TEST_F(SendToFormTest, NoFormOrAFailingSendGivesZero) {
    EXPECT_EQ(SendMessageByFormName("frmUpPX", WM_REFRESH_DATA, 0, {}), 0); // no dispatcher yet
    auto dispatcher = RecordingDispatcher::Install();
    // The exception must not reach the caller: it is logged and the answer is 0, the same as
    // without a form.
    dispatcher->SetResult(
        [](const RecordingDispatcher::Entry&) -> qintptr { throw std::runtime_error("gone"); });
    QStringList logs;
    OnWriteErrorLogEvt = [&logs](const QString& AId, const QString& ARoutine, const QString& ATitle,
                                 const QString& AMessage, bool AUpError, bool& AResult) {
        logs << AId << ARoutine << ATitle << AMessage << (AUpError ? "up" : "local");
        AResult = true;
    };
    EXPECT_EQ(SendMessageByFormName("frmUpPX", WM_REFRESH_DATA, 0, {}), 0);
    // One log call adds five strings, so this also shows that the failure was logged exactly once.
    ASSERT_EQ(logs.size(), 5);
    // Only the beginning of the id is fixed, so it is checked apart from the other four.
    EXPECT_TRUE(logs[0].startsWith("SendMessageByFormName"));
    EXPECT_EQ(logs.mid(1), QStringList({"SendMessageByFormName", "通知窗体消息", "gone", "up"}));
}

/// A copy of sleep under a name no other process carries.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The name has 17 characters, while Linux cuts the short process name to 15, so the search
        // has to work from the full executable name.
        m_name = "TessSleep" + QUuid::createUuid().toString(QUuid::Id128).left(8);
        m_exe = m_dir.path() + '/' + m_name;
        ASSERT_TRUE(QFile::copy("/bin/sleep", m_exe));
    }
    // Runs after a failed test as well, so no child is left behind. Waiting after the kill lets
    // each QProcess see its child end before it is destroyed.
    void TearDown() override {
        for (auto& p : m_processes) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    void Start() {
        auto process = std::make_unique<QProcess>();
        process->start(m_exe, {"60"});
        ASSERT_TRUE(process->waitForStarted(5000));
        m_processes.push_back(std::move(process));
    }

    QTemporaryDir m_dir;
    QString m_name, m_exe;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(ProcessTest, ProcessesAreFoundByExecutableNameAndEnded) {
    Start();
    Start();
    EXPECT_EQ(FindProExist(m_name), 2);
    // Blanks around the name, its case and an .EXE ending make no difference, but one extra letter
    // does: the whole name has to match.
    EXPECT_EQ(FindProExist(" " + m_name.toLower() + " "), 2);
    EXPECT_EQ(FindProExist(m_name + ".EXE"), 2);
    EXPECT_EQ(FindProExist(m_name + "x"), 0);
    EXPECT_EQ(FindProExist(""), 0);

    EXPECT_TRUE(TerminatePro(m_name));
    // Waiting also collects the ended children; until then they would remain in the process table
    // as zombies when they are counted again.
    for (auto& p : m_processes)
        EXPECT_TRUE(p->waitForFinished(5000));
    EXPECT_EQ(FindProExist(m_name), 0);
    // An empty name matches no process, so there is nothing to end and that counts as success.
    EXPECT_TRUE(TerminatePro(""));
}

TEST_F(ProcessTest, EndingByNameNeverTouchesThisProcess) {
    // The link leads to the running test program, whatever it is called.
    const QString self = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).fileName();
    EXPECT_TRUE(FindProcessIds(self, true, false).contains(::getpid()));
    // The last argument leaves the calling process out; without that, ending by name could end the
    // caller itself.
    EXPECT_FALSE(FindProcessIds(self, true, true).contains(::getpid()));
    // At least one, because another copy of the test program may be running.
    EXPECT_GE(FindProExist(self), 1);
}

TEST(ThreadStateTest, RunningFinishedAndGone) {
    EXPECT_EQ(CheckThreadFreed(nullptr), 3);
    auto* thread = new QThread;
    // A QPointer turns null when its object is deleted, so the last check sees null, answered with
    // 3, instead of a dangling pointer.
    QPointer<QThread> tracked(thread);
    thread->start();
    EXPECT_EQ(CheckThreadFreed(tracked), 1);
    thread->quit();
    // quit only asks the event loop to end. The wait makes "finished" certain, and deleting a
    // QThread that still runs would abort the program.
    ASSERT_TRUE(thread->wait(5000));
    EXPECT_EQ(CheckThreadFreed(tracked), 2);
    delete thread;
    EXPECT_EQ(CheckThreadFreed(tracked), 3);
}

TEST(ClientDescriptionTest, OsNameEndsWithTheTwoSpacesOfTheAbsentServiceLevel) {
    QString name = "old", version = "old";
    GetSystemInfo(name, version);
    EXPECT_TRUE(name.endsWith("  "));
    // Two blanks alone would pass the check above, so a real name has to stand before them.
    EXPECT_FALSE(name.trimmed().isEmpty());
    EXPECT_FALSE(version.isEmpty());
    EXPECT_FALSE(GetUserComputerName().isEmpty());
}

TEST(TrayIconTest, NoMatchingVisibleIconGivesAnAllZeroRectangle) {
    // Has to come before the QApplication is made, since it covers the case of no application
    // object.
    EXPECT_EQ(GetSysTrayIconRect("Tessaro"), TRect{}); // no GUI application
    // The platform is chosen when the QApplication is constructed, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    // QApplication keeps references to argc and argv, so they are locals declared before it and
    // outlive it.
    char arg0[] = "DesktopHelpersTest";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    // Never shown, so its matching tooltip alone must not yield a rectangle.
    QSystemTrayIcon hidden(&app);
    hidden.setToolTip("Tessaro");
    const THandle someTray = 1;
    EXPECT_EQ(GetToolBarButtonRect(0, "Tessaro"), TRect{});
    EXPECT_EQ(GetToolBarButtonRect(someTray, "Tessaro"), TRect{});
    EXPECT_EQ(GetToolBarButtonRect(someTray, "Other"), TRect{});
    EXPECT_EQ(GetSysTrayIconRect("Tessaro"), TRect{});
}

} // namespace
} // namespace tessaro::test
