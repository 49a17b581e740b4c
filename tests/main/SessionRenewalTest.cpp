/*
 * Checks that a session id found in an accepted reply reaches each place the test reads it from:
 * the console, SessionIDParam and CurrentSessionID. The reply is checked on a worker thread, after
 * which a router call goes to a simulated platform that expects the new id. Eight workers then
 * renew at once, and a last renewal runs after the console has been destroyed.
 */
#include "ApplicationConsole.h"
#include "PlatformSimulator.h"
#include "platform/uClientComUtils.h"
#include "platform/uReplyCheckUtils.h"

#include <gtest/gtest.h>
#include <thread>

using namespace tessaro;
using namespace tessaro::test;

namespace {

QString successReply(const QString& sessionId) {
    return "<message><head successful=\"1\" sessionId=\"" + sessionId + "\"/></message>";
}

} // namespace

TEST(SessionRenewal, AReplyCheckOnAWorkerRenewsTheSessionOfLaterRouterCalls) {
    FInternetState = true;
    PlatformSimulator sim;
    sim.setRouterReply("dict.get", "<response/>");
    {
        TApplicationConsole console;
        console.SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
        console.SetWWW(sim.baseUrl());
        console.SetSessionID("S1");

        bool accepted = false;
        std::thread worker([&] { accepted = CheckUpSuccess(successReply("S2"), false); });
        // Joining before the assertion makes the worker's write to the plain bool visible here
        // without a lock.
        worker.join();
        ASSERT_TRUE(accepted);
        EXPECT_EQ(console.SessionID(), "S2");
        EXPECT_EQ(SessionIDParam.get(), "&sessionId=S2");
        EXPECT_EQ(CurrentSessionID(), "S2");

        // The simulator now expects S2, so the call below has to carry the renewed id, not the S1
        // set on the console.
        sim.setExpectedSessionId(QStringLiteral("S2"));
        QString reply;
        bool ok = false;
        OnGetStrRemoteEventEx("dict.get", "dictName=area", reply, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(reply, "<response/>");

        // Renewals from several workers at once leave one consistent session everywhere.
        std::vector<std::thread> workers;
        for (int i = 0; i < 8; ++i)
            workers.emplace_back([i] {
                for (int round = 0; round < 50; ++round)
                    CheckUpSuccess(successReply(QStringLiteral("W%1").arg(i)), false);
            });
        for (std::thread& t : workers)
            t.join();
        // Which worker writes last is not fixed, so any W id will do; what matters is that the
        // other two holders agree with it.
        EXPECT_TRUE(console.SessionID().startsWith(u'W'));
        EXPECT_EQ(CurrentSessionID(), console.SessionID());
        EXPECT_EQ(SessionIDParam.get(), "&sessionId=" + console.SessionID());
    }
    EXPECT_FALSE(OnSetSessionIDEvent); // unbound with the console
    EXPECT_TRUE(CheckUpSuccess(successReply("S3"), false));
    EXPECT_EQ(CurrentSessionID(), "S3");
}
