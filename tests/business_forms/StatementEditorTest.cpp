/*
 * Tests for the editor that builds statements for given clients and a period and then saves,
 * sends, annotates or deletes them. MasterData holds a row per statement and DetailData the
 * document lines, whose IsSelect flag decides what is stored. The tests tick lines by document
 * code, call a handler and compare the database tables, the caller's list and the messages shown.
 * Open has to set clients, period and list before the form is shown, and waits for loading to
 * finish before the data sets are used.
 */
#include "StatementFormFixture.h"
#include "base/SqlFilter.h"
#include "boxes/fmMemo.h"
#include "statements/fmUpCheckAccountDetail.h"
#include "statements/uCheckAccountUtils.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

class StatementEditorTest : public StatementFormTest {
protected:
    void SetUp() override {
        StatementFormTest::SetUp();
        if (IsSkipped())
            return;
        list = StoredList();
    }
    void TearDown() override {
        // The editor holds a bare pointer to the list, so it is destroyed before the list.
        editor.reset();
        list.reset();
        StatementFormTest::TearDown();
    }
    // The editor on new statements of the clients for January 2014, loaded.
    TfrmUpCheckAccountDetail& Open(const QString& AIds) {
        // A second call replaces the editor of the first, so a reference returned earlier must not
        // be used after it.
        editor = NewForm<TfrmUpCheckAccountDetail>();
        editor->ShowType = 0;
        editor->ClientIDs = AIds;
        editor->BeginDate = "2014-01-01";
        editor->EndDate = "2014-01-31";
        editor->CallerList = list.get();
        editor->show();
        EXPECT_TRUE(WaitFor([this] { return editor->Loaded(); }));
        return *editor;
    }
    void Tick(const QString& ACode, bool ATicked) {
        Dataset& lines = editor->DetailData();
        // The line may belong to a statement other than the current one, so this guard has to be
        // in place before Locate and stays until the function ends.
        const TAllRows all(lines);
        ASSERT_TRUE(lines.Locate("TableCode", {ACode})) << ACode.toStdString();
        lines.Edit();
        lines.FieldByName("IsSelect").SetAsBoolean(ATicked);
        lines.Post();
    }
    // Reads a single value, which relies on the client having one statement in the table.
    QString Stored(const QString& AClient, const QString& AColumn) {
        return Value("select " + AColumn + " from " + DataTable->GetKX_CheckUpAccount() +
                     " where ClientOrFactoryID = '" + AClient + "'");
    }
    // Gives the stored document codes sorted and joined by commas, or an empty string if the
    // statement has no lines.
    QString StoredLines(const QString& AClient) {
        const auto rows = DBAccess->OpenDataSet(
            NumberSqlMarkers(
                "select I.TableCode from " + DataTable->GetKX_CheckUpAccount_Item() + " I join " +
                DataTable->GetKX_CheckUpAccount() +
                " A on A.AccountID = I.AccountID where A.ClientOrFactoryID = ? order by I.TableCode"),
            TSqlParams{AClient});
        QStringList codes;
        for (rows->First(); !rows->Eof(); rows->Next())
            codes << rows->Fields(0).AsString();
        return codes.join(',');
    }
    // Sorted, because the order of the rows is not what the tests check. The walk leaves the list
    // at its end, so callers use Locate before they read a row.
    QStringList ListClients() {
        QStringList clients;
        for (list->First(); !list->Eof(); list->Next())
            clients << list->FieldByName("ClientOrFactoryID").AsString();
        clients.sort();
        return clients;
    }

    TDataSetPtr list;
    TFormPtr<TfrmUpCheckAccountDetail> editor;
};

TEST_F(StatementEditorTest, BuildsOneStatementPerClientWithDocuments) {
    TfrmUpCheckAccountDetail& form = Open("L05,L02,L03");
    EXPECT_EQ(form.lblFormTitle->text(), "新增对帐单");
    QStringList clients;
    for (form.MasterData().First(); !form.MasterData().Eof(); form.MasterData().Next())
        clients << form.MasterData().FieldByName("ClientOrFactoryID").AsString();
    clients.sort();
    // L03 has no documents in the period and so gets no statement, and the given order of the
    // clients does not matter.
    EXPECT_EQ(clients, QStringList({"L02", "L05"}));
    EXPECT_TRUE(form.btnSave->isEnabled());
    EXPECT_TRUE(form.btnSaveAndSend->isEnabled());

    // With L03 alone there is no statement at all, and both save buttons must be off.
    TfrmUpCheckAccountDetail& none = Open("L03");
    EXPECT_TRUE(none.MasterData().IsEmpty());
    EXPECT_FALSE(none.btnSave->isEnabled());
    EXPECT_FALSE(none.btnSaveAndSend->isEnabled());
}

TEST_F(StatementEditorTest, SaveStoresTheTickedLinesAndTheirTotals) {
    Open("L05,L02");
    // Leaves L05 with XS61 alone and L02 with no line at all.
    Tick("XS62", false);
    Tick("CH4", false);
    Tick("FY1", false);
    ASSERT_TRUE(editor->btnSaveClick());
    EXPECT_EQ(Texts(), QStringList({"保存成功。"}));
    EXPECT_EQ(editor->result(), 6);
    // Just the ticked XS61 counts, with 60; the 40 of XS62 is left out of the total.
    EXPECT_EQ(Stored("L05", "YSFTotalMoney").toDouble(), 60.0);
    EXPECT_EQ(Stored("L05", "MYMoney").toDouble(), 80.0);
    EXPECT_EQ(Stored("L05", "TableCount"), "1");
    EXPECT_EQ(Stored("L05", "TotalBookNumber"), "6");
    EXPECT_EQ(StoredLines("L05"), "XS61");
    // Every line of L02 unticked: stored, with nothing on it.
    EXPECT_EQ(Stored("L02", "TableCount"), "0");
    EXPECT_EQ(Stored("L02", "FYTotalMoney").toDouble(), 0.0);
    EXPECT_EQ(Stored("L02", "PreSFTotalMoney").toDouble(), 0.0);
    EXPECT_EQ(StoredLines("L02"), "");
    EXPECT_EQ(Stored("L05", "State"), "0");
    // The statement without lines is added to the caller's list too.
    EXPECT_EQ(ListClients(), QStringList({"L02", "L05"}));
}

TEST_F(StatementEditorTest, NothingTickedStoresNothing) {
    Open("L05");
    Tick("XS61", false);
    Tick("XS62", false);
    // Differs from the test above in that no statement has a ticked line left, so the save is
    // refused as a whole and the editor stays open.
    EXPECT_FALSE(editor->btnSaveClick());
    EXPECT_EQ(Texts(), QStringList({"没有数据可保存, 请选择要保存的数据。"}));
    EXPECT_NE(editor->result(), 6);
    EXPECT_EQ(Count(DataTable->GetKX_CheckUpAccount()), "0");
    EXPECT_EQ(Count(DataTable->GetKX_CheckUpAccount_Item()), "0");
    EXPECT_TRUE(list->IsEmpty());
}

TEST_F(StatementEditorTest, SavingAgainAfterAFailedSendKeepsTotalsAndListRows) {
    StartPlatform().setUrlReply("/checkSheet.html", kRefused);
    Open("L05");
    Tick("XS62", false);
    editor->btnSaveAndSendClick();
    EXPECT_EQ(Texts(), QStringList({"发送失败，请检查商家匹配关系是否正确！"}));
    EXPECT_NE(editor->result(), 6);
    // The statement is stored before it is sent, so the refused send leaves it in the database
    // with the total of XS61.
    EXPECT_EQ(Stored("L05", "YSFTotalMoney").toDouble(), 60.0);
    // A line ticked again before the second save is stored, one unticked now is dropped.
    Tick("XS62", true);
    Tick("XS61", false);
    ASSERT_TRUE(editor->btnSaveClick());
    // The total is built anew from the current ticks: 40 for XS62, neither the old 60 nor the sum
    // of 100.
    EXPECT_EQ(Stored("L05", "YSFTotalMoney").toDouble(), 40.0);
    EXPECT_EQ(StoredLines("L05"), "XS62");
    // The second save replaces the stored statement, and the row in the caller's list is updated
    // rather than added again.
    EXPECT_EQ(Count(DataTable->GetKX_CheckUpAccount()), "1");
    EXPECT_EQ(ListClients(), QStringList({"L05"}));
    ASSERT_TRUE(list->Locate("ClientOrFactoryID", {"L05"}));
    EXPECT_EQ(list->FieldByName("YSFTotalMoney").AsFloat(), 40.0);
}

TEST_F(StatementEditorTest, SaveAndSendMarksTheSentStatements) {
    PlatformSimulator& sim = StartPlatform();
    Open("L05,L02");
    editor->btnSaveAndSendClick();
    // L02 has no platform partner: one sent, one failed.
    EXPECT_EQ(Texts(),
              QStringList({"成功发送 1 笔对帐单。 其中 1 笔发送失败，请检查商家匹配关系是否正确！"}));
    // One statement sent is enough to close the editor with 6, even though the other failed.
    EXPECT_EQ(editor->result(), 6);
    // Nothing is sent for L02, so the simulator sees a single request.
    EXPECT_EQ(sim.requestCount(), 1);
    EXPECT_EQ(Stored("L05", "State"), "1");
    // L02 is stored all the same and keeps state 0, so it still counts as unsent.
    EXPECT_EQ(Stored("L02", "State"), "0");
    ASSERT_TRUE(list->Locate("ClientOrFactoryID", {"L05"}));
    EXPECT_EQ(list->FieldByName("State").AsString(), "1");
    EXPECT_FALSE(editor->Busy());
}

TEST_F(StatementEditorTest, AFailingStatementSaveLeavesNoLine) {
    Open("L05");
    Dataset& statements = editor->MasterData();
    statements.First();
    statements.Edit();
    // One character more than the remark dialog admits, written straight into the data set to make
    // the save fail.
    statements.FieldByName("Memo").SetAsString(QString(201, u'备'));
    statements.Post();
    EXPECT_THROW(editor->btnSaveClick(), std::exception);
    // Lines and statements are checked both, since a failed save must not leave one without the
    // other, nor a row in the caller's list.
    EXPECT_EQ(Count(DataTable->GetKX_CheckUpAccount_Item()), "0");
    EXPECT_EQ(Count(DataTable->GetKX_CheckUpAccount()), "0");
    EXPECT_TRUE(list->IsEmpty());
}

TEST_F(StatementEditorTest, DeleteDropsAStatementAndWhatWasStoredOfIt) {
    // The refused send stores both statements and keeps the editor open, which gives the deletion
    // something in the database to remove.
    StartPlatform().setUrlReply("/checkSheet.html", kRefused);
    Open("L05,L02");
    editor->btnSaveAndSendClick();
    ASSERT_EQ(Count(DataTable->GetKX_CheckUpAccount()), "2");
    // Drops the message about the failed send, so that Texts holds just the two questions at the
    // end.
    boxes->Clear();
    ASSERT_TRUE(editor->MasterData().Locate("ClientOrFactoryID", {"L05"}));
    // Read now, because the row is gone after the deletion and the ID is still needed for the
    // checks.
    const QString id = editor->MasterData().FieldByName("AccountID").AsString();
    // Answering 7 declines the question, and nothing may be deleted.
    answer = [](const TMsgBoxRecord&) { return 7; };
    editor->DeleteStatement(id);
    EXPECT_EQ(Count(DataTable->GetKX_CheckUpAccount()), "2");
    // Without an answer function the fixture's default reply applies, which confirms.
    answer = nullptr;
    editor->DeleteStatement(id);
    EXPECT_EQ(Texts(), QStringList({"  确认删除当前行.", "  确认删除当前行."}));
    EXPECT_EQ(Count(DataTable->GetKX_CheckUpAccount(), "AccountID = '" + id + "'"), "0");
    EXPECT_EQ(Count(DataTable->GetKX_CheckUpAccount_Item(), "AccountID = '" + id + "'"), "0");
    EXPECT_EQ(editor->MasterData().RecordCount(), 1);
    EXPECT_EQ(ListClients(), QStringList({"L02"}));
    // Makes the lines of all statements reachable, so that a failed Locate really means the lines
    // are gone.
    const TAllRows all(editor->DetailData());
    EXPECT_FALSE(editor->DetailData().Locate("AccountID", {id}));
}

TEST_F(StatementEditorTest, RemarkDialogKeepsTwoHundredCharacters) {
    Open("L05");
    const QString id = editor->MasterData().FieldByName("AccountID").AsString();
    // Exactly 200 characters with a different last one, so a cut one place too early would show.
    const QString full = QString(199, u'备') + u'注';
    QStringList held;
    answer = [&](const TMsgBoxRecord& ABox) {
        // Any other box, or a call while the memo form does not exist, is declined with 7.
        if (ABox.BoxKind != TMsgBoxRecord::Kind::Memo || !frmMemo)
            return 7;
        // Pasted whole, 201 characters keep the first 200; a character typed at the limit is cut.
        frmMemo->mmoText->setPlainText(full + u'多');
        held << frmMemo->mmoText->toPlainText();
        QTest::keyClicks(frmMemo->mmoText, "x");
        held << frmMemo->mmoText->toPlainText();
        // Accepting with 6 is what writes the text into the statement's row.
        return 6;
    };
    editor->EditMemo(id);
    ASSERT_EQ(boxes->Records().size(), 1u);
    EXPECT_EQ(boxes->Records()[0].BoxKind, TMsgBoxRecord::Kind::Memo);
    EXPECT_EQ(boxes->Records()[0].Title, "备注");
    // Both the pasted text and the text after the extra key must be the same 200 characters.
    EXPECT_EQ(held, QStringList({full, full}));
    ASSERT_TRUE(editor->MasterData().Locate("AccountID", {id}));
    EXPECT_EQ(editor->MasterData().FieldByName("Memo").AsString(), full);
}

} // namespace
} // namespace tessaro::test
