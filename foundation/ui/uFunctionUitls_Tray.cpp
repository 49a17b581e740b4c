/*
 * Finds where one of this program's own tray icons sits on the screen by searching Qt objects for
 * its tool tip. GetSysTrayIconRect takes the handle from GetSysTrayWnd and hands it to
 * GetToolBarButtonRect, which makes sure the search runs on the main thread.
 */
#include "ui/uFunctionUitls_Tray.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QThread>
#include <QWidget>

namespace tessaro {

namespace {

TRect FindTrayIconRect(const QString& AText) {
    QList<QSystemTrayIcon*> icons = qApp->findChildren<QSystemTrayIcon*>();
    for (QWidget* window : QApplication::topLevelWidgets())
        icons += window->findChildren<QSystemTrayIcon*>();
    for (QSystemTrayIcon* icon : icons) {
        if (!icon->isVisible() || icon->toolTip().compare(AText, Qt::CaseInsensitive) != 0)
            continue;
        const QRect r = icon->geometry();
        if (!r.isValid())
            return {};
        // Right and bottom lie one past the last pixel: left 10 and width 16 give 26, where
        // QRect::right() would say 25.
        return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    return {};
}

} // namespace

THandle GetSysTrayWnd() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || !QSystemTrayIcon::isSystemTrayAvailable())
        return 0;
    return reinterpret_cast<THandle>(app);
}

TRect GetToolBarButtonRect(THandle AWnd, const QString& AText) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (AWnd == 0 || !app)
        return {};
    if (QThread::currentThread() == app->thread())
        return FindTrayIconRect(AText);
    // Widgets belong to the main thread: a worker asks it and waits.
    TRect result;
    // Blocking keeps the captured references valid. The same-thread case must return earlier,
    // since this call would then deadlock.
    QMetaObject::invokeMethod(
        app, [&result, &AText] { result = FindTrayIconRect(AText); }, Qt::BlockingQueuedConnection);
    return result;
}

TRect GetSysTrayIconRect(const QString& AToolTip) {
    return GetToolBarButtonRect(GetSysTrayWnd(), AToolTip);
}

} // namespace tessaro
