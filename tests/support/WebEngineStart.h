#pragma once

// The start of a program that shows web views offscreen; call it before the application object exists.

#include <QApplication>
#include <unistd.h>

namespace tessaro::test {

inline void PrepareWebEngine() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Chromium's sandbox cannot start as root; a normal user always keeps it.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-background-networking");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace tessaro::test
