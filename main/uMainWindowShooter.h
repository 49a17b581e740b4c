#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

class QWidget;

namespace tessaro {

/// Writes "main-window-N.png" (a grab of the main window, page included) into a folder after each
/// synchronisation that changed one of the window's counters, and logs the path. It watches the
/// counter messages on their way to the window and changes nothing in what the window does.
class TMainWindowShooter : public QObject {
public:
    /// Counter values that arrive within the quiet start after showing are the starting state: the
    /// scheduler's first synchronisation comes a minute after showing, the counting at showing before.
    static constexpr std::chrono::milliseconds kQuietStart{45000};
    /// How long the counters must stay unchanged before the picture, so the page shows them all.
    static constexpr std::chrono::milliseconds kSettle{3000};

    /// Lives as long as the window (its child); watches the window's message box from now on.
    TMainWindowShooter(QWidget& AWindow, QString AFolder, std::chrono::milliseconds AQuietStart = kQuietStart,
                       std::chrono::milliseconds ASettle = kSettle);

    /// The pictures written so far.
    int Count() const { return FCount; }
    /// Writes the next picture now; its path, empty when it could not be written.
    QString Shoot();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void CounterArrived(unsigned AMsg, qintptr AValue);

    QWidget& FWindow;
    QString FFolder;
    QTimer FSettle;
    QHash<unsigned, qintptr> FCounters; // as the window keeps them, 0 at the start
    std::chrono::steady_clock::time_point FQuietUntil{};
    std::chrono::milliseconds FQuietStart;
    bool FShown = false;
    bool FChanged = false;
    int FCount = 0;
};

/// The folder given with "--screenshot DIR" among the program's arguments; empty when there is none.
QString ScreenshotFolderArgument(const QStringList& AArguments);

} // namespace tessaro
