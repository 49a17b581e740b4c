/*
 * Checks how XML replies are turned into error objects and which window messages follow from them.
 * Constructing a TQVXMLBase parses the text, creates the error object of the given class and sends
 * any messages at once, so the tests build a reply and then read what the recording dispatcher has
 * collected. The target depends on the two global window handles, which the fixture sets before a
 * test and resets afterwards. The last tests call the send and post functions directly.
 */
#include "Definition.h"
#include "QVXMLBaseUtils.h"
#include "RecordingDispatcher.h"
#include "TestData.h"
#include "uMsgUtils.h"

#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace tessaro {
namespace {

using test::u;

// The handles differ, so a recorded target shows which window was chosen, and neither is 0, which
// stands for no window.
constexpr THandle MainWindow = 0x100;
constexpr THandle LoginWindow = 0x200;

// Each test starts with a recording dispatcher and the given windows, and leaves no trace.
class ErrorReply : public ::testing::Test {
protected:
    void SetUp() override { setWindows(MainWindow, LoginWindow); }
    void TearDown() override { setWindows(0, 0); }
    static void setWindows(THandle main, THandle login) {
        // These handles are globals, so TearDown has to reset them or the next test would inherit
        // the windows.
        MainFormHandle = main;
        LogInFormHandle = login;
    }
    std::vector<RecordingDispatcher::Entry> sent() const { return recorder->Entries(); }

    // As a member it is installed before SetUp runs and released after TearDown, so the whole test
    // is covered.
    RecordingDispatcher::Installation recorder = RecordingDispatcher::Install();
};

// Builds an error reply with a fixed solution and sub-error code. The texts go into the attributes
// without escaping, so callers must not pass quotes, ampersands or angle brackets. Without
// sub-messages the subErrors element is left out entirely.
QString errorReply(const char* code, const char* message,
                   std::initializer_list<const char*> subMessages = {}) {
    QString xml = u("<error Code=\"%1\" message=\"%2\" solution=\"s\">").arg(u(code), u(message));
    if (subMessages.size() > 0) {
        xml += u("<subErrors>");
        for (const char* m : subMessages)
            xml += u("<subError code=\"c\" message=\"%1\"/>").arg(u(m));
        xml += u("</subErrors>");
    }
    return xml + u("</error>");
}

TEST_F(ErrorReply, SuccessDependsOnTheRoot) {
    struct Case {
        const char* xml;
        bool success;
    };
    // A reply succeeds when it has a root element whose name is not "error", whatever the case.
    // The whole name counts, so "errors" succeeds. An empty text, blanks or a bare declaration
    // have no root and fail, yet they do not throw.
    const Case cases[] = {
        {"<response successful=\"true\"/>", true},
        {"<error/>", false},
        {"<ERROR/>", false},
        {"<Error Code=\"1\"/>", false},
        {"<errors/>", true},
        {"", false},
        {"  ", false},
        {"<?xml version=\"1.0\" encoding=\"gbk\"?>", false},
    };
    for (const Case& c : cases) {
        const TQVXMLBase reply(u(c.xml), ErrorClass<TXMLErrorMessage>);
        EXPECT_EQ(reply.IsSuccess(), c.success) << c.xml;
        EXPECT_EQ(reply.XmlText(), u(c.xml));
        // The error object exists for successful replies too, so callers can query it without
        // testing for success first.
        ASSERT_NE(reply.ErrorObject(), nullptr) << c.xml;
    }
    // The error replies above carry no message, so there is nothing to show.
    EXPECT_TRUE(sent().empty());
}

TEST_F(ErrorReply, MalformedReplyRaisesFromTheConstructor) {
    // The exception comes from the constructor, so no reply object exists and no message has been
    // sent.
    for (const char* xml : {"<error Code=\"1\"", "<a><b></a>", "plain text", "<response>"})
        EXPECT_THROW(TQVXMLBase(u(xml), ErrorClass<TXMLErrorMessage>), EXmlParseError) << xml;
    EXPECT_TRUE(sent().empty());
}

TEST_F(ErrorReply, ReadsCodeMessageSolutionAndSubErrors) {
    const TQVXMLBase reply(u("<error code=\"7\" MESSAGE=\"m\" solution=\"s\"><SubErrors><subError code=\"x\" "
                             "message=\"a\"/><other/><subError code=\"y\"/></SubErrors></error>"),
                           ErrorClass<TXMLErrorMessage>);
    const TXMLErrorMessage* e = reply.ErrorObject();
    EXPECT_EQ(e->Code(), u("7"));
    EXPECT_EQ(e->Message(), u("m"));
    EXPECT_EQ(e->Solution(), u("s"));
    // Element and attribute names are matched without regard to case, and the foreign element
    // between the sub-errors is not counted, so index 1 is the one with code "y".
    ASSERT_EQ(e->SubErrors().size(), 2u);
    EXPECT_EQ(e->SubErrors()[1].attribute(u"code"), u("y"));
}

// With a main window, code 21 sends one message without parameters or text, and the error text is
// not shown. The message number is written out as a value here, so the number itself is pinned.
TEST_F(ErrorReply, ExpiredSessionAsksForReloginOnly) {
    const TQVXMLBase reply(errorReply("21", "session expired"), ErrorClass<TXMLErrorMessage>);
    const auto entries = sent();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, RecordingDispatcher::Kind::Send);
    EXPECT_EQ(entries[0].target, MainWindow);
    EXPECT_EQ(entries[0].message.Msg, 0x8110u);
    EXPECT_EQ(entries[0].message.WParam, 0);
    EXPECT_EQ(entries[0].message.LParam, 0);
    EXPECT_FALSE(entries[0].message.LText);
}

TEST_F(ErrorReply, MainErrorNeedsCodeAndMessage) {
    struct Case {
        const char* code;
        const char* message;
        bool shown;
    };
    // Code and message must both hold more than blanks. The padded " 21 " counts as 21, so its
    // text is not shown, while an ordinary code such as 998 shows its message.
    const Case cases[] = {{"21", "", false}, {"21", "  ", false},       {"", "m", false},
                          {" ", "m", false}, {"998", "服务暂停", true}, {" 21 ", "x", false}};
    for (const Case& c : cases) {
        // All cases share one recorder, so entries of the previous case have to go before the next
        // reply is built.
        recorder->Clear();
        const TQVXMLBase reply(errorReply(c.code, c.message), ErrorClass<TXMLErrorMessage>);
        const auto entries = sent();
        const bool textShown = entries.size() == 1 && entries[0].message.Msg == WM_PLATFORM_ERROR_TEXT;
        EXPECT_EQ(textShown, c.shown) << c.code << "/" << c.message;
        if (c.shown) {
            EXPECT_EQ(entries[0].message.LText, u(c.message));
        }
    }
}

TEST_F(ErrorReply, SubErrorsAreJoinedAndSentOnce) {
    struct Case {
        std::initializer_list<const char*> messages;
        const char* text; // nullptr: nothing sent
    };
    // A separator is added once the text so far is not empty. So "a", "", "c" keeps two separators
    // around the empty message, while a leading empty message leaves no trace. If the joined text
    // is empty, nothing is sent.
    const Case cases[] = {
        {{"a", "", "c"}, "a\n\r\n\rc"},
        {{"", "b"}, "b"},
        {{"", ""}, nullptr},
        {{"只有一个"}, "只有一个"},
    };
    for (const Case& c : cases) {
        recorder->Clear();
        // The empty code and message keep the main error silent, so any entry comes from the
        // sub-errors.
        const TQVXMLBase reply(errorReply("", "", c.messages), ErrorClass<TXMLErrorMessage>);
        const auto entries = sent();
        if (!c.text) {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].target, MainWindow);
        EXPECT_EQ(entries[0].message.Msg, WM_PLATFORM_ERROR_TEXT);
        EXPECT_EQ(entries[0].message.LText, u(c.text));
    }
}

TEST_F(ErrorReply, LoginWindowReceivesTextsWhileThereIsNoMainWindow) {
    setWindows(0, LoginWindow);
    const TQVXMLBase reply(errorReply("5", "密码错误", {"sub"}), ErrorClass<TXMLErrorMessage>);
    const auto entries = sent();
    // The main error and the joined sub-errors are separate messages, with the main one first.
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& e : entries) {
        EXPECT_EQ(e.target, LoginWindow);
        EXPECT_EQ(e.message.Msg, WM_PLATFORM_ERROR_TEXT);
    }
    EXPECT_EQ(entries[0].message.LText, u("密码错误"));
    EXPECT_EQ(entries[1].message.LText, u("sub"));

    recorder->Clear();
    // Without a main window an expired session is shown as an ordinary text in the login window
    // instead of asking for a new login.
    const TQVXMLBase expired(errorReply("21", "expired"), ErrorClass<TXMLErrorMessage>);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].message.Msg, WM_PLATFORM_ERROR_TEXT);

    // With neither window open there is no target, and the texts are dropped without an error.
    setWindows(0, 0);
    recorder->Clear();
    const TQVXMLBase nowhere(errorReply("5", "m", {"sub"}), ErrorClass<TXMLErrorMessage>);
    EXPECT_TRUE(sent().empty());
}

TEST_F(ErrorReply, ErrorClassesChooseWhatIsShown) {
    struct Case {
        const char* name;
        TXMLErrorClass errorClass;
        bool main;
        bool child;
    };
    // The flags state whether a class shows the main message and whether it shows the sub-errors.
    // The two choices are independent: some classes show just one of them, others stay silent and
    // are there to be queried.
    const Case cases[] = {
        {"TXMLErrorMessage", ErrorClass<TXMLErrorMessage>, true, true},
        {"TUpdateImgInfoErr", ErrorClass<TUpdateImgInfoErr>, true, true},
        {"TQueryReceiveOrderInfoError", ErrorClass<TQueryReceiveOrderInfoError>, true, true},
        {"TInPutInviteCodeErr", ErrorClass<TInPutInviteCodeErr>, false, true},
        {"TAddUserErrorXML", ErrorClass<TAddUserErrorXML>, false, true},
        {"TCompanyFellowDelete", ErrorClass<TCompanyFellowDelete>, false, false},
        {"TGetCompanyInfoErr", ErrorClass<TGetCompanyInfoErr>, true, false},
        {"TCheckCompanyAddInfoErr", ErrorClass<TCheckCompanyAddInfoErr>, false, false},
        {"TFindPwdInfoErr", ErrorClass<TFindPwdInfoErr>, false, false},
        {"TCommResponseInfoErr", ErrorClass<TCommResponseInfoErr>, false, false},
    };
    for (const Case& c : cases) {
        recorder->Clear();
        const TQVXMLBase reply(errorReply("5", "main", {"child"}), c.errorClass);
        bool main = false, child = false;
        for (const auto& e : sent()) {
            // The two texts differ, so the text of an entry tells which part of the reply it came
            // from, whatever the order.
            main |= e.message.LText == u("main");
            child |= e.message.LText == u("child");
        }
        EXPECT_EQ(main, c.main) << c.name;
        EXPECT_EQ(child, c.child) << c.name;
    }
}

// Builds a reply whose sub-errors differ in their codes alone. An empty list still gives a
// subErrors element, but one without children.
QString subErrorReply(std::initializer_list<const char*> codes) {
    QString xml = u("<error Code=\"9\" message=\"m\"><subErrors>");
    for (const char* c : codes)
        xml += u("<subError code=\"%1\" message=\"x\"/>").arg(u(c));
    return xml + u("</subErrors></error>");
}

TEST_F(ErrorReply, CommResponseFlags) {
    using E = TCommResponseInfoErr;
    // Pairs a sub-error code with the getter it should switch on, as a member pointer, so the same
    // table also serves to check that the other getters stay false.
    struct Case {
        const char* code;
        bool (E::*flag)() const;
    };
    const Case cases[] = {
        {"isv.password.find-not-exist:invalid-email", &E::InvalidEmail},
        {"isv.password-find-service-error:NOT_ADMIN_EMAIL", &E::NotAdminEmail},
        {"isv.company.add-error:DUPLICATE_TELEPHONE", &E::DuplicateTelephone},
        {"isv.company.add-error:DUPLICATE_FAX", &E::DuplicateFax},
        {"isv.company.add-error:DUPLICATE_COMPANY_NAME", &E::DuplicateCompanyName},
        {"isv.company.add-error:DUPLICATE_EMAIL", &E::DuplicateEmail},
        {"isv.company.add-error:DUPLICATE_INVITE_CODE", &E::DuplicateInviteCode},
        {"isv.allot-upload-service-error:NOT_EXIST_FELLOW", &E::NotExistFellow},
    };
    for (const Case& c : cases) {
        // The unrelated code comes first, so the search has to go on past a sub-error that it does
        // not know.
        const TQVXMLBase reply(subErrorReply({"unrelated", c.code}), ErrorClass<E>);
        const E* e = reply.ErrorAs<E>();
        ASSERT_NE(e, nullptr);
        for (const Case& other : cases)
            EXPECT_EQ((e->*other.flag)(), other.flag == c.flag) << c.code << " vs " << other.code;
    }
    // Every sub-error is walked: two codes set two flags.
    const TQVXMLBase both(
        subErrorReply({"isv.company.add-error:duplicate_fax", "isv.company.add-error:DUPLICATE_EMAIL"}),
        ErrorClass<E>);
    // The fax code is in lower case in this reply and still matches.
    EXPECT_TRUE(both.ErrorAs<E>()->DuplicateFax());
    EXPECT_TRUE(both.ErrorAs<E>()->DuplicateEmail());
    EXPECT_FALSE(both.ErrorAs<E>()->DuplicateTelephone());
    // The replies had a main message and sub-errors, yet this error class sends none of them.
    EXPECT_TRUE(sent().empty());
}

TEST_F(ErrorReply, FindPasswordFlagsStopAtTheFirstMatch) {
    using E = TFindPwdInfoErr;
    struct Case {
        std::initializer_list<const char*> codes;
        bool invalidUser;
        bool notAdmin;
    };
    // In the third case both known codes are present, but the first one wins and the second flag
    // stays false. TCommResponseInfoErr differs here, since it sets a flag for both.
    const Case cases[] = {
        {{"isv.password.find-not-exist:invalid-userName"}, true, false},
        {{"isv.password-find-service-error:NOT_ADMIN_USER"}, false, true},
        {{"isv.password-find-service-error:NOT_ADMIN_USER", "isv.password.find-not-exist:invalid-userName"},
         false,
         true},
        {{"other"}, false, false},
    };
    for (const Case& c : cases) {
        const TQVXMLBase reply(subErrorReply(c.codes), ErrorClass<E>);
        EXPECT_EQ(reply.ErrorAs<E>()->InvalidUserName(), c.invalidUser);
        EXPECT_EQ(reply.ErrorAs<E>()->NotAdminUser(), c.notAdmin);
    }
}

TEST_F(ErrorReply, CompanyGetAndAddFlags) {
    struct Case {
        std::initializer_list<const char*> codes;
        bool otherError;
        bool invalidImage;
    };
    // HasOtherError is true unless one of the sub-errors, at any position, is the unknown company
    // code; a reply without sub-errors therefore counts as another error. The image code is
    // likewise found at any position and in any case.
    const Case cases[] = {
        {{"isv.company.get-not-exist:invalid-companyId"}, false, false},
        {{"x", "isv.company.get-not-exist:invalid-companyId"}, false, false},
        {{"x"}, true, false},
        {{}, true, false},
        {{"isv.company-add-service-error:INVALID_IMAGE_CODE"}, true, true},
        {{"x", "isv.company-add-service-error:invalid_image_code"}, true, true},
    };
    for (const Case& c : cases) {
        // The same codes go to both classes, so the image code is just another error to the first
        // one.
        const TQVXMLBase get(subErrorReply(c.codes), ErrorClass<TGetCompanyInfoErr>);
        EXPECT_EQ(get.ErrorAs<TGetCompanyInfoErr>()->HasOtherError(), c.otherError);
        const TQVXMLBase add(subErrorReply(c.codes), ErrorClass<TCheckCompanyAddInfoErr>);
        EXPECT_EQ(add.ErrorAs<TCheckCompanyAddInfoErr>()->InvalidImageCode(), c.invalidImage);
    }
    // Flags start False and stay so for a reply that is not an error.
    const TQVXMLBase ok(u("<companyGetResponse/>"), ErrorClass<TGetCompanyInfoErr>);
    EXPECT_FALSE(ok.ErrorAs<TGetCompanyInfoErr>()->HasOtherError());
}

TEST(WindowMessageDispatcher, ShutdownMakesSendsReturnAtOnce) {
    auto recorder = RecordingDispatcher::Install();
    // The result of 42 differs from the 0 of an undelivered send, so the return value shows
    // whether the dispatcher was reached.
    recorder->SetResult([](const RecordingDispatcher::Entry&) { return 42; });
    EXPECT_EQ(SendWindowMessage(MainWindow, {WM_REFRESH_DATA, 0, 0, {}, {}}), 42);
    EXPECT_EQ(SendWindowMessageToForm(u("frmLoadOrder"), {WM_REFRESH_DATA, 10, 0, {}, u("0")}), 42);
    EXPECT_TRUE(PostWindowMessage(MainWindow, WM_ORDER_COUNT, 3));
    // From here on sends return 0 and are not recorded, which is why three entries remain at the
    // end.
    recorder->BeginShutdown();
    EXPECT_EQ(SendWindowMessage(MainWindow, {WM_REFRESH_DATA, 0, 0, {}, {}}), 0);
    EXPECT_EQ(SendWindowMessageToForm(u("frmLoadOrder"), {WM_REFRESH_DATA, 0, 0, {}, {}}), 0);
    // A send from another thread has to return as well; if it waited for the window, the join
    // below would hang.
    std::thread worker([] {
        EXPECT_EQ(SendWindowMessage(MainWindow, {WM_PLATFORM_ERROR_TEXT, 0, 0, {}, u("x")}), 0);
    });
    worker.join();
    const auto entries = recorder->Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].formName, u("frmLoadOrder"));
    EXPECT_EQ(entries[1].message.LText, u("0"));
    EXPECT_EQ(entries[2].kind, RecordingDispatcher::Kind::Post);
    EXPECT_EQ(entries[2].message.WParam, 3);
}

TEST(WindowMessageDispatcher, NoTargetOrNoDispatcherDeliversNothing) {
    {
        auto recorder = RecordingDispatcher::Install();
        // A handle of 0 is refused even though a dispatcher is installed, and nothing is recorded.
        EXPECT_EQ(SendWindowMessage(0, {WM_SESSION_RELOGIN, 0, 0, {}, {}}), 0);
        EXPECT_FALSE(PostWindowMessage(0, WM_ORDER_COUNT, 1));
        EXPECT_TRUE(recorder->Entries().empty());
    }
    // The installation ended with the block above and took the dispatcher with it. Without one, a
    // send gives 0 and a post gives false.
    EXPECT_EQ(GetWindowMessageDispatcher(), nullptr);
    EXPECT_EQ(SendWindowMessage(MainWindow, {WM_SESSION_RELOGIN, 0, 0, {}, {}}), 0);
    EXPECT_FALSE(PostWindowMessage(MainWindow, WM_ORDER_COUNT, 1));
}

} // namespace
} // namespace tessaro
