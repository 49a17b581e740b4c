/*
 * Sends table status reports to the simulated platform and checks the request, the rows in
 * zcd34.t_msg_log and the messages a window receives. Each test goes through Report, which fills a
 * thread, starts it and waits for its end, so the results can be read as soon as it returns. The
 * simulator, the message recorder and the log table keep their content within a test, so the loops
 * clear what they count before the next case.
 */
#include "SyncComposition.h"
#include "uMsgUtils.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

class TableStatusThreadTest : public SyncRoadFixture {
protected:
    static void Report(const QString& ADocType, const QString& AIds, int AResultCode,
                       const QString& AToken = {}, const QString& APostscript = {}, THandle AReplyTo = 0) {
        TTableStatusThread thread;
        thread.DocType = ADocType;
        thread.DocIds = AIds;
        thread.ResultCode = AResultCode;
        thread.AckToken = AToken;
        thread.Postscript = APostscript;
        thread.ReplyHandle = AReplyTo;
        thread.Start();
        // The thread is a local object, so it has to end before this scope does. A failed ASSERT
        // leaves only Report; the calling test goes on.
        ASSERT_TRUE(thread.wait(30000));
    }
    /// The refresh messages sent to the waiting window, as "W/L".
    QStringList Replies() {
        QStringList replies;
        for (const auto& e : messages().Entries())
            if (e.message.Msg == WM_REFRESH_DATA && e.target == 77)
                replies << QString("%1/%2").arg(e.message.WParam).arg(e.message.LParam);
        return replies;
    }
};

TEST_F(TableStatusThreadTest, EachDocumentCodeReportsToItsPageWithTheFieldsInOrder) {
    // The spaces around sd and the small letters of yd must not change the page chosen.
    const struct {
        const char* code;
        const char* path;
        const char* idField;
        const char* logType;
    } cases[] = {
        {"XS", "/orderDone.html", "orderId", "orderDone"},
        {" sd ", "/orderDone.html", "orderId", "orderDone"},
        {"GR", "/allotDone.html", "allotId", "allotDone"},
        {"yd", "/allotDone.html", "allotId", "allotDone"},
        {"XT", "/rejectDone.html", "rejectId", "rejectDone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        sim().clearRequests();
        // XS and sd share the log type orderDone; without this delete the second of them would
        // count 2 rows instead of 1.
        Direct("delete from zcd34.t_msg_log");
        Report(c.code, "D1,D2", 1, "TOKEN-1");
        const auto requests = RequestsTo(c.path);
        ASSERT_EQ(requests.size(), 1u);
        QStringList names;
        for (const auto& part : requests[0].Parts)
            names << part.first;
        // Comparing the lists fixes the order as well, and postscript has its part although it is
        // empty here.
        EXPECT_EQ(names, (QStringList{c.idField, "resultCode", "postscript", "ackToken"}));
        EXPECT_EQ(Part(requests[0], c.idField), "D1,D2");
        EXPECT_EQ(Part(requests[0], "resultCode"), "1");
        EXPECT_EQ(Part(requests[0], "ackToken"), "TOKEN-1");
        EXPECT_TRUE(requests[0].Target.startsWith(QString(c.path) + "?userName=trader&password="));
        EXPECT_EQ(Count("select count(*) from zcd34.t_msg_log where message_type = '" +
                        std::string(c.logType) + "' and log_id like '" + c.logType + "(Return)%'"),
                  1);
    }
}

TEST_F(TableStatusThreadTest, OnlyAHandProcessedReportWithoutIdsStaysUnsent) {
    Report("GR", "  ", 2);
    EXPECT_EQ(sim().requestCount(), 0);
    Report("XS", "", 3);
    Report("XT", "", 1);
    // The count runs on from the first report: codes 3 and 1 add one request each despite empty
    // ids, giving 0 + 2.
    EXPECT_EQ(sim().requestCount(), 2);
}

TEST_F(TableStatusThreadTest, APostscriptTravelsInUtf8) {
    Report("XS", "O1", 4, {}, QStringLiteral("数量不符: 第二行"));
    const auto requests = RequestsTo("/orderDone.html");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Parts[2].second, QStringLiteral("数量不符: 第二行").toUtf8());
    EXPECT_EQ(Part(requests[0], "resultCode"), "4");
}

TEST_F(TableStatusThreadTest, AWaitingWindowLearnsTheOutcomeOnlyWhenAReplyCame) {
    const struct {
        const char* name;
        std::function<void(PlatformSimulator&)> arrange;
        QStringList replies;
        int logged;
    } cases[] = {
        {"accepted", [](PlatformSimulator&) {}, {"10/1"}, 1},
        {"refused",
         [](PlatformSimulator& s) {
             // A refusal is still a reply, so it is logged and the window gets 10/0, unlike HTTP
             // 500, where nothing is logged or sent.
             s.setUrlReply("/orderDone.html",
                           "<message><head successful=\"0\" errorCode=\"9\"/><body/></message>");
         },
         {"10/0"},
         1},
        {"HTTP 500",
         [](PlatformSimulator& s) { s.injectFault(TFault::Http500, 5, "/orderDone.html"); },
         {},
         0},
        {"offline", [](PlatformSimulator&) { FInternetState = false; }, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages().Clear();
        Direct("delete from zcd34.t_msg_log");
        c.arrange(sim());
        Report("XS", "O1", 4, {}, "错", 77);
        // The connection flag and the canned reply outlive a case and are put back, or a refusal
        // would carry over into the next one.
        FInternetState = true;
        sim().setUrlReply("/orderDone.html", AcceptedReply());
        EXPECT_EQ(Replies(), c.replies);
        EXPECT_EQ(Count("select count(*) from zcd34.t_msg_log where message_type = 'orderDone'"), c.logged);
    }
}

} // namespace
} // namespace tessaro::test
