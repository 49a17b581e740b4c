/*
 * Runs the demo through its real main window, from the automatic login to the counters drawn on
 * the navigation page. StartProgram logs in, creates the window and waits for the page; Tick then
 * moves a test-owned clock and calls the scheduler's handler directly, so no test waits for real
 * intervals. Results are checked in three places: the ERP tables, the reports recorded by the demo
 * platform, and the counters held by the window and shown by the page. The run also leaves a
 * screenshot in the gallery folder.
 */
#include "Clock.h"
#include "DemoFixture.h"
#include "NavigatePage.h"
#include "ProgramBody.h"
#include "boxes/MsgBoxUtils.h"
#include "fmLogInForm.h"
#include "fmMainForm.h"
#include "platform/uClientComUtils.h"
#include "uMainWindowShooter.h"
#include "uMsgUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

namespace tessaro::test {
namespace {

/// The demo as the program runs it: the automatic login, then the main window with its page and its
/// scheduler on a clock the test moves.
class DemoMainWindowTest : public DemoFixture {
protected:
    void TearDown() override {
        // The window was created from the composition, so it goes before the base class destroys
        // that. The clock function captures this fixture and is removed for the same reason.
        window.reset();
        Clock::SetNow({});
        DemoFixture::TearDown();
    }

    void StartProgram() {
        {
            // The inner block destroys the login form and its timer before the main window is
            // created.
            const auto login = NewForm<TfrmLogInForm>(composition->Console());
            QTimer giveUp;
            giveUp.setSingleShot(true);
            // Ends a login that hangs: exec() then returns 7 and the assertion fails, where it
            // would otherwise block for good.
            QObject::connect(&giveUp, &QTimer::timeout, login.get(), [&] { login->done(7); });
            giveUp.start(60000);
            ASSERT_EQ(login->exec(), 6);
        }
        WaitForWorkers();
        window = CreateMainForm(*composition);
        main = dynamic_cast<TfrmMainForm*>(window.get());
        ASSERT_NE(main, nullptr);
        // The function reads the member at each call, so changing now is enough to move the
        // program's time.
        Clock::SetNow([this] { return now; });
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return main->NavigatePage().Loaded(); }, 60000));
    }
    /// One tick of the scheduler once the clock is past the demo's one-minute intervals.
    void Tick() {
        // One second more than a minute: from 12:00:00 the clock goes to 12:01:01, past a
        // one-minute interval.
        now = now.addSecs(61);
        main->tmrScanTimer();
        WaitForWorkers();
        QTest::qWait(500); // the posted counters
    }
    /// A counter as the page shows it.
    QString PageCount(const QString& AKey) {
        // A text no counter can show, so a missing answer is not mistaken for an empty counter.
        QString shown = QStringLiteral("<no answer>");
        bool answered = false;
        main->NavigatePage().page()->runJavaScript(
            QStringLiteral("countOf('%1')").arg(AKey), [&](const QVariant& AValue) {
                shown = AValue.isNull() ? QString() : AValue.toString();
                answered = true;
            });
        // The script's answer arrives asynchronously through the event loop, which this wait keeps
        // running.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000)) << AKey.toStdString();
        return shown;
    }
    long long ErpDocuments() const {
        return Count("select count(*) from yw_px where memo like 'Tessaro数据%'") +
               Count("select count(*) from yw_jh where memo like 'Tessaro数据%'");
    }
    // Counts requests and not ids: one report naming two orders adds one. Requests with an
    // ackToken are left out.
    int CreationReports() const {
        int reports = 0;
        for (const char* path : {"/orderDone.html", "/allotDone.html", "/rejectDone.html"})
            for (const auto& r : platform->Server().requestsTo(path))
                if (Part(r, "resultCode") == "1" && Part(r, "ackToken").isEmpty())
                    ++reports;
        return reports;
    }

    TMsgBoxAnswers boxes;
    QDateTime now = QDateTime::currentDateTime();
    std::unique_ptr<QWidget> window;
    // Points into the object owned by window and is valid only as long as that is.
    TfrmMainForm* main = nullptr;
};

TEST_F(DemoMainWindowTest, TheDemoRunsItsRoadAndThePageShowsWhatIsLeft) {
    StartProgram();
    EXPECT_EQ(MainFormHandle.load(), main->Handle());
    EXPECT_EQ(LogInInfo.companyId, platform->Account().CompanyID);
    // At showing the platform's message counters announce the three batches, which are fetched at once.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const QStringList pending = platform->PendingBatches();
            return !pending.contains("order") && !pending.contains("allot") && !pending.contains("reject");
        },
        60000))
        << platform->PendingBatches().join(',').toStdString();
    WaitForWorkers();
    // Fetching the batches creates no documents yet; that is left to the scheduler's tick.
    EXPECT_EQ(ErpDocuments(), 0);

    Tick();
    EXPECT_EQ(Count("select count(*) from yw_px where receipts_class in ('XS', 'SD') and memo like "
                    "'Tessaro数据%'"),
              2);
    EXPECT_EQ(Count("select count(*) from yw_jh where memo like 'Tessaro数据%'"), 1);
    EXPECT_EQ(Count("select count(*) from yw_px where receipts_class = 'XT' and memo like 'Tessaro数据%'"),
              1);
    EXPECT_EQ(CreationReports(), 3) << "one report with code 1 per kind";

    main->GetNoMatchCountAutoThread(); // the count timer's pass
    WaitForWorkers();
    QTest::qWait(500);
    const struct {
        const char* key;
        unsigned msg;
        const char* shown;
    } counters[] = {{"frmLoadOrder", WM_ORDER_COUNT, "2"},
                    {"ClientInfo", WM_CLIENT_NOMATCH_COUNT, "1"},
                    {"SupplierInfo", WM_SUPPLIER_NOMATCH_COUNT, "0"},
                    {"frmLoadRation", WM_RATION_COUNT, "0"},
                    {"frmPXTH", WM_TH_COUNT, "0"}};
    for (const auto& c : counters) {
        EXPECT_EQ(main->Counter(c.msg), QString::fromLatin1(c.shown).toInt()) << c.key;
        const QString shown = PageCount(QString::fromLatin1(c.key));
        // The page may show nothing for a counter of zero; any other value must match exactly.
        EXPECT_TRUE(shown == QLatin1String(c.shown) || (shown.isEmpty() && *c.shown == '0'))
            << c.key << " shows " << shown.toStdString();
    }

    TMainWindowShooter shooter(*window, QStringLiteral(TESSARO_DEMO_GALLERY_DIR));
    const QString picture = shooter.Shoot();
    ASSERT_FALSE(picture.isEmpty());
    // QFile::rename does not overwrite, so the picture of an earlier run has to go first.
    QFile::remove(QStringLiteral(TESSARO_DEMO_GALLERY_DIR "/demo-main-window.png"));
    ASSERT_TRUE(QFile::rename(picture, QStringLiteral(TESSARO_DEMO_GALLERY_DIR "/demo-main-window.png")));

    // Taken before the second tick, so that any repeated document or report shows up as a
    // difference.
    const long long created = ErpDocuments();
    const int reports = CreationReports();
    Tick();
    EXPECT_EQ(ErpDocuments(), created) << "the next tick creates nothing twice";
    EXPECT_EQ(CreationReports(), reports);
    EXPECT_TRUE(platform->Server().unhandled().empty())
        << platform->Server().unhandled().front().toStdString();
    // The run should raise no message box; each one recorded is reported with its text, without
    // stopping at the first.
    for (const TMsgBoxRecord& box : boxes.Records())
        ADD_FAILURE() << "message box: " << box.Text.toStdString();
}

} // namespace
} // namespace tessaro::test
