/*
 * Starts a demo platform for each test and talks to it over HTTP in both of its protocols: signed
 * router calls with plain replies, and page calls whose replies are gzipped GBK. Router and Url
 * undo the encoding so that the tests compare ordinary text, and Acknowledge posts a report
 * through Url. What a call changed is read back either by a further call or straight from the
 * platform object, which lists the pending batches and the unhandled calls. The fixture is built
 * anew for each test, so no test relies on a batch that another one acknowledged.
 */
#include "DemoPlatform.h"

#include "GbkCodec.h"

#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdexcept>

namespace tessaro::test {
namespace {

using demo::TDemoPlatform;
using demo::TPlatformServer;

/// The demo platform over its data folder, asked over HTTP as the program asks it.
class DemoPlatformTest : public ::testing::Test {
protected:
    /// A signed router call; the reply text.
    QString Router(const QString& AMethod, const QString& ASecret = {}) {
        // One list feeds both the signature and the query. The signature is taken over the raw
        // values, while the URL carries them percent-encoded.
        const demo::TNamedValues pairs{{"appKey", platform.Account().AppKey},
                                       {"v", "1.0"},
                                       {"method", AMethod},
                                       {"sessionId", "S1"},
                                       {"msgFormat", "xml"}};
        QString query;
        for (const auto& [name, value] : pairs)
            query += name + '=' + QString::fromLatin1(QUrl::toPercentEncoding(value)) + '&';
        // An empty ASecret means the account's own secret. The sign parameter comes last and is
        // not among the signed pairs.
        query += "sign=" +
                 TPlatformServer::signatureOf(pairs, ASecret.isEmpty() ? platform.Account().Secret : ASecret);
        // A failed connection gives an empty text, which a check that something is absent would
        // accept. The tests therefore pair such a check with one for text that must be there.
        const auto reply = client.Get(("/router?" + query).toStdString());
        return reply ? QString::fromStdString(reply->body) : QString();
    }
    /// A URL-protocol post of multipart fields; the reply, gzip undone and GBK decoded.
    QString Url(const std::string& APath, const httplib::MultipartFormDataItems& AFields = {}) {
        // Without fields the page is fetched with GET, otherwise the fields are posted as
        // multipart.
        const auto reply = AFields.empty() ? client.Get(APath) : client.Post(APath, AFields);
        if (!reply)
            return {};
        // The order matters: GBK can be decoded only from the unzipped bytes.
        return Gbk::decode(TPlatformServer::gunzip(QByteArray::fromStdString(reply->body)));
    }
    // The order number and the result code are fixed, so a report is accepted or ignored by its
    // path and token alone.
    QString Acknowledge(const std::string& APath, const std::string& AToken) {
        return Url(
            APath,
            {{"orderId", "DO1001", "", ""}, {"ackToken", AToken, "", ""}, {"resultCode", "1", "", ""}});
    }

    // Must stay above the client: members are initialised in the order of declaration, and the
    // client needs the port of a platform that already exists.
    TDemoPlatform platform{QStringLiteral(TESSARO_DEMO_DATA_DIR)};
    httplib::Client client{"127.0.0.1", platform.Port()};
};

TEST_F(DemoPlatformTest, ABatchIsServedUntilAReportCarriesItsToken) {
    EXPECT_TRUE(Router("receiveorder.increment.get").contains("DO1001"));
    Acknowledge("/orderDone.html", "NOT-THE-TOKEN");
    Acknowledge("/allotDone.html", "DEMO-ACK-ORDER-1"); // the token on another kind's report
    EXPECT_TRUE(Router("receiveorder.increment.get").contains("DO1001"));
    EXPECT_TRUE(platform.PendingBatches().contains("order"));

    EXPECT_TRUE(Acknowledge("/orderDone.html", "DEMO-ACK-ORDER-1").contains("successful=\"1\""));
    // An acknowledged batch leaves an empty list element behind, not an error reply.
    const QString after = Router("receiveorder.increment.get");
    EXPECT_FALSE(after.contains("DO1001"));
    EXPECT_TRUE(after.contains("<orders/>")) << after.toStdString();
    EXPECT_FALSE(platform.PendingBatches().contains("order"));
    // Shows that the order token posted to the allot page settled nothing there either.
    EXPECT_TRUE(platform.PendingBatches().contains("allot"));
}

TEST_F(DemoPlatformTest, TheHomePageCountersAnnounceTheBatchesNotYetAcknowledged) {
    // Reads the one character after the opening quote of messageContent, so it fits counters of
    // one digit: a 12 would be read as 1. A type that is absent gives an empty string, which
    // differs from "0" and fails the comparison.
    const auto counter = [](const QString& AReply, int AType) {
        const QString tag = QStringLiteral("messageType=\"%1\" messageContent=\"").arg(AType);
        const qsizetype at = AReply.indexOf(tag);
        return at < 0 ? QString() : AReply.mid(at + tag.size(), 1);
    };
    QString reply = Url("/userMessage.html?userName=demo");
    for (const auto& [type, value] : std::initializer_list<std::pair<int, const char*>>{
             {1, "0"}, {3, "1"}, {4, "1"}, {5, "1"}, {8, "0"}, {13, "0"}})
        EXPECT_EQ(counter(reply, type), value) << "type " << type;
    Acknowledge("/allotDone.html", "DEMO-ACK-ALLOT-1");
    reply = Url("/userMessage.html");
    // The allot report lowers type 4 alone; type 3 still announces its own batch.
    EXPECT_EQ(counter(reply, 4), "0");
    EXPECT_EQ(counter(reply, 3), "1");
}

TEST_F(DemoPlatformTest, ThePartnerListFollowsTheKindAskedFor) {
    EXPECT_TRUE(Url("/company.html?userName=demo&fellowType=2").contains("companyid=\"PC09\""));
    const QString suppliers = Url("/company.html?userName=demo&fellowType=1");
    EXPECT_TRUE(suppliers.contains("companyid=\"PF01\""));
    EXPECT_FALSE(suppliers.contains("PC01"));
    // A kind the platform does not know gets an error element instead of an empty list.
    EXPECT_TRUE(Url("/company.html?fellowType=7").contains("<error "));
}

TEST_F(DemoPlatformTest, ACallWithoutAReplyGetsTheErrorReplyAndIsNoted) {
    EXPECT_TRUE(Router("no.such.method").contains("<error code=\"isv.invalid-method\""));
    EXPECT_TRUE(Url("/noSuchPage.html").contains("<error code=\"isv.invalid-path\""));
    // The calls are kept in the order they came: a router call under its method name, a page call
    // under its path.
    EXPECT_EQ(platform.Server().unhandled(), (std::vector<QString>{"no.such.method", "/noSuchPage.html"}));
}

TEST_F(DemoPlatformTest, ARouterCallSignedWithAnotherSecretIsRefusedAndIsNoGap) {
    // The same method succeeds on the next line, so this refusal comes from the secret and not
    // from the method.
    EXPECT_TRUE(Router("user.get", "another-secret").contains("invalid signature"));
    EXPECT_TRUE(Router("user.get").contains("<userGetResponse>"));
    EXPECT_TRUE(platform.Server().unhandled().empty());
}

TEST(DemoAccount, AFileWithoutAValueIsRefused) {
    QTemporaryDir dir;
    QFile file(dir.filePath("account.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // PassWord is named but has nothing after the equals sign, and that must throw just as the
    // missing file below does.
    file.write("# keys\nAppKey=1\nSecret=s\nUserName=demo\nPassWord=\nCompanyID=C1\n");
    // Closing writes the buffered text to disk before Read opens the file by name.
    file.close();
    EXPECT_THROW(demo::TDemoAccount::Read(file.fileName()), std::runtime_error);
    EXPECT_THROW(demo::TDemoAccount::Read(dir.filePath("missing.conf")), std::runtime_error);
}

} // namespace
} // namespace tessaro::test
