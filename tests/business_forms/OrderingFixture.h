#pragma once

#include "Dataset.h"
#include "ErpDBFixture.h"
#include "PlatformFixture.h"
#include "boxes/MsgBoxUtils.h"
#include "threads/BaseThread.h"
#include "threads/QtWindowMessageDispatcher.h"

#include <QApplication>
#include <QElapsedTimer>
#include <functional>
#include <memory>

namespace tessaro::test {

/// The local schema on the test cluster, the real console against a test platform, the window-message
/// dispatcher over the registry and boxes answered through the seam (confirmed unless a test says
/// otherwise).
class OrderingTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        if (IsSkipped())
            return;
        platform = std::make_unique<PlatformFixture>();
        savedUser = LogInUserName;
        LogInUserName = QStringLiteral("trader");
        SetWindowMessageDispatcher(std::make_shared<TQtWindowMessageDispatcher>());
        boxes = std::make_unique<TMsgBoxAnswers>([this](const TMsgBoxRecord& ABox) { return Answer(ABox); });
    }
    void TearDown() override {
        ActiveThreadList.StopAllAndWait(10000);
        ActiveThreadList.Purge();
        boxes.reset();
        SetWindowMessageDispatcher(nullptr);
        platform.reset();
        LogInUserName = savedUser;
        ErpDBFixture::TearDown();
    }

    PlatformSimulator& sim() { return platform->sim; }

    /// Waits, serving events, until the condition holds (at most AMilliseconds).
    static bool WaitFor(const std::function<bool()>& ACondition, int AMilliseconds = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (!ACondition() && timer.elapsed() < AMilliseconds)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return ACondition();
    }
    /// Serves events for AMilliseconds.
    static void Pump(int AMilliseconds) {
        WaitFor([] { return false; }, AMilliseconds);
    }
    /// The texts of the boxes shown so far.
    QStringList Texts() const {
        QStringList texts;
        for (const TMsgBoxRecord& box : boxes->Records())
            texts << box.Text;
        return texts;
    }
    /// Requests the platform received at the path.
    int Requests(const QString& APath) const {
        int count = 0;
        for (const TRecordedRequest& r : platform->sim.requests())
            if (r.Path == APath)
                ++count;
        return count;
    }

    std::function<int(const TMsgBoxRecord&)> answer;
    int Answer(const TMsgBoxRecord& ABox) { return answer ? answer(ABox) : 6; }

    std::unique_ptr<PlatformFixture> platform;
    std::unique_ptr<TMsgBoxAnswers> boxes;
    QString savedUser;
};

} // namespace tessaro::test
