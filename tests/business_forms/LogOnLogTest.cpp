/*
 * Checks the logon log page at two levels: the logonlog rule functions called directly, and the
 * real form run against a simulated router that answers user.logonlog.query with generated XML.
 * SetUp installs a responder for zero records, a test replaces it through Serve or its own lambda,
 * and Open shows the form and waits for its first search. The tests then click or call handlers
 * and read back labels, button states, the dataset and the recorded requests. The responder has to
 * be in place before Open, because showing the form sends the first query.
 */
#include "OrderingFixture.h"
#include "PartnerFormFixture.h"
#include "company/LogOnLogRules.h"
#include "company/fmLogOnLog.h"
#include "company/fmLogOnLogDetail.h"
#include "grid/QVGrid.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tessaro::test {
namespace {

using logonlog::TPageButtons;

TEST(LogOnLogRules, PageButtonsFollowTheTableInItsOrder) {
    const TPageButtons off{false, false, false};
    const TPageButtons on{true, true, true};
    struct Case {
        int Page, Count;
        TPageButtons Current, Expected;
    };
    // The flags stand for prior, next and jump: page 1 of 3 clears the first, page 3 of 3 clears
    // the second, and one page or none clears all three. Current is the state before the call;
    // starting page 2 of 3 from off and page 1 of 1 from on shows that flags are written, not left
    // over.
    const Case cases[] = {
        {2, 3, off, {true, true, true}},
        {1, 3, on, {false, true, true}},
        {1, 1, on, {false, false, false}},
        {1, 0, on, {false, false, false}},
        {3, 3, off, {true, false, true}},
        {0, 0, on, {false, false, false}},
        // A page past the count keeps the page buttons as they are.
        {4, 3, on, {true, true, true}},
        {4, 3, off, {false, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logonlog::PageButtons(c.Page, c.Count, c.Current), c.Expected) << c.Page << "/" << c.Count;
    // The count rounds up on 17 records a page, so the 18th record opens a second page.
    EXPECT_EQ(logonlog::PageCount(0), 0);
    EXPECT_EQ(logonlog::PageCount(17), 1);
    EXPECT_EQ(logonlog::PageCount(18), 2);
}

TEST(LogOnLogRules, JumpRefusalsAndTheSearchCondition) {
    struct Case {
        QString Text, Refusal;
        int Page;
    };
    for (const Case& c :
         {Case{"abc", "请输入大于0的跳转页数！", -1}, Case{"0", "请输入大于0的跳转页数！", -1},
          Case{" 2 ", "", 2}, Case{"5", "当前页数不能超过 2页。", -1}}) {
        // The page number comes back through this argument. It starts at -1, so a refusal that
        // still delivered a number would show; " 2 " passes because blanks around the digit are
        // ignored.
        int page = -1;
        EXPECT_EQ(logonlog::JumpRefusal(c.Text, "2", page), c.Refusal) << c.Text.toStdString();
        EXPECT_EQ(page, c.Page);
    }
    // Both names lose their outer blanks, and a null date becomes an empty text. A new search
    // starts on page 1.
    const TLogOnLogSearchCondition empty = logonlog::NewSearch(" zhang ", " 10.0.0.5 ", {}, {});
    EXPECT_EQ(empty.UserName, "zhang");
    EXPECT_EQ(empty.LogonIp, "10.0.0.5");
    EXPECT_EQ(empty.BeginLogonTime, "");
    EXPECT_EQ(empty.EndLogonTime, "");
    EXPECT_EQ(empty.PageNo, "1");
    EXPECT_EQ(empty.PageSize, "17");
    const TLogOnLogSearchCondition dated = logonlog::NewSearch("", "", QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(dated.BeginLogonTime, "20240301");
    EXPECT_EQ(dated.EndLogonTime, "20240331");
}

/// A reply page of the log with the total; each row named after its page and place.
QString LogPage(int ATotal, int ARows, int APage) {
    QString rows;
    // With page 2 and the third row, %1 is 2 and %2 is 3, which gives logId 23 and userName u2-3.
    for (int i = 0; i < ARows; ++i)
        rows +=
            QString("<logonLog logId=\"%1%2\" userName=\"u%1-%2\" realName=\"张三\" logonIp=\"10.0.0.%2\" "
                    "macAddr=\"00-11\" logonTime=\"20240301081502\" logoutTime=\"20240301180000\" "
                    "osName=\"Linux\" osVersion=\"6.1\" erpName=\"ERP\" erpVersion=\"9.6\" "
                    "pluginName=\"client\" pluginVersion=\"3.2\"/>")
                .arg(APage)
                .arg(i + 1);
    // The total is independent of the rows sent, so a page of 17 rows can announce 40 records.
    return QString(
               "<logonLogQueryResponse totalResult=\"%1\"><logonLogs>%2</logonLogs></logonLogQueryResponse>")
        .arg(ATotal)
        .arg(rows);
}

class LogOnLogTest : public PartnerFormFixture {
protected:
    void SetUp() override {
        PartnerFormFixture::SetUp();
        // A skip raised in the base SetUp only leaves that function, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        Serve(0);
    }
    /// Serves ATotal records, 17 a page.
    void Serve(int ATotal) {
        // The total is captured by value because the responder runs long after Serve has returned.
        Sim().setRouterResponder("user.logonlog.query", [ATotal](const TRecordedRequest& ARequest) {
            const int page = ARequest.value("pageNo").toInt();
            // For 40 records page 3 gets 40 - 34 = 6 rows. The clamp turns a page past the end
            // into 0 rows instead of a negative count.
            const int rows = std::clamp(ATotal - (page - 1) * 17, 0, 17);
            return LogPage(ATotal, rows, page);
        });
    }
    /// The form shown and its first search done.
    TFormPtr<TfrmLogOnLog> Open() {
        auto form = NewForm<TfrmLogOnLog>(nullptr, QVariant(0));
        form->show();
        // Both conditions are needed: the button may be enabled before the search starts, and a
        // request is already counted while its reply is still pending.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return Sim().requestCount() > 0 && form->btnSearch->isEnabled(); }));
        return form;
    }
    // Packs the paging state into one text: "1/2 -NJ" is page 1 of 2 with prior off, next and jump
    // on.
    static QString Buttons(const TfrmLogOnLog& AForm) {
        return QString("%1/%2 %3%4%5")
            .arg(AForm.lblCurrPage->text(), AForm.lblPageCount->text())
            .arg(AForm.btnPriorPage->isEnabled() ? "P" : "-")
            .arg(AForm.btnNextPage->isEnabled() ? "N" : "-")
            .arg(AForm.btnJump->isEnabled() ? "J" : "-");
    }
};

TEST_F(LogOnLogTest, TheFirstSearchRunsOnceShownAndTheTotalSetsTheButtons) {
    struct Case {
        int Total;
        QString Expected;
        int Rows;
    };
    for (const Case& c : {Case{0, "0/0 ---", 0}, Case{17, "1/1 ---", 17}, Case{18, "1/2 -NJ", 17}}) {
        SCOPED_TRACE(c.Total);
        Serve(c.Total);
        // Requests of the previous case would end the wait in Open too early and spoil the count
        // of one below.
        Sim().clearRequests();
        const auto form = Open();
        EXPECT_EQ(Buttons(*form), c.Expected);
        EXPECT_EQ(form->LogData()->RecordCount(), c.Rows);
        EXPECT_EQ(Sim().requestsTo("user.logonlog.query").size(), 1u);
    }
    // This is the request of the last case. Unused conditions are still sent as fields with an
    // empty value, so presence and value are checked separately.
    const TRecordedRequest request = Sim().lastRequest();
    for (const char* name : {"userName", "logonIp", "beginLogonTime", "endLogonTime"}) {
        EXPECT_TRUE(request.has(name)) << name;
        EXPECT_EQ(request.value(name), "") << name;
    }
    EXPECT_EQ(request.value("pageNo"), "1");
    EXPECT_EQ(request.value("pageSize"), "17");
}

TEST_F(LogOnLogTest, PagingAndJumpingUseTheLastSearchsFields) {
    Serve(40);
    const auto form = Open();
    form->edtUserName->setText(" zhang ");
    form->edtBeginDate->setText("2024-03-01");
    form->btnSearchClick();
    EXPECT_EQ(Buttons(*form), "1/3 -NJ");
    // Typed after the search and never searched for, so the page requests below must still carry
    // "zhang".
    form->edtUserName->setText("li");
    form->btnNextClick();
    EXPECT_EQ(Sim().lastRequest().value("userName"), "zhang");
    EXPECT_EQ(Sim().lastRequest().value("beginLogonTime"), "20240301");
    EXPECT_EQ(Sim().lastRequest().value("pageNo"), "2");
    EXPECT_EQ(Buttons(*form), "2/3 PNJ");

    const TMsgBoxAnswers boxes;
    form->edtJumpPage->setText("3");
    // Return in the field jumps just as the button does. Page 3 of 40 records holds the remaining
    // 6, and a successful jump empties the field.
    QTest::keyClick(form->edtJumpPage, Qt::Key_Return);
    EXPECT_EQ(Buttons(*form), "3/3 P-J");
    EXPECT_EQ(form->edtJumpPage->text(), "");
    EXPECT_EQ(form->LogData()->RecordCount(), 6);
    EXPECT_EQ(Sim().lastRequest().value("userName"), "zhang");
    form->edtJumpPage->setText("1");
    form->btnJumpClick();
    EXPECT_EQ(Buttons(*form), "1/3 -NJ");

    // Taken before the two bad jumps; the same count afterwards proves they were refused without
    // asking the router.
    const int sent = Sim().requestCount();
    for (const char* text : {"abc", "5"}) {
        form->edtJumpPage->setText(text);
        form->btnJumpClick();
    }
    EXPECT_EQ(Texts(boxes), (QStringList{"请输入大于0的跳转页数！", "当前页数不能超过 3页。"}));
    EXPECT_EQ(boxes.Records().front().Title, "提示");
    EXPECT_EQ(Sim().requestCount(), sent);
}

TEST_F(LogOnLogTest, TheDetailShowsTheRowsTenValuesAsPlainText) {
    // The first record has hardly any values, so a detail opened for the wrong row would show at
    // once. The name of the second is escaped markup, which must appear as typed characters and
    // not as bold text.
    Sim().setRouterResponder("user.logonlog.query", [](const TRecordedRequest&) {
        return QStringLiteral(
            "<logonLogQueryResponse totalResult=\"2\"><logonLogs>"
            "<logonLog logId=\"1\" userName=\"first\"/>"
            "<logonLog logId=\"2\" userName=\"&lt;b&gt;li&lt;/b&gt;\" logonIp=\"10.0.0.7\" "
            "logonTime=\"20240302090000\" "
            "logoutTime=\"20240302100000\" osName=\"Linux\" osVersion=\"6.1\" erpName=\"ERP\" "
            "erpVersion=\"9.6\" "
            "pluginName=\"client\" pluginVersion=\"3.2\"/></logonLogs></logonLogQueryResponse>");
    });
    const auto form = Open();
    QStringList shown;
    // Has to be registered before the click, since the modal dialog holds up the click until
    // something closes it.
    WhenModalOf<TfrmLogOnLogDetail>([&shown](TfrmLogOnLogDetail* ADetail) {
        for (const QLineEdit* field : ADetail->Fields)
            shown << field->text();
        ADetail->btnClose->click();
    });
    // The Operate column carries a push button in its cells; model row 1 is the second record.
    auto* view = form->cxgrdLog->View();
    auto* look = qobject_cast<QPushButton*>(view->indexWidget(
        form->cxgrdLog->Model().index(1, form->cxgrdLog->Model().ColumnOfField("Operate"))));
    ASSERT_NE(look, nullptr);
    look->click();
    // The 14-digit times are shown with separators: 20240302090000 becomes 2024-03-02 09:00:00.
    EXPECT_EQ(shown, (QStringList{"<b>li</b>", "10.0.0.7", "2024-03-02 09:00:00", "2024-03-02 10:00:00",
                                  "Linux", "6.1", "ERP", "9.6", "client", "3.2"}));
}

TEST_F(LogOnLogTest, APageFormOfASheetSearchesWhenFirstShownAndClearsItsGlobal) {
    Serve(3);
    QWidget sheet;
    TfrmLogOnLog* form = CreateLogOnLog(&sheet);
    ASSERT_EQ(frmLogOnLog.data(), form);
    EXPECT_EQ(form->parentWidget(), &sheet);
    // Gives a search started too early the time to show up; a page not yet shown must send
    // nothing.
    QTest::qWait(200);
    EXPECT_EQ(Sim().requestCount(), 0);
    sheet.show();
    form->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->LogData() && form->LogData()->RecordCount() == 3; }));
    // Deleted ahead of its parent, which drops it from its children, so sheet does not delete it
    // again.
    delete form;
    EXPECT_TRUE(frmLogOnLog.isNull());
}

} // namespace
} // namespace tessaro::test
