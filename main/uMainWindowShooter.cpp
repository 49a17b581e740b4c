/*
 * Takes a picture of the main window once its counters have changed and come to rest. The event
 * filter picks out the counter messages, CounterArrived compares each value with the one kept
 * before and restarts the settle timer, and the timeout calls Shoot. Values that come before the
 * first showing or within the quiet start are stored as the baseline and lead to no picture.
 */
#include "uMainWindowShooter.h"

#include "Clock.h"
#include "threads/WindowRegistry.h"
#include "uMsgUtils.h"

#include <QDir>
#include <QEvent>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdio>

namespace tessaro {

namespace {

/// The messages that carry a counter of the navigation page in wParam.
constexpr std::array kCounterMessages{WM_CLIENT_NOMATCH_COUNT,
                                      WM_SUPPLIER_NOMATCH_COUNT,
                                      WM_ORDER_COUNT,
                                      WM_RATION_COUNT,
                                      WM_TH_COUNT,
                                      WM_UPPX_COUNT,
                                      WM_UPTH_COUNT,
                                      WM_UPORDER_COUNT,
                                      WM_PENDING_BOOK_COUNT,
                                      WM_CONFLICT_BOOK_COUNT,
                                      WM_COMPANY_MESSAGE_COUNT};

} // namespace

// Filters go only onto the children that exist now, so create this after the window has built its
// message box. The QObject base has already made the shooter a child of the window, hence the test
// that skips itself.
TMainWindowShooter::TMainWindowShooter(QWidget& AWindow, QString AFolder,
                                       std::chrono::milliseconds AQuietStart,
                                       std::chrono::milliseconds ASettle)
    : QObject(&AWindow), FWindow(AWindow), FFolder(std::move(AFolder)), FQuietStart(AQuietStart) {
    FSettle.setSingleShot(true);
    FSettle.setInterval(ASettle);
    QObject::connect(&FSettle, &QTimer::timeout, this, [this] {
        if (!FChanged)
            return;
        // Cleared before the attempt, so a picture that cannot be saved is not retried until a
        // counter changes again.
        FChanged = false;
        Shoot();
    });
    AWindow.installEventFilter(this);
    // Posted messages reach the window's message box, a child object of the window.
    for (QObject* child : AWindow.children())
        if (child != this)
            child->installEventFilter(this);
}

QString TMainWindowShooter::Shoot() {
    QDir().mkpath(FFolder);
    // FCount grows only after a successful save, so a failed number is used again. Numbering
    // starts at 1 in each run and overwrites pictures of the same name in the folder.
    const QString path = QDir(FFolder).filePath(QStringLiteral("main-window-%1.png").arg(FCount + 1));
    if (!FWindow.grab().save(path, "PNG")) {
        std::fprintf(stderr, "screenshot: cannot write %s\n", qPrintable(path));
        return {};
    }
    ++FCount;
    std::printf("screenshot: %s\n", qPrintable(path));
    std::fflush(stdout);
    return path;
}

bool TMainWindowShooter::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == &FWindow && AEvent->type() == QEvent::Show && !FShown) {
        FShown = true;
        FQuietUntil = Clock::Steady() + FQuietStart;
    } else if (AEvent->type() == TWindowMessageEvent::EventType()) {
        const TWindowMessage& message = static_cast<const TWindowMessageEvent*>(AEvent)->Message;
        if (std::find(kCounterMessages.begin(), kCounterMessages.end(), message.Msg) !=
            kCounterMessages.end())
            CounterArrived(message.Msg, static_cast<qintptr>(message.WParam));
    }
    return false;
}

// With the default times, a counter going from 0 to 3 at 60 s after showing starts the 3 s timer;
// a repeated 3 at 62 s restarts it, and the picture follows at 65 s. FChanged stays set until
// then, even if the value returns to 0.
void TMainWindowShooter::CounterArrived(unsigned AMsg, qintptr AValue) {
    const bool changed = FCounters.value(AMsg, 0) != AValue;
    FCounters[AMsg] = AValue;
    if (!FShown || Clock::Steady() < FQuietUntil)
        return;
    if (changed)
        FChanged = true;
    if (FChanged)
        FSettle.start();
}

// A trailing "--screenshot" without a folder counts as absent. A relative folder is made absolute
// here, so a later change of the working directory does not move the pictures.
QString ScreenshotFolderArgument(const QStringList& AArguments) {
    const qsizetype at = AArguments.indexOf(QStringLiteral("--screenshot"));
    return at >= 0 && at + 1 < AArguments.size() ? QDir(AArguments[at + 1]).absolutePath() : QString();
}

} // namespace tessaro
