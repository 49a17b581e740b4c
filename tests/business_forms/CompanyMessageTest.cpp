/*
 * Checks company messages on three levels: the plain rule functions, the message window with its
 * list, and the editor on its own. The window tests run against a simulated platform whose replies
 * the fixture keeps in memory, and they judge the code mainly by the requests it sent and the
 * rows, texts and buttons it then shows. Local partner names come from a table that is refilled
 * for each test. The editor tests reuse that fixture but fill a dataset themselves and hand it to
 * the editor. Modal windows block the calling test, so a handler that closes them has to be
 * registered before the call that opens them.
 */
#include "OrderingFixture.h"
#include "PartnerFormFixture.h"
#include "QVXmlDocument.h"
#include "company/ComMsgAcessUtils.h"
#include "company/CompanyForms.h"
#include "company/CompanyMessageRules.h"
#include "company/PartnerLookup.h"
#include "company/fmCompanyMessage.h"
#include "company/fmDetailMsg.h"
#include "grid/QVGrid.h"
#include "ordering/OrderingRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>
#include <mutex>

namespace tessaro::test {
namespace {

using namespace companymsg;

/// Text committed by an input method, as Chinese is typed.
void Type(QWidget* AWidget, const QString& AText) {
    // sendEvent() delivers at once and does not take ownership, so the event can live on the stack
    // and the widget's text is up to date on return.
    QInputMethodEvent event;
    event.setCommitString(AText);
    QApplication::sendEvent(AWidget, &event);
}

TEST(CompanyMessageRules, FilterButtonsTimesAndTheSearchSetTheFilterFromPageOne) {
    struct Case {
        TFilterButton Button;
        QString ReadState, Direction;
    };
    for (const Case& c : {Case{TFilterButton::All, "", ""}, Case{TFilterButton::Unread, "0", ""},
                          Case{TFilterButton::Received, "", "0"}, Case{TFilterButton::Sent, "", "1"}}) {
        // Both states are set and neither number is 1, so a button that failed to clear a state or
        // to go back to page one would show up here.
        TMessageFilter filter{"20240301", "20240331", "C9", "0", "1", 4, 2};
        ApplyButton(filter, c.Button);
        EXPECT_EQ(filter.ReadState, c.ReadState);
        EXPECT_EQ(filter.Direction, c.Direction);
        EXPECT_EQ(filter.PageNo, 1);
        // Joining the three fields checks in one go that a button leaves the dates and the partner
        // alone.
        EXPECT_EQ(filter.FromDate + filter.ToDate + filter.PartnerId, "2024030120240331C9");
    }
    // The day is passed in, which keeps the expected dates fixed. Index 2 goes back 3 days (10 - 3
    // = 7, so 20240307) and index 3 goes back 7 days (20240303). Index 0 has no lower bound, yet
    // the upper bound is still today.
    const QDate today(2024, 3, 10);
    struct TimeCase {
        int Index;
        QString From;
    };
    for (const TimeCase& c :
         {TimeCase{0, ""}, TimeCase{1, "20240310"}, TimeCase{2, "20240307"}, TimeCase{3, "20240303"}}) {
        TMessageFilter filter{"x", "y", "C9", "0", "1", 4, 0};
        ApplyTimeIndex(filter, c.Index, today);
        EXPECT_EQ(filter.FromDate, c.From) << c.Index;
        EXPECT_EQ(filter.ToDate, "20240310");
        // The joined text is empty only if both are empty: choosing a time drops the read state
        // and the direction that were set before.
        EXPECT_EQ(filter.ReadState + filter.Direction, "");
        EXPECT_EQ(filter.TimeIndex, c.Index);
        EXPECT_EQ(filter.PageNo, 1);
    }
    TMessageFilter filter{"x", "y", "C9", "0", "1", 4, 0};
    // A null QDate stands for an open end and becomes an empty string, not an invalid date text.
    ApplySearch(filter, QDate(2024, 3, 1), QDate());
    EXPECT_EQ(filter.FromDate, "20240301");
    EXPECT_EQ(filter.ToDate, "");
    EXPECT_EQ(filter.ReadState + filter.Direction, "");
}

TEST(CompanyMessageRules, StatusChangesLinksAndTexts) {
    struct Case {
        QString Old, New;
        bool Changes;
    };
    // A status only moves upwards, from 0 (unread) through 1 (read) to 2 (replied), and may skip a
    // step. An equal, lower or empty new status is no change, so nothing needs to be reported for
    // it.
    for (const Case& c :
         {Case{"0", "1", true}, Case{"0", "2", true}, Case{"1", "2", true}, Case{"1", "1", false},
          Case{"0", "", false}, Case{"2", "1", false}, Case{"2", "2", false}})
        EXPECT_EQ(ChangesStatus(c.Old, c.New), c.Changes)
            << c.Old.toStdString() << ">" << c.New.toStdString();
    // The first argument is the direction and the second the message type. Only a received message
    // ("0") of type "1" gets a reply link.
    EXPECT_EQ(ReplyLink("0", "1"), "回复");
    EXPECT_EQ(ReplyLink("0", "2"), "");
    EXPECT_EQ(ReplyLink("1", "1"), "");
    EXPECT_EQ(DirectionText("0") + DirectionText("1"), "[收到][发出]");
    EXPECT_EQ(StatusText("0") + StatusText("1") + StatusText("2"), "未读已读已回复");
}

TEST(CompanyMessageRules, TheLimitCountsGbkBytesWithLineEndsAsTwo) {
    struct Case {
        QString Text;
        int Bytes;
        bool Acceptable;
    };
    // The limit is 1000 bytes, with a Chinese character counting 2: 500 of them fit and one more
    // letter makes 1001. A lone line feed counts 2 as well, so 998 + 2 fits and 999 + 2 does not.
    // A pair that is already there is not counted twice: "a\r\nb" is 1 + 2 + 1 = 4. The last case
    // is short enough with 2 + 1 bytes but is still refused, because its text would not arrive
    // unchanged.
    const Case cases[] = {
        {QString(500, u'中'), 1000, true},
        {QString(500, u'中') + "a", 1001, false},
        {QString(1000, 'a'), 1000, true},
        {QString(1001, 'a'), 1001, false},
        {QString(998, 'a') + "\n", 1000, true},
        {QString(999, 'a') + "\n", 1001, false},
        {"a\r\nb", 4, true},
        // GBK has no emoji: it would arrive as "?".
        {QString::fromUtf8("好😀"), 3, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageBytes(c.Text), c.Bytes) << c.Text.left(8).toStdString();
        EXPECT_EQ(TextAcceptable(c.Text), c.Acceptable) << c.Text.left(8).toStdString();
    }
    // Only the lone line feed gains a carriage return; the existing pair stays a single line end.
    // This matches the way the bytes are counted above.
    EXPECT_EQ(WireText("a\nb\r\nc"), "a\r\nb\r\nc");
    // The arguments are partner id, partner name and text. A name without an id gets its own
    // message, while a missing name and a missing text share one. An empty result means that the
    // message may be sent.
    EXPECT_EQ(SendRefusal("", "新华书店", "你好"), "\r\n商业伙伴不存在,请重新选择确认！");
    EXPECT_EQ(SendRefusal("C9", "", "你好"), "\r\n消息内容或商业伙伴不能为空！");
    EXPECT_EQ(SendRefusal("C9", "新华书店", ""), "\r\n消息内容或商业伙伴不能为空！");
    EXPECT_EQ(SendRefusal("C9", "新华书店", QString(1001, 'a')), "\r\n消息内容不能超过限定字数！");
    EXPECT_EQ(SendRefusal("C9", "新华书店", QString(500, u'中')), "");
}

const QString kAccepted = QStringLiteral("<message><head successful=\"1\"/><body/></message>");
const QString kRefused = QStringLiteral("<message><head successful=\"0\" errorCode=\"1\"/><body/></message>");

// Partner C9 and user U9 are fixed, so a reply to such a message has to be addressed to them. The
// content is escaped, which lets a test pass markup through the attribute.
QString Msg(const QString& AId, const QString& AIsSend, const QString& AType, const QString& AStatus,
            const QString& AContent = "到货了吗？") {
    return QString("<message messageId=\"%1\" isSend=\"%2\" messageType=\"%3\" content=\"%4\" "
                   "fellowCompanyId=\"C9\" fellowCompanyName=\"新华书店\" fellowUserId=\"U9\" "
                   "createTime=\"20240301081502\" messageStatus=\"%5\"/>")
        .arg(AId, AIsSend, AType, AContent.toHtmlEscaped(), AStatus);
}

// An empty list gives a successful reply without messages, which is not the same as a failed call.
QString Page(const QStringList& AMessages) {
    return "<message><head successful=\"1\"/><body><messages>" + AMessages.join("") +
           "</messages></body></message>";
}

/// The message window over the test platform and the local partner names.
class CompanyMessageTest : public PartnerFormFixture {
protected:
    void SetUp() override {
        PartnerFormFixture::SetUp();
        // A skip in the base SetUp() returns only from that function, so it has to be checked here
        // before the simulator and the database are used.
        if (IsSkipped())
            return;
        ComMsgAcess = std::make_unique<TComMsgAcess>();
        wwwLogInUserOrPassCompress = QStringLiteral("?userName=trader&password=d1g3st&isCompress=1");
        savedLogIn = LogInInfo;
        LogInInfo.userId = QStringLiteral("U1");
        Exec("delete from " + DataTable->GetT_COMPANY());
        // The names are picked for the lookup: C9's name is the beginning of C10's, C11 can be
        // found by its full name alone, and C12 contains the wildcards of an SQL LIKE.
        Exec("insert into " + DataTable->GetT_COMPANY() +
             " (COMPANY_ID, COMPANY_NAME) values ('C9', '新华书店'), ('C10', '新华书店南京分店'), "
             "('C11', '城南书店'), ('C12', '100%_书店')");
        // M1 is received and unread, M2 sent and read, M3 received, read and of type 2, M4
        // received and replied. The simulator returns these rows whatever filter is asked for, so
        // the filter tests have to look at the request and not at the rows.
        ServePage(1, {Msg("M1", "0", "1", "0"), Msg("M2", "1", "1", "1"), Msg("M3", "0", "2", "1"),
                      Msg("M4", "0", "1", "2")});
        Sim().setUrlResponder("/message.html", [this](const TRecordedRequest& ARequest) {
            // The responder may run on another thread than the test, so pages and sendReply are
            // touched only under this mutex, here and in the two setters.
            const std::lock_guard lock(mutex);
            if (ARequest.HttpMethod == u"GET")
                return pages.value(ARequest.value("pageNo").toInt(), Page({}));
            // Status changes and deletions carry a "_method" and are accepted whatever sendReply
            // holds. SetSendReply(kRefused) therefore makes a send fail while the status report
            // after it still succeeds.
            if (ARequest.has("_method"))
                return kAccepted;
            return sendReply;
        });
    }
    void TearDown() override {
        ComMsgAcess.reset();
        wwwLogInUserOrPassCompress = QString();
        LogInInfo = savedLogIn;
        PartnerFormFixture::TearDown();
    }
    void ServePage(int APage, const QStringList& AMessages) {
        const std::lock_guard lock(mutex);
        pages[APage] = Page(AMessages);
    }
    void SetSendReply(const QString& AReply) {
        const std::lock_guard lock(mutex);
        sendReply = AReply;
    }
    std::vector<TRecordedRequest> Lists() { return Filtered("GET"); }
    /// The posts of a "_method" ("" for sends).
    std::vector<TRecordedRequest> Posts(const QString& AMethod) {
        std::vector<TRecordedRequest> posts;
        // A plain send has no "_method" and reads as an empty value, which is what "" selects.
        for (const TRecordedRequest& r : Filtered("POST"))
            if (r.value("_method") == AMethod)
                posts.push_back(r);
        return posts;
    }
    std::vector<TRecordedRequest> Filtered(const QString& AHttpMethod) {
        std::vector<TRecordedRequest> found;
        // Requests pile up from the start of the test until clearRequests(), so the counts in the
        // tests include the list call made by Open().
        for (const TRecordedRequest& r : Sim().requestsTo("/message.html"))
            if (r.HttpMethod == AHttpMethod)
                found.push_back(r);
        return found;
    }
    /// "id:status" of the shown rows.
    static QStringList Rows(const TfrmCompanyMessage& AForm, const char* AField = "ITEM_STATUS") {
        QStringList rows;
        Dataset& data = *AForm.Messages();
        // ValueAt() counts rows from 0, while SetRecNo() counts from 1.
        for (int row = 0; row < data.RecordCount(); ++row)
            rows << data.ValueAt(row, data.FieldIndex("ORDER_ID")).toString() + ":" +
                        data.ValueAt(row, data.FieldIndex(AField)).toString();
        return rows;
    }
    // Showing the window is what triggers the first list call, so a test that serves other rows
    // must call ServePage() before this.
    TFormPtr<TfrmCompanyMessage> Open() {
        auto form = NewForm<TfrmCompanyMessage>();
        form->show();
        QApplication::processEvents();
        return form;
    }

    std::mutex mutex;
    QMap<int, QString> pages;
    QString sendReply = kAccepted;
    TLogInInfo savedLogIn;
    TMsgBoxAnswers boxes;
};

TEST_F(CompanyMessageTest, ItOpensOnTheUnreadMessagesAndPreparesTheLinks) {
    const auto form = Open();
    // An assertion that stops the test, because front() on an empty vector would be undefined.
    ASSERT_EQ(Lists().size(), 1u);
    const TRecordedRequest list = Lists().front();
    EXPECT_EQ(list.value("messageStatus"), "0");
    EXPECT_EQ(list.value("pageSize"), "14");
    EXPECT_EQ(list.value("pageNo"), "1");
    EXPECT_EQ(list.value("isSend"), "");
    EXPECT_EQ(form->lblPage->text(), "1");
    EXPECT_EQ(form->edtToDate->text(), QDate::currentDate().toString("yyyy-MM-dd"));
    // Sent messages and messages of type 2 cannot be answered.
    EXPECT_EQ(Rows(*form, "SelfMatch"), (QStringList{"M1:回复", "M2:", "M3:", "M4:回复"}));
    EXPECT_EQ(Rows(*form, "CancelMatch"), (QStringList{"M1:阅读", "M2:阅读", "M3:阅读", "M4:阅读"}));
    EXPECT_TRUE(form->btnDelete->isEnabled());
    // Four rows are far below the page size of 14 and Next is still on: it depends on the page
    // having rows, not on its being full.
    EXPECT_TRUE(form->btnNext->isEnabled());
    EXPECT_FALSE(form->btnPrior->isEnabled());
    EXPECT_EQ(form->windowTitle(), "商家消息");
}

TEST_F(CompanyMessageTest, FilterButtonsAndTheTimeBoxSendTheirFilters) {
    const auto form = Open();
    struct Case {
        QPushButton* Button;
        QString Status, IsSend;
    };
    for (const Case& c : {Case{form->btnAll, "", ""}, Case{form->btnUnread, "0", ""},
                          Case{form->btnReceived, "", "0"}, Case{form->btnSent, "", "1"}}) {
        // The click returns after the list call has ended, so the last recorded request is the one
        // it made.
        c.Button->click();
        const TRecordedRequest list = Sim().lastRequest();
        EXPECT_EQ(list.value("messageStatus"), c.Status) << c.Button->text().toStdString();
        EXPECT_EQ(list.value("isSend"), c.IsSend) << c.Button->text().toStdString();
        EXPECT_EQ(list.value("pageNo"), "1");
    }
    form->cbbTimeChange(2);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(Sim().lastRequest().value("beginCreateTime"), today.addDays(-3).toString("yyyyMMdd"));
    EXPECT_EQ(Sim().lastRequest().value("endCreateTime"), today.toString("yyyyMMdd"));
    // The date box also accepts a date without dashes, although the window itself fills in the
    // form yyyy-MM-dd. An emptied end date is sent as an empty value.
    form->edtFromDate->setText("20240301");
    form->edtToDate->setText("");
    form->btnSearch->click();
    EXPECT_EQ(Sim().lastRequest().value("beginCreateTime"), "20240301");
    EXPECT_EQ(Sim().lastRequest().value("endCreateTime"), "");
    EXPECT_TRUE(form->btnAll->isEnabled());
}

TEST_F(CompanyMessageTest, PagingKeepsTheUnreadFilterAndAnEmptyPageShowsTheEmptyText) {
    QStringList fourteen;
    for (int i = 0; i < 14; ++i)
        fourteen << Msg(QString("A%1").arg(i), "0", "1", "0");
    // Only page 1 is served. Page 2 falls back to the responder's empty page, which is how the end
    // of the list is reached.
    ServePage(1, fourteen);
    const auto form = Open();
    form->btnNext->click();
    EXPECT_EQ(Sim().lastRequest().value("pageNo"), "2");
    EXPECT_EQ(Sim().lastRequest().value("messageStatus"), "0");
    EXPECT_EQ(form->lblPage->text(), "2");
    EXPECT_EQ(form->EmptyText(), "对不起，没有查到您要的商家消息数据！\r\n\r\n");
    // On an empty page there is nothing to delete and nowhere further to go, but Prior stays on as
    // the way back.
    EXPECT_FALSE(form->btnNext->isEnabled());
    EXPECT_FALSE(form->btnDelete->isEnabled());
    EXPECT_TRUE(form->btnPrior->isEnabled());
    form->btnPrior->click();
    EXPECT_EQ(Sim().lastRequest().value("pageNo"), "1");
    EXPECT_EQ(Sim().lastRequest().value("messageStatus"), "0");
    EXPECT_EQ(form->lblPage->text(), "1");
    EXPECT_FALSE(form->btnPrior->isEnabled());
    EXPECT_TRUE(form->btnNext->isEnabled());
    EXPECT_EQ(form->EmptyText(), "");
}

TEST_F(CompanyMessageTest, AFailedListSaysSoAndKeepsThePage) {
    ServePage(2, {Msg("M5", "0", "1", "1")});
    const auto form = Open();
    form->btnNext->click();
    // With the simulator stopped, the step from page 2 to page 3 cannot be answered. The boxes are
    // cleared first so that only the text of this failure is compared.
    Sim().stop();
    boxes.Clear();
    form->btnNext->click();
    Sim().start();
    EXPECT_EQ(Texts(boxes), QStringList{"\r\n查询商家消息列表服务失败"});
    // The page number goes back to 2 in both the label and the filter, while the rows of page 2
    // are gone and Delete is off with them.
    EXPECT_EQ(form->lblPage->text(), "2");
    EXPECT_EQ(form->Filter().PageNo, 2);
    EXPECT_TRUE(form->Messages()->IsEmpty());
    EXPECT_FALSE(form->btnDelete->isEnabled());
}

TEST_F(CompanyMessageTest, AListCallRunsOffTheWindowWithItsCommandsOff) {
    const auto form = Open();
    // The reply is held back for 400 ms and the timer fires after 150 ms, in the middle of the
    // call. It can only fire if the click keeps the event loop running; a blocked window would
    // leave the list empty.
    Sim().injectFault(TFault::Delay, 1, "/message.html", 400);
    QStringList during;
    QTimer::singleShot(150, form.get(), [&] {
        for (QPushButton* b : {form->btnAll, form->btnSearch, form->btnNewMsg})
            during << QString("%1:%2").arg(b->text()).arg(b->isEnabled());
    });
    form->btnAll->click();
    EXPECT_EQ(during, (QStringList{"全部:0", "查询:0", "写消息:0"}));
    EXPECT_TRUE(form->btnAll->isEnabled());
    EXPECT_TRUE(form->btnNewMsg->isEnabled());
}

TEST_F(CompanyMessageTest, OpeningAnUnreadMessageMarksItReadOnceAndARepliedOneNeverChanges) {
    const auto form = Open();
    QString shown;
    // The handler is set up before ReadClick(), which returns only when the editor has been
    // closed. That is also why it can write to a local by reference.
    WhenModalOf<TfrmDetailMsg>([&shown](TfrmDetailMsg* AEditor) {
        shown = AEditor->memMessage->toPlainText();
        AEditor->reject();
    });
    form->ReadClick(0);
    EXPECT_EQ(shown, "到货了吗？");
    // The first part of the request holds the message id and the second the new status. The change
    // is followed by one more list call with the same page and filter.
    ASSERT_EQ(Posts("PUT").size(), 1u);
    EXPECT_EQ(Posts("PUT").front().Parts.at(0).second, "M1");
    EXPECT_EQ(Posts("PUT").front().Parts.at(1).second, "1");
    EXPECT_EQ(Lists().size(), 2u);
    EXPECT_EQ(Lists().back().value("pageNo"), "1");
    EXPECT_EQ(Lists().back().value("messageStatus"), "0");

    // M2 is already read and M4 is replied, so opening them changes no status. The counts at the
    // end of the test, one change and two lists, show that no request and no reload came of it.
    for (const int row : {1, 3}) { // a read sent message, a replied one
        WhenModalOf<TfrmDetailMsg>([](TfrmDetailMsg* AEditor) { AEditor->reject(); });
        form->ReadClick(row);
    }
    // Replying to the replied message and failing leaves it replied.
    SetSendReply(kRefused);
    WhenModalOf<TfrmDetailMsg>([](TfrmDetailMsg* AEditor) {
        AEditor->memMessage->setPlainText("再问一次");
        AEditor->btnSendClick();
        AEditor->reject();
    });
    // Row 3 is M4 with status 2. The failed reply would set it to 1, which is a step down and so
    // is not sent.
    form->ReplyClick(3);
    EXPECT_EQ(Posts("PUT").size(), 1u);
    EXPECT_EQ(Lists().size(), 2u);
}

TEST_F(CompanyMessageTest, ARepliedMessageIsMarkedAndAFailedReplyToAnUnreadOneStillMarksItRead) {
    const auto form = Open();
    struct Case {
        QString Reply, Status;
    };
    // Both cases answer M1. The served page does not change, so the reload after the first case
    // brings M1 back as unread and the second case starts from status 0 again.
    for (const Case& c : {Case{kRefused, "1"}, Case{kAccepted, "2"}}) {
        SetSendReply(c.Reply);
        Sim().clearRequests();
        WhenModalOf<TfrmDetailMsg>([](TfrmDetailMsg* AEditor) {
            EXPECT_EQ(AEditor->lblFormTitle->text(), "回复消息");
            AEditor->memMessage->setPlainText("已发出");
            AEditor->btnSendClick();
            // A successful send closes the editor by itself; after a refused one it is still open
            // and would block ReplyClick().
            if (AEditor->isVisible())
                AEditor->reject();
        });
        form->ReplyClick(0);
        ASSERT_EQ(Posts("PUT").size(), 1u) << c.Status.toStdString();
        EXPECT_EQ(Posts("PUT").front().Parts.at(1).second, c.Status.toUtf8());
    }
}

TEST_F(CompanyMessageTest, DeletingAsksAndRemovesTheTickedRowsWithoutANewList) {
    const auto form = Open();
    form->btnDeleteClick();
    EXPECT_EQ(Texts(boxes), QStringList{"\r\n 请选择要删除的消息！"});
    // Clears the ticks so that exactly the two rows below, M1 and M3, are selected.
    TickAll(*form->Messages(), false);
    Dataset& rows = *form->Messages();
    for (const int row : {0, 2}) {
        rows.SetRecNo(row + 1);
        rows.Edit();
        rows.FieldByName("IsSelect").SetAsBoolean(true);
        rows.Post();
    }
    boxes.Clear();
    Sim().clearRequests();
    form->btnDeleteClick();
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_EQ(boxes.Records().front().Title, "提示 ");
    EXPECT_EQ(boxes.Records().front().Text, "\r\n 确定要删除选中的消息吗？");
    ASSERT_EQ(Posts("DELETE").size(), 1u);
    // Both ids travel in one request, joined by a comma. The window then takes the two rows out of
    // its own dataset, so no list call follows.
    EXPECT_EQ(Posts("DELETE").front().Parts.at(0).second, "M1,M3");
    EXPECT_EQ(Rows(*form), (QStringList{"M2:1", "M4:2"}));
    EXPECT_TRUE(Lists().empty());
}

TEST_F(CompanyMessageTest, AnExactPartnerNameWithEnterTakesTheOnlyMatch) {
    const auto form = Open();
    TPartnerLookup& lookup = form->Lookup();
    struct Case {
        QString Typed;
        QStringList Items;
    };
    // A match may lie anywhere in the name, as "南京分" shows. "%_" is taken literally and finds only
    // C12; as a wildcard it would match all four names. With no match the list holds one line that
    // says so.
    for (const Case& c :
         {Case{"新华", {"新华书店", "新华书店南京分店"}}, Case{"%_", {"100%_书店"}},
          Case{"南京分", {"新华书店南京分店"}}, Case{"无此店", {"没有符合的商业伙伴信息!"}}}) {
        form->edtPartner->setText(c.Typed);
        lookup.TextChanged();
        QStringList items;
        for (int i = 0; i < lookup.List()->topLevelItemCount(); ++i)
            items << lookup.List()->topLevelItem(i)->text(1);
        EXPECT_EQ(items, c.Items) << c.Typed.toStdString();
    }
    form->edtPartner->setText("城南书店");
    lookup.TextChanged();
    // Typing the full name does not choose the partner yet. Enter does, as it is the only match,
    // and starts a list call with its id.
    EXPECT_EQ(lookup.PartnerId, "");
    QTest::keyClick(form->edtPartner, Qt::Key_Return);
    EXPECT_EQ(Sim().lastRequest().value("fellowCompanyId"), "C11");
    // The box emptied: the next list has no partner.
    form->edtPartner->clear();
    form->btnAll->click();
    EXPECT_EQ(Sim().lastRequest().value("fellowCompanyId"), "");
}

TEST_F(CompanyMessageTest, TheMainWindowOpensItByKey) {
    std::map<QString, TCompanyDialogOpener> registry;
    RegisterCompanyDialogs(registry);
    // Checked first because operator[] on a missing key would insert an empty opener, and the call
    // below would then run that.
    ASSERT_TRUE(registry.count("TfrmCompanyMessage"));
    WhenModalOf<TfrmCompanyMessage>([](TfrmCompanyMessage* AForm) { AForm->reject(); });
    EXPECT_EQ(registry["TfrmCompanyMessage"](nullptr, QVariant()), 0);
    EXPECT_EQ(Lists().size(), 1u);
}

/// The editor on its own, over the list's dataset.
class DetailMsgTest : public CompanyMessageTest {
protected:
    TFormPtr<TfrmDetailMsg> Editor(int AMode, int ARow = 0) {
        // A new message has no source row, so nothing is queried and the editor gets a null
        // dataset unless an earlier call has filled the list. The other modes load the page
        // afresh, which also resets any status an earlier editor wrote to it.
        if (AMode != TfrmDetailMsg::dmNew) {
            ComMsgAcess->GetCompanyMsgDataSet(list);
            EXPECT_TRUE(ComMsgAcess->QueryCompanyMsg("", "", "", "", "1", "14", "", *list));
            list->SetRecNo(ARow + 1);
        }
        auto editor = NewForm<TfrmDetailMsg>();
        editor->ShowType = AMode;
        editor->MsgData = list.get();
        editor->show();
        QApplication::processEvents();
        return editor;
    }
    /// The sendMessage elements of the last send.
    QStringList Sent() {
        // Returns one "company/user/content" entry per message in the last send only, or nothing
        // if there was none. A single entry after a retry thus shows that the failed text was not
        // sent along.
        QStringList sent;
        const auto posts = Posts("");
        if (posts.empty())
            return sent;
        QVXmlDocument doc;
        doc.readFromString(posts.back().Message);
        for (const QVXmlNode& m : doc.root().child(u"body").children(u"sendMessage"))
            sent << m.attribute(u"fellowCompanyId") + "/" + m.attribute(u"fellowUserId") + "/" +
                        m.attribute(u"content");
        return sent;
    }
    // The editor keeps a plain pointer to this dataset, so it must outlive each editor; as a
    // fixture member it does.
    std::unique_ptr<Dataset> list;
};

TEST_F(DetailMsgTest, EachModeHasItsTitleAndControls) {
    struct Case {
        int Mode;
        QString Title;
        bool PartnerBox, Send, Reply, Bottom, ReadOnly;
    };
    const Case cases[] = {
        {TfrmDetailMsg::dmReceived, "消息详情", false, false, true, true, true},
        {TfrmDetailMsg::dmSent, "消息详情", false, false, false, false, true},
        {TfrmDetailMsg::dmReply, "回复消息", false, true, false, true, false},
        {TfrmDetailMsg::dmNew, "写消息", true, true, false, true, false},
    };
    // Each mode is opened on the same first row, so the controls follow from the mode and not from
    // the message. The partner box and the name label exclude each other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode);
        const auto editor = Editor(c.Mode);
        EXPECT_EQ(editor->lblFormTitle->text(), c.Title);
        EXPECT_EQ(editor->edtPartner->isVisible(), c.PartnerBox);
        EXPECT_EQ(editor->lblPartnerName->isVisible(), !c.PartnerBox);
        EXPECT_EQ(editor->btnSend->isVisible() && editor->btnSend->isEnabled(), c.Send);
        EXPECT_EQ(editor->btnReply->isVisible(), c.Reply);
        EXPECT_EQ(editor->pnlBottom->isVisible(), c.Bottom);
        EXPECT_EQ(editor->memMessage->isReadOnly(), c.ReadOnly);
    }
}

TEST_F(DetailMsgTest, AnUnreadMessageReportsReadOnceAndOtherTextsStayPlain) {
    ServePage(1, {Msg("M1", "0", "1", "0", "<img src=\"http://x.test/a.png\"><script>alert(1)</script>")});
    auto editor = Editor(TfrmDetailMsg::dmReceived);
    // The editor reports the new status and also writes it into the row.
    EXPECT_EQ(editor->Status, "1");
    EXPECT_EQ(list->FieldByName("ITEM_STATUS").AsString(), "1");
    EXPECT_EQ(editor->memMessage->toPlainText(),
              "<img src=\"http://x.test/a.png\"><script>alert(1)</script>");
    EXPECT_EQ(editor->lblPartnerName->textFormat(), Qt::PlainText);
    editor.reset();
    // Built by hand instead of through Editor(), which would load the message as unread again.
    // Here the row already says "1", so there is nothing to report and Status stays empty.
    auto again = NewForm<TfrmDetailMsg>();
    again->ShowType = TfrmDetailMsg::dmReceived;
    again->MsgData = list.get();
    again->show();
    QApplication::processEvents();
    EXPECT_EQ(again->Status, "");
    EXPECT_TRUE(Posts("").empty());
}

TEST_F(DetailMsgTest, TheBoxTakesAThousandGbkBytesAndNoMore) {
    const auto editor = Editor(TfrmDetailMsg::dmNew);
    QPlainTextEdit* box = editor->memMessage;
    box->setFocus();
    // 500 characters of 2 bytes fill the 1000 exactly. After that neither a letter nor a character
    // gets in, be it at the end or at the start, and the text already there is not cut to make
    // room.
    box->insertPlainText(QString(500, u'中'));
    EXPECT_EQ(box->toPlainText().size(), 500);
    QTest::keyClicks(box, "a");
    Type(box, "中");
    EXPECT_EQ(box->toPlainText(), QString(500, u'中'));
    box->moveCursor(QTextCursor::Start);
    Type(box, "中");
    EXPECT_EQ(box->toPlainText(), QString(500, u'中'));
    box->clear();
    // With 999 bytes used, a line end would need 2 and is refused, while "b" needs 1 and fits.
    QTest::keyClicks(box, QString(999, 'a'));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->toPlainText(), QString(999, 'a'));
    QTest::keyClicks(box, "b");
    EXPECT_EQ(box->toPlainText(), QString(999, 'a') + "b");
    EXPECT_EQ(box->textCursor().position(), 1000);
    box->clear();
    // One character that cannot be sent drops the whole insertion, the two good ones included.
    box->insertPlainText(QString::fromUtf8("你好😀"));
    EXPECT_EQ(box->toPlainText(), "");
}

TEST_F(DetailMsgTest, ANewMessageGoesToTheTakenPartnerAndANameNeverTakenIsRefused) {
    auto editor = Editor(TfrmDetailMsg::dmNew);
    Type(editor->edtPartner, "城南书店");
    editor->memMessage->setPlainText(QString(500, u'中'));
    // Typed but never taken.
    editor->Lookup().Hide();
    editor->Lookup().List()->clear();
    // The name matches a partner exactly, but no id was taken from the list, and the id is what
    // counts.
    editor->btnSendClick();
    EXPECT_EQ(Texts(boxes), QStringList{"\r\n商业伙伴不存在,请重新选择确认！"});
    EXPECT_TRUE(Posts("").empty());

    editor->edtPartner->setFocus();
    editor->edtPartner->clear();
    Type(editor->edtPartner, "城南书店");
    // Enter takes the single match and moves the focus to the text, which has survived the refused
    // send.
    QTest::keyClick(editor->edtPartner, Qt::Key_Return);
    EXPECT_EQ(editor->Lookup().PartnerId, "C11");
    EXPECT_TRUE(editor->memMessage->hasFocus());
    boxes.Clear();
    editor->btnSendClick();
    EXPECT_EQ(Texts(boxes), QStringList{"\r\n发送成功。"});
    EXPECT_EQ(editor->result(), 6);
    // A new message has no sender to answer, so the user id is that of the logged-in user, U1.
    EXPECT_EQ(Sent(), QStringList{"C11/U1/" + QString(500, u'中')});

    editor = Editor(TfrmDetailMsg::dmNew);
    editor->Lookup().PartnerId = "C9";
    editor->edtPartner->setText("新华书店");
    // 1 + 2 + 997 bytes just fit, and the line feed goes out as a pair.
    editor->memMessage->setPlainText("a\n" + QString(997, 'a'));
    editor->btnSendClick();
    EXPECT_EQ(Sent(), QStringList{"C9/U1/a\r\n" + QString(997, 'a')});
}

TEST_F(DetailMsgTest, AFailedReplyReportsReadStaysOpenAndTheRetrySendsOneMessage) {
    auto editor = Editor(TfrmDetailMsg::dmReceived);
    // The open editor turns into a reply: the received text is cleared and the next send goes to
    // its sender, U9.
    editor->btnReplyClick();
    EXPECT_EQ(editor->lblFormTitle->text(), "回复消息");
    EXPECT_TRUE(editor->memMessage->toPlainText().isEmpty());
    SetSendReply(kRefused);
    editor->memMessage->setPlainText("第一次");
    editor->btnSendClick();
    EXPECT_EQ(Texts(boxes), QStringList{"\r\n发送商家消息失败！"});
    // The status is still the one set by opening the unread message. Only a successful send raises
    // it to "2" and ends the dialog with result 6.
    EXPECT_EQ(editor->Status, "1");
    EXPECT_NE(editor->result(), 6);
    SetSendReply(kAccepted);
    editor->memMessage->setPlainText("第二次");
    editor->btnSendClick();
    EXPECT_EQ(Sent(), QStringList{"C9/U1/第二次"});
    EXPECT_EQ(editor->Status, "2");
    EXPECT_EQ(editor->result(), 6);
}

} // namespace
} // namespace tessaro::test
