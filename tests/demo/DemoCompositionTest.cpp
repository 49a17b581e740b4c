#include "DemoFixture.h"
#include "RecordingDispatcher.h"
#include "boxes/MsgBoxUtils.h"
#include "business/BaseInfoUtils.h"
#include "fmLogInForm.h"
#include "fmUpOrLoadFunction.h"
#include "platform/uClientComUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "threads/BaseThread.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"
#include "uThreadUtils_AutoUpOrLoad.h"

#include <QElapsedTimer>
#include <QTimer>
#include <memory>

namespace tessaro::test {
namespace {

constexpr THandle kMainWindow = 4343;

/// The demo before its main window: the login runs by itself from the parameter file, then the job
/// controller and the job thread do what the scheduler's first tick starts.
class DemoCompositionTest : public DemoFixture {
protected:
    /// Shows the login and waits for its automatic login; the modal result. A message box ends the wait.
    int AutoLogIn() {
        const auto login = NewForm<TfrmLogInForm>(composition->Console());
        QElapsedTimer clock;
        clock.start();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, login.get(), [&] {
            if (!boxes.Records().empty() || clock.elapsed() > 60000)
                login->done(7);
        });
        watch.start(50);
        return login->exec();
    }

    /// One scheduler tick with every demo job due: one job thread with the due switches, then the stock
    /// launcher; waits for them and the reports they started.
    void SchedulerTick() {
        auto job = std::make_unique<TAutoUpOrLoadThread>();
        job->Options.IsLoadOrderTable = job->Options.IsLoadRationTable = job->Options.IsLoadTHTable = true;
        job->Options.IsLoadOrderData = job->Options.IsLoadRationData = job->Options.IsLoadTHData = true;
        job->Options.IsNotifyOrderData = job->Options.IsNotifyRationData = job->Options.IsNotifyTHData = true;
        job->Options.IsUpPXTable = job->Options.IsUpTHTable = job->Options.IsUpOrderTable = true;
        ASSERT_NE(ActiveThreadList.Launch(std::move(job)), nullptr);
        controller->AutoUpStock();
        WaitForWorkers();
    }

    long long ErpDocuments() const {
        return Count("select count(*) from yw_px where memo like 'Tessaro数据%'") +
               Count("select count(*) from yw_jh where memo like 'Tessaro数据%'");
    }

    /// The ids reported with a result code, over every report to the path.
    QStringList Reported(const QString& APath, const QString& AIdField, const QString& ACode) const {
        QStringList ids;
        for (const auto& r : platform->Server().requestsTo(APath))
            if (Part(r, "resultCode") == ACode && Part(r, "ackToken").isEmpty())
                ids << Part(r, AIdField).split(u',', Qt::SkipEmptyParts);
        ids.sort();
        return ids;
    }

    /// The full count pass of the count timer; the posted counters are read with Posted().
    void CountingPass() {
        recording->Clear();
        ASSERT_NE(ActiveThreadList.Launch(
                      std::make_unique<TAutoUpOrLoadThread>(TAutoUpOrLoadOptions{.IsGetDealInfo = true})),
                  nullptr);
        WaitForWorkers();
    }
    /// The last value posted to the main window with the counter message; -1 when none was.
    int Posted(unsigned AMsg) const {
        int value = -1;
        for (const auto& e : recording->Entries())
            if (e.kind == RecordingDispatcher::Kind::Post && e.message.Msg == AMsg && e.target == kMainWindow)
                value = static_cast<int>(e.message.WParam);
        return value;
    }
    /// Logs in and stands where the shown main window stands: its handle, the open navigation gate, the
    /// job controller and the passed settings check.
    void LogInAsTheWindowWould() {
        ASSERT_EQ(AutoLogIn(), 6);
        WaitForWorkers();
        recording = std::make_shared<RecordingDispatcher>();
        SetWindowMessageDispatcher(recording);
        SetMainFormHandle(kMainWindow);
        hMutex.Open();
        controller = std::make_unique<TMainFormFunc>();
        // The seed holds the station and the operator the settings check asks for.
        ASSERT_TRUE(OtherSetinfo->CheckOtherSet()) << OtherSetinfo->CheckMessage.toStdString();
    }
    void TearDown() override {
        controller.reset();
        if (recording) {
            hMutex.Close();
            SetWindowMessageDispatcher(nullptr);
        }
        recording.reset();
        DemoFixture::TearDown();
    }

    TMsgBoxAnswers boxes;
    std::shared_ptr<RecordingDispatcher> recording;
    std::unique_ptr<TMainFormFunc> controller;
};

TEST_F(DemoCompositionTest, TheAutomaticLoginBindsTheDemoAccountWithoutAsking) {
    ASSERT_EQ(AutoLogIn(), 6);
    WaitForWorkers();
    EXPECT_EQ(LogInInfo.companyId, platform->Account().CompanyID);
    EXPECT_EQ(LogInInfo.companyType, "2");
    EXPECT_EQ(CurrentSessionID(), "DEMO-SESSION-0001");
    EXPECT_TRUE(boxes.Records().empty()) << boxes.Records().front().Text.toStdString();
    EXPECT_EQ(platform->Server().requestsTo("user.logon").size(), 1u);
    EXPECT_EQ(Scalar(std::string("select string_agg(setvalue, ',') from ") + kLocal +
                     ".kx_otherset where setname = 'ErpCompanyID'"),
              platform->Account().CompanyID.toStdString())
        << "bound once, to the demo company";
    EXPECT_TRUE(platform->Server().unhandled().empty())
        << platform->Server().unhandled().front().toStdString();
}

TEST_F(DemoCompositionTest, AWrongPasswordIsRefusedByTheDemoPlatform) {
    WriteParamValues(u"LogIn", {{"PassWord", "not-the-password"}});
    EXPECT_EQ(AutoLogIn(), 7);
    EXPECT_TRUE(CurrentSessionID().isEmpty());
    ASSERT_FALSE(boxes.Records().empty());
    EXPECT_TRUE(boxes.Records().front().Text.contains(QStringLiteral("用户名或密码错误")))
        << boxes.Records().front().Text.toStdString();
}

TEST_F(DemoCompositionTest, TheFirstTickCreatesTheMatchedDocumentsOnceAndReportsThem) {
    LogInAsTheWindowWould();
    SchedulerTick();
    SchedulerTick(); // downloads are created on the tick after they arrived
    const std::string local = kLocal;
    EXPECT_EQ(
        Scalar("select string_agg(order_id || ':' || state || isclient || isbook, ',' order by order_id) "
               "from " +
               local + ".kx_receive_order"),
        "DO1001:200,DO1002:200,DO1003:010,DO1004:001");
    EXPECT_EQ(Scalar("select string_agg(allot_id || ':' || state, ',') from " + local + ".kx_receive_allot"),
              "DA2001:2");
    EXPECT_EQ(
        Scalar("select string_agg(reject_id || ':' || state, ',') from " + local + ".kx_receive_reject"),
        "DT3001:2");
    EXPECT_EQ(
        Count("select count(*) from yw_px where receipts_class in ('XS', 'SD') and memo like 'Tessaro数据%'"),
        2);
    EXPECT_EQ(Count("select count(*) from yw_jh where memo like 'Tessaro数据%'"), 1);
    EXPECT_EQ(Count("select count(*) from yw_px where receipts_class = 'XT' and memo like 'Tessaro数据%'"),
              1);
    EXPECT_EQ(Reported("/orderDone.html", "orderId", "1"), (QStringList{"DO1001", "DO1002"}));
    EXPECT_EQ(Reported("/allotDone.html", "allotId", "1"), QStringList{"DA2001"});
    EXPECT_EQ(Reported("/rejectDone.html", "rejectId", "1"), QStringList{"DT3001"});
    EXPECT_EQ(platform->PendingBatches(), QStringList{"books"}) << "every received batch acknowledged";

    CountingPass();
    EXPECT_EQ(Posted(WM_ORDER_COUNT), 2) << "the unmapped client's order and the unknown book's";
    EXPECT_EQ(Posted(WM_CLIENT_NOMATCH_COUNT), 1);
    EXPECT_EQ(Posted(WM_SUPPLIER_NOMATCH_COUNT), 0);
    EXPECT_EQ(Posted(WM_RATION_COUNT), 0);
    EXPECT_EQ(Posted(WM_TH_COUNT), 0);

    const long long created = ErpDocuments();
    platform->Server().clearRequests();
    SchedulerTick();
    EXPECT_EQ(ErpDocuments(), created) << "a second tick creates nothing twice";
    EXPECT_TRUE(Reported("/orderDone.html", "orderId", "1").isEmpty());
    EXPECT_TRUE(platform->Server().unhandled().empty())
        << platform->Server().unhandled().front().toStdString();
}

TEST_F(DemoCompositionTest, TheClientReturnBecomesASalesReturnOfNegativeQuantitiesAndMoney) {
    LogInAsTheWindowWould();
    SchedulerTick();
    SchedulerTick();
    const std::string xt = " from yw_px where receipts_class = 'XT' and memo like 'Tessaro数据%'";
    const std::string lines = " from yw_px_item where px_id in (select px_id" + xt + ")";
    ASSERT_EQ(Count("select count(*)" + xt), 1);
    ASSERT_EQ(Count("select count(*)" + lines), 1);
    EXPECT_EQ(Count("select count(*)" + lines + " and h_amount < 0 and listing_amount = -h_amount"), 1)
        << "the line returns its quantity; the listing keeps its size";
    EXPECT_EQ(Count("select count(*)" + xt + " and total_amount < 0 and total_money < 0 and real_money < 0"),
              1);
    // The platform's totals are the lines' money, so the header agrees with its lines in sign and size.
    EXPECT_EQ(Scalar("select (total_money = (select sum(h_price * h_amount)" + lines + "))::text" + xt),
              "true");
}

TEST_F(DemoCompositionTest, TheCatalogueIsDownloadedOnceAndItsUnknownBookReachesTheErp) {
    LogInAsTheWindowWould();
    controller->AutoLoadDownBook();
    WaitForWorkers();
    EXPECT_FALSE(platform->PendingBatches().contains("books")) << "the catalogue was acknowledged once";
    EXPECT_EQ(platform->Server().requestsTo("/book/download.html").size(), 2u) << "then it is empty";
    EXPECT_EQ(Count("select count(*) from db_product where h_isbn = '9787999000015'"), 1);
    EXPECT_TRUE(platform->Server().unhandled().empty())
        << platform->Server().unhandled().front().toStdString();
}

} // namespace
} // namespace tessaro::test
