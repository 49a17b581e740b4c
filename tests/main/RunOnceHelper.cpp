// A second program instance for the guard tests.
//   RunOnceHelper <user name>
// Prints "refused" and ends with 3 when another instance of the user runs; else prints "registered"
// and runs until it is killed.
#include "uRunOnce.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString user = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QWidget window;
    if (tessaro::RunOnce->Check(user, &window)) {
        std::puts("refused");
        return 3;
    }
    std::puts("registered");
    std::fflush(stdout);
    return QApplication::exec();
}
