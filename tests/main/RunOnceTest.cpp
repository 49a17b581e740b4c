/*
 * Checks the one-instance-per-user guard from both sides: a guard and its window live in the test
 * process, while rival instances are separate helper processes whose first output line and exit
 * code tell the verdict. The guard here may have to answer a rival while the test waits for it, so
 * the waits in Helper keep pumping events instead of blocking. Tests that register a user take a
 * fresh name first, because the socket path follows from the name.
 */
#include "uRunOnce.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tessaro;

namespace {

const QString kPrefix = QStringLiteral("{CAF49BBB-AF40-4FDE-8757-51D5AEB5BBBF-");

// The process id and a random number keep the names apart from those of test programs running at
// the same time and from sockets left by earlier runs.
QString UniqueUser(const char* ATag) {
    return QStringLiteral("%1-%2-%3")
        .arg(QString::fromLatin1(ATag))
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate());
}

/// A helper instance; it keeps running once it registered.
class Helper {
public:
    explicit Helper(const QString& AUser) {
        FProcess.setProgram(QStringLiteral(TESSARO_RUNONCE_HELPER));
        FProcess.setArguments({AUser});
        FProcess.start();
    }
    // A registered helper stays in its event loop until it is killed, so it is ended here; the
    // bounded wait lets the process go before FProcess is destroyed.
    ~Helper() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    /// The first line, pumping this process's events meanwhile (it may be the one asked to restore).
    QString FirstLine(int ATimeoutMs = 15000) {
        QElapsedTimer timer;
        timer.start();
        // Short waits between event rounds keep both sides moving: one long blocking wait could
        // leave the helper waiting for this process while this process waits for its line.
        while (!FProcess.canReadLine() && timer.elapsed() < ATimeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            FProcess.waitForReadyRead(10);
        }
        // After a timeout this gives whatever came without a line end, usually nothing, so the
        // caller's comparison fails.
        return QString::fromLocal8Bit(FProcess.readLine()).trimmed();
    }
    bool Finished(int ATimeoutMs = 5000) {
        QElapsedTimer timer;
        timer.start();
        while (FProcess.state() != QProcess::NotRunning && timer.elapsed() < ATimeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            FProcess.waitForFinished(10);
        }
        // A helper that could not be started also counts as finished here; the line read before
        // tells the two apart.
        return FProcess.state() == QProcess::NotRunning;
    }
    // Meaningful only once Finished() has returned true.
    int ExitCode() const { return FProcess.exitCode(); }

private:
    QProcess FProcess;
};

// The name is trimmed and its GBK bytes are written in decimal without a separator: "ab" is 97 and
// 98, which gives 9798, and 张 is 213 and 197. An empty name leaves just the prefix and the brace.
TEST(RunOnceTest, MappingNameIsThePrefixTheGbkBytesAndABrace) {
    struct Case {
        QString user;
        QString digits;
    };
    const Case cases[] = {
        {QStringLiteral("ab"), QStringLiteral("9798")},
        {QStringLiteral(" ab "), QStringLiteral("9798")},
        {QStringLiteral("张"), QStringLiteral("213197")},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRunOnce::MappingName(c.user), kPrefix + c.digits + u'}') << c.user.toStdString();
}

TEST(RunOnceTest, AVeryLongNameGivesTheHashedSocketPath) {
    // The letter x is 120 in decimal, so 200 of them would take 600 digits, far more than a socket
    // address can hold.
    const QString longName(200, u'x');
    const QString path = TRunOnce::ServerPath(longName);
    // Linux gives sun_path 108 bytes, and one is kept for the closing zero.
    EXPECT_LE(path.toLocal8Bit().size(), 107);
    const QString name = path.section(u'/', -1);
    ASSERT_TRUE(name.startsWith(kPrefix));
    EXPECT_EQ(name.mid(kPrefix.size()).chopped(1).size(), 40);
    EXPECT_EQ(TRunOnce::ServerPath(QStringLiteral("ab")).section(u'/', -1), TRunOnce::MappingName("ab"));
}

TEST(RunOnceTest, ASecondStartOfTheUserIsRefusedAndRestoresTheHiddenWindow) {
    const QString user = UniqueUser("restore");
    TRunOnce guard;
    QWidget window;
    ASSERT_FALSE(guard.Check(user, &window));
    ASSERT_TRUE(guard.Registered());
    ASSERT_FALSE(window.isVisible());

    // The blanks are trimmed before the name is built, so this helper meets the same registration.
    Helper second(QStringLiteral("  ") + user + QStringLiteral(" "));
    EXPECT_EQ(second.FirstLine(), "refused");
    ASSERT_TRUE(second.Finished());
    EXPECT_EQ(second.ExitCode(), 3);
    EXPECT_TRUE(window.isVisible());
}

TEST(RunOnceTest, TheOpenModalDialogComesForward) {
    const QString user = UniqueUser("modal");
    TRunOnce guard;
    QWidget window;
    window.show();
    ASSERT_FALSE(guard.Check(user, &window));
    QDialog dialog(&window);
    dialog.setObjectName("modal");
    dialog.setModal(true);
    dialog.show();
    QWidget other;
    // Another top-level window asks for the activation, so the last check does not rest on the
    // dialog having been active since it was shown.
    other.show();
    other.activateWindow();
    QApplication::processEvents();

    Helper second(user);
    EXPECT_EQ(second.FirstLine(), "refused");
    ASSERT_TRUE(second.Finished());
    // Activation can arrive with later events, hence polling instead of a single look.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 2000));
}

TEST(RunOnceTest, AnotherUserRegistersBesideTheFirst) {
    TRunOnce guard;
    QWidget window;
    ASSERT_FALSE(guard.Check(UniqueUser("first"), &window));
    Helper other(UniqueUser("other"));
    EXPECT_EQ(other.FirstLine(), "registered");
}

TEST(RunOnceTest, AStaleSocketDoesNotBlock) {
    const QString user = UniqueUser("stale");
    const QByteArray path = TRunOnce::ServerPath(user).toLocal8Bit();
    // A bound socket nobody listens on, as a crashed instance leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    // Closing the descriptor does not unlink the file that bind() created.
    ASSERT_TRUE(QFile::exists(QString::fromLocal8Bit(path)));

    TRunOnce guard;
    QWidget window;
    EXPECT_FALSE(guard.Check(user, &window));
    EXPECT_TRUE(guard.Registered());
}

TEST(RunOnceTest, TwoStartsTogetherRegisterExactlyOnce) {
    const QString user = UniqueUser("race");
    Helper a(user);
    Helper b(user);
    QStringList lines{a.FirstLine(), b.FirstLine()};
    // Either helper may win, so the order is not fixed; the winner stays alive until the test
    // ends.
    lines.sort();
    EXPECT_EQ(lines, QStringList({"refused", "registered"}));
}

TEST(RunOnceTest, IsRunningRegistersNothing) {
    const QString user = UniqueUser("probe");
    EXPECT_FALSE(TRunOnce::IsRunning(user));
    EXPECT_FALSE(QFile::exists(TRunOnce::ServerPath(user)));
    Helper first(user);
    EXPECT_EQ(first.FirstLine(), "registered");
    EXPECT_TRUE(TRunOnce::IsRunning(user));
}

} // namespace
