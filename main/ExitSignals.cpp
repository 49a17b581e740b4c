/*
 * Carries exit signals from the signal handler to the GUI thread through a socket pair. The
 * handler writes one byte, the notifier sees it in the event loop, and Drain empties the socket
 * and runs the callback. On platforms other than Unix the callback is stored but no signal is
 * hooked.
 */
#include "ExitSignals.h"

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tessaro {

#ifdef Q_OS_UNIX

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe: all a signal handler may touch.
std::atomic<int> signalWriteEnd{-1};

extern "C" void OnExitSignal(int ASignal) {
    // The handler may interrupt code that is about to read errno, so write must not leave its own
    // value there.
    const int saved = errno;
    const char byte = static_cast<char>(ASignal);
    if (const int fd = signalWriteEnd.load(); fd >= 0) [[maybe_unused]]
        const auto written = ::write(fd, &byte, 1);
    errno = saved;
}

} // namespace

struct TExitSignals::TState {
    int ReadEnd = -1;
    std::array<struct sigaction, kSignals.size()> Previous{};
};

TExitSignals::TExitSignals(std::function<void()> AOnSignal, QObject* AParent)
    : QObject(AParent), FOnSignal(std::move(AOnSignal)), FState(std::make_unique<TState>()) {
    int fds[2];
    // Non-blocking on both ends: the handler can never hang on a full buffer, and the read loop in
    // Drain ends once the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        throw std::runtime_error("TExitSignals: no socket pair");
    int expected = -1;
    // Succeeds only while no instance holds the write end. A second one fails before it touches
    // any handler, so the first keeps working.
    if (!signalWriteEnd.compare_exchange_strong(expected, fds[1])) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw std::logic_error("TExitSignals: one instance at a time");
    }
    FState->ReadEnd = fds[0];
    FNotifier = std::make_unique<QSocketNotifier>(FState->ReadEnd, QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { Drain(); });
    // The handlers go in last, when the write end and the notifier are ready for the first signal.
    struct sigaction action {};
    action.sa_handler = OnExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &FState->Previous[i]);
}

TExitSignals::~TExitSignals() {
    // The reverse order of the constructor: the old handlers return first, so that no signal
    // writes to a descriptor already closed, and the notifier goes before the socket it watches.
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &FState->Previous[i], nullptr);
    FNotifier.reset();
    ::close(signalWriteEnd.exchange(-1));
    ::close(FState->ReadEnd);
}

// The bytes are counted as one request, whatever their value: TERM and INT arriving before the
// event loop runs give a single call of the callback.
void TExitSignals::Drain() {
    char bytes[16];
    bool any = false;
    while (::read(FState->ReadEnd, bytes, sizeof bytes) > 0)
        any = true;
    if (any && FOnSignal)
        FOnSignal();
}

#else

struct TExitSignals::TState {};

TExitSignals::TExitSignals(std::function<void()> AOnSignal, QObject* AParent)
    : QObject(AParent), FOnSignal(std::move(AOnSignal)) {}

TExitSignals::~TExitSignals() = default;

void TExitSignals::Drain() {}

#endif

void TExitSignals::SetOnSignal(std::function<void()> AOnSignal) {
    FOnSignal = std::move(AOnSignal);
}

} // namespace tessaro
