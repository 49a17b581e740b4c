/*
 * Drives the list of sent statements and the list of received ones through their own handlers,
 * against a real database and a simulated platform. For the sent list, three stored statements are
 * inserted before the form opens; tests tick rows, call a handler, then compare box texts, list
 * rows, database columns and the number of platform requests. For the received list, a responder
 * builds each page from the page number asked for. Dialogs are handled by a callback registered
 * before the call that opens them. In both fixtures the form is closed before the base tear-down
 * destroys the access objects it works with.
 */
#include "ModalSupport.h"
#include "StatementFormFixture.h"
#include "statements/AccountColumns.h"
#include "statements/fmLoadCheckAccount.h"
#include "statements/fmUpCheckAccount.h"
#include "statements/fmUpCheckAccountDetail.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// S1 of L05 (matched, lines XS61 and XS62), S2 of L02 (no platform partner), S3 of L05 already sent.
class SentListTest : public StatementFormTest {
protected:
    // The statements must be stored before the form is created, because the tests read its rows
    // without searching first. When the base set-up skips, no form is made.
    void SetUp() override {
        StatementFormTest::SetUp();
        if (IsSkipped())
            return;
        // State '0' is shown as unsent and '1' as sent. S1's total of 100 is the sum of its two
        // lines, 60 and 40. S3 starts in December 2013, so a search from 2014-01-01 leaves it out.
        Exec("insert into " + DataTable->GetKX_CheckUpAccount() +
             " (AccountID, AccountNo, ClientOrFactoryID, ClientOrFactoryName, BeginDate, EndDate, DateArea, "
             "TableCount, YSFTotalMoney, State, BussinssType, SrcMark, Memo) values "
             "('S1', 'N1', 'L05', '戊书店', '2014-01-01', '2014-01-31', '2014-01-01 ~ 2014-01-31', 2, 100, "
             "'0', "
             "'2', 'local', '旧'), "
             "('S2', 'N2', 'L02', '乙书店', '2014-01-01', '2014-01-31', '', 1, 7.5, '0', '2', 'local', ''), "
             "('S3', 'N3', 'L05', '戊书店', '2013-12-01', '2013-12-31', '', 0, 0, '1', '2', 'local', '')");
        // S3 gets no lines, so deleting S1 and S2 must leave this table empty.
        Exec("insert into " + DataTable->GetKX_CheckUpAccount_Item() +
             " (ItemID, AccountID, TableCode, CreateDateTime, YSFTotalMoney, MYMoney) values "
             "('I1', 'S1', 'XS61', '2014-01-08', 60, 80), ('I2', 'S1', 'XS62', '2014-01-09', 40, 50), "
             "('I3', 'S2', 'FY1', '2014-01-15', 0, 0)");
        form = NewForm<TfrmUpCheckAccount>(nullptr, QVariant());
        form->show();
        QApplication::processEvents();
    }
    // The form goes first, while the access objects, the box answers and the platform still exist.
    void TearDown() override {
        form.reset();
        StatementFormTest::TearDown();
    }
    Dataset& Rows() { return form->MasterData(); }
    // Writes the tick of every row, true or false, so ticks from an earlier call are cleared and
    // an empty list unticks everything. It leaves the cursor past the last row; a test that needs
    // a current row has to call Locate afterwards.
    void TickOnly(const QStringList& AIds) {
        for (Rows().First(); !Rows().Eof(); Rows().Next()) {
            Rows().Edit();
            Rows()
                .FieldByName("IsSelect")
                .SetAsBoolean(AIds.contains(Rows().FieldByName("AccountID").AsString()));
            Rows().Post();
        }
    }
    // Gives the field of every row as id=value, sorted and joined with commas, for instance
    // "S1=0,S2=0,S3=0". Sorting keeps the expectations independent of the row order in the list.
    // The cursor ends past the last row here too.
    QString Column(const QString& AField) {
        QStringList values;
        for (Rows().First(); !Rows().Eof(); Rows().Next())
            values << Rows().FieldByName("AccountID").AsString() + '=' +
                          Rows().FieldByName(AField).AsString();
        values.sort();
        return values.join(',');
    }
    // Reads the database, not the form's rows, so it proves that a remark was really saved. A
    // missing statement gives an empty text, just like an empty remark.
    QString StoredMemo(const QString& AId) {
        return Value("select Memo from " + DataTable->GetKX_CheckUpAccount() + " where AccountID = '" + AId +
                     "'");
    }

    TFormPtr<TfrmUpCheckAccount> form;
};

TEST_F(SentListTest, ListsTheStoredStatementsWithTheirState) {
    EXPECT_EQ(form->windowTitle(), "我发送的对帐单");
    EXPECT_EQ(Column(kStateTextField), "S1=未发送,S2=未发送,S3=已发送");
    // S1 and S3 share the partner L05 and so the same number; S2's partner L02 has no platform
    // company and stays blank.
    EXPECT_EQ(Column("QQ"), "S1=10005,S2=,S3=10005");
    EXPECT_EQ(form->GridImgCount(), 2);
    // A partner typed that the pick data does not know.
    form->cxedtClient->setText("无此店");
    // The handler is called directly, so its box is answered and recorded before the next line
    // runs.
    form->btnSearchClick();
    EXPECT_EQ(Texts(), QStringList({"当前商家不存在."}));
    form->cxedtClient->setText("戊书店");
    form->cxdtBegin->setText("2014-01-01");
    form->btnSearchClick();
    // The partner name rules out S2 and the begin date rules out S3, which leaves S1 alone.
    EXPECT_EQ(Column("State"), "S1=0");
}

TEST_F(SentListTest, SendChecksComeInOrder) {
    PlatformSimulator& sim = StartPlatform();
    // An already sent statement among the ticked ones stops the whole send, even though S1 could
    // go.
    TickOnly({"S3", "S1"});
    form->btnSendClick();
    TickOnly({});
    form->btnSendClick();
    TickOnly({"S1", "S2"});
    form->btnSendClick();
    // One text per attempt, in the order of the attempts. The last one names S2's partner on a
    // line of its own, and S1, ticked beside it, is not sent either.
    EXPECT_EQ(Texts(), QStringList({"已发送的对帐单不能再发送！", "请选择要发送的对帐单！",
                                    "未匹配客户的对帐单不能发送：\n乙书店"}));
    EXPECT_EQ(sim.requestCount(), 0);
}

TEST_F(SentListTest, SentStatementsShowAsSent) {
    PlatformSimulator& sim = StartPlatform();
    TickOnly({"S1"});
    form->btnSendClick();
    EXPECT_EQ(Texts(), QStringList({"成功发送 1 笔对帐单。"}));
    EXPECT_EQ(sim.requestCount(), 1);
    // The list shows the new state without another search, and the query below shows that it was
    // stored as well.
    EXPECT_EQ(Column(kStateTextField), "S1=已发送,S2=未发送,S3=已发送");
    EXPECT_EQ(Value("select State from " + DataTable->GetKX_CheckUpAccount() + " where AccountID = 'S1'"),
              "1");
    EXPECT_FALSE(form->Busy());
    EXPECT_TRUE(form->btnSend->isEnabled());

    // The second half repeats the send with a platform that refuses it.
    sim.setUrlReply("/checkSheet.html", kRefused);
    // This goes past the form and resets every statement, S3 included, which is why S3=0 is
    // expected at the end. The search that follows is needed to bring the new states into the
    // form's rows before ticking.
    Exec("update " + DataTable->GetKX_CheckUpAccount() + " set State = '0'");
    form->btnSearchClick();
    TickOnly({"S1"});
    // Drops the success text of the first send, so that only the refusal is compared.
    boxes->Clear();
    form->btnSendClick();
    EXPECT_EQ(Texts(), QStringList({"发送失败，请检查商家匹配关系是否正确！"}));
    // A refused send must leave the state at 0 in the list.
    EXPECT_EQ(Column("State"), "S1=0,S2=0,S3=0");
}

TEST_F(SentListTest, TheFormWaitsForItsSendWithButtonsOff) {
    PlatformSimulator& sim = StartPlatform();
    // The reply is held back for 400 ms while the timer below fires after 100 ms, so the callback
    // runs in the middle of the send.
    sim.injectFault(TFault::Delay, 1, "/checkSheet.html", 400);
    TickOnly({"S1"});
    bool busy = false, sendOff = false, searchOff = false;
    // The callback can only run if btnSendClick serves events while it waits. It writes to locals
    // by reference, which works because btnSendClick does not return until the send is over. With
    // the form as context, the callback is dropped if the form is destroyed first.
    QTimer::singleShot(100, form.get(), [&] {
        busy = form->Busy();
        sendOff = !form->btnSend->isEnabled();
        searchOff = !form->btnSearch->isEnabled();
        form->done(7); // refused while the worker runs
    });
    form->btnSendClick();
    // All three flags start as false, so this also fails when the callback never ran.
    EXPECT_TRUE(busy && sendOff && searchOff);
    // The form is still open, so the attempt to close it during the send had no effect; the button
    // is back on once the send is done.
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->btnSend->isEnabled());
    EXPECT_EQ(Texts(), QStringList({"成功发送 1 笔对帐单。"}));
}

TEST_F(SentListTest, DeleteRemovesBothTablesRowsAfterAsking) {
    // Nothing is ticked yet, so this call only produces the first of the expected texts, the
    // request to select something.
    form->DeleteAccount();
    TickOnly({"S1", "S2"});
    // Declines questions with 7 and confirms every other box with 6.
    answer = [](const TMsgBoxRecord& ABox) { return ABox.BoxKind == TMsgBoxRecord::Kind::Question ? 7 : 6; };
    EXPECT_TRUE(form->DeleteAccount().isEmpty());
    EXPECT_EQ(Count(DataTable->GetKX_CheckUpAccount()), "3");
    // Without a function the fixture answers 6 again, so the second attempt is confirmed.
    answer = nullptr;
    // The returned ids are sorted because their order is not part of what is tested.
    QStringList deleted = form->DeleteAccount();
    deleted.sort();
    EXPECT_EQ(deleted, QStringList({"S1", "S2"}));
    // The question appears twice: once declined, once confirmed.
    EXPECT_EQ(Texts(), QStringList({"请选择要删除的对帐单！", "确定要删除所选对帐单？",
                                    "确定要删除所选对帐单？", "删除成功。"}));
    EXPECT_EQ(Count(DataTable->GetKX_CheckUpAccount()), "1");
    EXPECT_EQ(Count(DataTable->GetKX_CheckUpAccount_Item()), "0");
    EXPECT_EQ(Column("State"), "S3=1");
}

TEST_F(SentListTest, RemarkChangedInTheViewIsSavedUnlessSent) {
    // Opens the statement with the given id, types a remark over the old one and closes the view.
    // A failed ASSERT inside a lambda leaves only that lambda, not the whole test.
    const auto view = [this](const QString& AId, const QString& ATyped) {
        ASSERT_TRUE(Rows().Locate("AccountID", {AId}));
        // Must be registered before LookDetail, which does not return until the dialog has been
        // closed.
        WhenModal([ATyped](QWidget* ABox) {
            auto* editor = dynamic_cast<TfrmUpCheckAccountDetail*>(ABox);
            ASSERT_NE(editor, nullptr);
            // The view is not loaded at once when it opens; waiting here serves the events that
            // loading needs.
            ASSERT_TRUE(WaitFor([editor] { return editor->Loaded(); }));
            EXPECT_EQ(editor->lblFormTitle->text(), "对帐单明细");
            // Selecting everything makes the typed text replace the stored remark instead of being
            // added to it.
            editor->edtMemo->selectAll();
            QTest::keyClicks(editor->edtMemo, ATyped);
            editor->done(7);
        });
        form->LookDetail(1);
    };
    // The trailing space is typed on purpose: the remark is expected to be stored without it.
    view("S1", "checked ");
    EXPECT_EQ(StoredMemo("S1"), "checked");
    // The list's own row must carry the new remark too, not just the database.
    ASSERT_TRUE(Rows().Locate("AccountID", {"S1"}));
    EXPECT_EQ(Rows().FieldByName("Memo").AsString(), "checked");
    // S3 is already sent, so its empty remark must survive the typing.
    view("S3", "changed");
    EXPECT_EQ(StoredMemo("S3"), "");
}

TEST_F(SentListTest, ViewShowsTheStoredLinesAndSendsAnUnsentStatement) {
    PlatformSimulator& sim = StartPlatform();
    ASSERT_TRUE(Rows().Locate("AccountID", {"S1"}));
    WhenModal([](QWidget* ABox) {
        auto* editor = dynamic_cast<TfrmUpCheckAccountDetail*>(ABox);
        ASSERT_TRUE(WaitFor([editor] { return editor->Loaded(); }));
        // A stored, unsent statement can be sent from its view, but there is nothing to save as
        // new.
        EXPECT_TRUE(editor->btnSend->isVisibleTo(editor));
        EXPECT_FALSE(editor->btnSave->isVisibleTo(editor));
        EXPECT_EQ(editor->DetailData().RecordCount(), 2);
        EXPECT_TRUE(editor->lblInfo->text().startsWith("商家名称: 戊书店\n对帐时段: 2014-01-01~2014-01-31"));
        // Sends from inside the view; the checks after LookDetail show that the list behind it
        // takes over the new state.
        editor->btnSendClick();
    });
    form->LookDetail(1);
    EXPECT_EQ(Texts(), QStringList({"成功发送 1 笔对帐单。"}));
    EXPECT_EQ(sim.requestCount(), 1);
    EXPECT_EQ(Column(kStateTextField), "S1=已发送,S2=未发送,S3=已发送");
}

TEST_F(SentListTest, RemarkCellKeepsTwoHundredCharacters) {
    // From here on boxes is null, so Texts() must not be called in this test.
    boxes.reset(); // the real memo dialog
    WhenModal([](QWidget* ABox) {
        auto* memo = ABox->findChild<QPlainTextEdit*>("mmoText");
        ASSERT_NE(memo, nullptr);
        memo->clear();
        // One character more than the limit, so exactly the last one has to be cut off.
        memo->insertPlainText(QString(201, u'注'));
        ABox->findChild<QPushButton*>("btnOk")->click();
    });
    form->MemoClick("S2");
    EXPECT_EQ(StoredMemo("S2"), QString(200, u'注'));
}

// Received statements, 20 a page from the platform.
class ReceivedListTest : public StatementFormTest {
protected:
    // Builds ACount statements numbered from AFrom: Page(21, 3) gives R21, R22 and R23. The number
    // also serves as the amount, and its parity picks the sender: odd ones come from P9, which is
    // mapped to a partner, even ones from PX, which is not. A count of 0 gives a successful reply
    // with an empty list.
    static QString Page(int AFrom, int ACount) {
        QString rows;
        for (int i = AFrom; i < AFrom + ACount; ++i)
            rows +=
                QString(
                    "<checkSheet checkSheetId=\"R%1\" erpCheckSheetNo=\"E%1\" fellowCompanyId=\"%2\" "
                    "checkBeginDate=\"20140101000000\" checkEndDate=\"20140131000000\" receivable=\"%1\"/>")
                    .arg(i)
                    .arg(i % 2 ? "P9" : "PX");
        return "<message><head successful=\"1\"/><body><checkSheetList>" + rows +
               "</checkSheetList></body></message>";
    }
    void SetUp() override {
        StatementFormTest::SetUp();
        if (IsSkipped())
            return;
        // Has to be in place before the form is created, since opening it already asks for the
        // first page.
        StartPlatform().setUrlResponder("/checkSheet.html", [this](const TRecordedRequest& ARequest) {
            // The reply is read when the request arrives, so a test can change deleteReply between
            // two deletions.
            if (ARequest.HttpMethod == "POST")
                return deleteReply;
            const QString page = ARequest.value("pageNo");
            // A request without a page number gets the full first page, page 2 gets three rows,
            // and any later page is empty.
            return page.isEmpty() ? Page(1, 20) : page == "2" ? Page(21, 3) : Page(0, 0);
        });
        form = NewForm<TfrmLoadCheckAccount>(nullptr, QVariant());
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        form.reset();
        StatementFormTest::TearDown();
    }
    // The page number followed by "<" when going back is possible and ">" when going on is: "2<>"
    // is page 2 with both buttons on.
    QString PagerState() {
        return form->lblPageNo->text() + (form->btnPriorPage->isEnabled() ? "<" : "") +
               (form->btnNextPage->isEnabled() ? ">" : "");
    }

    QString deleteReply = kAccepted;
    TFormPtr<TfrmLoadCheckAccount> form;
};

TEST_F(ReceivedListTest, PagesUntilAnEmptyOne) {
    EXPECT_EQ(form->windowTitle(), "我收到的对帐单");
    EXPECT_FALSE(form->btnAdd->isVisibleTo(form.get()));
    EXPECT_FALSE(form->btnSend->isVisibleTo(form.get()));
    EXPECT_FALSE(form->btnPrint->isVisibleTo(form.get()));
    EXPECT_EQ(form->MasterData().RecordCount(), 20);
    EXPECT_EQ(PagerState(), "1>");
    form->btnNextPageClick();
    EXPECT_EQ(form->MasterData().RecordCount(), 3);
    // Three rows are fewer than a full page, yet the next button stays on; only an empty page
    // switches it off.
    EXPECT_EQ(PagerState(), "2<>");
    form->btnNextPageClick();
    EXPECT_TRUE(form->MasterData().IsEmpty());
    EXPECT_EQ(PagerState(), "3<");
    form->btnPriorPageClick();
    EXPECT_EQ(PagerState(), "2<>");
    form->btnPriorPageClick();
    EXPECT_EQ(PagerState(), "1>");
    EXPECT_EQ(form->MasterData().RecordCount(), 20);
    EXPECT_EQ(platform->sim.lastRequest().value("pageSize"), "20");
    // Returning to the first page sends no page number at all, not a 1.
    EXPECT_EQ(platform->sim.lastRequest().value("pageNo"), "");
}

TEST_F(ReceivedListTest, UnmappedSenderKeepsAnEmptyPartner) {
    Dataset& rows = form->MasterData();
    // R1 is odd, so it comes from P9 and shows the mapped partner; R2 comes from PX and keeps both
    // partner fields empty.
    ASSERT_TRUE(rows.Locate("AccountID", {"R1"}));
    EXPECT_EQ(rows.FieldByName("ClientOrFactoryID").AsString(), "F01");
    EXPECT_EQ(rows.FieldByName("ClientOrFactoryName").AsString(), "供平台");
    ASSERT_TRUE(rows.Locate("AccountID", {"R2"}));
    EXPECT_EQ(rows.FieldByName("ClientOrFactoryID").AsString(), "");
    EXPECT_EQ(rows.FieldByName("ClientOrFactoryName").AsString(), "");
    form->cxedtClient->setText("戊平台");
    form->btnSearchClick();
    // Texts are compared exactly, and this one ends in a different mark from the sent list's
    // message.
    EXPECT_EQ(Texts(), QStringList({"当前商家不存在！"}));
}

TEST_F(ReceivedListTest, DeleteRemovesRowsOnlyWhenThePlatformAccepted) {
    Dataset& rows = form->MasterData();
    // Sets or clears the tick on every row, so only the given ids remain selected.
    const auto tick = [&rows](const QStringList& AIds) {
        for (rows.First(); !rows.Eof(); rows.Next()) {
            rows.Edit();
            rows.FieldByName("IsSelect")
                .SetAsBoolean(AIds.contains(rows.FieldByName("AccountID").AsString()));
            rows.Post();
        }
    };
    tick({"R1", "R2"});
    deleteReply = kRefused;
    // The question is confirmed, but the platform refuses: no ids are returned and all 20 rows
    // stay.
    EXPECT_TRUE(form->DeleteAccount().isEmpty());
    EXPECT_EQ(rows.RecordCount(), 20);
    EXPECT_EQ(Texts(), QStringList({"确定要删除所选对帐单？", "删除失败。"}));
    const TRecordedRequest request = platform->sim.lastRequest();
    // Both ids travel in a single request, joined by a comma.
    EXPECT_EQ(request.Parts.value(0).second, "R1,R2");
    EXPECT_EQ(request.Parts.value(1).second, "2");

    boxes->Clear();
    deleteReply = kAccepted;
    EXPECT_EQ(form->DeleteAccount(), QStringList({"R1", "R2"}));
    // The two deleted rows are gone from the 20.
    EXPECT_EQ(rows.RecordCount(), 18);
    EXPECT_FALSE(rows.Locate("AccountID", {"R1"}));
    EXPECT_EQ(Texts(), QStringList({"确定要删除所选对帐单？", "删除成功。"}));
}

TEST_F(ReceivedListTest, ViewDownloadsTheStatementsLines) {
    // The address carries the statement's id, and the reply must be set before the view opens and
    // asks for it.
    platform->sim.setUrlReply(
        "/checkSheet/R1.html",
        "<message><head successful=\"1\"/><body><checkSheet checkSheetId=\"R1\">"
        "<checkSheetItem sheetNo=\"GR1\" sheetDate=\"20140103000000\" receivable=\"100\"/>"
        "</checkSheet></body></message>");
    ASSERT_TRUE(form->MasterData().Locate("AccountID", {"R1"}));
    WhenModal([](QWidget* ABox) {
        auto* editor = dynamic_cast<TfrmUpCheckAccountDetail*>(ABox);
        ASSERT_TRUE(WaitFor([editor] { return editor->Loaded(); }));
        // A received statement can be neither sent nor given another remark.
        EXPECT_FALSE(editor->btnSend->isVisibleTo(editor));
        EXPECT_TRUE(editor->edtMemo->isReadOnly());
        EXPECT_EQ(editor->DetailData().RecordCount(), 1);
        EXPECT_EQ(editor->DetailData().FieldByName("TableCode").AsString(), "GR1");
        editor->done(7);
    });
    form->LookDetail(2);
}

} // namespace
} // namespace tessaro::test
