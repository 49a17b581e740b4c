/*
 * Runs the real main window in tests while holding back its background work. SetUp prepares the
 * account, database and form registries; the first Main() call then builds the window and swaps
 * its thread starter and job controller factory for recorders. What the window asks for lands in
 * started and in func_->Calls, while Page() and Send() drive it through its web page and its
 * window messages.
 */
#pragma once

#include "Clock.h"
#include "FormRegistry.h"
#include "LogInFixture.h"
#include "MsgCautionThread.h"
#include "NavigatePage.h"
#include "fmMainForm.h"
#include "fmUpOrLoadFunction.h"
#include "forms/QVPageControl.h"
#include "threads/QtWindowMessageDispatcher.h"
#include "uMsgUtils.h"
#include "uThreadUtils.h"

#include <QEventLoop>
#include <QWebEnginePage>

namespace tessaro::test {

/// A job controller that only counts the launches the window asks for.
class TRecordingMainFormFunc : public TMainFormFunc {
public:
    using TMainFormFunc::TMainFormFunc;
    void AutoUpStock() override { Calls << QStringLiteral("AutoUpStock"); }
    void AutoUpBook() override { Calls << QStringLiteral("AutoUpBook"); }
    void AutoUpSaleData() override { Calls << QStringLiteral("AutoUpSaleData"); }
    void AutoStandBookISBN() override { Calls << QStringLiteral("AutoStandBookISBN"); }
    void AutoSynCompanyInfo() override { Calls << QStringLiteral("AutoSynCompanyInfo"); }
    void AutoLoadMsgCaution() override { Calls << QStringLiteral("AutoLoadMsgCaution"); }
    void AutoUpBookType() override { Calls << QStringLiteral("AutoUpBookType"); }
    void AutoUpLimitBook() override { Calls << QStringLiteral("AutoUpLimitBook"); }
    void AutoUpBookByJH() override { Calls << QStringLiteral("AutoUpBookByJH"); }
    // Names in call order; a job launched twice appears twice.
    QStringList Calls;
};

/// The main window over the program's composition: the threads it would start are kept, not started,
/// and its job controller records what it is asked for.
class MainFormFixture : public LogInFixture {
protected:
    void SetUp() override {
        LogInFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so this one must stop by
        // itself before it uses m_db.
        if (IsSkipped())
            return;
        LogInUserName = QStringLiteral("admin");
        SetAccount("2", "2");
        // The company's local database, which the forms read.
        m_db->createLocalSchema(TestDatabase::LocalMode::OwnSchema, "ZCD34");
        UseDatabase(QString::fromStdString(m_db->name()));
        DBConnManager = std::make_unique<TDBConnManager>();
        RegisterAllForms(TfrmMainForm::FormRegistry());
        RegisterAllModals(TfrmMainForm::ModalRegistry());
        IsCheckUpdate = true;
    }
    void TearDown() override {
        // The window goes first, while the clock and registries are still in place.
        main.reset();
        // The installed clock captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        Clock::SetNow({});
        TfrmMainForm::FormRegistry().clear();
        TfrmMainForm::ModalRegistry().clear();
        LogInFixture::TearDown();
    }
    /// The logged-in account's company type and peer-to-peer flag.
    static void SetAccount(const QString& ACompanyType, const QString& AIsP2P) {
        TLogInInfo info;
        info.companyId = QStringLiteral("AB12CD34");
        info.companyType = ACompanyType;
        info.userId = QStringLiteral("U1");
        info.isP2P = AIsP2P;
        ChangeLogInInfo(info);
    }
    // Builds the window once and returns the same one afterwards. Pass false to reach it before it
    // is shown; the helpers below call Main() with the default and so show it.
    TfrmMainForm& Main(bool AShow = true) {
        if (!main) {
            // Reads now on each call, so a test can move the time by assigning to it.
            Clock::SetNow([this] { return now; });
            main = std::make_unique<TfrmMainForm>(Console());
            main->StartJobThread = [this](std::unique_ptr<TBaseThread> AThread) {
                started.push_back(std::move(AThread));
            };
            main->CreateMainFormFunc = [this](QObject* AOwner) {
                auto* func = new TRecordingMainFormFunc(AOwner);
                func_ = func;
                return func;
            };
        }
        if (AShow && !main->isVisible()) {
            main->show();
            // Tests run the timers' handlers themselves.
            if (stopTimers)
                for (QTimer* timer : main->Timers())
                    timer->stop();
            // Runs after the timers are stopped, so with stopTimers set no timeout fires here.
            QApplication::processEvents();
        }
        return *main;
    }
    /// The job threads the window started, in order.
    std::vector<TAutoUpOrLoadThread*> JobThreads() const {
        // The pointers are borrowed: started keeps ownership.
        std::vector<TAutoUpOrLoadThread*> jobs;
        for (const auto& thread : started)
            if (auto* job = dynamic_cast<TAutoUpOrLoadThread*>(thread.get()))
                jobs.push_back(job);
        return jobs;
    }
    bool WaitForPage() {
        return QTest::qWaitFor([this] { return Main().NavigatePage().Loaded(); }, 60000);
    }
    /// The value of a script expression in the page.
    QVariant Page(const QString& AScript) {
        // The script's answer arrives through a callback, so a local event loop waits for it. With
        // no answer in 30 seconds the result is an invalid QVariant.
        QVariant result;
        bool done = false;
        QEventLoop loop;
        Main().NavigatePage().page()->runJavaScript(AScript, [&](const QVariant& AValue) {
            result = AValue;
            done = true;
            loop.quit();
        });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        // A quit before exec has no effect, so an answer already received must skip the loop or it
        // would wait for the timeout.
        if (!done)
            loop.exec();
        return result;
    }
    QString Shown(const QString& AKey) { return Page("countOf(" + PageKey(AKey) + ")").toString(); }
    static QString PageKey(const QString& AKey) { return "'" + AKey + "'"; }
    qintptr Send(const TWindowMessage& AMessage) { return SendWindowMessage(Main().Handle(), AMessage); }

    // Read when Main() shows the window, so change it before that.
    bool stopTimers = true;
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    std::unique_ptr<TfrmMainForm> main;
    std::vector<std::unique_ptr<TBaseThread>> started;
    // Becomes null by itself when the controller is destroyed.
    QPointer<TRecordingMainFormFunc> func_;
};

} // namespace tessaro::test
