/*
 * Drives the remote-call slots, global callables that a console binds when it is built and empties
 * when it is destroyed, against a simulated platform. The fixture points a console at the
 * simulator and loads canned replies; the tests then call the globals directly and compare the
 * reply, the success flag and the requests the simulator recorded. FInternetState is shared by the
 * whole process and decides whether a slot sends anything, so the fixture sets it to true before a
 * test and again after it.
 */
#include "ApplicationConsole.h"

#include "ComUtils.h"
#include "PlatformSimulator.h"
#include "platform/uClientComUtils.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>

using namespace tessaro;
using namespace tessaro::test;

namespace {

// Holds Chinese text on purpose useful to the comparison: a reply decoded with the wrong character
// set would not equal it.
const QString kRouterReply = QStringLiteral("<response result=\"成功\"/>");
const QString kUrlReply = QStringLiteral("<message><head successful=\"1\"/></message>");

class ConsoleTest : public ::testing::Test {
public:
    void SetUp() override {
        FInternetState = true;
        // The simulator's own key pair, so both ends agree on it; the log test later searches the
        // messages for this same secret.
        console.SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
        console.SetWWW(sim.baseUrl());
        console.SetTimeouts({2000, 1});
        for (const char* method : {"dict.get", "book.query", "image.upload"})
            sim.setRouterReply(method, kRouterReply);
        sim.setUrlReply("/getOrder.html", kUrlReply);
        // The two byte replies differ from the text replies and from each other, so a slot that
        // asked for the wrong resource shows up in the comparison.
        sim.setRouterReplyBytes("image.get", "JPEGDATA");
        sim.setUrlReplyBytes("/cover.jpg", "PICTURE");
    }
    void TearDown() override { FInternetState = true; }
    QString url(const QString& path) const { return sim.baseUrl() + path; }

    // Declared before the console, so it is built first and destroyed last: the console is gone
    // before its server is.
    PlatformSimulator sim;
    TApplicationConsole console;
};

// Each slot once, with the reply it leaves and the success flag it sets.
struct SlotCall {
    // Labels failures and is also the key into the map of expected replies, so both spellings must
    // agree.
    const char* name;
    // The reply goes in as well as out, which lets a test seed it and see whether the slot changed
    // it.
    std::function<void(ConsoleTest&, QString& reply, bool& ok)> call;
};

// Wraps slots of different signatures into one shape so that a test can loop over them. A slot
// added here also needs an entry in the expected map and raises the request count checked there.
std::vector<SlotCall> allSlots() {
    return {
        {"OnGetStrRemoteEvent",
         [](ConsoleTest& t, QString& r, bool& ok) {
             OnGetStrRemoteEvent(t.sim.baseUrl() + "/getOrder.html", r, ok);
         }},
        {"OnGetMemoryRemoteEvent",
         [](ConsoleTest& t, QString& r, bool& ok) {
             // The memory slots work on bytes, so the seeded text is converted there and back. A
             // buffer the slot leaves alone returns as the same string.
             QByteArray m = r.toUtf8();
             OnGetMemoryRemoteEvent(t.sim.baseUrl() + "/cover.jpg", m, ok);
             r = QString::fromUtf8(m);
         }},
        {"OnPostStrRemoteEvent",
         [](ConsoleTest& t, QString& r, bool& ok) {
             OnPostStrRemoteEvent(t.sim.baseUrl() + "/getOrder.html", "<message/>", r, ok, true);
         }},
        {"OnPostMultiRemoteEvent",
         [](ConsoleTest& t, QString& r, bool& ok) {
             OnPostMultiRemoteEvent(t.sim.baseUrl() + "/getOrder.html", {{"field", "v", {}, {}}}, r, ok);
         }},
        {"OnGetStrRemoteEventEx",
         [](ConsoleTest&, QString& r, bool& ok) {
             OnGetStrRemoteEventEx("dict.get", "dictName=area", r, ok);
         }},
        {"OnGetMemoryRemoteEventEx",
         [](ConsoleTest&, QString& r, bool& ok) {
             QByteArray m = r.toUtf8();
             OnGetMemoryRemoteEventEx("image.get", "id=1", m, ok);
             r = QString::fromUtf8(m);
         }},
        {"OnPostStrRemoteEventEx",
         [](ConsoleTest&, QString& r, bool& ok) {
             OnPostStrRemoteEventEx("dict.get", "dictName=area", r, ok, true);
         }},
        {"OnPostStrRemoteByLoargeEventEx",
         [](ConsoleTest&, QString& r, bool& ok) {
             // Two parallel lists: the name and the value at the same index form one field.
             QStringList names{"image"}, values{"QUJD"};
             OnPostStrRemoteByLoargeEventEx("image.upload", names, values, r, ok, true, {});
         }},
    };
}

} // namespace

TEST_F(ConsoleTest, OfflineSlotsReturnAtOnceAndTouchNothing) {
    // Has to follow SetUp, which switches the state to online.
    FInternetState = false;
    for (const SlotCall& slot : allSlots()) {
        QString reply = "as set by the caller";
        bool ok = true;
        slot.call(*this, reply, ok);
        EXPECT_EQ(reply, "as set by the caller") << slot.name;
        EXPECT_TRUE(ok) << slot.name;
        // Second round with the opposite flag. A slot that always wrote true, or always false,
        // would pass one of the two rounds but not both.
        ok = false;
        slot.call(*this, reply, ok);
        EXPECT_FALSE(ok) << slot.name;
    }
    EXPECT_EQ(sim.requestCount(), 0);
}

TEST_F(ConsoleTest, OnlineSlotsReachTheTransportWithoutReinitialisation) {
    // One call is made offline before the state flips. The same console must then work online,
    // which shows that being offline at first leaves nothing that has to be set up again.
    FInternetState = false;
    QString reply;
    bool ok = false;
    OnGetStrRemoteEventEx("dict.get", "dictName=area", reply, ok);
    FInternetState = true;

    const std::map<std::string, QString> expected{
        {"OnGetStrRemoteEvent", kUrlReply},       {"OnGetMemoryRemoteEvent", "PICTURE"},
        {"OnPostStrRemoteEvent", kUrlReply},      {"OnPostMultiRemoteEvent", kUrlReply},
        {"OnGetStrRemoteEventEx", kRouterReply},  {"OnGetMemoryRemoteEventEx", "JPEGDATA"},
        {"OnPostStrRemoteEventEx", kRouterReply}, {"OnPostStrRemoteByLoargeEventEx", kRouterReply},
    };
    for (const SlotCall& slot : allSlots()) {
        // Several slots expect the same reply, so a leftover from the previous slot could pass for
        // a fresh one unless it is cleared.
        reply.clear();
        ok = false;
        slot.call(*this, reply, ok);
        EXPECT_TRUE(ok) << slot.name;
        EXPECT_EQ(reply, expected.at(slot.name)) << slot.name;
    }
    // One request for each slot in the table. The offline call at the top adds none, and a
    // repeated attempt would push the count above 8.
    EXPECT_EQ(sim.requestCount(), 8);
    for (const auto& request : sim.requests())
        EXPECT_TRUE(request.Problem.isEmpty())
            << request.Target.toStdString() << request.Problem.toStdString();
}

TEST_F(ConsoleTest, SessionIdReachesTheRouterAndSessionIdParamTogether) {
    console.SetSessionID("S42");
    EXPECT_EQ(console.SessionID(), "S42");
    // The global carries its own leading ampersand, so callers can append it straight to an
    // address that already has a query.
    EXPECT_EQ(SessionIDParam.get(), "&sessionId=S42");
    sim.setExpectedSessionId(QString("S42"));
    QString reply;
    bool ok = false;
    OnGetStrRemoteEventEx("dict.get", "dictName=area", reply, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(sim.lastRequest().value("sessionId"), "S42");
    EXPECT_TRUE(sim.lastRequest().Problem.isEmpty());
    // An empty id must give an empty parameter, not a bare "&sessionId=". It also resets the
    // global for the tests that follow.
    console.SetSessionID("");
    EXPECT_TRUE(SessionIDParam.get().isEmpty());
}

TEST_F(ConsoleTest, OutsideValuesInPairsCannotAddParameters) {
    QString reply;
    bool ok = false;
    // The value contains the characters that separate and assign parameters. Passed as a pair it
    // must arrive whole as keyword: the method stays book.query and sessionId stays empty.
    OnGetStrRemoteEventEx("book.query", {{"keyword", "x;method=user.logon;sessionId=evil"}}, reply, ok);
    EXPECT_TRUE(ok);
    const TRecordedRequest request = sim.lastRequest();
    EXPECT_EQ(request.RouterMethod, "book.query");
    EXPECT_EQ(request.value("keyword"), "x;method=user.logon;sessionId=evil");
    EXPECT_EQ(request.value("sessionId"), "");
    EXPECT_TRUE(request.Problem.isEmpty());
}

TEST_F(ConsoleTest, LargePostReportsToTheSlotsProgressCallback) {
    int ends = 0;
    QStringList names{"image"}, values{QString(100000, 'A')};
    QString reply;
    bool ok = false;
    OnPostStrRemoteByLoargeEventEx("image.upload", names, values, reply, ok, true,
                                   [&](void*, int mode, int count) {
                                       // Counts only the closing report, the end mode together
                                       // with 100; other progress reports are ignored.
                                       if (mode == static_cast<int>(TCountMode::cEnd) && count == 100)
                                           ++ends;
                                   });
    EXPECT_TRUE(ok);
    EXPECT_EQ(ends, 1);
    // The next call reports nowhere: nothing stays behind in the manager.
    OnGetStrRemoteEventEx("dict.get", "dictName=area", reply, ok);
    EXPECT_EQ(ends, 1);
}

TEST_F(ConsoleTest, WorkerBlockedOnASilentServerIsReleased) {
    sim.injectFault(TFault::NoAnswer, 3);
    // The flag starts as true, so the false expected below can only come from the slot. A future
    // from std::async waits in its destructor, so the worker cannot outlive the fixture.
    auto worker = std::async(std::launch::async, [] {
        QString reply;
        bool ok = true;
        OnGetStrRemoteEventEx("dict.get", "dictName=area", reply, ok);
        return ok;
    });
    ASSERT_EQ(worker.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_FALSE(worker.get());
}

TEST_F(ConsoleTest, LogEntriesGoToTheGivenWriterWithoutSecrets) {
    std::vector<QString> messages;
    // Keeps only the fourth argument, the message text; the second handler is left empty.
    console.SetLogEvents([&](const QString&, const QString&, const QString&, const QString& m, bool,
                             bool&) { messages.push_back(m); },
                         {});
    console.SetSessionID("S42");
    sim.injectFault(TFault::Http500, 6);
    QString reply;
    bool ok = true;
    OnGetStrRemoteEventEx("dict.get", "dictName=area", reply, ok);
    EXPECT_FALSE(ok);
    // This address carries a password and, through the appended global, "&sessionId=S42", so a
    // message that copied the address unchanged would fail the checks below.
    OnGetStrRemoteEvent(url("/getOrder.html?userName=u&password=digest123") + SessionIDParam, reply, ok);
    EXPECT_FALSE(ok);
    // One message per failed call. The count is asserted first because the loop would prove
    // nothing over an empty list.
    ASSERT_EQ(messages.size(), 2u);
    for (const QString& m : messages) {
        EXPECT_FALSE(m.contains(PlatformSimulator::TestSecret));
        EXPECT_FALSE(m.contains("digest123"));
        EXPECT_FALSE(m.contains("S42"));
    }
}

// Uses no fixture, because the inner block has to decide when the only console of this test is
// destroyed.
TEST(ConsoleLifetime, FreeingTheConsoleUnbindsTheSlots) {
    {
        TApplicationConsole console;
        EXPECT_TRUE(OnGetStrRemoteEventEx);
        EXPECT_TRUE(OnPostStrRemoteByLoargeEventEx);
    }
    EXPECT_FALSE(OnGetStrRemoteEventEx);
    EXPECT_FALSE(OnPostStrRemoteByLoargeEventEx);
}

// SHA-1 gives 20 bytes, written as two hexadecimal digits each, hence forty. The first two inputs
// have the same bytes in GBK and UTF-8; only the Chinese one tells the encodings apart.
TEST(Sha1HexLower, GivesFortyLowerCaseDigitsOverGbkBytes) {
    const struct {
        QString input;
        const char* digest;
    } cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {QStringLiteral("中文"),
         "8f0302346e46ac79b63bcc762a6872fcd242db4e"}, // over the GBK bytes D6 D0 CE C4, not UTF-8
    };
    for (const auto& c : cases) {
        QString digest;
        Sha1HexLower(c.input, digest);
        EXPECT_EQ(digest, QString::fromLatin1(c.digest)) << c.input.toStdString();
    }
}
