/*
 * Works the form that turns a received return into an acknowledgement: it enters quantities,
 * discounts and fees, then checks the calculated differences, the uploaded message and the
 * exported workbook. The form calculates on the fixture's header and line datasets, so most
 * results are read back from those lines, where TempNum holds the difference in copies and Code
 * the difference in money. Quantities are stored as negative numbers throughout. Entries go
 * through EnterCell, apart from one check through the grid's own editor, and message boxes are
 * caught by TMsgBoxAnswers so that none blocks a run.
 */
#include "../dialogs/ModalSupport.h"
#include "../dialogs/WorkbookReader.h"
#include "ReturnFixture.h"
#include "returns/fmPDARejectReturnTable.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace tessaro::test {
namespace {

class AcknowledgementTest : public HandheldReturnTest {
protected:
    // The return must be opened first, since that fills the datasets the form is given. The form
    // receives plain pointers while the fixture keeps ownership, so it must not be used after the
    // fixture's datasets are gone.
    TFormPtr<TfrmPDARejectReturnTable> ack(const QString& AReject) {
        open(AReject);
        auto form = NewForm<TfrmPDARejectReturnTable>();
        form->HeaderData = rows.get();
        form->DetailData = lines.get();
        form->show();
        return form;
    }
    QString cell(const char* AField, int ARow = 0) const {
        return lines->ValueAt(ARow, lines->FieldIndex(AField)).toString();
    }
    // Finds a line by its item id, as the grid's order need not be the order in which lines were
    // added. Returns -1 when the item is absent.
    int rowOf(const QString& AItem) const {
        for (int row = 0; row < lines->RecordCount(); ++row)
            if (lines->ValueAt(row, lines->FieldIndex("ITEM_ID")).toString() == AItem)
                return row;
        return -1;
    }
    int uploads() const {
        int count = 0;
        for (const TRecordedRequest& request : platform->sim.requests())
            count += request.RouterMethod == "reject.ack.upload" ? 1 : 0;
        return count;
    }
};

TEST_F(AcknowledgementTest, ErrorCountsAmountsAndTheResultOfTheExamples) {
    struct Case {
        int received;
        const char* confirmed;
        const char* fee;
        const char* count;
        const char* amount;
        const char* result;
        bool redDiscount;
        bool redAmount;
    };
    // Ten copies at 10 with discount 0.6 make the total of 60. In the first case 8 copies arrive,
    // worth 48: the count is 8 - 10 = -2, the amount 48 - 60 = -12, and the result 60 - 12 - 5 for
    // the fee = 43. In the third case the quantities agree but the discount 0.5 gives 50, so only
    // the discount is flagged, although the amount differs by -10.
    const Case cases[] = {
        {-8, "0.6", "5", "-2", "-12.00", "43.00 元", false, true},
        {-12, "0.6", "0", "2", "12.00", "72.00 元", false, true},
        {-10, "0.5", "0", "0", "-10.00", "50.00 元", true, false},
        // A blank confirmed discount is the return discount, as the sales return reads it.
        {-10, "", "0", "0", "0.00", "60.00 元", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QString("R%1").arg(++n);
        addReturn(id);
        addLine(id, {.Item = "1", .Returned = -10, .Received = c.received, .Confirmed = c.confirmed});
        auto form = ack(id);
        form->edtLogisticsFee->setText(c.fee);
        form->ShowResult();
        EXPECT_EQ(cell("TempNum"), c.count) << n;
        EXPECT_EQ(cell("Code"), c.amount) << n;
        EXPECT_EQ(form->edtTotalSy->text(), "60.00") << n;
        EXPECT_EQ(form->lblResult->text(), c.result) << n;
        EXPECT_EQ(form->Calculator()->DiscountDiffers(0), c.redDiscount) << n;
        EXPECT_EQ(form->Calculator()->AmountDiffers(0), c.redAmount) << n;
    }
}

TEST_F(AcknowledgementTest, EntriesStoreNegativeQuantitiesAndTheirDefaults) {
    addReturn("R1");
    addLine("R1", {.Item = "1", .Returned = -10, .Received = -8});
    auto form = ack("R1");
    struct Case {
        TAckColumn column;
        const char* typed;
        const char* field;
        const char* stored;
        const char* code;
    };
    // The cases build on one another in the same form. A quantity is stored negative whichever
    // sign is typed, and blank or unreadable text becomes 0. Entering 7 stores -7 and gives 7 x 6
    // - 60 = -18. The quantity is set back to -10 before the discount cases, so that 0.5 gives 50
    // - 60 = -10.
    const Case cases[] = {
        {TAckColumn::ConfirmAmount, "-8", "confirm_amount", "-8", "-12.00"}, // the text shown: nothing
        {TAckColumn::ConfirmAmount, "7", "confirm_amount", "-7", "-18.00"},
        {TAckColumn::ConfirmAmount, "abc", "confirm_amount", "0", "-60.00"},
        {TAckColumn::ConfirmAmount, "1999870", "confirm_amount", "-1999870", "11999160.00"},
        {TAckColumn::ConfirmAmount, "", "confirm_amount", "0", "-60.00"},
        {TAckColumn::ConfirmAmount, "-10", "confirm_amount", "-10", "0.00"},
        {TAckColumn::ConfirmDiscount, "", "confirm_discount", "0.6", "0.00"}, // the return discount
        {TAckColumn::ConfirmDiscount, "0.5", "confirm_discount", "0.5", "-10.00"},
    };
    for (const Case& c : cases) {
        form->EnterCell(0, c.column, c.typed);
        EXPECT_EQ(cell(c.field), c.stored) << c.typed;
        EXPECT_EQ(cell("Code"), c.code) << c.typed;
        // The total field drops a zero fraction that the line keeps, so -12.00 in Code appears as
        // -12 there.
        EXPECT_EQ(form->edtErrorSy->text(), QString(c.code).remove(".00")) << c.typed;
    }
}

TEST_F(AcknowledgementTest, ADiscountOutsideZeroToOneOrNoNumberIsRefusedWithAMessage) {
    // A return recorded on the handheld is needed here, because only there does the return
    // discount take entries.
    handheld().AddOwnReturn("P1", "C001", "新华书店", {{"1", "9787020000001", "B0001", "一", 10, -10, 0.6}});
    auto form = ack("P1");
    // Gives the line a known valid discount, so that each refusal below can be seen to leave it in
    // place.
    form->EnterCell(0, TAckColumn::ConfirmDiscount, "0.6");
    ASSERT_EQ(cell("confirm_discount"), "0.6");
    const struct {
        TAckColumn column;
        const char* field;
        const char* message;
    } columns[] = {
        {TAckColumn::ConfirmDiscount, "confirm_discount", "确认折扣必须是 0 到 1 之间的数字。"},
        {TAckColumn::RejectDiscount, "DISCOUNT", "退货折扣必须是 0 到 1 之间的数字。"},
    };
    for (const auto& column : columns) {
        // The values lie on both sides of the range, 1.0001 just above it. NaN needs a case of its
        // own: it compares false with both bounds, so a check for below 0 or above 1 alone would
        // let it through.
        for (const char* typed : {"75", "-0.5", "2.0", "1e9", "1.0001", "abc", "NaN", "Infinity"}) {
            SCOPED_TRACE(std::string(column.field) + "/" + typed);
            TMsgBoxAnswers answers;
            form->EnterCell(0, column.column, typed);
            EXPECT_EQ(cell(column.field), "0.6");
            EXPECT_EQ(cell("Code"), "0.00");
            EXPECT_EQ(form->edtTotalSy->text(), "60.00");
            ASSERT_EQ(answers.Records().size(), 1u);
            EXPECT_EQ(answers.Records().front().Text, column.message);
        }
    }
    // The bounds themselves are discounts.
    TMsgBoxAnswers answers;
    form->EnterCell(0, TAckColumn::ConfirmDiscount, "1");
    EXPECT_EQ(cell("confirm_discount"), "1");
    form->EnterCell(0, TAckColumn::RejectDiscount, "0");
    EXPECT_EQ(cell("DISCOUNT"), "0");
    EXPECT_TRUE(answers.Records().empty());

    // Typed into the grid's own editor, the refusal is the same.
    QTableView* view = form->cxgrdLines->View();
    const QModelIndex index =
        view->model()->index(0, form->cxgrdLines->Model().ColumnOfField("confirm_discount"));
    view->setCurrentIndex(index);
    view->edit(index);
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText("7500");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits an editor's text queued
    // The 1 is the value entered as a bound above, so the refused 7500 left it untouched. The same
    // recorder held nothing before, which makes the single box the editor's.
    EXPECT_EQ(cell("confirm_discount"), "1");
    ASSERT_EQ(answers.Records().size(), 1u);
    EXPECT_EQ(answers.Records().front().Text, "确认折扣必须是 0 到 1 之间的数字。");
}

TEST_F(AcknowledgementTest, TheReturnColumnsTakeEntriesOnlyForAReturnRecordedOnAHandheld) {
    addReturn("R1");
    addLine("R1", {.Item = "1", .Returned = -10, .Received = -10});
    {
        auto form = ack("R1");
        const TDatasetTableModel& model = form->cxgrdLines->Model();
        for (const char* field : {"REJECT_AMOUNT", "DISCOUNT"})
            EXPECT_FALSE(model.flags(model.index(0, model.ColumnOfField(field))) & Qt::ItemIsEditable)
                << field;
        EXPECT_TRUE(model.flags(model.index(0, model.ColumnOfField("confirm_amount"))) & Qt::ItemIsEditable);
        // EnterCell keeps the rule as well, not only the cell flags, so setting a value from code
        // cannot get round the read-only column.
        form->EnterCell(0, TAckColumn::RejectAmount, "12");
        EXPECT_EQ(cell("REJECT_AMOUNT"), "-10");
    }
    handheld().AddOwnReturn("P1", "C001", "新华书店", {{"1", "9787020000001", "B0001", "一", 10, -10, 0.6}});
    auto form = ack("P1");
    EXPECT_EQ(form->edtTotalSy->text(), "60.00");
    // A blank confirmed discount would follow the return discount, so it is fixed at 0.6 before
    // the return discount changes.
    form->EnterCell(0, TAckColumn::ConfirmDiscount, "0.6");
    form->EnterCell(0, TAckColumn::RejectAmount, "12");
    // Twelve copies returned at 10 x 0.6 make 72, against 60 confirmed, hence -12. Lowering the
    // return discount to 0.5 brings the total to 12 x 5 = 60, and the difference disappears.
    EXPECT_EQ(cell("REJECT_AMOUNT"), "-12");
    EXPECT_EQ(form->edtTotalSy->text(), "72.00");
    EXPECT_EQ(cell("Code"), "-12.00");
    form->EnterCell(0, TAckColumn::RejectDiscount, "0.5");
    EXPECT_EQ(form->edtTotalSy->text(), "60.00");
    EXPECT_EQ(cell("Code"), "0.00");
    EXPECT_EQ(form->lblResult->text(), "60.00 元");
}

TEST_F(AcknowledgementTest, TheUploadSendsOneAcknowledgementAndChangesNothingLocally) {
    struct Case {
        int received;
        const char* ackType;
        const char* errorSy;
    };
    // The second line adds one copy worth 6, so the total is 66, sent as 6600. Confirming 8 of the
    // first line's 10 copies gives -12, sent as -1200 with ackType 2; without a difference the
    // type is 1.
    const Case cases[] = {{-8, "2", "-1200"}, {-10, "1", "0"}};
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QString("R%1").arg(++n);
        addReturn(id);
        addLine(id, {.Item = "1", .Returned = -10, .Received = -10});
        addLine(id, {.Item = "2", .Isbn = "9787020000002", .Returned = -1, .Received = -1});
        platform->sim.clearRequests();
        platform->sim.setRouterReply("reject.ack.upload", "<response successful=\"true\"/>");
        // The delay keeps the first upload running while the second click arrives, so the count of
        // one upload shows that the form ignores clicks during an upload.
        platform->sim.injectFault(TFault::Delay, 1, "reject.ack.upload", 300);
        TMsgBoxAnswers answers;
        open(id);
        auto form = NewForm<TfrmPDARejectReturnTable>();
        form->HeaderData = rows.get();
        form->DetailData = lines.get();
        const int first = rowOf("1");
        // The steps are registered before exec, which does not return until the form closes. The
        // form closes itself with 6 after a successful upload.
        WhenModal([&form, &c, first](QWidget*) {
            form->EnterCell(first, TAckColumn::ConfirmAmount, QString::number(c.received));
            form->edtLogisticsFee->setText("5");
            form->btnCreateRet->click();
            form->btnCreateRet->click();
        });
        EXPECT_EQ(form->exec(), 6) << n;
        EXPECT_EQ(uploads(), 1) << n;
        const QString sent = platform->sim.lastRequest().value("message");
        EXPECT_TRUE(sent.contains(QString("ackType=\"%1\"").arg(c.ackType))) << sent.toStdString();
        EXPECT_TRUE(sent.contains("totalSy=\"6600\"")) << sent.toStdString();
        EXPECT_TRUE(sent.contains(QString("errorSy=\"%1\"").arg(c.errorSy))) << sent.toStdString();
        EXPECT_TRUE(sent.contains("logisticsFee=\"500\" otherFee=\"0\"")) << sent.toStdString();
        // The lines go in grid order, numbered so.
        const QString firstIsbn = cell("ISBN", 0);
        EXPECT_LT(sent.indexOf("isbn=\"" + firstIsbn + "\""), sent.indexOf("orderNo=\"1\""));
        EXPECT_TRUE(sent.contains(QString("confirmAmount=\"%1\"").arg(c.received))) << sent.toStdString();
        ASSERT_EQ(answers.Records().size(), 1u);
        EXPECT_EQ(answers.Records().front().Text, "生成回告单成功，查看发出的回告单。");
        EXPECT_TRUE(form->IsViewReturn);
        // Entered for the platform only.
        EXPECT_EQ(cell("confirm_amount", first), "-10");
        EXPECT_FALSE(rows->FieldByName("is_mistake").AsBoolean());
        EXPECT_EQ(line("1", "confirm_amount"), "-10");
        EXPECT_NE(header(id, "is_mistake"), "1");
    }
}

TEST_F(AcknowledgementTest, AFailedUploadIsToldAndTheFormStaysOpen) {
    addReturn("R1");
    addLine("R1", {.Item = "1"});
    auto form = ack("R1");
    // The platform's refusal and a missing connection lead to the same message. Both passes use
    // the same form, so the second also shows that it can be tried again after a failure.
    for (const bool online : {true, false}) {
        FInternetState = online;
        platform->sim.setRouterReply("reject.ack.upload", PlatformSimulator::errorDocument("E1", "拒绝"));
        TMsgBoxAnswers answers;
        form->btnCreateRetClick();
        ASSERT_TRUE(waitFor([&form] { return !form->Uploading(); }));
        ASSERT_TRUE(waitFor([&answers] { return !answers.Records().empty(); }));
        EXPECT_EQ(answers.Records().front().Text, "生成回告单失败！") << online;
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->btnCreateRet->isEnabled());
        EXPECT_FALSE(form->IsViewReturn);
    }
    // The connection state is a global, so it is set back to online for the tests that follow.
    FInternetState = true;
}

TEST_F(AcknowledgementTest, TheExportWritesTheAcknowledgementAndKeepsAFileWholeOnFailure) {
    addReturn("R1");
    // Two copies short at 6 each give the -12 in the error column, and 60 - 12 - 5 for the fee
    // gives the 43 in the last row. The Sp entry in the memo is written out as a readable remark.
    addLine("R1", {.Item = "1", .Returned = -10, .Received = -8, .Memo = "CT|Sp=-2"});
    auto form = ack("R1");
    form->edtLogisticsFee->setText("5");
    QTemporaryDir folder;
    const QString file = folder.filePath("ack.xlsx");
    QString proposed;
    // The handler takes the place of the save dialog: it records the proposed name and returns a
    // path in the temporary folder.
    form->OnGetSaveFileName = [&](QWidget*, const QString& AProposed) {
        proposed = AProposed;
        return file;
    };
    form->btnExportClick();
    EXPECT_TRUE(proposed.endsWith("(回告单).xlsx")) << proposed.toStdString();
    const TWorkbookReader book(file);
    ASSERT_EQ(book.Sheets.size(), 1u);
    const TSheet& sheet = book.Sheets.front();
    EXPECT_EQ(sheet.cell(2, 2).Value, "新华书店");
    EXPECT_EQ(sheet.cell(5, 1).Value, "9787020000001");
    EXPECT_EQ(sheet.cell(5, 2).Value, "图书1");
    EXPECT_EQ(sheet.cell(5, 9).Value, "-12");
    EXPECT_EQ(sheet.cell(5, 10).Value, "超退:-2本;  ");
    EXPECT_EQ(sheet.cell(sheet.lastRow(), 1).Value, "实际实洋");
    EXPECT_EQ(sheet.cell(sheet.lastRow(), 2).Value, "43");

    TMsgBoxAnswers answers;
    // The folder missing does not exist, so the workbook cannot be written, and the user has to be
    // told which file failed.
    form->OnGetSaveFileName = [&](QWidget*, const QString&) { return folder.filePath("missing/ack.xlsx"); };
    form->btnExportClick();
    ASSERT_EQ(answers.Records().size(), 1u);
    EXPECT_TRUE(answers.Records().front().Text.contains("ack.xlsx"));
}

} // namespace
} // namespace tessaro::test
