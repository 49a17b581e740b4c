/*
 * Drives the manager against a simulated platform and compares the requests that arrive there with
 * the expected address, form and signature. The fixture gives the manager its secret, hash
 * callback, address and log recorder; a test makes a call, then reads the recorded request, whose
 * Problem text is empty when the simulator found nothing wrong. Further tests inject faults to pin
 * down retries, logging and the ok flag. The last ones check that signing holds up under
 * concurrent calls and a session change in mid-call.
 */
#include "MulticastorManager.h"
#include "PlatformSimulator.h"
#include "TransportTestSupport.h"
#include "UnMulticastor.h"

#include <gtest/gtest.h>
#include <thread>

using namespace tessaro;
using namespace tessaro::test;

namespace {

const QString kSecret = QString::fromLatin1(PlatformSimulator::TestSecret);
// The Chinese name in the reply makes a wrong character set in decoding visible as a mismatch.
const QString kReply = QStringLiteral("<response><area name=\"北京\"/></response>");

// Computes the signature apart from the manager: secret, text, secret, hashed over GBK bytes. The
// callback returns lower-case hex, so the upper-casing here is part of the expected format.
QString expectedSign(const QString& signingText) {
    QString digest;
    sha1OverGbk(kSecret + signingText + kSecret, digest);
    return digest.toUpper();
}

class RouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.SetOnWriteErrorLogEvt(log.callback());
        manager.SetFSHA1EncryptEvent(&sha1OverGbk);
        manager.SetSecret(kSecret);
        manager.SetWWW(sim.baseUrl());
        manager.SetTimeouts(quickTimeouts());
        // Other method names have no reply registered and get the platform's error document, which
        // one test relies on.
        for (const char* method : {"dict.get", "book.query", "image.upload", "user.logon"})
            sim.setRouterReply(method, kReply);
    }
    // Returns the reply text, which stays empty if the call leaves it alone; pass okOut when the
    // test must tell a failed exchange from an empty reply.
    QString get(const QString& method, const QString& params, bool* okOut = nullptr) {
        QString reply;
        bool ok = false;
        manager.GetStrRemote(method, params, reply, ok);
        if (okOut)
            *okOut = ok;
        return reply;
    }
    // Looks for the secret in the message text of each recorded entry; the other fields are not
    // searched.
    void expectNoLeak() const {
        for (const auto& entry : log.entries())
            EXPECT_FALSE(entry.LogMessage.contains(kSecret));
    }

    // The manager is declared last so that it is destroyed first, while the simulator and the
    // recorder behind its log callback still exist.
    PlatformSimulator sim;
    ErrorLogRecorder log;
    TCustomMulticastorManager manager;
};

} // namespace

TEST_F(RouterTest, DictGetAddressAndSignatureAreExact) {
    manager.SetSessionID("S1");
    bool ok = false;
    EXPECT_EQ(get("dict.get", "dictName=area", &ok), kReply);
    EXPECT_TRUE(ok);
    const TRecordedRequest request = sim.lastRequest();
    EXPECT_TRUE(request.Problem.isEmpty()) << request.Problem.toStdString();
    // The signing text is sorted by name, while the address keeps a fixed order: system entries,
    // then the caller's parameters, then the signature. Hence dictName comes second here but after
    // msgFormat in the address.
    const QString sign = expectedSign("appKey738291dictNameareamethoddict.getmsgFormatxmlsessionIdS1v1.0");
    EXPECT_EQ(request.Target, "/router?appKey=738291&v=1.0&method=dict.get&sessionId=S1&msgFormat=xml"
                              "&dictName=area&sign=" +
                                  sign);
    EXPECT_EQ(request.HttpMethod, "GET");
}

TEST_F(RouterTest, QueryIsSortedWithoutRegardToCase) {
    get("book.query", "pageSize=20;PageNo=1");
    const TRecordedRequest request = sim.lastRequest();
    // The caller gave pageSize first. With case ignored, "pagen" sorts before "pages", so PageNo
    // leads, and the empty Problem shows that the signature was accepted too.
    EXPECT_TRUE(request.RawQuery.contains("&msgFormat=xml&PageNo=1&pageSize=20&sign="))
        << request.Target.toStdString();
    EXPECT_TRUE(request.Problem.isEmpty());
}

TEST_F(RouterTest, ImageIsSentButNotSigned) {
    manager.SetSessionID("S1");
    get("image.upload", "image=QUJD;a=1");
    const TRecordedRequest request = sim.lastRequest();
    EXPECT_EQ(request.value("image"), "QUJD");
    // The signing text starts with "a1appKey" and has no image entry, although the image did
    // travel in the address.
    EXPECT_EQ(request.value("sign"),
              expectedSign("a1appKey738291methodimage.uploadmsgFormatxmlsessionIdS1v1.0"));
    EXPECT_TRUE(request.Problem.isEmpty());
}

TEST_F(RouterTest, ChineseValueIsSignedOverGbkAndSentAsUtf8) {
    manager.SetSessionID("S1");
    get("book.query", QStringLiteral("title=中文书"));
    const TRecordedRequest request = sim.lastRequest();
    // The same three characters appear in two encodings: nine UTF-8 bytes, percent-encoded, in the
    // address, and GBK bytes under the hash. Using one encoding for both would break either the
    // address or the signature.
    EXPECT_TRUE(request.RawQuery.contains("title=%E4%B8%AD%E6%96%87%E4%B9%A6"))
        << request.Target.toStdString();
    EXPECT_EQ(request.value("title"), QStringLiteral("中文书"));
    EXPECT_EQ(
        request.value("sign"),
        expectedSign(QStringLiteral("appKey738291methodbook.querymsgFormatxmlsessionIdS1title中文书v1.0")));
    EXPECT_TRUE(request.Problem.isEmpty());
}

TEST_F(RouterTest, EmptyParametersSendNoQueryPart) {
    get("dict.get", "");
    const TRecordedRequest request = sim.lastRequest();
    // An empty session id is still sent and signed by name, so "sessionId" runs straight into
    // "v1.0" in the signing text.
    EXPECT_EQ(request.Target, "/router?appKey=738291&v=1.0&method=dict.get&sessionId=&msgFormat=xml&sign=" +
                                  expectedSign("appKey738291methoddict.getmsgFormatxmlsessionIdv1.0"));
    EXPECT_TRUE(request.Problem.isEmpty()); // before any login the session id is empty
}

TEST_F(RouterTest, ListFormKeepsValuesWholeWhateverTheyHold) {
    // The text form would split this value at the semicolon and the equals sign. The list form has
    // to carry it as one value, with the ampersand escaped so that no parameter d appears at the
    // other end.
    const TParamList params{{"keyword", "a;b=c&d=e"}, {"pageNo", "1"}};
    QString reply;
    bool ok = false;
    manager.GetStrRemote("book.query", params, reply, ok);
    EXPECT_TRUE(ok);
    const TRecordedRequest request = sim.lastRequest();
    EXPECT_EQ(request.value("keyword"), "a;b=c&d=e");
    EXPECT_FALSE(request.has("b"));
    EXPECT_FALSE(request.has("d"));
    EXPECT_TRUE(request.Problem.isEmpty()) << request.Problem.toStdString();
}

TEST_F(RouterTest, NewSessionIdIsCarriedInAddressAndSignature) {
    // The simulator now expects S2 while the manager still has an empty session id, so the first
    // call is refused. The second passes only if the new id reaches both the address and the
    // signature.
    sim.setExpectedSessionId(QString("S2"));
    get("dict.get", "dictName=area");
    EXPECT_EQ(sim.lastRequest().Problem, "invalid sessionId");
    manager.SetSessionID("S2");
    bool ok = false;
    EXPECT_EQ(get("dict.get", "dictName=area", &ok), kReply);
    EXPECT_EQ(sim.lastRequest().value("sessionId"), "S2");
    EXPECT_TRUE(sim.lastRequest().Problem.isEmpty());
}

TEST_F(RouterTest, PostCarriesParametersInTheAddressAndTheSignatureInTheBody) {
    QString reply;
    bool ok = false;
    manager.PostStrRemote("dict.get", "dictName=area", reply, ok, true);
    EXPECT_TRUE(ok);
    EXPECT_EQ(reply, kReply);
    const TRecordedRequest request = sim.lastRequest();
    EXPECT_EQ(request.HttpMethod, "POST");
    EXPECT_TRUE(request.ContentType.startsWith("application/x-www-form-urlencoded"));
    // The body holds just the signature, with its leading ampersand, yet the signing text covers
    // the parameters in the address, exactly as for a GET.
    EXPECT_EQ(request.Body,
              "&sign=" +
                  expectedSign("appKey738291dictNameareamethoddict.getmsgFormatxmlsessionIdv1.0").toLatin1());
    EXPECT_TRUE(request.RawQuery.endsWith("&msgFormat=xml&dictName=area"));
    EXPECT_TRUE(request.Problem.isEmpty());
}

TEST_F(RouterTest, LargePostSendsFormFieldsAndAppendsSystemEntriesOncePerCall) {
    manager.SetSessionID("S1");
    // Two faults and then success make three attempts within one call. Entries appended once per
    // attempt would show up as repeated names in the lists below.
    sim.injectFault(TFault::Http500, 2);
    QStringList names{"bookId", " image", "title"};
    QStringList values{"7", "QUJD+/==", QStringLiteral(" 书 ")};
    QString reply;
    bool ok = false;
    manager.PostStrRemoteByLargeEx("image.upload", names, values, reply, ok, true);
    EXPECT_TRUE(ok);
    EXPECT_EQ(reply, kReply);
    // The lists are changed for the caller: three system entries are added at the end, while the
    // caller's own entries keep their blanks. Trimming applies to the form that is sent, where "
    // image" arrives as "image".
    EXPECT_EQ(names, QStringList({"bookId", " image", "title", "method", "sessionId", "msgFormat"}));
    EXPECT_EQ(values, QStringList({"7", "QUJD+/==", QStringLiteral(" 书 "), "image.upload", "S1", "xml"}));
    const TRecordedRequest request = sim.lastRequest();
    EXPECT_EQ(request.Target, "/router?appKey=738291&v=1.0");
    // Here appKey and v stay in the address and are not part of the signing text, unlike in the
    // GET and plain POST calls. The image is again sent but not signed.
    const TNamedValues expected{
        {"bookId", "7"},
        {"image", "QUJD+/=="},
        {"title", QStringLiteral("书")},
        {"method", "image.upload"},
        {"sessionId", "S1"},
        {"msgFormat", "xml"},
        {"sign", expectedSign(QStringLiteral("bookId7methodimage.uploadmsgFormatxmlsessionIdS1title书"))}};
    EXPECT_EQ(request.Form, expected);
    EXPECT_TRUE(request.Problem.isEmpty()) << request.Problem.toStdString();
    // Failed attempts leave no log entry when a later attempt succeeds.
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(RouterTest, LargePostReportsProgressToItsOwnCallback) {
    std::vector<std::pair<int, int>> reports;
    QStringList names{"data"}, values{QString(300000, 'x')};
    QString reply;
    bool ok = false;
    manager.PostStrRemoteByLargeEx("image.upload", names, values, reply, ok, true,
                                   [&](void*, int mode, int count) { reports.emplace_back(mode, count); });
    EXPECT_TRUE(ok);
    ASSERT_FALSE(reports.empty());
    // Reports begin with mode 0 and end with mode 2 at count 100. The check for mode 1 with a
    // positive count therefore has to be met by a report in between.
    EXPECT_EQ(reports.front().first, 0);
    EXPECT_EQ(reports.back(), std::make_pair(2, 100));
    EXPECT_TRUE(
        std::any_of(reports.begin(), reports.end(), [](auto r) { return r.first == 1 && r.second > 0; }));

    // Another call without a callback of its own reports nowhere.
    const auto before = reports.size();
    get("dict.get", "dictName=area");
    EXPECT_EQ(reports.size(), before);
}

TEST_F(RouterTest, PlatformErrorReplyIsASuccessfulExchange) {
    bool ok = false;
    const QString reply = get("no.such.method", "", &ok);
    // The ok flag speaks of the exchange, not of the platform's verdict, so callers must look
    // inside the reply for an error.
    EXPECT_TRUE(ok);
    EXPECT_TRUE(reply.contains("<error")) << reply.toStdString();
}

TEST_F(RouterTest, FailuresAreLoggedOnceWithTheTitleOfTheOperation) {
    struct Case {
        const char* funcName;
        const char* title;
        std::function<bool(QString&)> call;
    };
    // The function name is expected twice in the log, as FuncName and as LogType; the title
    // depends on the direction, one for the two downloads and one for the two uploads.
    const std::vector<Case> cases{
        {"GetStrRemote", "下载报文数据",
         [&](QString& r) {
             bool ok;
             manager.GetStrRemote("dict.get", "a=1", r, ok);
             return ok;
         }},
        {"GetMemoryRemote", "下载报文数据",
         [&](QString&) {
             QByteArray m;
             bool ok;
             manager.GetMemoryRemote("dict.get", "a=1", m, ok);
             return ok;
         }},
        {"PostStrRemote", "上传报文数据",
         [&](QString& r) {
             bool ok;
             manager.PostStrRemote("dict.get", "a=1", r, ok, true);
             return ok;
         }},
        {"PostStrRemoteByLargeEx", "上传报文数据",
         [&](QString& r) {
             QStringList n{"a"}, v{"1"};
             bool ok;
             manager.PostStrRemoteByLargeEx("dict.get", n, v, r, ok, true);
             return ok;
         }},
    };
    for (const Case& c : cases) {
        sim.clearRequests();
        // Three faults match the three attempts of one call, so none is left over to disturb the
        // next case.
        sim.injectFault(TFault::Http500, 3);
        QString reply = "untouched";
        EXPECT_FALSE(c.call(reply)) << c.funcName;
        // A failed call must not touch the caller's reply. The GetMemoryRemote case ignores this
        // string, so there the check says nothing about its own buffer.
        EXPECT_EQ(reply, "untouched") << c.funcName;
        EXPECT_EQ(sim.requestCount(), 3) << c.funcName;
    }
    const auto entries = log.entries();
    // Four calls made twelve requests but must leave four entries, one per call. ASSERT stops the
    // test on a mismatch, because the loop below indexes both lists together.
    ASSERT_EQ(entries.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(entries[i].FuncName, cases[i].funcName);
        EXPECT_EQ(entries[i].LogType, cases[i].funcName);
        EXPECT_EQ(entries[i].LogTitle, QString::fromUtf8(cases[i].title));
        EXPECT_TRUE(entries[i].LogMessage.startsWith("<dict.get>HTTP/1.1 500"))
            << entries[i].LogMessage.toStdString();
        // An HTTP error status is flagged for reporting upward; a reset connection and a missing
        // secret, in the tests below, are not.
        EXPECT_TRUE(entries[i].UpError);
    }
    expectNoLeak();
}

TEST_F(RouterTest, ResetConnectionGivesASocketErrorNotReportedUpward) {
    // One reset for each of the three attempts, so that no retry gets through.
    sim.injectFault(TFault::ConnectionReset, 3);
    bool ok = true;
    get("dict.get", "a=1", &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_FALSE(log.entries()[0].UpError);
}

TEST_F(RouterTest, WithoutSecretNothingIsSentAndTheLogSaysWhy) {
    // A separate manager is needed because the fixture has already given its own a secret.
    TCustomMulticastorManager unsigned_;
    unsigned_.SetOnWriteErrorLogEvt(log.callback());
    unsigned_.SetWWW(sim.baseUrl());
    unsigned_.SetFSHA1EncryptEvent(&sha1OverGbk);
    QString reply = "untouched";
    // Starts as true so that the check below proves the call itself cleared it.
    bool ok = true;
    unsigned_.GetStrRemote("dict.get", "a=1", reply, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(reply, "untouched");
    // The missing secret has to be noticed before anything goes out, not by a refusal from the
    // platform.
    EXPECT_EQ(sim.requestCount(), 0);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_TRUE(log.entries()[0].LogMessage.contains("签名密钥"));
    EXPECT_FALSE(log.entries()[0].UpError);
}

TEST_F(RouterTest, WithoutSha1CallbackTheSignatureIsEmptyAndThePlatformRefuses) {
    TCustomMulticastorManager plain;
    plain.SetWWW(sim.baseUrl());
    plain.SetSecret(kSecret);
    QString reply;
    bool ok = false;
    plain.GetStrRemote("dict.get", "a=1", reply, ok);
    // A missing hash callback, unlike a missing secret, does not stop the call: the request goes
    // out with an empty sign value, the platform refuses it, and the exchange still counts as
    // successful.
    EXPECT_TRUE(ok);
    EXPECT_TRUE(sim.lastRequest().has("sign"));
    EXPECT_TRUE(sim.lastRequest().value("sign").isEmpty());
    EXPECT_EQ(sim.lastRequest().Problem, "invalid signature");
}

TEST_F(RouterTest, ApplicationKeyIsASetting) {
    sim.setAppKey("111111");
    // Both sides must be given the same key, since it appears in the address and in the signing
    // text.
    manager.SetAppKey("111111");
    get("dict.get", "a=1");
    EXPECT_EQ(sim.lastRequest().value("appKey"), "111111");
    EXPECT_TRUE(sim.lastRequest().Problem.isEmpty());
}

TEST_F(RouterTest, ConcurrentCallsAreSignedIndependently) {
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 6; ++t) {
        // Each thread needs its own copy of t, because the loop changes the variable while earlier
        // threads are running.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                QString reply;
                bool ok = false;
                // The values of n and i make each of the 30 requests differ in its signature, so
                // signing state shared between calls would show up as a Problem on some request.
                manager.GetStrRemote("dict.get", QString("n=%1;i=%2").arg(t).arg(i), reply, ok);
                if (ok && reply == kReply)
                    ++good;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(good.load(), 30);
    for (const auto& request : sim.requests())
        EXPECT_TRUE(request.Problem.isEmpty());
}

TEST_F(RouterTest, SessionRenewedWhileSigningLeavesAddressAndSignatureInStep) {
    manager.SetSessionID("S1");
    // The renewal lands between the signature and the address, as a reply check on another thread may.
    bool renewed = false;
    // The hash callback runs in the middle of a call, which makes it a fixed point for the session
    // change. It calls back into the manager, so a non-recursive lock held during signing and also
    // taken by SetSessionID would hang here.
    manager.SetFSHA1EncryptEvent([&](const QString& text, QString& digest) {
        sha1OverGbk(text, digest);
        if (!renewed) {
            renewed = true;
            manager.SetSessionID("S2");
        }
    });
    bool ok = false;
    EXPECT_EQ(get("dict.get", "dictName=area", &ok), kReply);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(renewed);
    // Either session id would do, provided that the address and the signature use the same one. A
    // call that read the id twice would sign S1 and send S2.
    EXPECT_TRUE(sim.lastRequest().Problem.isEmpty()) << sim.lastRequest().Problem.toStdString();
}
