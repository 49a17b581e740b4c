/*
 * Drives the transport manager over HTTP against a simulated platform, with a recorder as its log
 * callback. A call makes up to three attempts, decodes the reply and hands back text or bytes with
 * a success flag; only when the last attempt has failed does it write a single log entry, with
 * password and session id masked. The tests steer this by the number of injected faults: three
 * exhaust a call, two leave the third attempt to succeed. Others cover the form of what is sent,
 * the time-out, the decode limit and concurrent use.
 */
#include "MulticastorManager.h"
#include "PlatformSimulator.h"
#include "TransportTestSupport.h"
#include "UnMulticastor.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace tessaro;
using namespace tessaro::test;

namespace {

const QString kReplyXml =
    QStringLiteral("<message><head successful=\"1\"/><body><order id=\"订单1\"/></body></message>");

class PlainExecutorTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.SetOnWriteErrorLogEvt(log.callback());
        manager.SetTimeouts(quickTimeouts());
        sim.setUrlReply("/getOrder.html", kReplyXml);
        sim.setUrlReply("/sendOrder.html", kReplyXml);
    }
    // The default query carries a password and a session id on purpose: the log tests look for
    // these two values and must not find them.
    QString url(const QString& path, const QString& query = "?userName=u&password=d1g3st&sessionId=S7") {
        return sim.baseUrl() + path + query;
    }

    // The manager is declared last and so destroyed first, while the simulator and the recorder
    // that its callback uses still exist.
    PlatformSimulator sim;
    ErrorLogRecorder log;
    TMulticastorManager manager;
};

} // namespace

TEST_F(PlainExecutorTest, GetDecodesTheGzipReply) {
    QString reply;
    // Starts as the opposite of the expected result, so a call that never sets it fails the test.
    bool ok = false;
    manager.GetStrRemote(url("/getOrder.html"), reply, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(reply, kReplyXml);
    EXPECT_EQ(sim.lastRequest().HttpMethod, "GET");
    EXPECT_EQ(sim.lastRequest().value("userName"), "u");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(PlainExecutorTest, PostSendsTheDocumentAsBase64OfGzipInTheMessageField) {
    // The 200 numbered titles keep the compressed text long enough to need more than one Base64
    // line, which the last check depends on.
    QString document = QStringLiteral("<message><body>");
    for (int i = 0; i < 200; ++i)
        document += QStringLiteral("<book title=\"书名%1\"/>").arg(i);
    document += "</body></message>";
    QString reply;
    bool ok = false;
    manager.PostStrRemote(url("/sendOrder.html"), document, reply, ok, true);
    ASSERT_TRUE(ok);
    EXPECT_EQ(reply, kReplyXml);
    const TRecordedRequest request = sim.lastRequest();
    EXPECT_EQ(request.HttpMethod, "POST");
    EXPECT_TRUE(request.ContentType.startsWith("multipart/form-data"));
    // Message is the document after the simulator has undone the encoding, while Parts holds the
    // field as it was sent.
    EXPECT_EQ(request.Message, document);
    ASSERT_EQ(request.Parts.size(), 1);
    EXPECT_TRUE(request.Parts[0].second.contains("\r\n")); // Base64 broken into lines
}

TEST_F(PlainExecutorTest, EmptyDocumentIsSentAsAnEmptyMessageField) {
    QString reply;
    bool ok = false;
    manager.PostStrRemote(url("/sendOrder.html"), QString(), reply, ok, true);
    EXPECT_TRUE(ok);
    const TRecordedRequest request = sim.lastRequest();
    ASSERT_EQ(request.Parts.size(), 1);
    EXPECT_EQ(request.Parts[0].first, "message");
    // The field is still present but has no content at all. Compressing the empty text would have
    // left a gzip header here.
    EXPECT_TRUE(request.Parts[0].second.isEmpty());
}

TEST_F(PlainExecutorTest, NonGzipReplyFailsThreeTimesWithOneLogEntry) {
    // Three faults use up all the attempts, so the call fails and the request count is three.
    sim.injectFault(TFault::HtmlErrorPage, 3);
    QString reply = "caller";
    bool ok = true;
    manager.GetStrRemote(url("/getOrder.html"), reply, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(sim.requestCount(), 3);
    // The address as it may be shown: the user name stays readable, while the values of password
    // and sessionId become three asterisks.
    const QString shown = sim.baseUrl() + "/getOrder.html?userName=u&password=***&sessionId=***";
    // A failed GET overwrites the caller's text with the error: function name, title, masked
    // address and then the start of the page received.
    EXPECT_TRUE(reply.startsWith("GetStringToRemote,下载报文数据,<" + shown + "><html>"))
        << reply.toStdString();
    EXPECT_TRUE(reply.contains("gzip")) << reply.toStdString();
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].FuncName, "GetStringToRemote");
    EXPECT_EQ(entries[0].LogType, "GetStringToRemote");
    EXPECT_EQ(entries[0].LogTitle, "下载报文数据");
    // The log puts the masked address in front of the same error text, so the address occurs twice
    // in the entry.
    EXPECT_EQ(entries[0].LogMessage, "<" + shown + ">" + reply);
    EXPECT_TRUE(entries[0].UpError);
    EXPECT_FALSE(entries[0].LogMessage.contains("d1g3st"));
    EXPECT_FALSE(entries[0].LogMessage.contains("S7"));
}

TEST_F(PlainExecutorTest, AReplyThatInflatesPastTheLimitFailsThreeTimesWithOneLogEntry) {
    manager.SetDecodeLimit(1024 * 1024);
    // Eight MiB of blanks compress to a small reply, so only the inflated size can break the limit
    // of 1 MiB.
    sim.setUrlReplyBytes("/getOrder.html", TCompress().EncodeOutString(QByteArray(8 * 1024 * 1024, ' ')));
    QString reply;
    bool ok = true;
    manager.GetStrRemote(url("/getOrder.html"), reply, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(sim.requestCount(), 3);
    EXPECT_TRUE(reply.startsWith("GetStringToRemote,下载报文数据,<")) << reply.toStdString();
    EXPECT_TRUE(reply.endsWith("gzip: inflated reply larger than the decode limit of 1048576 bytes"))
        << reply.toStdString();
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_TRUE(log.entries()[0].LogMessage.endsWith(reply));

    // A reply just under the limit still comes through.
    const QString underLimit = "<message>" + QString(1024 * 1024 - 30, QLatin1Char('x')) + "</message>";
    sim.setUrlReply("/getOrder.html", underLimit);
    manager.GetStrRemote(url("/getOrder.html"), reply, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(reply, underLimit);
}

TEST_F(PlainExecutorTest, SuccessAfterFailedAttemptsWritesNoLog) {
    for (TFault fault : {TFault::Http500, TFault::ConnectionReset, TFault::TruncatedGzip}) {
        sim.clearRequests();
        // Two faults leave the third attempt to succeed. Requests are cleared for each kind of
        // fault, so the count of three belongs to one call.
        sim.injectFault(fault, 2);
        QString reply;
        bool ok = false;
        manager.GetStrRemote(url("/getOrder.html"), reply, ok);
        EXPECT_TRUE(ok) << int(fault);
        EXPECT_EQ(reply, kReplyXml);
        EXPECT_EQ(sim.requestCount(), 3);
    }
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(PlainExecutorTest, SocketErrorsAreNotReportedUpward) {
    sim.injectFault(TFault::ConnectionReset, 3);
    QString reply;
    bool ok = true;
    manager.GetStrRemote(url("/getOrder.html"), reply, ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_TRUE(log.entries()[0].LogMessage.toLower().contains("socket"));
    // A broken connection is logged like other failures, but with the report flag off, in contrast
    // to the unreadable reply tested above.
    EXPECT_FALSE(log.entries()[0].UpError);
}

TEST_F(PlainExecutorTest, FailedPostKeepsTheReplyAndPassesTheCallersReportFlag) {
    // Both rounds write to the same log, so entry 0 belongs to the call with the flag set and
    // entry 1 to the one without it.
    for (bool upError : {true, false}) {
        sim.injectFault(TFault::Http500, 3);
        QString reply = "unchanged";
        bool ok = true;
        manager.PostStrRemote(url("/sendOrder.html"), "<message/>", reply, ok, upError);
        EXPECT_FALSE(ok);
        // Unlike a failed GET, a failed POST leaves the caller's text as it was, and the error
        // goes to the log only.
        EXPECT_EQ(reply, "unchanged");
    }
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.FuncName, "PostStringToRemote");
        EXPECT_EQ(entry.LogTitle, "上传报文数据");
        EXPECT_TRUE(entry.LogMessage.startsWith("PostStringToRemote,上传报文数据,<" + sim.baseUrl() +
                                                "/sendOrder.html?userName=u&password=***&sessionId=***>"))
            << entry.LogMessage.toStdString();
        EXPECT_TRUE(entry.LogMessage.contains("500"));
    }
    EXPECT_TRUE(entries[0].UpError);
    EXPECT_FALSE(entries[1].UpError);
}

TEST_F(PlainExecutorTest, WithoutLogCallbackAFailureIsOnlyTheResult) {
    // A second manager is needed because the fixture's own already has the callback. The failure
    // must pass without one being set.
    TMulticastorManager silent;
    silent.SetTimeouts(quickTimeouts());
    sim.injectFault(TFault::Http500, 3);
    QString reply;
    bool ok = true;
    silent.GetStrRemote(url("/getOrder.html"), reply, ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(PlainExecutorTest, MemoryGetGivesTheBytesAsReceived) {
    // The length is given because the data contains a zero byte, where a length measured from the
    // string would end.
    const QByteArray picture("\x89PNG\r\n\x1a\n\0\x01binary", 16);
    sim.setUrlReplyBytes("/cover.jpg", picture);
    // Old content shows whether the call replaces the buffer or appends to it.
    QByteArray memory("stale content");
    bool ok = false;
    manager.GetMemoryRemote(url("/cover.jpg", ""), memory, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(memory, picture);

    sim.injectFault(TFault::Http500, 3);
    manager.GetMemoryRemote(url("/cover.jpg", ""), memory, ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].FuncName, "GetStreamToRemote");
    EXPECT_EQ(log.entries()[0].LogTitle, "下载报文数据");
}

TEST_F(PlainExecutorTest, OnlyHttpAndHttpsAddressesAreFetched) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file really exists and is readable, so a fetch through a file address would bring back
    // its text and be noticed.
    QFile secret(dir.filePath("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("local secret");
    secret.close();
    for (const QString& address : {"file://" + secret.fileName(), QStringLiteral("ftp://127.0.0.1:1/x"),
                                   QStringLiteral("dict://127.0.0.1:1/x")}) {
        QByteArray memory;
        bool ok = false;
        manager.GetMemoryRemote(address, memory, ok);
        EXPECT_FALSE(ok) << address.toStdString();
        EXPECT_FALSE(memory.contains("local secret")) << address.toStdString();
    }
}

TEST_F(PlainExecutorTest, MultipartFormOfTheCallerIsSentUnchanged) {
    // Each entry is field name, content, file name and content type. The second one holds raw
    // bytes, so any change to the content on the way would show.
    const TMultiPartFormData form{{"message", "abc", QString(), QString()},
                                  {"file", QByteArray("\x01\x02\x03", 3), "cover.jpg", "image/jpeg"}};
    QString reply;
    bool ok = false;
    manager.PostMultiRemote(url("/sendOrder.html"), form, reply, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(reply, kReplyXml);
    const TRecordedRequest request = sim.lastRequest();
    ASSERT_EQ(request.Parts.size(), 2);
    // The message field arrives as plain "abc": a form built by the caller doesn't get the gzip
    // and Base64 step that PostStrRemote applies.
    EXPECT_EQ(request.Parts[0], qMakePair(QString("message"), QByteArray("abc")));
    EXPECT_EQ(request.Parts[1], qMakePair(QString("file"), QByteArray("\x01\x02\x03", 3)));
}

TEST_F(PlainExecutorTest, SilentServerReleasesTheCallerAfterTheStallTimeOut) {
    // All three attempts meet a server that stays silent, so the call ends only after each of them
    // has run into its time-out.
    sim.injectFault(TFault::NoAnswer, 3);
    auto call = std::async(std::launch::async, [this] {
        QString reply;
        bool ok = true;
        manager.GetStrRemote(url("/getOrder.html"), reply, ok);
        return ok;
    });
    // The call runs in a second thread so that the test can put a limit on it: 60 seconds for all
    // three attempts together.
    ASSERT_EQ(call.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_FALSE(call.get());
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_FALSE(log.entries()[0].UpError); // a time-out is a socket error
}

TEST_F(PlainExecutorTest, DelayedReplyStillArrives) {
    // The delay of 300 ms stays within the time-outs, so the first attempt is enough and the count
    // of requests remains one.
    sim.injectFault(TFault::Delay, 1, "/getOrder.html", 300);
    QString reply;
    bool ok = false;
    manager.GetStrRemote(url("/getOrder.html"), reply, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(sim.requestCount(), 1);
}

TEST_F(PlainExecutorTest, ConcurrentCallsAllSucceed) {
    // One executor is shared by all the threads, while each call has its own reply, so a mix-up
    // between parallel calls would show as a wrong text.
    TMulticastor executor;
    std::vector<std::thread> threads;
    std::atomic<int> succeeded{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                QString reply;
                if (executor.GetStringToRemote(url("/getOrder.html"), reply) && reply == kReplyXml)
                    ++succeeded;
            }
        });
    }
    // The threads use local variables by reference, so they must be joined before the counter is
    // read and before the test returns.
    for (auto& thread : threads)
        thread.join();
    // Eight threads with five calls each make 40, and a single failed or altered reply lowers the
    // count.
    EXPECT_EQ(succeeded.load(), 40);
    // After the last call no client may remain registered as active.
    EXPECT_EQ(executor.ActiveClientCount(), 0);
}

TEST_F(PlainExecutorTest, PlainManagerIgnoresAProgressCallback) {
    int reports = 0;
    // Setting the callback is allowed here, but the plain manager must complete the transfer
    // without calling it.
    manager.SetWorkEvent([&](void*, int, int) { ++reports; });
    QString reply;
    bool ok = false;
    manager.GetStrRemote(url("/getOrder.html"), reply, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(reports, 0);
}

TEST(PlainEncoding, EnvelopeIsGzipThenBase64AndEmptyStaysEmpty) {
    TMulticastor executor;
    // Empty input stays empty in both directions, which is what makes the empty message field in
    // the POST test possible.
    EXPECT_TRUE(executor.EncodeManage({}).isEmpty());
    EXPECT_TRUE(executor.DecodeManage({}).isEmpty());
    const QByteArray encoded = executor.EncodeManage("<message/>");
    QByteArray base64 = encoded;
    // The encoder breaks the Base64 text into lines, so the breaks are taken out before decoding.
    base64.replace("\r\n", "");
    // Unpacks with the simulator's own gunzip rather than DecodeManage, so an error made alike in
    // both of the executor's methods would not go unnoticed.
    EXPECT_EQ(PlatformSimulator::gunzip(QByteArray::fromBase64(base64)), QByteArray("<message/>"));
}
