/*
 * Tests the download of a user's client rights. TPruViewThread asks the simulated platform for the
 * user and, unless all clients are granted, for the client list page by page; it then replaces the
 * user's rows in KX_PurViewInfo and moves the RECEIVE_PurView_HW mark. GetPruviewCondition gives
 * the SQL condition that follows from these rights. SetUp stores an old row and an old mark, so a
 * test can tell a replaced state from an untouched one. FInternetState and LogInInfo are globals
 * that steer the thread, which is why TearDown puts them back.
 */
#include "PruViewThread.h"

#include "ApplicationConsole.h"
#include "ComUtils.h"
#include "Fixtures.h"
#include "LocalDBFixture.h"
#include "PlatformSimulator.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uFunctionUitls_Purview.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

namespace tessaro::test {
namespace {

// A well-formed answer that reports an error, so the call itself succeeds and the thread has to
// notice the failure in the content.
const QString kError = QStringLiteral("<error code=\"40\" message=\"参数错误\"/>");

class PruViewThreadTest : public LocalDBFixture {
protected:
    void SetUp() override {
        LocalDBFixture::SetUp();
        if (IsSkipped())
            return;
        FInternetState = true;
        console.SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
        console.SetWWW(sim.baseUrl());
        console.SetTimeouts({2000, 1});
        LogInInfo.userId = "U1";
        // U1 is the user logged in here, and its row is the one to be replaced. U2 is the control:
        // its row must survive each download.
        Direct("INSERT INTO zcd34.KX_PurViewInfo (UserID, COMPANY_ID, GrantAll) VALUES ('U1', 'OLD', '0'), "
               "('U2', 'P9', '0')");
        Direct("UPDATE zcd34.KX_CONTEXT_PARAM SET PARAM_VALUE = '2020-01-01 00:00:00' WHERE PARAM_NAME = "
               "'RECEIVE_PurView_HW'");
        // By default not all clients are granted, which makes the thread go on to the client
        // query.
        sim.setRouterReply("user.get", UserReply(false));
        sim.setRouterReply("user.client.query", readFixture("user-clients.xml"));
    }
    void TearDown() override {
        FInternetState = true;
        LogInInfo.userId.clear();
        LocalDBFixture::TearDown();
    }
    // The fixture file grants all clients, and the other variant is made by replacing text. If the
    // attribute were spelled differently in the file, the replacement would find nothing and both
    // variants would grant all.
    static QString UserReply(bool AGrantAll) {
        QString xml = readFixture("user-get.xml");
        return AGrantAll ? xml : xml.replace("isGrantedAll=\"true\"", "isGrantedAll=\"false\"");
    }
    // The assertion ends this helper but not the calling test, which goes on to its own checks
    // after a timeout.
    static void RunThread(int AMode = 0) {
        TPruViewThread thread(AMode);
        thread.Start();
        ASSERT_TRUE(thread.wait(30000));
    }
    // Reads through a session of its own and so sees committed rows only. Rows come as company and
    // flag, joined by commas, such as "P1/0,P2/0"; no rows give an empty string. A NULL company
    // would make the whole expression NULL and the read throw, so the "/1" of a full grant stands
    // for an empty company id.
    std::string Rows(const std::string& AUser) const {
        soci::session session(soci::postgresql, m_db->connectionString());
        soci::rowset<soci::row> rows = (session.prepare << "SELECT COMPANY_ID || '/' || GrantAll FROM "
                                                           "zcd34.KX_PurViewInfo WHERE UserID = '" +
                                                               AUser + "' ORDER BY 1");
        std::string all;
        for (const auto& row : rows)
            all += (all.empty() ? "" : ",") + row.get<std::string>(0);
        return all;
    }
    // The indicator lets a NULL mark be read as an empty string; without it the read would throw.
    std::string Mark() const {
        soci::session session(soci::postgresql, m_db->connectionString());
        std::string value;
        soci::indicator ind;
        session << "SELECT PARAM_VALUE FROM zcd34.KX_CONTEXT_PARAM WHERE PARAM_NAME = 'RECEIVE_PurView_HW'",
            soci::into(value, ind);
        return ind == soci::i_ok ? value : std::string();
    }

    long long NoRightsTold() const {
        soci::session session(soci::postgresql, m_db->connectionString());
        long long n = 0;
        session << "SELECT count(*) FROM zcd34.T_Error_LOG WHERE LOG_ID LIKE 'GetPruview%'", soci::into(n);
        return n;
    }

    // Members are destroyed in reverse order, so the console goes before the simulator whose
    // address it was given.
    PlatformSimulator sim;
    TApplicationConsole console;
};

TEST_F(PruViewThreadTest, TheUsersClientsReplaceItsRowsAndNameTheCondition) {
    RunThread();
    EXPECT_EQ(Rows("U1"), "P1/0");
    EXPECT_EQ(Rows("U2"), "P9/0") << "other users keep their rows";
    EXPECT_EQ(GetPruviewCondition("c.COMPANY_ID"), "c.COMPANY_ID in ('P1')");
    EXPECT_NE(Mark(), "2020-01-01 00:00:00");
    const auto requests = sim.requests();
    // One request for the user and one for the clients: a first page with fewer than 50 entries is
    // also the last.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].value("userId"), "U1");
    EXPECT_EQ(requests[1].RouterMethod, "user.client.query");
    EXPECT_EQ(requests[1].value("userId"), "");
    EXPECT_EQ(requests[1].value("pageNo"), "1");
    EXPECT_EQ(requests[1].value("pageSize"), "50");
}

TEST_F(PruViewThreadTest, AllClientsGrantedGiveOneRowAndTheOpenCondition) {
    // With everything granted the list of clients is not needed, hence a single request and a
    // single row without a company.
    sim.setRouterReply("user.get", UserReply(true));
    RunThread(1);
    EXPECT_EQ(Rows("U1"), "/1");
    EXPECT_EQ(GetPruviewCondition("c.COMPANY_ID"), " 1=1 ");
    EXPECT_EQ(sim.requestCount(), 1);
}

TEST_F(PruViewThreadTest, ClientsAreReadPageByPageUntilAShortPage) {
    // Page 1 is full with 50 clients and page 2 has 3, which ends the reading. Together with
    // user.get that makes 3 requests, and the 53 rows are joined by 52 commas. The page number in
    // each id keeps the ids of the two pages distinct.
    sim.setRouterResponder("user.client.query", [](const TRecordedRequest& ARequest) {
        const int count = ARequest.value("pageNo") == "1" ? 50 : 3;
        QString xml = "<userClientQueryResponse><clients>";
        for (int i = 0; i < count; ++i)
            xml += QString("<company companyId=\"C%1_%2\"/>").arg(ARequest.value("pageNo")).arg(i);
        return xml + "</clients></userClientQueryResponse>";
    });
    RunThread();
    EXPECT_EQ(sim.requestCount(), 3);
    EXPECT_EQ(QString::fromStdString(Rows("U1")).count(','), 52);
}

TEST_F(PruViewThreadTest, AFailedCallOrAnErrorReplyChangesNothing) {
    const struct {
        const char* name;
        std::function<void(PlatformSimulator&)> arrange;
    } cases[] = {
        {"error reply of user.get", [](PlatformSimulator& s) { s.setRouterReply("user.get", kError); }},
        {"HTTP 500 of user.get", [](PlatformSimulator& s) { s.injectFault(TFault::Http500, 5, "user.get"); }},
        {"error reply of a client page",
         [](PlatformSimulator& s) { s.setRouterReply("user.client.query", kError); }},
        {"HTTP 500 of a client page",
         [](PlatformSimulator& s) { s.injectFault(TFault::Http500, 5, "user.client.query"); }},
    };
    for (const auto& c : cases) {
        // This simulator hides the fixture's member, so each case starts without the replies and
        // faults of the case before; the console has to be pointed at it each time. The database
        // is shared by all cases, so one that wrote something would show up in the later ones too.
        PlatformSimulator sim;
        console.SetWWW(sim.baseUrl());
        sim.setRouterReply("user.get", UserReply(false));
        sim.setRouterReply("user.client.query", readFixture("user-clients.xml"));
        c.arrange(sim);
        // In the client page cases user.get has already succeeded, so the old row may not be
        // removed before the whole list has arrived.
        RunThread();
        EXPECT_EQ(Rows("U1"), "OLD/0") << c.name;
        EXPECT_EQ(Mark(), "2020-01-01 00:00:00") << c.name;
    }
}

// The login reads the stored rights on its own thread while the download it just started commits.
TEST_F(PruViewThreadTest, AReadThatBeganBeforeTheDownloadsCommitNeverOutlivesIt) {
    // No rows and an empty mark are the state in which a read finds no rights and might tell the
    // user so.
    Direct("DELETE FROM zcd34.KX_PurViewInfo WHERE UserID = 'U1'");
    Direct("UPDATE zcd34.KX_CONTEXT_PARAM SET PARAM_VALUE = '' WHERE PARAM_NAME = 'RECEIVE_PurView_HW'");
    sim.setRouterReply("user.get", UserReply(true));
    TPruViewThread thread(0);
    std::atomic<bool> paused = false;
    // Between the window's read of the rows and its read of the mark, the download gets every chance
    // to commit: it is started there and waited for a while.
    const TPruviewReadPause pause([&] {
        // The download thread must not pause itself, and the exchange lets just one read on the
        // main thread pause; a second one would start the thread again.
        if (QThread::currentThread() != QCoreApplication::instance()->thread() || paused.exchange(true))
            return;
        thread.Start();
        // The wait is limited and its result ignored, because the download may itself have to wait
        // for this read to finish. Its real end is awaited further down.
        thread.wait(1500);
    });
    GetPruview();
    ASSERT_TRUE(thread.wait(30000));
    // Had the pause never been reached, the two threads would not have met and the other checks
    // would prove nothing.
    EXPECT_TRUE(paused);
    EXPECT_EQ(Rows("U1"), "/1");
    EXPECT_EQ(GetPruviewCondition("c.COMPANY_ID"), " 1=1 ") << "the last publication is the download's";
    EXPECT_EQ(NoRightsTold(), 0) << "nobody was told that the granted rights are none";
}

TEST_F(PruViewThreadTest, ASessionToldOfNoRightsSeesThemOnceTheyAreGranted) {
    // An empty list is a valid answer, not a failure: the old row goes, the condition matches
    // nothing and one message is logged. The later grant opens the condition without logging
    // another.
    sim.setRouterReply("user.client.query", "<userClientQueryResponse><clients/></userClientQueryResponse>");
    RunThread();
    EXPECT_EQ(Rows("U1"), "");
    EXPECT_EQ(GetPruviewCondition("c.COMPANY_ID"), " 1=0 ");
    EXPECT_EQ(NoRightsTold(), 1);
    sim.setRouterReply("user.get", UserReply(true));
    RunThread();
    EXPECT_EQ(GetPruviewCondition("c.COMPANY_ID"), " 1=1 ");
    EXPECT_EQ(NoRightsTold(), 1);
}

TEST_F(PruViewThreadTest, OfflineSendsNothing) {
    FInternetState = false;
    RunThread(1);
    EXPECT_EQ(sim.requestCount(), 0);
    EXPECT_EQ(Rows("U1"), "OLD/0");
    EXPECT_EQ(Mark(), "2020-01-01 00:00:00");
}

} // namespace
} // namespace tessaro::test
