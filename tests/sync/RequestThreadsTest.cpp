/*
 * Tests threads that send a request to the simulated server and pass the reply's text on to a
 * window as a message. A test sets the thread's public fields, runs it to its end with Run, and
 * compares the parameters the server saw, the messages recorded for kForm and the trace files
 * under the home folder. Requests and messages pile up in the fixture, so loops over cases clear
 * both before a run.
 */
#include "SyncComposition.h"
#include "uMsgUtils.h"

#include <QDir>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

constexpr THandle kForm = 77;

class RequestThreadsTest : public SyncRoadFixture {
protected:
    template <class T> static void Run(T& AThread) {
        AThread.Start();
        ASSERT_TRUE(AThread.wait(30000));
    }
    /// The messages sent to the form, as "Msg/W/LText".
    QStringList ToForm() {
        // A message without text is shown as -, which tells it apart from one with an empty text.
        QStringList sent;
        for (const auto& e : messages().Entries())
            if (e.target == kForm)
                sent << QString("%1/%2/%3")
                            .arg(e.message.Msg)
                            .arg(e.message.WParam)
                            .arg(e.message.LText.value_or("-"));
        return sent;
    }
    /// The names of the trace files written, without their day.
    QStringList TraceKeys() {
        QStringList keys;
        const QDir root(platform->home.path() + "/XmlNode");
        // Dropping just the last underscore part keeps underscores inside a key: A_B_1.xml gives
        // A_B.
        for (const QString& day : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& file : QDir(root.filePath(day)).entryList(QDir::Files))
                keys << file.section('_', 0, -2);
        return keys;
    }
};

TEST_F(RequestThreadsTest, AStatusQueryAsksForItsKindAndHandsTheReplyOverWhole) {
    // The attributes and the escaped ampersand could change if the reply were parsed or decoded on
    // the way, so equality shows that it was passed on untouched.
    const QString reply = "<statusGetResponse><status id=\"a\" value=\"2\"/>&amp;</statusGetResponse>";
    const struct {
        TLoadTableStatusType kind;
        const char* method; // "" for a kind that queries nothing
        const char* param;
        const char* logType;
    } cases[] = {
        {lttOrderStatus, "receiveorder.status.get", "orderIds", "GetReceiveOrderStatus"},
        {lttUpPxStatus, "sendallot.status.get", "allotIds", "GetUpAllotStatus"},
        {lttUpTHStatus, "sendreject.status.get", "rejectIds", "GetUpTHStatus"},
        {lttUpOrderStatus, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        sim().clearRequests();
        messages().Clear();
        if (*c.method)
            sim().setRouterReply(c.method, reply);
        TLoadTableStatus thread;
        thread.StatusType = c.kind;
        thread.DocIds = "a,b";
        thread.ReplyHandle = kForm;
        Run(thread);
        // Ids and a form are set for this kind too, so the silence comes from the kind alone.
        if (!*c.method) {
            EXPECT_EQ(sim().requestCount(), 0);
            EXPECT_TRUE(ToForm().isEmpty());
            continue;
        }
        const auto requests = RequestsTo(c.method);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].value(c.param), "a,b");
        EXPECT_EQ(ToForm(), QStringList{QString("%1/0/%2").arg(WM_REFRESH_TABLE_STATUS).arg(reply)});
        // Trace files are not cleared between cases, so the key is looked for among those present.
        EXPECT_TRUE(TraceKeys().contains(c.logType));
    }
}

TEST_F(RequestThreadsTest, AStatusQueryWithoutIdsOrAnAnswerSendsNothing) {
    TLoadTableStatus empty;
    // Blanks count as no ids, so no request goes out.
    empty.DocIds = "  ";
    empty.ReplyHandle = kForm;
    Run(empty);
    EXPECT_EQ(sim().requestCount(), 0);

    // StatusType keeps its default here, which queries receiveorder.status.get: the refused case
    // below gets its reply from that method.
    sim().injectFault(TFault::Http500, 3, "receiveorder.status.get");
    TLoadTableStatus failed;
    failed.DocIds = "a";
    failed.ReplyHandle = kForm;
    Run(failed);
    EXPECT_TRUE(ToForm().isEmpty());

    // An error reply is the form's to read.
    const QString error = PlatformSimulator::errorDocument("21", "invalid ids");
    sim().setRouterReply("receiveorder.status.get", error);
    TLoadTableStatus refused;
    refused.DocIds = "a";
    refused.ReplyHandle = kForm;
    Run(refused);
    ASSERT_EQ(ToForm().size(), 1);
    EXPECT_TRUE(ToForm()[0].endsWith(error));
}

TEST_F(RequestThreadsTest, ARegistrationCheckSendsItsFieldAndAnswersWithItsCode) {
    LogInInfo.companyId = "C-77";
    const QString reply = "<companyAvailableCheckResponse available=\"true\"/>";
    sim().setRouterReply("company.available.check", reply);
    // The code is the number the form receives as WParam. crMail is listed twice because the
    // company id goes along when editing and stays out otherwise, and crUserName shows that a user
    // name leaves it out even when editing.
    const struct {
        TCheckRegistInfoType type;
        const char* field; // "" for no field
        bool modify;
        bool withCompany;
        int code;
        const char* logName;
    } cases[] = {
        {crUserName, "userName", true, false, 1, "UserName"},
        {crMail, "email", true, true, 2, "EMail"},
        {crMail, "email", false, false, 2, "EMail"},
        {crCompanyName, "companyName", true, true, 3, "CompanyName"},
        {crTelephone, "telephone", true, true, 4, "telephone"},
        {crInviteCode, "inviteCode", true, true, 5, "InviteCode"},
        {crNone, "", true, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        sim().clearRequests();
        messages().Clear();
        TCheckRegistInfo thread;
        thread.CheckType = c.type;
        // Sent unencoded, a;b=c could be split by the server into a second field b, which the
        // has("b") check below rules out.
        thread.CheckValue = "a;b=c";
        thread.FormHandle = kForm;
        thread.IsModify = c.modify;
        Run(thread);
        const auto requests = RequestsTo("company.available.check");
        ASSERT_EQ(requests.size(), 1u);
        // crNone still sends a request, but its fieldName reads as empty and fieldValue is absent
        // although CheckValue is set.
        EXPECT_EQ(requests[0].value("fieldName"), c.field);
        EXPECT_EQ(requests[0].has("fieldValue"), *c.field != 0);
        if (*c.field) {
            EXPECT_EQ(requests[0].value("fieldValue"), "a;b=c");
        }
        EXPECT_FALSE(requests[0].has("b"));
        EXPECT_EQ(requests[0].has("companyId"), c.withCompany);
        if (c.withCompany) {
            EXPECT_EQ(requests[0].value("companyId"), "C-77");
        }
        EXPECT_EQ(ToForm(), QStringList{QString("%1/%2/%3").arg(WM_REFRESH_DATA).arg(c.code).arg(reply)});
        EXPECT_TRUE(TraceKeys().contains(QString("AvailableCheck") + c.logName));
    }
    // No company id, no suffix, also when editing.
    LogInInfo.companyId.clear();
    sim().clearRequests();
    // crMail with IsModify is the pair that carried the company id above, so its absence here
    // comes from the cleared login data.
    TCheckRegistInfo noCompany;
    noCompany.CheckType = crMail;
    noCompany.IsModify = true;
    Run(noCompany);
    EXPECT_FALSE(RequestsTo("company.available.check").at(0).has("companyId"));
}

TEST_F(RequestThreadsTest, AFailedRegistrationCheckSendsNothing) {
    sim().injectFault(TFault::Http500, 3, "company.available.check");
    TCheckRegistInfo thread;
    thread.CheckType = crUserName;
    thread.CheckValue = "trader";
    thread.FormHandle = kForm;
    Run(thread);
    // The form hears nothing, so a failed call cannot be taken for an answer with code 1.
    EXPECT_TRUE(ToForm().isEmpty());
}

TEST_F(RequestThreadsTest, TheB2CCategoriesComeBackInOneMessage) {
    const QString reply = "<b2cBookCatalogGetResponse><book id=\"B1\"/></b2cBookCatalogGetResponse>";
    sim().setRouterReply("b2c.book.catalog.get", reply);
    TB2CLoadBookType thread;
    thread.BookIds = "B1,B2";
    thread.Isbns = "9787000000001,9787000000002";
    thread.ReplyHandle = kForm;
    Run(thread);
    const auto requests = RequestsTo("b2c.book.catalog.get");
    ASSERT_EQ(requests.size(), 1u);
    // Both lists go out unchanged with their commas, in one request for the two books.
    EXPECT_EQ(requests[0].value("bookIds"), "B1,B2");
    EXPECT_EQ(requests[0].value("isbns"), "9787000000001,9787000000002");
    EXPECT_EQ(ToForm(), QStringList{QString("%1/0/%2").arg(WM_REFRESH_DATA).arg(reply)});

    // Without this the message of the first run would still be found.
    messages().Clear();
    sim().injectFault(TFault::Http500, 3, "b2c.book.catalog.get");
    TB2CLoadBookType failed;
    failed.ReplyHandle = kForm;
    Run(failed);
    EXPECT_TRUE(ToForm().isEmpty());
}

TEST_F(RequestThreadsTest, APartnerListThreadCarriesTheCaptionOfItsKind) {
    // These are temporaries that are not started: the caption follows from the constructor's
    // argument alone, and kind 3 has none.
    EXPECT_EQ(TLoadFactoryORClientThread(1).Caption(), "正在下载供应商信息");
    EXPECT_EQ(TLoadFactoryORClientThread(2).Caption(), "正在下载客户信息");
    EXPECT_EQ(TLoadFactoryORClientThread(3).Caption(), "");
}

} // namespace
} // namespace tessaro::test
