/*
 * Checks the life of worker threads in ActiveThreadList: launching, refusing a duplicate caption,
 * stopping, leaving the list and logging an exception. ScriptThread runs a function supplied by
 * the test, and Gate holds threads at a known point so that the outcome does not hang on timing.
 * Many of those functions use the test's locals by reference, so the workers must have ended
 * before the locals go. TearDown clears the global stop flag and stops whatever is still listed. A
 * last test checks the password digest.
 */
#include "threads/BaseThread.h"

#include "LocalDBFixture.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"
#include "text/PassDigest.h"

#include <QCryptographicHash>
#include <atomic>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tessaro::test {
namespace {

/// A worker whose run is given by the test.
class ScriptThread : public TBaseThread {
public:
    explicit ScriptThread(const QString& caption, std::function<void(ScriptThread&)> run = {})
        : FRun(std::move(run)) {
        SetCaption(caption);
        SetName("ScriptThread");
    }

protected:
    void Run() override {
        // An empty std::function throws when called, so a worker launched without a script skips
        // the call and ends at once.
        if (FRun)
            FRun(*this);
    }

private:
    std::function<void(ScriptThread&)> FRun;
};

/// Opens when released; threads wait on it.
struct Gate {
    std::promise<void> promise;
    // Shared because several threads may wait on one gate. It must stay declared after the
    // promise, since members are initialised in declaration order and this one takes its future
    // from it.
    std::shared_future<void> future{promise.get_future().share()};
    // A promise can be set once, and a second call throws, so each gate serves for a single
    // opening.
    void open() { promise.set_value(); }
    void wait() const { future.wait(); }
};

class BaseThreadTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Cleared here as well as in the test, because a failed assertion can leave the body early
        // and the flag would then refuse launches in later tests.
        IsStopAllThread = false;
        EXPECT_TRUE(ActiveThreadList.StopAllAndWait(10000));
    }
};

TEST_F(BaseThreadTest, LaunchesAreRefusedWhileStopAllIsSetOrTheCaptionIsLive) {
    Gate gate;
    auto* running =
        ActiveThreadList.Launch(std::make_unique<ScriptThread>("上传库存", [&](auto&) { gate.wait(); }));
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(CheckThreadExists("上传库存"));
    // The first worker is still held at the gate, so its caption is in use and the launch answers
    // null.
    EXPECT_EQ(ActiveThreadList.Launch(std::make_unique<ScriptThread>("上传库存")), nullptr);

    // The caption the thread carries now is what counts.
    running->SetCaption("上传图书");
    EXPECT_EQ(ActiveThreadList.Launch(std::make_unique<ScriptThread>("上传图书")), nullptr);
    // The renamed worker no longer blocks its former caption, so this launch succeeds while that
    // worker is still running.
    EXPECT_NE(ActiveThreadList.Launch(std::make_unique<ScriptThread>("上传库存")), nullptr);

    IsStopAllThread = true;
    // No other worker carries this caption, so the refusal can come from the stop flag alone.
    EXPECT_EQ(ActiveThreadList.Launch(std::make_unique<ScriptThread>("下载订单")), nullptr);
    IsStopAllThread = false;
    gate.open();
    // The threads read this test's locals: they must be gone before it returns.
    while (ActiveThreadList.Count() > 0)
        QThread::msleep(1);
}

TEST_F(BaseThreadTest, TwoLaunchersNeverBothStartOneCaption) {
    // A race shows up in some interleavings and not in others, so the contest is repeated with
    // fresh gates.
    for (int round = 0; round < 20; ++round) {
        Gate go, release;
        std::atomic<int> started{0};
        auto launch = [&] {
            go.wait();
            return ActiveThreadList.Launch(std::make_unique<ScriptThread>("同步", [&](auto&) {
                ++started;
                // The winner stays alive until both launchers have their answer. If it could end
                // earlier, its caption would be free again and the second launch could rightly
                // succeed.
                release.wait();
            })) != nullptr;
        };
        // The async policy forces a real thread for each launcher. A deferred call would run
        // inside get(), one after the other, and there would be no contest.
        auto a = std::async(std::launch::async, launch);
        auto b = std::async(std::launch::async, launch);
        go.open();
        // One true and one false add up to 1. Both get() calls return before the gate below opens,
        // so neither launcher is still trying when the winner is let go.
        EXPECT_EQ(int(a.get()) + int(b.get()), 1);
        release.open();
        // The workers use started and release by reference, so the round may not end, nor the
        // counter be read, before the list is empty.
        while (ActiveThreadList.Count() > 0)
            QThread::msleep(1);
        EXPECT_EQ(started.load(), 1);
    }
}

TEST_F(BaseThreadTest, AFinishedThreadLeavesTheListAndItsCaptionIsFree) {
    auto* thread = ActiveThreadList.Launch(std::make_unique<ScriptThread>("一次"));
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(thread->wait(10000));
    // Checked without polling: by the time wait() returns, the thread must already be out of the
    // list.
    EXPECT_EQ(ActiveThreadList.Count(), 0);
    EXPECT_FALSE(CheckThreadExists("一次"));
    EXPECT_NE(ActiveThreadList.Launch(std::make_unique<ScriptThread>("一次")), nullptr);
}

TEST_F(BaseThreadTest, TerminationIsSeenBetweenSteps) {
    std::atomic<int> steps{0};
    Gate firstStep;
    auto* thread = ActiveThreadList.Launch(std::make_unique<ScriptThread>("步骤", [&](ScriptThread& self) {
        // Left alone, the loop would take at least five seconds, 1000 steps of 5 ms. A count below
        // 1000 therefore shows that the request was noticed between two steps.
        for (int i = 0; i < 1000 && !self.Terminated(); ++i) {
            ++steps;
            if (i == 0)
                firstStep.open();
            QThread::msleep(5);
        }
    }));
    ASSERT_NE(thread, nullptr);
    // Without this wait the stop could arrive before the first step, and the lower bound of 1
    // would depend on timing.
    firstStep.wait();
    EXPECT_TRUE(thread->TerminateAndWaitFor(10000));
    EXPECT_GE(steps.load(), 1);
    EXPECT_LT(steps.load(), 1000);
}

TEST_F(BaseThreadTest, TheExitWalkStopsEveryListedThread) {
    for (const char* caption : {"甲", "乙", "丙"})
        ASSERT_NE(ActiveThreadList.Launch(std::make_unique<ScriptThread>(caption,
                                                                         [](ScriptThread& self) {
                                                                             // This loop has no other way out, so the workers end
                                                                             // because StopAllAndWait asks them to.
                                                                             while (!self.Terminated())
                                                                                 QThread::msleep(2);
                                                                         })),
                  nullptr);
    EXPECT_EQ(ActiveThreadList.Snapshot().size(), 3u);
    EXPECT_TRUE(ActiveThreadList.StopAllAndWait(10000));
    EXPECT_EQ(ActiveThreadList.Count(), 0);
}

class BaseThreadLogTest : public LocalDBFixture {};

TEST_F(BaseThreadLogTest, AnExceptionInRunGivesOneErrorLogRowAndTheThreadEnds) {
    auto* thread = ActiveThreadList.Launch(
        std::make_unique<ScriptThread>("上传批销单", [](auto&) { throw std::runtime_error("网络中断"); }));
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(thread->wait(10000));
    // The row is found by the name given with SetName, while its title is the caption. It is read
    // straight after wait(), so the log entry must be written before the thread counts as
    // finished.
    const auto rows = DBAccess->OpenDataSet("SELECT * FROM " + DataTable->GetT_Error_LOG() +
                                            " WHERE MESSAGE_Type = 'ScriptThread'");
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_TRUE(rows->FieldByName("LOG_ID").AsString().startsWith("ScriptThread"));
    EXPECT_EQ(rows->FieldByName("MessageTitle").AsString(), "上传批销单");
    EXPECT_TRUE(rows->FieldByName("MESSAGE").AsString().contains("网络中断"));
    EXPECT_EQ(ActiveThreadList.Count(), 0);
}

TEST(PassDigestTest, IsTheSha1OfTheGbkBytes) {
    struct Case {
        QString text;
        QString digest;
    };
    // ASCII text has the same bytes in GBK and UTF-8, so "abc" would pass with either encoding.
    // The Chinese row is the one that tells them apart.
    const Case cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        // GBK bytes of "密码": C3 DC C2 EB.
        {"密码", QCryptographicHash::hash("\xC3\xDC\xC2\xEB", QCryptographicHash::Sha1).toHex()},
    };
    for (const auto& c : cases) {
        QString digest;
        getPass(c.text, digest);
        EXPECT_EQ(digest, c.digest) << c.text.toStdString();
    }
}

} // namespace
} // namespace tessaro::test
