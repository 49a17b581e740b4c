/*
 * Checks the traffic between the main form and its navigation page in both directions. Inward,
 * window messages given to Send and direct calls on the page become script calls, which CallCount
 * counts and whose effect Shown and Page read from the loaded document. Outward, javascript: links
 * are split into a verb and an argument and open a tab or run a handler from ModalRegistry. Calls
 * made before the page has loaded are held back until it has, so tests that look into the document
 * wait for the page first.
 */
#include "MainFormFixture.h"

namespace tessaro::test {
namespace {

TEST(NavigateLink, VerbAndArgumentAreReadByPosition) {
    // The prefix is recognised in any case, but the verb comes back as written, so CLICK stays
    // CLICK. A verb without brackets gives an empty argument, and "java", shorter than the prefix,
    // is simply no link.
    const struct {
        const char* url;
        bool link;
        const char* verb;
        const char* argument;
    } cases[] = {
        {"javascript:click('frmLoadOrder')", true, "click", "frmLoadOrder"},
        {"JAVASCRIPT:CLICK('frmLoadOrder')", true, "CLICK", "frmLoadOrder"},
        {"javascript:notis('Match')", true, "notis", "Match"},
        {"https://platform.test/page.html", false, "", ""},
        {"javascript:x", true, "x", ""},
        {"java", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto link = ParseNavigateLink(QString::fromUtf8(c.url));
        // An ASSERT, so that the test ends when the result and the table disagree about there
        // being a link. Empty results that are expected skip the checks below.
        ASSERT_EQ(link.has_value(), c.link);
        if (link) {
            EXPECT_EQ(link->Verb, c.verb);
            EXPECT_EQ(link->Argument, c.argument);
        }
    }
}

TEST(NavigateLink, PageCallsCarryArgumentsAsData) {
    // The second argument would close a quoted string if it were pasted into the script. Inside a
    // JSON array it remains one string element, and the number 3 below stays a number without
    // quotes.
    EXPECT_EQ(PageCall("addChildMenu", {"k", "'); alert(1); //", "h"}),
              R"(window.addChildMenu.apply(window, ["k","'); alert(1); //","h"]);)");
    EXPECT_EQ(PageCall("addNumber", {"frmLoadOrder", 3}),
              R"(window.addNumber.apply(window, ["frmLoadOrder",3]);)");
}

using NavigatePageTest = MainFormFixture;

TEST_F(NavigatePageTest, CallsBeforeTheLoadFollowItAndTheGateOpens) {
    // Fetches the form without waiting for the page, so the message below is sent while the page
    // is still loading.
    Main(false);
    // The mutex is held until the page has loaded, so this short wait has to fail; the longer one
    // after WaitForPage has to succeed.
    EXPECT_FALSE(hMutex.Acquire(10)) << "counting passes wait for the page";
    Send(TWindowMessage{WM_ORDER_COUNT, 4, 0, {}, {}});
    ASSERT_TRUE(WaitForPage());
    EXPECT_EQ(Shown("frmLoadOrder"), "4");
    ASSERT_TRUE(hMutex.Acquire(1000));
    // Given back at once, since a counting pass that needs the mutex would otherwise wait on this
    // test.
    hMutex.Release();
}

TEST_F(NavigatePageTest, ACounterCallsThePageOnlyWhenItChanges) {
    ASSERT_TRUE(WaitForPage());
    // Pairs each message with the key its number appears under. The info pointer is null where no
    // MainFormInfo counter is checked.
    const struct {
        unsigned msg;
        const char* key;
        std::atomic<int>* info;
    } counters[] = {
        {WM_ORDER_COUNT, "frmLoadOrder", &MainFormInfo.ReceiveOrderCount},
        {WM_RATION_COUNT, "frmLoadRation", &MainFormInfo.ReceiveRationCount},
        {WM_TH_COUNT, "frmPXTH", &MainFormInfo.ReceiveTHCount},
        {WM_UPPX_COUNT, "frmUpPX", &MainFormInfo.UpPXCount},
        {WM_UPTH_COUNT, "frmPurchaseTH", &MainFormInfo.UpTHCount},
        {WM_UPORDER_COUNT, "frmUpOrder", &MainFormInfo.UpOrderCount},
        {WM_CLIENT_NOMATCH_COUNT, "ClientInfo", nullptr},
        {WM_SUPPLIER_NOMATCH_COUNT, "SupplierInfo", nullptr},
        {WM_PENDING_BOOK_COUNT, "noti:match", nullptr},
        {WM_CONFLICT_BOOK_COUNT, "noti:conflict", nullptr},
        {WM_COMPANY_MESSAGE_COUNT, "noti:companymessage", nullptr},
    };
    // Starts above zero and rises by one for each row, from 2 to 12, so no two counters share a
    // number and one written to the wrong place is noticed.
    int value = 2;
    for (const auto& c : counters) {
        SCOPED_TRACE(c.key);
        const int calls = Main().NavigatePage().CallCount();
        // Sent twice with the same value; only the first is a change, so the call count may rise
        // by one and not by two.
        Send(TWindowMessage{c.msg, value, 0, {}, {}});
        Send(TWindowMessage{c.msg, value, 0, {}, {}});
        EXPECT_EQ(Main().NavigatePage().CallCount(), calls + 1);
        EXPECT_EQ(Shown(c.key), QString::number(value));
        if (c.info) {
            EXPECT_EQ(c.info->load(), value);
        }
        ++value;
    }
    const int calls = Main().NavigatePage().CallCount();
    // Zero is a change as well: the order counter stands at 2 from the loop and must go back to
    // "0" on the page.
    Send(TWindowMessage{WM_ORDER_COUNT, 0, 0, {}, {}});
    EXPECT_EQ(Main().NavigatePage().CallCount(), calls + 1);
    EXPECT_EQ(Shown("frmLoadOrder"), "0");
}

TEST_F(NavigatePageTest, StatementEntriesFollowTheSettingAndTheCompanyType) {
    ASSERT_TRUE(WaitForPage());
    auto& page = Main().NavigatePage();
    // The heads have to be there first, because an entry whose head is missing is not shown until
    // the head arrives.
    for (const char* head : {"Table_Manager", "Client_Table_Manager", "Factory_Table_Manager"})
        page.addHeadMenu(head, head);
    // Finds a menu entry by its key, climbs to the enclosing head and returns that head's name. An
    // entry that is not on the page gives an empty string, which the cases below use for "not
    // shown".
    auto parentOf = [&](const QString& AKey) {
        return Page("(function(){var a=document.querySelector('[data-menu=\"" + AKey +
                    "\"]');return a?a.closest('.head').getAttribute('data-head'):'';})()")
            .toString();
    };
    // Expected head of the upload and of the load entry for each company type. Type 2 has both,
    // under different heads; types 1 and 3 have one each, under the same head.
    const struct {
        const char* type;
        const char* up;
        const char* load;
    } cases[] = {
        {"1", "Table_Manager", ""},
        {"2", "Client_Table_Manager", "Factory_Table_Manager"},
        {"3", "", "Table_Manager"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The account is set before the message, as the entries are placed by the company type in
        // force when the message is handled.
        SetAccount(c.type, "1");
        Send(TWindowMessage{WM_CHECK_ACCOUNT_MENU, 0, 0, {}, QStringLiteral("1")});
        EXPECT_EQ(parentOf("frmUpCheckAccount"), c.up);
        EXPECT_EQ(parentOf("frmLoadCheckAccount"), c.load);
        const int calls = page.CallCount();
        // Neither "1" nor "0": the page must not be called at all, so the entries stay as the
        // previous message left them.
        Send(TWindowMessage{WM_CHECK_ACCOUNT_MENU, 0, 0, {}, QStringLiteral("x")});
        EXPECT_EQ(page.CallCount(), calls);
        // Takes both entries away again, which also gives the next company type a menu without
        // leftovers.
        Send(TWindowMessage{WM_CHECK_ACCOUNT_MENU, 0, 0, {}, QStringLiteral("0")});
        EXPECT_EQ(parentOf("frmUpCheckAccount"), "");
        EXPECT_EQ(parentOf("frmLoadCheckAccount"), "");
    }
}

TEST_F(NavigatePageTest, CaptionsAreShownAsText) {
    ASSERT_TRUE(WaitForPage());
    auto& page = Main().NavigatePage();
    // Holds a quote and bracket that would end a script string, and a tag that would become an
    // element if set as HTML. textContent has to return every character, and no b element may
    // appear in the menu.
    const QString caption = QStringLiteral("'); alert(1); // <b>粗体</b>");
    // A child that comes before its head waits for it.
    page.addChildMenu("frmLoadOrder", caption, "Order_Manager");
    page.addHeadMenu("Order_Manager", caption);
    EXPECT_EQ(Page("document.querySelector('[data-head=\"Order_Manager\"] .title').textContent").toString(),
              caption);
    EXPECT_EQ(Page("document.querySelector('[data-menu=\"frmLoadOrder\"] span').textContent").toString(),
              caption);
    EXPECT_EQ(Page("document.querySelectorAll('#menu b').length").toInt(), 0);
}

TEST_F(NavigatePageTest, TheNoticeStripTakesRoomOnlyWhileANoticeShows) {
    ASSERT_TRUE(WaitForPage());
    auto& page = Main().NavigatePage();
    // offsetHeight is the height as laid out, and so 0 while the strip is hidden.
    const auto strip = [this] { return Page("document.getElementById('notis').offsetHeight").toInt(); };
    EXPECT_EQ(strip(), 0);
    page.ShowNoti("match", 3);
    // A zero for one kind must not hide the strip while the other still has three; only when match
    // also drops to 0 does the height return to 0.
    page.ShowNoti("conflict", 0);
    EXPECT_GT(strip(), 12);
    page.ShowNoti("match", 0);
    EXPECT_EQ(strip(), 0);
}

TEST_F(NavigatePageTest, ClickedLinksOpenFormsAndNotifications) {
    ASSERT_TRUE(WaitForPage());
    auto& page = Main().NavigatePage();
    page.addHeadMenu("Order_Manager", QStringLiteral("订单管理"));
    page.addChildMenu("frmLoadOrder", QStringLiteral("收到的报订单"), "Order_Manager");
    // The trailing 1 gives the script a plain result, as click itself returns nothing. The click
    // is handled asynchronously, hence the wait of up to ten seconds for the tab.
    Page("document.querySelector('[data-menu=\"frmLoadOrder\"]').click(); 1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Main().OpenTabOf("frmLoadOrder") != nullptr; }, 10000));
    int matchOpened = 0;
    // Takes the place of the modal window, so the test counts the openings and no dialog blocks
    // it.
    TfrmMainForm::ModalRegistry()[QStringLiteral("SetMatchByLoadBook")] = [&](QWidget*, const QVariant&) {
        ++matchOpened;
        return 0;
    };
    // A count above zero makes the match notice appear, so that there is a link to click.
    Send(TWindowMessage{WM_PENDING_BOOK_COUNT, 3, 0, {}, {}});
    Page("document.querySelector('[data-noti=\"match\"]').click(); 1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return matchOpened == 1; }, 10000));
    // The browser never followed the link.
    EXPECT_TRUE(page.url().isLocalFile());
}

TEST_F(NavigatePageTest, LinkVerbsAndArgumentsIgnoreCase) {
    QStringList opened;
    TfrmMainForm::ModalRegistry()[QStringLiteral("TfrmBookConflictHandler")] = [&](QWidget*,
                                                                                   const QVariant&) {
        opened << QStringLiteral("conflict");
        return 0;
    };
    // Calls the handler directly, with no click in the page, so that spellings the page does not
    // use can be tried.
    Main().wbNavigateLink("JAVASCRIPT:CLICK('frmUpPX')");
    EXPECT_NE(Main().OpenTabOf("frmUpPX"), nullptr);
    Main().wbNavigateLink("javascript:notis('Conflict')");
    // An unknown verb and an ordinary web address name the same form, so the one check for a
    // frmUpOrder tab covers both. They are ignored without a message box.
    Main().wbNavigateLink("javascript:other('frmUpOrder')");
    Main().wbNavigateLink("http://platform.test/frmUpOrder");
    EXPECT_EQ(Main().OpenTabOf("frmUpOrder"), nullptr);
    EXPECT_EQ(opened, QStringList{QStringLiteral("conflict")});
    EXPECT_TRUE(boxes.Records().empty());
}

} // namespace
} // namespace tessaro::test
