/*
 * Checks how the head of a platform reply is turned into a result, a message box, a new session id
 * and, on a version mismatch, a posted update request. The functions under test work on
 * process-wide state (session id, LogInInfo, main window handle, event handlers), so the fixture
 * sets that state before each test and clears its handlers afterwards. Shown texts, session ids
 * and posted messages are recorded in lists that the tests compare. CheckUpSuccess has two forms,
 * and they differ in how they treat unreadable replies and the boolean argument.
 */
#include "ConvertError.h"
#include "Definition.h"
#include "QVXmlDocument.h"
#include "RecordingDispatcher.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uReplyCheckUtils.h"
#include "uMsgUtils.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tessaro;

namespace {

// Posted messages must carry this handle as their target.
constexpr THandle kMainForm = 0x4711;

// Binds a recording message box and a recording session setter, and gives the process a main window.
class ReplyCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainFormHandle = kMainForm;
        LogInInfo = {};
        // Done before the session handler is bound below, so "OLD" does not appear in handedOver.
        ChangeSessionID("OLD");
        // Takes a snapshot at the moment the box opens. The termination flag and the number of
        // posts are compared later with their final values, which proves the order of events.
        OnShowMessageEvent = [this](const QString& text) {
            shown.append(text);
            termWhileShown = IsMainProcessTerm;
            postsWhileShown = dispatcher->Entries().size();
        };
        OnSetSessionIDEvent = [this](const QString& id) { handedOver.append(id); };
    }
    void TearDown() override {
        // Both handlers capture this fixture, so they must be gone before it is destroyed.
        OnShowMessageEvent = nullptr;
        OnSetSessionIDEvent = nullptr;
        MainFormHandle = 0;
        LogInInfo = {};
    }

    // The attributes are pasted in unchanged, so the caller supplies the quotes and can vary the
    // case of names and the blanks in values.
    static QString reply(const QString& headAttributes) {
        return "<?xml version=\"1.0\" encoding=\"gbk\"?><message><head " + headAttributes +
               "/><body/></message>";
    }

    RecordingDispatcher::Installation dispatcher = RecordingDispatcher::Install();
    QStringList shown;
    QStringList handedOver;
    bool termWhileShown = false;
    std::size_t postsWhileShown = 0;
};

// The numbers have gaps, such as 105 and 107, for which no text exists. EveryErrorCodeHasItsText
// relies on that.
const std::vector<std::pair<int, QString>> kErrorTexts = {
    {100, QStringLiteral("用户名或密码不正确,请使用Tessaro账户及密码登录")},
    {101, QStringLiteral("商家帐号未激活")},
    {102, QStringLiteral("商家未通过审核")},
    {103, QStringLiteral("商家帐户被锁定")},
    {104, QStringLiteral("用户名不存在,请使用Tessaro账户及密码登录")},
    {106, QStringLiteral("该用户已停用")},
    {200,
     QStringLiteral("超过一次最多下载的5000本图书的限制。必须让用户通过过滤条件的设置，缩小下载图书的范围")},
    {201, QStringLiteral("下载图书的数据源为空")},
    {202, QStringLiteral("业务数据异常（必要字段缺失）")},
    {203, QStringLiteral("解压失败")},
    {204, QStringLiteral("xml数据格式异常")},
    {205, QStringLiteral("上传数据为空")},
    {206, QStringLiteral("元素名称不正确")},
    {207, QStringLiteral("successful 字段不为1（或者找不到successful字段）")},
    {208, QStringLiteral("不允许下载指定商家的图书，因为该商家不是您的供应商")},
    {300, QStringLiteral("创建“我发出的配货单”错误码")},
    {301, QStringLiteral("创建“我发出的退货单”错误码")},
    {302, QStringLiteral("创建图书库存错误码")},
    {303, QStringLiteral("查询我收到的报订单异常")},
    {304, QStringLiteral("查询我收到的配货单异常")},
    {305, QStringLiteral("查询我收到的退货单异常")},
    {311, QStringLiteral("已有配货单正在上传中，请稍候再试!")},
    {312, QStringLiteral("已有退货单正在上传中，请稍候再试!")},
    {316, QStringLiteral("征订书目已被供应商删除")},
    {998, QStringLiteral("当前Kelmar交互系统与网站版本不一致，需要升级!")},
    {999, QStringLiteral("未知异常")},
};

} // namespace

TEST_F(ReplyCheckTest, SuccessRenewsTheSessionOnlyWhenTheReplyNamesOne) {
    handedOver.clear();
    // Blanks around the 1 are ignored. An empty session id, or one made of blanks, counts as none
    // and leaves "OLD" in place.
    EXPECT_TRUE(CheckUpSuccess(reply("successful=\" 1 \" sessionId=\"\""), true));
    EXPECT_EQ(CurrentSessionID(), "OLD");
    EXPECT_TRUE(CheckUpSuccess(reply("SUCCESSFUL=\"1\" sessionId=\"   \""), true));
    EXPECT_EQ(CurrentSessionID(), "OLD");
    EXPECT_TRUE(handedOver.isEmpty());

    // One renewal reaches three places: the current id, LogInInfo and the handler. All get the
    // trimmed "S2", and the attribute name is found although it is written in lower case.
    EXPECT_TRUE(CheckUpSuccess(reply("successful=\"1\" sessionid=\" S2 \""), false));
    EXPECT_EQ(CurrentSessionID(), "S2");
    EXPECT_EQ(LogInInfo.sessionId, "S2");
    EXPECT_EQ(handedOver, QStringList{"S2"});
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ReplyCheckTest, RejectedAndUnreadableRepliesGiveFalse) {
    struct Case {
        const char* name;
        QString reply;
        bool show;
        QStringList expectShown;
    };
    // An error text appears only for successful 0 with a known code and the show flag set. With
    // successful 2 or missing, code 102 is ignored although it has a text. Unreadable replies also
    // give a plain false in this form, with no exception.
    const std::vector<Case> cases = {
        {"code shown", reply("successful=\"0\" errorCode=\"102\""), true, {QStringLiteral("商家未通过审核")}},
        {"code not shown", reply("successful=\"0\" errorCode=\"102\""), false, {}},
        {"code with blanks",
         reply("successful=\" 0 \" errorCode=\" 103 \""),
         true,
         {QStringLiteral("商家帐户被锁定")}},
        {"code without text", reply("successful=\"0\" errorCode=\"105\""), true, {}},
        {"non-numeric code", reply("successful=\"0\" errorCode=\"abc\""), true, {}},
        {"neither", reply("successful=\"2\" errorCode=\"102\""), true, {}},
        {"no successful", reply("errorCode=\"102\""), true, {}},
        {"no head", "<message><body/></message>", true, {}},
        {"not XML", "successful=1", true, {}},
        {"broken XML", "<message><head successful=\"1\">", true, {}},
        {"empty", "", true, {}},
        {"blank", " \r\n ", true, {}},
    };
    for (const Case& c : cases) {
        shown.clear();
        EXPECT_FALSE(CheckUpSuccess(c.reply, c.show)) << c.name;
        EXPECT_EQ(shown, c.expectShown) << c.name;
        // The flag belongs to the version mismatch alone, so none of these refusals may leave it
        // set.
        EXPECT_FALSE(IsMainProcessTerm) << c.name;
    }
    EXPECT_EQ(CurrentSessionID(), "OLD");
    EXPECT_TRUE(dispatcher->Entries().empty());
}

TEST_F(ReplyCheckTest, VersionMismatchAsksForAnUpdateAfterTheBoxCloses) {
    EXPECT_FALSE(CheckUpSuccess(reply("successful=\"0\" errorCode=\"998\""), true));
    ASSERT_EQ(shown, QStringList{QStringLiteral("当前Kelmar交互系统与网站版本不一致，需要升级!")});
    // The flag is set while the box is open and is cleared again by the time the call returns.
    EXPECT_TRUE(termWhileShown);
    // Nothing had been posted while the box was open, so the one entry found below was posted
    // after it closed.
    EXPECT_EQ(postsWhileShown, 0u);
    EXPECT_FALSE(IsMainProcessTerm);

    const auto entries = dispatcher->Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, RecordingDispatcher::Kind::Post);
    EXPECT_EQ(entries[0].target, kMainForm);
    // The number is compared as well as the constant, so changing the constant's value fails here.
    EXPECT_EQ(entries[0].message.Msg, 0x80F7u);
    EXPECT_EQ(entries[0].message.Msg, WM_CHECK_UPDATE_NOW);
    EXPECT_EQ(entries[0].message.WParam, 1);
    EXPECT_EQ(entries[0].message.LParam, 0);
}

TEST_F(ReplyCheckTest, NothingIsPostedUnlessTheVersionTextWasShown) {
    QString text;
    // With the show argument false the text is still handed back through the last parameter, but
    // no update is requested.
    ErrShowMessage(998, false, text);
    EXPECT_FALSE(text.isEmpty());
    // Asking to show is not enough: with no handler bound nothing is displayed, and nothing is
    // posted.
    OnShowMessageEvent = nullptr;
    ErrShowMessage(998, true, text);
    EXPECT_TRUE(dispatcher->Entries().empty());

    // A box that throws passes its exception on to the caller. The termination flag must still be
    // reset on that path, or it would stay set for the rest of the process.
    OnShowMessageEvent = [](const QString&) { throw std::runtime_error("no display"); };
    EXPECT_THROW(ErrShowMessage(998, true, text), std::runtime_error);
    EXPECT_FALSE(IsMainProcessTerm);
    EXPECT_TRUE(dispatcher->Entries().empty());
}

TEST_F(ReplyCheckTest, EveryErrorCodeHasItsText) {
    for (const auto& [code, expected] : kErrorTexts) {
        // The starting value proves that the text is overwritten and not merely left alone.
        QString text = "stale";
        ErrShowMessage(code, false, text);
        EXPECT_EQ(text, expected) << code;
    }
    shown.clear();
    // Mostly the neighbours of known codes, such as 99 before 100, 107 after 106, and 997 and 1000
    // around 998 and 999. An unknown code empties the text and opens no box.
    for (const int code : {105, 0, 99, 107, 317, 997, 1000, -1}) {
        QString text = "stale";
        ErrShowMessage(code, true, text);
        EXPECT_TRUE(text.isEmpty()) << code;
    }
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ReplyCheckTest, PlatformTimeComesFromTheHead) {
    // The digits are read as yyyymmddhhmmss, so 20130506070809 is 6 May 2013, 07:08:09. The
    // attribute name may be in any case.
    EXPECT_EQ(GetXMLDateTime(reply("successful=\"1\" CURRTIME=\"20130506070809\"")),
              TDateTime(QDate(2013, 5, 6), QTime(7, 8, 9)));
    // A missing time and an impossible one (month 13) are conversion errors, while text that is
    // not XML is a parse error, so callers can tell them apart.
    EXPECT_THROW(GetXMLDateTime("<message/>"), EConvertError);
    EXPECT_THROW(GetXMLDateTime("no xml"), EXmlParseError);
    EXPECT_THROW(GetXMLDateTime(reply("currTime=\"20131306070809\"")), EConvertError);
}

TEST_F(ReplyCheckTest, LogInFormFillsTheAccount) {
    const QString logon = "<message><head successful=\"1\" sessionId=\"S9\"/><body><user companyId=\" C1 \" "
                          "companyType=\"3\" companyName=\"书店\" userId=\"U1\" isAdmin=\"1\" isP2P=\"0\" "
                          "b2cWebsiteName=\" shop \"/></body></message>";
    QString website;
    EXPECT_TRUE(CheckUpSuccess(logon, false, website));
    // In this form the boolean decides whether the session is renewed: the same reply leaves "OLD"
    // with false and sets "S9" with true.
    EXPECT_EQ(CurrentSessionID(), "OLD");
    EXPECT_TRUE(CheckUpSuccess(logon, true, website));
    EXPECT_EQ(CurrentSessionID(), "S9");
    // Account values are trimmed like the session id: " C1 " is stored as C1, and the website name
    // loses its blanks too.
    EXPECT_EQ(LogInInfo.companyId, "C1");
    EXPECT_EQ(LogInInfo.companyName, QStringLiteral("书店"));
    EXPECT_EQ(LogInInfo.isP2P, "0");
    EXPECT_EQ(website, "shop");

    EXPECT_FALSE(CheckUpSuccess(reply("successful=\"0\" errorCode=\"100\""), false, website));
    // The refusal was shown although false was passed, so here the argument does not silence the
    // box.
    EXPECT_EQ(shown.size(), 1);
    // The two-argument form returns false for such a reply, so a caller of this one must be ready
    // for the exception.
    EXPECT_THROW(CheckUpSuccess("not xml", true, website), EXmlParseError);
}
