#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tessaro::test {

/// Runs the action on the modal box once it is shown.
inline void WhenModal(std::function<void(QWidget*)> AAction) {
    QTimer::singleShot(0, [AAction] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            WhenModal(AAction);
            return;
        }
        AAction(box);
    });
}

} // namespace tessaro::test
