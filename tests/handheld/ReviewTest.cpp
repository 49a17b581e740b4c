/*
 * Drives the handheld return dialogs against a database filled by the fixture, from the
 * counted-return review and the insert form to the remark, client, number and matching dialogs
 * they lead to. A form test adds a return with its lines, opens them into the datasets `rows` and
 * `lines`, and gives the form plain pointers to both, so the frames edit the same rows the test
 * reads. Edits go in as a widget text followed by the widget's Exit method. Expectations then
 * compare up to three places: the widget, the dataset in memory, and the stored row read by line()
 * or header().
 */
#include "../dialogs/ModalSupport.h"
#include "ReturnFixture.h"
#include "business/BookCorvell.h"
#include "grid/QVGrid.h"
#include "returns/PDAReturnRules.h"
#include "returns/fmPDAInsertRejectDetail.h"
#include "returns/fmPDARejectDetailMemo.h"
#include "returns/fmPDASelectClient.h"
#include "returns/fmPDAUpdateErpClientTableNo.h"
#include "returns/freNoTableRecordMode.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

namespace tessaro::test {
namespace {

using namespace pda;

// Sends a text through both functions at once, so a row covers the parsing and the caption
// together. "x" is no number and ends with the same caption as "1", while "7" is a number without
// a caption and comes back as its own digits.
TEST(HandheldReturnRules, StatusCaptionsAndTheStatusOfAText) {
    const std::pair<QString, QString> cases[] = {
        {"0", "已发退货"}, {"1", "未受理"},  {"2", "已收货"}, {"11", "已作废"},
        {"20", "待清点"},  {"21", "已清点"}, {"x", "未受理"}, {"7", "7"},
    };
    for (const auto& [text, caption] : cases)
        EXPECT_EQ(RejectStatusCaption(RejectStatusOf(text)), caption) << text.toStdString();
}

// An empty text and the date 1900-01-01 both count as no date. The blank in front of "无" belongs
// to the expected text, so trimming it would break the comparison.
TEST(HandheldReturnRules, DatesOfNoneAndMoneyTexts) {
    EXPECT_EQ(DateOrNone(""), " 无");
    EXPECT_EQ(DateOrNone("1900-01-01 00:00:00"), " 无");
    EXPECT_EQ(DateOrNone("2024-06-30 00:00:00"), "2024-06-30");
    // As a double, 1.005 lies slightly below its decimal value, so plain formatting to two places
    // would give 1.00. The expected 1.01 demands rounding of the decimal value.
    EXPECT_EQ(MoneyText(1.005), "1.01");
    EXPECT_EQ(MoneyText(-12), "-12.00");
}

class ReviewTest : public HandheldReturnTest {
protected:
    /// The counted-return review, shown and loaded as its timer would load it.
    TFormPtr<TfrmPDAReceiveRejectDetail> review(const QString& AReject) {
        // open() has to come first: the status and both dataset pointers below are taken from what
        // it leaves in `rows` and `lines`.
        open(AReject);
        auto form = NewForm<TfrmPDAReceiveRejectDetail>();
        form->Status = RejectStatusOf(rows->FieldByName("total_status").AsString());
        form->HeaderData = rows.get();
        form->DetailData = lines.get();
        form->show();
        // Calling LoadData() directly means the frames exist when the helper returns, so tests can
        // look for them without waiting.
        form->LoadData();
        return form;
    }
    // The same steps for the insert form, which is given no status. Its frames are of a more
    // special type, which is why its tests cast them.
    TFormPtr<TfrmPDAInsertRejectDetail> insertReview(const QString& AReject) {
        open(AReject);
        auto form = NewForm<TfrmPDAInsertRejectDetail>();
        form->HeaderData = rows.get();
        form->DetailData = lines.get();
        form->show();
        form->LoadData();
        return form;
    }
    // Finds the frame by item id, not by position. The result is null when the line has no frame,
    // as with a line in Book_State 2, so the id has to belong to a displayed line.
    static TfreRecordMode* frameOf(const TfrmPDAReceiveRejectDetail& AForm, const QString& AItem) {
        for (TfreRecordMode* frame : AForm.Frames())
            if (frame->ItemId() == AItem)
                return frame;
        return nullptr;
    }
    // Reads the remark in memory, not the stored one, and leaves the cursor of `lines` on the
    // item. The result of Locate is not looked at, so the item must exist.
    QString memoOf(const QString& AItem) const {
        lines->Locate("ITEM_ID", {AItem});
        return lines->FieldByName("Memo").AsString();
    }
};

TEST_F(ReviewTest, TheStatusShowsItsCaptionAndTheHeaderItsValues) {
    addReturn("R1", 20);
    addLine("R1", {.Item = "1"});
    auto form = review("R1");
    EXPECT_EQ(form->lblStatus->text(), "待清点");
    EXPECT_EQ(form->lblTableNo->text(), "KH-R1");
    EXPECT_EQ(form->lblRejectDate->text(), "2024-05-02");
    EXPECT_EQ(form->lblCheckTime->text(), "");
    // A QDateEdit holds a date at all times, so an empty look can come only from its displayed
    // text, which may consist of blanks; hence the trimming.
    EXPECT_TRUE(form->dtReceivingTime->text().trimmed().isEmpty());
}

TEST_F(ReviewTest, AReceivedQuantityIsStoredNegativeAndBadTextIsRefused) {
    addReturn("R1");
    addLine("R1", {.Item = "1", .Received = -3});
    // The order matters. The line starts at -3, the first entry makes it -12, and the two refused
    // texts at the end must leave that -12 alone. A refusal that fell back to the loaded value
    // would show -3.
    const std::pair<QString, QString> cases[] = {{"12", "-12"}, {"-12", "-12"}, {"", "-12"}, {"ab", "-12"}};
    auto form = review("R1");
    TfreRecordMode* frame = frameOf(*form, "1");
    ASSERT_TRUE(frame);
    for (const auto& [typed, kept] : cases) {
        // setText() bypasses any validator of the edit, so "ab" does reach the Exit method, which
        // has to refuse it itself.
        frame->edtConfirmAmount->setText(typed);
        frame->edtConfirmAmountExit();
        lines->Locate("ITEM_ID", {"1"});
        EXPECT_EQ(lines->FieldByName("confirm_amount").AsString(), kept) << typed.toStdString();
        EXPECT_EQ(frame->edtConfirmAmount->text(), kept) << typed.toStdString();
    }
    // The edits so far were checked in memory; the stored quantity is compared after the save. The
    // form closes with 6 here and with 7 after a cancel.
    form->btnSaveClick();
    EXPECT_EQ(form->result(), 6);
    EXPECT_EQ(line("1", "confirm_amount"), "-12");
}

// The remark is recomputed from the numbers after an edit. Ten copies were returned and eight
// received, so -10 minus -8 gives the -2 of the first expected remark.
TEST_F(ReviewTest, TheRemarkFollowsTheQuantitiesAndDiscounts) {
    addReturn("R1");
    addLine("R1", {.Item = "1", .Received = -8});
    auto form = review("R1");
    TfreRecordMode* frame = frameOf(*form, "1");
    ASSERT_TRUE(frame);
    EXPECT_EQ(memoOf("1"), "CT|Sp=-2");
    EXPECT_EQ(frame->lblMemo->text(), "超退:-2本;  ");

    // The return discount is 60, so confirming 50 adds a second part holding both percentages.
    // "|Sp|" joins two parts, whereas "|Sp=" stands between a part's code and its value.
    frame->edtConfirmDiscount->setText("50");
    frame->edtConfirmDiscountExit();
    EXPECT_EQ(memoOf("1"), "CT|Sp=-2|Sp|DE|Sp=60|50");

    // Ten received copies equal the ten returned, so the quantity part must vanish together with
    // the joint behind it, leaving the discount part at the very start of the text.
    frame->edtConfirmAmount->setText("10");
    frame->edtConfirmAmountExit();
    EXPECT_EQ(memoOf("1"), "DE|Sp=60|50");
}

TEST_F(ReviewTest, ABlankConfirmedDiscountTakesTheWholesaleDiscountAndABlankEntryTheReturnDiscount) {
    addReturn("R1");
    // An invalid QVariant makes the confirmed discount null, which is what triggers the default on
    // loading. Item 2 has another return discount, 0.75, so a blank entry there cannot pass by
    // yielding a fixed 60.
    addLine("R1", {.Item = "1", .Confirmed = QVariant()});
    addLine("R1", {.Item = "2", .Discount = 0.75});
    auto form = review("R1");
    TfreRecordMode* frame = frameOf(*form, "1");
    ASSERT_TRUE(frame);
    // The client's latest sale of the book was at 65 %; 20 copies may still come back.
    EXPECT_EQ(frame->edtConfirmDiscount->text(), "65");
    EXPECT_EQ(frame->lblPxDiscount->text(), "65%");
    EXPECT_EQ(frame->lblActionAmount->text(), "20");
    // No save has run yet, so the default filled in while loading must already be in the stored
    // row.
    EXPECT_EQ(line("1", "confirm_discount"), "0.65");

    // A blank entry confirms the line's return discount, which the creation of the sales return takes
    // for a blank confirmed discount too.
    const struct {
        const char* item;
        const char* typed;
        const char* shown;
        const char* kept;
    } cases[] = {
        {"1", "", "60", "0.6"}, {"1", "  ", "60", "0.6"}, {"2", "", "75", "0.75"}, {"2", "50", "50", "0.5"}};
    // The rows run in order on one form, and the last entry for an item is what the save must
    // write: 0.6 for item 1 and 0.5 for item 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + "/" + c.typed);
        TfreRecordMode* edited = frameOf(*form, c.item);
        ASSERT_TRUE(edited);
        edited->edtConfirmDiscount->setText(c.typed);
        edited->edtConfirmDiscountExit();
        EXPECT_EQ(edited->edtConfirmDiscount->text(), c.shown);
        lines->Locate("ITEM_ID", {c.item});
        EXPECT_EQ(lines->FieldByName("confirm_discount").AsString(), c.kept);
    }
    form->btnSaveClick();
    EXPECT_EQ(line("1", "confirm_discount"), "0.6");
    EXPECT_EQ(line("2", "confirm_discount"), "0.5");
    // Before the edits the confirmed 65 differed from the returned 60. With 60 on both sides there
    // is no discount difference left to note.
    EXPECT_EQ(memoOf("1"), "") << "the confirmed discount equals the return discount";
}

TEST_F(ReviewTest, ADiscountOutsideTheRangeOrNoNumberIsRefusedWithAMessageAndNothingStored) {
    addReturn("R1");
    addLine("R1", {.Item = "1", .Discount = 0.6, .Confirmed = "0.6"});
    auto form = review("R1");
    TfreRecordMode* frame = frameOf(*form, "1");
    ASSERT_TRUE(frame);
    const struct {
        const char* typed;
        const char* kept; // empty: refused
    } cases[] = {
        {"7500", ""}, {"-50", ""},  {"100000000000", ""}, {"100.01", ""},    {"-", ""},
        {".", ""},    {"100", "1"}, {"0", "0"},           {"65.5", "0.655"},
    };
    // Follows the last accepted value, in the stored form of a fraction. The six refused entries
    // are compared with the initial 0.6; after that "100" moves it to 1, "0" to 0 and "65.5" to
    // 0.655.
    QString stored = "0.6";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Created anew for each entry, so the number of recorded messages below belongs to this
        // entry alone.
        TMsgBoxAnswers answers;
        frame->edtConfirmDiscount->setFocus();
        frame->edtConfirmDiscount->clear();
        // Typed key by key, unlike setText(), so the input passes through whatever the edit
        // accepts. "7500" and "-" get in as text; the range is judged when Return commits the
        // entry.
        QTest::keyClicks(frame->edtConfirmDiscount, QString::fromLatin1(c.typed));
        EXPECT_EQ(frame->edtConfirmDiscount->text(), c.typed) << "the edit takes what a number is made of";
        QTest::keyClick(frame->edtConfirmDiscount, Qt::Key_Return);
        const bool refused = std::string(c.kept).empty();
        if (!refused)
            stored = c.kept;
        lines->Locate("ITEM_ID", {"1"});
        EXPECT_EQ(lines->FieldByName("confirm_discount").AsString(), stored);
        // After a refusal the edit must show the stored value again, not the refused text. For 0.6
        // that is the percentage 60.
        EXPECT_EQ(frame->edtConfirmDiscount->text(), PercentText(stored.toDouble()));
        const auto records = answers.Records();
        ASSERT_EQ(records.size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_EQ(records.front().Text, "确认折扣必须是 0 到 100 之间的数字。");
        }
    }
    // Letters never get into the edit.
    frame->edtConfirmDiscount->clear();
    QTest::keyClicks(frame->edtConfirmDiscount, "abc");
    EXPECT_EQ(frame->edtConfirmDiscount->text(), "");

    // Refused after a valid entry: the valid one is what the save writes.
    TMsgBoxAnswers answers;
    frame->edtConfirmDiscount->setText("7500");
    frame->edtConfirmDiscountExit();
    form->btnSaveClick();
    EXPECT_EQ(line("1", "confirm_discount"), "0.655");
    // The line amounts to -100 at full price, and -100 times 0.655 gives -65.5. Had 7500 been
    // taken, the total would be 75 times the full price.
    EXPECT_EQ(header("R1", "TOTAL_SY"), "-65.5");
}

TEST_F(ReviewTest, TheInsertFormsReturnDiscountTakesZeroToAHundredOnly) {
    handheld().AddOwnReturn("P1", "", "", {{"1", "9787020000001", "B0001", "一", 10, -1, 0.6}});
    auto form = insertReview("P1");
    ASSERT_EQ(form->Frames().size(), 1);
    // Frames() hands out the base type. The cast is unchecked and holds because the insert form
    // builds its lines from this frame class.
    auto* frame = static_cast<TfreNoTableRecordMode*>(form->Frames().at(0));
    for (const char* typed : {"7500", "-50", "100000000000"}) {
        SCOPED_TRACE(typed);
        TMsgBoxAnswers answers;
        frame->edtRejectDiscount->setText(typed);
        frame->edtRejectDiscountExit();
        ASSERT_EQ(answers.Records().size(), 1u);
        EXPECT_EQ(answers.Records().front().Text, "退货折扣必须是 0 到 100 之间的数字。");
        // The edit returns to 60 and the dataset keeps 0.6, so a refused entry leaves neither
        // place changed and the next one starts from the same state.
        EXPECT_EQ(frame->edtRejectDiscount->text(), "60");
        lines->Locate("ITEM_ID", {"1"});
        EXPECT_EQ(lines->FieldByName("DISCOUNT").AsString(), "0.6");
    }
    frame->edtRejectDiscount->setText("55");
    frame->edtRejectDiscountExit();
    form->btnSaveClick();
    EXPECT_EQ(line("1", "DISCOUNT"), "0.55");
}

TEST_F(ReviewTest, CountRecordsAtTheLinesPriceAreOfferedAndOneCanBeTakenOver) {
    addReturn("R1");
    // The line is unmatched: it has no book, and its problem code is 2. Its ISBN ends in a capital
    // X so that the records below can test the comparison of letter case.
    addLine("R1", {.Item = "1",
                   .Isbn = "978702000000X",
                   .Price = 10,
                   .Received = QVariant(),
                   .Problem = 2,
                   .Book = ""});
    addLine("R1", {.Item = "2", .Isbn = "9787020000002"});
    const THandheldRows pda = handheld();
    pda.AddCheckRecord("R1", "978702000000x", 10.001, "B0002", "清点书", 7);
    pda.AddCheckRecord("R1", "978702000000X", 10, "B0003", "清点书二", 3);
    pda.AddCheckRecord("R1", "978702000000X", 12, "B0004", "别的价", 1);
    pda.AddCheckRecord("R1", "9787020000002", 10, "B0001", "已匹配", 1);
    auto form = review("R1");
    TfreRecordMode* unmatched = frameOf(*form, "1");
    TfreRecordMode* matched = frameOf(*form, "2");
    ASSERT_TRUE(unmatched && matched);
    EXPECT_TRUE(unmatched->CheckPromptVisible());
    EXPECT_EQ(unmatched->lblCheckHave->text() + unmatched->lblCheckCount->text() +
                  unmatched->lblCheckPrompt->text(),
              "有2笔清点记录,请选择");
    EXPECT_FALSE(matched->CheckPromptVisible());
    EXPECT_EQ(unmatched->lblMatchState->text(), "未匹配");

    // Has to be set up before the click, because btnCheckClick() does not return until the dialog
    // it opens has been closed.
    WhenModal([](QWidget* ABox) {
        auto* grid = ABox->findChild<QTableView*>();
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->model()->rowCount(), 2);
        grid->selectRow(1);
        auto* view = grid;
        view->setCurrentIndex(view->model()->index(1, 0));
        ABox->findChild<QPushButton*>("btnOK")->click();
    });
    unmatched->btnCheckClick();
    // Taken over and stored at once, before any save.
    EXPECT_EQ(line("1", "IsProblem"), "1");
    // The records sort by ISBN and price: the second is the one at 10.001.
    EXPECT_EQ(line("1", "BOOK_ID"), "B0002");
    // The count record holds 7 copies. Taking it over follows the same sign rule as typing, so -7
    // is stored.
    EXPECT_EQ(line("1", "confirm_amount"), "-7");
    EXPECT_EQ(header("R1", "IsBook"), "0");
    // Joining a null to a text gives null in SQL, so coalesce is needed to see a missing company
    // as an empty part behind the bar.
    EXPECT_EQ(stored(DataTable->GetKX_BOOK_MAPPING(), "Flag || '|' || coalesce(Company_ID, '')",
                     "LBOOK_ID = 'B0002'"),
              "30|");
    EXPECT_EQ(unmatched->lblMatchState->text(), "已匹配");
    EXPECT_FALSE(unmatched->CheckPromptVisible());
    // A filter left on the shared check records would hide those of other lines from a later
    // prompt.
    EXPECT_FALSE(form->CheckData()->Filtered());
}

TEST_F(ReviewTest, AStoredBlankConfirmedDiscountIsTheReturnDiscountInTheRemarkAndTheTotals) {
    // A book without sales to the client has no wholesale discount to fill the blank with.
    addReturn("R1");
    // Two copies at 10 with a discount of 0.5 make -10. Reading the blank as zero would give 0 and
    // reading it as full price -20, so the total shows which discount was used.
    addLine("R1", {.Item = "1",
                   .Price = 10,
                   .Returned = -2,
                   .Discount = 0.5,
                   .Received = -2,
                   .Confirmed = QVariant(),
                   .Book = "B0003"});
    auto form = review("R1");
    ASSERT_EQ(line("1", "confirm_discount"), "");
    EXPECT_EQ(memoOf("1"), "") << "no discount error";
    EXPECT_EQ(form->ReviewModel()->Totals().Sy, -10);
    form->btnSaveClick();
    EXPECT_EQ(header("R1", "TOTAL_SY"), "-10") << "the net total the sales return is given";
}

TEST_F(ReviewTest, TotalsLeaveDeletedLinesOutAndAReturnWithoutLinesSavesZero) {
    addReturn("R1");
    addLine("R1", {.Item = "1", .Price = 10, .Received = -2, .Confirmed = "0.5"});
    addLine("R1", {.Item = "2", .Price = 99, .Received = -5, .BookState = 2});
    auto form = review("R1");
    EXPECT_EQ(form->Frames().size(), 1);
    EXPECT_EQ(form->ReviewModel()->Totals().Sy, -10);
    form->btnSaveClick();
    EXPECT_EQ(header("R1", "TOTAL_SY"), "-10");
    EXPECT_EQ(header("R1", "TOTAL_MY"), "-20");

    // With its one line deleted the return has no frames, and the save must write a zero instead
    // of leaving the total as it was or blank.
    addReturn("R2");
    addLine("R2", {.Item = "3", .BookState = 2});
    auto empty = review("R2");
    EXPECT_TRUE(empty->Frames().isEmpty());
    empty->btnSaveClick();
    EXPECT_EQ(header("R2", "TOTAL_SY"), "0");
    EXPECT_EQ(empty->lblTotalSy->text(), "总实洋:￥0.00");
}

TEST_F(ReviewTest, CreatingWithAnUnmatchedClientSavesTellsAndStaysOpen) {
    addReturn("R1", 21, "0", true);
    addLine("R1", {.Item = "1", .Received = -4});
    TMsgBoxAnswers answers;
    auto form = review("R1");
    // The quantity is changed before the create button is pressed, so the test can tell that the
    // save happens even though the creation is then refused: -6 is stored while IsCreate stays
    // false.
    frameOf(*form, "1")->edtConfirmAmount->setText("6");
    frameOf(*form, "1")->edtConfirmAmountExit();
    form->btnCreateClick();
    ASSERT_EQ(answers.Records().size(), 1u);
    EXPECT_EQ(answers.Records().front().Text, "客户未匹配, 匹配完后再操作！");
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->IsCreate);
    EXPECT_EQ(line("1", "confirm_amount"), "-6");
}

TEST_F(ReviewTest, TheReviewOpensModallyAndTellsTheOpenerToCreate) {
    addReturn("R1");
    addLine("R1", {.Item = "1"});
    open("R1");
    auto form = NewForm<TfrmPDAReceiveRejectDetail>();
    form->Status = 21;
    form->HeaderData = rows.get();
    form->DetailData = lines.get();
    // This test does not call LoadData(); exec() runs the event loop in which the form loads
    // itself. The wait for the first frame is needed because the form becomes modal before its
    // lines are there.
    WhenModal([&form](QWidget*) {
        ASSERT_TRUE(waitFor([&form] { return !form->Frames().isEmpty(); }));
        form->btnCreate->click();
    });
    EXPECT_EQ(form->exec(), 6);
    EXPECT_TRUE(form->IsCreate);
}

TEST_F(ReviewTest, CancelDropsWhatWasTyped) {
    addReturn("R1");
    addLine("R1", {.Item = "1", .Received = -4});
    auto form = review("R1");
    frameOf(*form, "1")->edtConfirmAmount->setText("9");
    frameOf(*form, "1")->edtConfirmAmountExit();
    form->btnCancelClick();
    EXPECT_EQ(form->result(), 7);
    lines->Locate("ITEM_ID", {"1"});
    // The dataset outlives the form and is still used by the opener, so cancelling has to undo the
    // edit in memory as well. The stored row was not touched by the typing.
    EXPECT_EQ(lines->FieldByName("confirm_amount").AsString(), "-4");
    EXPECT_EQ(line("1", "confirm_amount"), "-4");
}

TEST_F(ReviewTest, CancelAfterACountRecordWasTakenOverPutsBackTheStoredRowsToo) {
    addReturn("R1");
    addLine("R1", {.Item = "1", .Received = -4, .Problem = 2, .Book = ""});
    handheld().AddCheckRecord("R1", "9787020000001", 10, "B0003", "清点书", 7);
    auto form = review("R1");
    TfreRecordMode* frame = frameOf(*form, "1");
    ASSERT_TRUE(frame && frame->CheckPromptVisible());
    // The remark of the header is changed before the count record is taken over, because that step
    // stores the header too. Cancel then has more than the line to put back.
    form->edtPostscript->setText("改过的备注");
    form->edtPostscriptExit();
    // There is a single record on offer, so pressing OK without picking a row takes it.
    WhenModal([](QWidget* ABox) { ABox->findChild<QPushButton*>("btnOK")->click(); });
    frame->btnCheckClick();
    ASSERT_EQ(line("1", "BOOK_ID"), "B0003") << "taken over and stored at once";
    ASSERT_EQ(header("R1", "postscript"), "改过的备注");

    form->btnCancelClick();
    EXPECT_EQ(form->result(), 7);
    // Memory and table are compared column by column with the state before the takeover: no book,
    // code 2, and -4 instead of the -7 from the record.
    const std::pair<const char*, const char*> read[] = {
        {"BOOK_ID", ""}, {"IsProblem", "2"}, {"confirm_amount", "-4"}};
    for (const auto& [column, value] : read) {
        SCOPED_TRACE(column);
        lines->Locate("ITEM_ID", {"1"});
        EXPECT_EQ(lines->FieldByName(column).AsString(), value);
        EXPECT_EQ(line("1", column), value);
    }
    EXPECT_EQ(header("R1", "postscript"), "");
    EXPECT_EQ(header("R1", "IsBook"), "1");
}

TEST_F(ReviewTest, SavingKeepsWhatTheHandheldWroteMeanwhileAndOtherReturns) {
    addReturn("R1", 20);
    addReturn("R2", 0);
    addLine("R1", {.Item = "1", .Received = -4});
    auto form = review("R1");
    // The list derived status 1 for R2 in memory; the stored 0 must stay.
    ASSERT_TRUE(rows->Locate("REJECT_ID", {"R2"}));
    EXPECT_EQ(rows->FieldByName("total_status").AsString(), "1");
    ASSERT_TRUE(rows->Locate("REJECT_ID", {"R1"}));
    // Writes to the database behind the open form, whose dataset still says status 20. A save that
    // wrote whole rows would put 20 back over 21 and lose the checker's name.
    handheld().FinishCount("R1", "王五", "2024-05-03 10:00:00");
    frameOf(*form, "1")->edtConfirmAmount->setText("3");
    frameOf(*form, "1")->edtConfirmAmountExit();
    form->btnSaveClick();
    EXPECT_EQ(header("R1", "total_status"), "21");
    EXPECT_EQ(header("R1", "checker_name"), "王五");
    EXPECT_EQ(header("R2", "total_status"), "0");
    EXPECT_EQ(line("1", "confirm_amount"), "-3");
}

TEST_F(ReviewTest, TheDeadlineShowsOrNone) {
    addReturn("R1");
    addLine("R1", {.Item = "1", .Book = "B0001"});
    addLine("R1", {.Item = "2", .Book = "B0002"});
    // The plan row must exist before the review loads. B0002 gets none, so its line has to show
    // the text for no date.
    DBAccess->ExcSql("INSERT INTO " + DataTable->GetT_PX_Reject_Plan() +
                         " (lbook_id, reject_deadline) VALUES ('B0001', '2024-06-30')",
                     false);
    auto form = review("R1");
    EXPECT_EQ(frameOf(*form, "1")->lblDeadline->text(), "2024-06-30");
    EXPECT_EQ(frameOf(*form, "2")->lblDeadline->text(), " 无");
}

TEST_F(ReviewTest, TheRemarkDialogBuildsTheCodedRemark) {
    addReturn("R1");
    addLine("R1", {.Item = "1", .Received = -10, .Confirmed = "0.6"});
    auto form = review("R1");
    TfreRecordMode* frame = frameOf(*form, "1");
    WhenModal([](QWidget* ABox) {
        auto* memo = static_cast<TfrmPDARejectDetailMemo*>(ABox);
        memo->chkNotOurBook->setChecked(true);
        memo->edtDamaged->setText("2");
        // In Qt setChecked() does not emit clicked(), whereas click() does, so a handler bound to
        // that signal runs here as it would for a user.
        memo->chkPriceError->click();
        memo->edtActualPrice->setText("12.00");
        memo->chkDiscountError->click();
        memo->edtActualDiscount->setText("55");
        // The blanks around the text must not reach the coded remark, which ends in the bare text.
        memo->edtOther->setText(" 封面破 ");
        EXPECT_EQ(memo->edtRejectPrice->text(), "10.00");
        EXPECT_EQ(memo->edtRejectDiscount->text(), "60");
        memo->btnOK->click();
    });
    frame->btnMemoClick();
    // The parts stand in a fixed order and each carries its own values, such as 60 returned and 55
    // actual for the discount. A part without a code in front begins with the separator itself.
    EXPECT_EQ(memoOf("1"), "|Sp=1|Sp|CS|Sp=2|Sp|PE|Sp=10.00|12.00|Sp|DE|Sp=60|55|Sp|OT|Sp=封面破");
    EXPECT_EQ(frame->lblMemo->text(), "非我方图书;残损:2本;  价格错误;  折扣错误;  其它:封面破");
    form->btnSaveClick();
    EXPECT_EQ(line("1", "Memo"), memoOf("1"));
}

TEST_F(ReviewTest, TheInsertFormRenumbersAfterADeletedLineAndSavesTheClient) {
    // The doubled quote is SQL for the apostrophe in the name. Searching for "O'Neil" further down
    // shows that the picker copes with an apostrophe in the typed text.
    Direct("insert into db_clients (c_id, c_department, c_contact_man, c_address, c_level) values "
           "('C009', 'O''Neil Books', 'Neil', '伦敦', '1')");
    handheld().AddOwnReturn("P1", "", "",
                            {{"1", "9787020000001", "B0001", "一", 10, -1, 0.6},
                             {"2", "9787020000002", "B0002", "二", 10, -2, 0.6},
                             {"3", "9787020000003", "B0003", "三", 10, -3, 0.6}});
    TMsgBoxAnswers answers;
    auto form = insertReview("P1");
    ASSERT_EQ(form->Frames().size(), 3);
    auto* second = static_cast<TfreNoTableRecordMode*>(form->Frames().at(1));
    second->btnDeleteClick();
    ASSERT_EQ(answers.Records().size(), 1u);
    EXPECT_EQ(answers.Records().front().Text, "确定删除该本图书。");
    // The numbers are not current right after the click, so the test waits until the last visible
    // frame has become number 2.
    ASSERT_TRUE(waitFor([&form] { return form->VisibleFrames().last()->Number() == 2; }));
    QList<int> numbers;
    for (TfreRecordMode* frame : form->VisibleFrames())
        numbers << frame->Number();
    EXPECT_EQ(numbers, QList<int>({1, 2}));

    auto* first = static_cast<TfreNoTableRecordMode*>(form->Frames().at(0));
    first->edtRejectAmount->setText("5");
    first->edtRejectAmountExit();
    WhenModal([](QWidget* ABox) {
        auto* picker = static_cast<TfrmPDASelectClient*>(ABox);
        picker->edtClientName->setText("O'Neil");
        picker->btnSearchClick();
        ASSERT_TRUE(picker->ClientData());
        ASSERT_EQ(picker->ClientData()->RecordCount(), 1);
        picker->btnOK->click();
    });
    form->btnSelectClientClick();
    EXPECT_EQ(form->edtClient->text(), "O'Neil Books");
    form->btnSaveClick();
    // Deleting keeps the row in the table and marks it with state 2, the state that the review
    // leaves out of its frames and totals.
    EXPECT_EQ(line("2", "Book_State"), "2");
    EXPECT_EQ(line("1", "REJECT_AMOUNT"), "-5");
    EXPECT_EQ(header("P1", "CLIENT_ID"), "C009");
    EXPECT_EQ(header("P1", "TOTAL_MY"), "-40");
}

TEST_F(ReviewTest, TheNumberDialogRefusesABlankNumber) {
    TMsgBoxAnswers answers;
    auto dialog = NewForm<TfrmPDAUpdateErpClientTableNo>();
    // Displayed with show() instead of exec(), so the OK method can be called twice in a row: two
    // blanks count as no number and leave the dialog open, then " KH-9 " is accepted and stored
    // without its blanks.
    dialog->show();
    dialog->edtTableNo->setText("  ");
    dialog->btnOKClick();
    ASSERT_EQ(answers.Records().size(), 1u);
    EXPECT_EQ(answers.Records().front().Text, "单号不能为空。");
    EXPECT_TRUE(dialog->isVisible());
    dialog->edtTableNo->setText(" KH-9 ");
    dialog->btnOKClick();
    EXPECT_EQ(dialog->result(), 6);
    EXPECT_EQ(dialog->TableNo, "KH-9");
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

TEST_F(ReviewTest, MatchingABookMakesTheLineOursAndTheReturnMatched) {
    DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_StandBookISBN() +
                         " (BookID, BookName, ISBN) VALUES ('B0001', '红楼梦', '9787020002207')",
                     false);
    addReturn("R1");
    // Three values describe the line as not ours: problem code 3, state 1 and the remark "|Sp=1".
    // A match has to change all three and also clear the header's IsBook, as no other line is
    // unmatched.
    addLine("R1", {.Item = "1",
                   .Isbn = "9787020002207",
                   .Price = 59.7,
                   .Problem = 3,
                   .BookState = 1,
                   .Book = "",
                   .Memo = "|Sp=1"});
    auto form = review("R1");
    TfreRecordMode* frame = frameOf(*form, "1");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->lblMemo->text(), "非我方图书;");
    TMsgBoxAnswers answers;
    // The matching dialog as a user works it: the candidate's "匹配" cell.
    WhenModal([](QWidget* ABox) {
        EXPECT_EQ(ABox->objectName(), "frmSelectBookByLocal");
        auto* grid = ABox->findChild<TQVGrid*>("cxgrdLocal");
        ASSERT_TRUE(grid && grid->Model().GetDataset());
        const Dataset& candidates = *grid->Model().GetDataset();
        const int id = candidates.FieldIndex((*BookBussiness->UpBookFields)[1]);
        // Walks the candidates until the id fits. If none does, `row` ends at the record count,
        // which the assertion below turns into a failure before an invalid cell is used.
        int row = 0;
        while (row < candidates.RecordCount() && candidates.ValueAt(row, id).toString().trimmed() != "B0001")
            ++row;
        ASSERT_LT(row, candidates.RecordCount());
        const QModelIndex cell = grid->Model().index(row, grid->Model().ColumnOfField("Operate"));
        // Setting the current cell does not emit clicked(), so the signal is sent by hand
        // afterwards, with the candidate's row already current.
        grid->View()->setCurrentIndex(cell);
        emit grid->View()->clicked(cell);
    });
    frame->btnMatchClick();
    lines->Locate("ITEM_ID", {"1"});
    EXPECT_EQ(lines->FieldByName("IsProblem").AsString(), "1");
    EXPECT_EQ(lines->FieldByName("BOOK_ID").AsString(), "B0001");
    EXPECT_EQ(lines->FieldByName("Book_State").AsString(), "0");
    EXPECT_EQ(frame->lblMatchState->text(), "已匹配");
    EXPECT_EQ(frame->lblMemo->text(), "");
    EXPECT_FALSE(rows->FieldByName("IsBook").AsBoolean());
    EXPECT_EQ(stored(DataTable->GetKX_BOOK_MAPPING(), "RBOOK_ID", "LBOOK_ID = 'B0001'"), "R-1");
}

} // namespace
} // namespace tessaro::test
