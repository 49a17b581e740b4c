/*
 * Checks how messages travel between threads to registered windows. A window registers a handler
 * and receives a handle; posts and sends to that handle pass through the installed dispatcher, and
 * the handler runs on the GUI thread, which is the test's own thread. That thread must therefore
 * process events while a worker waits for an answer. The dispatcher, the page control and the main
 * handle are global, so they are set up and cleared around the tests.
 */
#include "desktop/uFunctionUitls_Desktop.h"
#include "threads/BaseThread.h"
#include "threads/MainFormBase.h"
#include "threads/QtWindowMessageDispatcher.h"
#include "threads/WindowRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace tessaro::test {
namespace {

/// A tab strip in its simplest form: its pages in order.
class PageHost : public QObject, public TFormHost {
public:
    QList<QObject*> FormPages() const override { return pages; }
    QList<QObject*> pages;
};

class WindowMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these
        // must outlive SetUp.
        static int argc = 1;
        static char arg0[] = "WindowMessagesTest";
        static char* argv[] = {arg0, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        dispatcher = std::make_shared<TQtWindowMessageDispatcher>();
        SetWindowMessageDispatcher(dispatcher);
    }
    void TearDown() override {
        // The globals are cleared before the application goes, so that the next test finds neither
        // this dispatcher nor a pointer to a page host that was a local of the finished test.
        SetWindowMessageDispatcher(nullptr);
        dispatcher.reset();
        MainFormInfo.PageControl = nullptr;
        app.reset();
    }
    /// Processes events until the future is ready (at most 10 s); its value.
    template <class T> T serveUntil(std::future<T>& result) {
        QElapsedTimer clock;
        clock.start();
        // The short wait alternates with event processing because the handler that completes the
        // future runs on this thread. A plain get() would block the very thread the worker is
        // waiting for.
        while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
               clock.elapsed() < 10000)
            QCoreApplication::processEvents();
        EXPECT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        return result.get();
    }

    std::unique_ptr<QCoreApplication> app;
    std::shared_ptr<TQtWindowMessageDispatcher> dispatcher;
};

TEST_F(WindowMessagesTest, HandlesAreNonZeroAndNeverReused) {
    QObject a;
    const THandle first = WindowRegistry().Register(&a, {});
    // The first handle is released before the second is requested, so a registry that handed out
    // free numbers again would fail here.
    WindowRegistry().Unregister(first);
    QObject b;
    const THandle second = WindowRegistry().Register(&b, {});
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);
    EXPECT_FALSE(WindowRegistry().IsRegistered(first));
    EXPECT_EQ(WindowRegistry().HandleOf(&b), second);
}

TEST_F(WindowMessagesTest, AWorkersPostArrivesOnTheGuiThread) {
    QObject window;
    std::promise<std::pair<unsigned, bool>> arrived;
    const THandle handle = WindowRegistry().Register(&window, [&](const TWindowMessage& m) {
        arrived.set_value({m.Msg, QThread::currentThread() == app->thread()});
        return qintptr(0);
    });
    auto result = arrived.get_future();
    std::thread worker([handle] { PostWindowMessage(handle, 0x8000 + 209, 7, 0); });
    // The join comes before any events are processed, so it returns only if a post does not wait
    // for its receiver. The handler then runs inside serveUntil.
    worker.join();
    const auto [msg, onGui] = serveUntil(result);
    EXPECT_EQ(msg, 0x8000u + 209);
    EXPECT_TRUE(onGui);
}

TEST_F(WindowMessagesTest, AWorkersSendReturnsTheReceiversResult) {
    QObject window;
    const THandle handle = WindowRegistry().Register(&window, [&](const TWindowMessage& m) {
        // The result proves both thread and content: 20 × 2 plus the two characters of the text
        // makes 42, and a call on the wrong thread would give -1.
        return QThread::currentThread() == app->thread() ? m.WParam * 2 + m.LText.value_or("").size() : -1;
    });
    auto result = std::async(std::launch::async, [handle] {
        TWindowMessage m;
        m.Msg = 0x8000 + 273;
        m.WParam = 20;
        m.LText = QStringLiteral("错误");
        return SendWindowMessage(handle, m);
    });
    EXPECT_EQ(serveUntil(result), 42);
    // On the GUI thread the call is direct.
    EXPECT_EQ(SendWindowMessage(handle, TWindowMessage{1, 5, 0, {}, {}}), 10);
}

TEST_F(WindowMessagesTest, UndeliverableSendsGiveZeroWithoutHanging) {
    struct Case {
        const char* name;
        // Runs on the GUI thread while the worker may be waiting; returns the target handle.
        std::function<THandle(std::unique_ptr<QObject>&, TQtWindowMessageDispatcher&)> before;
        // Runs on the GUI thread once the worker has had time to enter its send.
        std::function<void(std::unique_ptr<QObject>&, TQtWindowMessageDispatcher&)> during;
    };
    const auto registered = [](std::unique_ptr<QObject>& w, TQtWindowMessageDispatcher&) {
        // The handler would answer 99, so the expected 0 shows that its result never reached the
        // sender.
        return WindowRegistry().Register(w.get(), [](const TWindowMessage&) { return qintptr(99); });
    };
    const Case cases[] = {
        {"handle 0", [](auto&, auto&) { return THandle(0); }, [](auto&, auto&) {}},
        {"unknown handle", [](auto&, auto&) { return THandle(0x7fffffff); }, [](auto&, auto&) {}},
        {"window destroyed during the wait", registered, [](auto& w, auto&) { w.reset(); }},
        {"shutdown begins during the wait", registered, [](auto&, auto& d) { d.BeginShutdown(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<QObject>();
        // Each case has its own dispatcher, because BeginShutdown in the last one must not affect
        // the fixture's dispatcher, which is put back at the end of the round.
        auto own = std::make_shared<TQtWindowMessageDispatcher>();
        SetWindowMessageDispatcher(own);
        const THandle target = c.before(window, *own);
        std::atomic<bool> sending{false};
        auto result = std::async(std::launch::async, [&] {
            sending = true;
            return SendWindowMessage(target, TWindowMessage{1, 0, 0, {}, {}});
        });
        while (!sending)
            std::this_thread::yield();
        // The flag is set just before the send, so it does not prove that the worker is waiting
        // yet; the pause gives it time to get there.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        c.during(window, *own);
        // No events are processed during this wait. The worker must be released by the window's
        // destruction or by the shutdown itself, not by a handler that runs late.
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(result.get(), 0);
        // Nothing left behind reaches the window later.
        QCoreApplication::processEvents();
        SetWindowMessageDispatcher(dispatcher);
    }
}

// The form is found by object name, either as a page or at a deeper level below one: here it is a
// grandchild of the container page. An unknown name gives 0.
TEST_F(WindowMessagesTest, SendByFormNameReachesAFormInsideAContainerPage) {
    PageHost host;
    QObject plainPage;
    plainPage.setObjectName("frmLoadOrder");
    QObject containerPage;
    containerPage.setObjectName("frmReturnHost");
    QObject inner(&containerPage);
    QObject deeper(&inner);
    deeper.setObjectName("frmPDAReturnAck");
    host.pages = {&plainPage, &containerPage};
    MainFormInfo.PageControl = &host;
    WindowRegistry().Register(&plainPage, [](const TWindowMessage& m) { return m.WParam + 1; });
    WindowRegistry().Register(&deeper, [](const TWindowMessage& m) {
        // Answers 5 only if the text arrived intact, so the result also checks the string
        // parameter.
        return m.LText.value_or("") == "key" ? qintptr(5) : qintptr(-1);
    });

    EXPECT_EQ(SendMessageByFormName("frmLoadOrder", 0x8000 + 249, 10, ""), 11);
    EXPECT_EQ(SendMessageByFormName("frmPDAReturnAck", 0x8000 + 249, 0, "key"), 5);
    EXPECT_EQ(SendMessageByFormName("frmNotOpen", 0x8000 + 249, 0, ""), 0);
    auto fromWorker = std::async(
        std::launch::async, [] { return SendMessageByFormName("frmPDAReturnAck", 0x8000 + 249, 0, "key"); });
    EXPECT_EQ(serveUntil(fromWorker), 5);
    MainFormInfo.PageControl = nullptr;
    // The page is still registered, but without a page control there is nothing to search by name.
    EXPECT_EQ(SendMessageByFormName("frmLoadOrder", 0x8000 + 249, 10, ""), 0);
}

/// A worker whose run sends one message to a window and records the answer.
class SendingThread : public TBaseThread {
public:
    explicit SendingThread(THandle target) : FTarget(target) {}
    // Starts at -1 so that a send that was never answered differs from one answered with 0.
    std::atomic<qintptr> answer{-1};
    std::atomic<bool> entered{false};

protected:
    void Run() override {
        entered = true;
        answer = SendWindowMessage(FTarget, TWindowMessage{1, 3, 0, {}, {}});
    }

private:
    THandle FTarget;
};

TEST_F(WindowMessagesTest, TheGuiThreadsWaitForAWorkerServesItsSend) {
    QObject window;
    const THandle handle =
        WindowRegistry().Register(&window, [](const TWindowMessage& m) { return m.WParam; });
    SendingThread thread(handle);
    thread.Start();
    // Waits until Run has begun, so that the termination request cannot come before the send is
    // reached.
    while (!thread.entered)
        std::this_thread::yield();
    // The worker waits for this thread's answer while this thread waits for the worker to end.
    // Both finish only because the wait serves incoming sends; a plain join would block them both.
    EXPECT_TRUE(thread.TerminateAndWaitFor(10000));
    EXPECT_EQ(thread.answer.load(), 3);
}

TEST_F(WindowMessagesTest, SettingTheMainHandlePublishesItTwice) {
    SetMainFormHandle(77);
    EXPECT_EQ(MainFormHandle.load(), 77u);
    EXPECT_EQ(MainFormInfo.Handle.load(), 77u);
    // Both handles outlive the test and TearDown does not touch them, so they are reset here.
    SetMainFormHandle(0);
}

} // namespace
} // namespace tessaro::test
