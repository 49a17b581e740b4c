// The demo platform: serves the demo data on 127.0.0.1 at a free port until TERM or INT.
// Usage: DemoPlatform [--data DIR] [--port-file FILE]. The first line of the output is the port.
#include "DemoPlatform.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <pthread.h>

int main(int argc, char** argv) {
    // The data folder is fixed when the program is built; --data replaces it for one run.
    QString data = QStringLiteral(TESSARO_DEMO_DATA_DIR);
    QString portFile;
    for (int i = 1; i < argc; ++i) {
        // An option given last, without its value, fails both tests below and ends in the usage
        // message with exit code 2, as an unknown option does.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--data") == 0 && hasValue)
            data = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--port-file") == 0 && hasValue)
            portFile = QString::fromLocal8Bit(argv[++i]);
        else {
            std::fprintf(stderr, "usage: %s [--data DIR] [--port-file FILE]\n", argv[0]);
            return 2;
        }
    }
    // The server's threads inherit the mask, so only sigwait below sees the stop signals.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    // Keep this ahead of the platform's construction: a thread keeps the mask its creator had. A
    // stop signal that arrives before sigwait stays pending and is picked up there.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    try {
        tessaro::demo::TDemoPlatform platform(data);
        std::mutex output;
        platform.Server().setRequestListener([&output](const tessaro::demo::TRecordedRequest& ARequest,
                                                       bool AHandled) {
            const QString target = ARequest.RouterMethod.isEmpty() ? ARequest.Path : ARequest.RouterMethod;
            const std::lock_guard lock(output);
            std::printf("%s %s%s\n", AHandled ? "served" : "unhandled", qPrintable(target),
                        ARequest.Problem.isEmpty() ? "" : qPrintable(" (refused: " + ARequest.Problem + ')'));
            std::fflush(stdout);
        });
        if (!portFile.isEmpty()) {
            // QSaveFile writes to a temporary file and renames it on commit, so a script polling
            // for the file finds either no new file or the complete port line.
            QSaveFile file(portFile);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(QByteArray::number(platform.Port()) + '\n') < 0 || !file.commit()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(portFile));
                return 1;
            }
        }
        {
            // The listener is already in place, so the lock keeps the two from mixing. The flush
            // is needed because stdout is block-buffered on a pipe, and a reader would wait for
            // the port while sigwait blocks.
            const std::lock_guard lock(output);
            std::printf("%d\n", platform.Port());
            std::fflush(stdout);
        }
        int signal = 0;
        sigwait(&stop, &signal);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo platform: %s\n", e.what());
        return 1;
    }
}
