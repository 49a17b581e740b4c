/*
 * Runs the batch dialog that adds unknown books to the local shop or maps them to books already
 * there, and checks the result in memory and in the database. A test stores documents and lines,
 * Open loads them into two datasets that the form works on, and an action then changes the
 * suggestion code of the lines. In these tests code 2 marks a book to add, 3 one to match by hand,
 * 4 a proposed match and 1 a settled line. Handlers for modal dialogs have to be registered before
 * the action that opens them, and results of a batch run are read after WaitForRun.
 */
#include "../dialogs/ModalSupport.h"
#include "MatchFixture.h"
#include "database/OtherSetTable.h"
#include "matching/fmAddBook.h"
#include "matching/fmBookMatchAgreement.h"
#include "matching/fmSelectBookByLocal.h"
#include "matching/fmSelectBookTypeByLocal.h"
#include "pickers/fmSelectForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// The fixture owns both datasets and the form gets raw pointers to them. Forms are locals of the
// test bodies, so they are destroyed before the datasets they point to.
class AddBookTest : public MatchFixture {
protected:
    // Rows and UserEnvir settings must be in place before this call, because the datasets are
    // loaded here and the form prepares its lines and columns when shown. A second call replaces
    // both datasets, so the form from an earlier call must be gone by then.
    TFormPtr<TfrmAddBook> Open(int AKind = 0, bool ASingle = false) {
        master = Documents(AKind);
        detail = Lines(AKind);
        auto form = NewForm<TfrmAddBook>();
        form->DocKind = AKind;
        form->SingleDocument = ASingle;
        form->MasterData = master.get();
        form->DetailData = detail.get();
        form->show();
        return form;
    }
    /// The opener's view: lines that still need the dialog.
    void FilterOpenLines() {
        // The filter tests the current code, so a line drops out of the view as soon as the run
        // sets it to 1.
        detail->SetFilter(
            [](const Dataset& D) { return LineCode::Open(D.FieldByName("IsProblem").AsInteger()); });
        detail->SetFiltered(true);
    }
    // AddAllBook returns while the run is still going, so this spins the event loop until
    // BatchRunning turns false, for at most 30 seconds. A timeout is recorded as a fatal failure
    // but returns only from this helper, and the calling test continues.
    static void WaitForRun(TfrmAddBook& AForm) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !AForm.BatchRunning(); }, 30000));
    }
    /// Ticks the line in the grid.
    void Select(const QString& AItem, bool ASelected = true) {
        // Locate moves the shared cursor, and the edit that follows applies to whichever record it
        // stands on; the assertion stops the helper before a wrong line could be ticked.
        ASSERT_TRUE(detail->Locate("ITEM_ID", {AItem}));
        detail->Edit();
        detail->FieldByName("IsTemp").SetAsBoolean(ASelected);
        detail->Post();
    }
    // Reads the code from the dataset in memory, not from the table. The filter is lifted for the
    // search, since a settled line may be hidden by it, and is put back afterwards; the cursor
    // does not return to its old place.
    QString Code(const QString& AItem) {
        const bool filtered = detail->Filtered();
        detail->SetFiltered(false);
        EXPECT_TRUE(detail->Locate("ITEM_ID", {AItem})) << AItem.toStdString();
        const QString code = detail->FieldByName("IsProblem").AsString();
        detail->SetFiltered(filtered);
        return code;
    }
    // Turns the one-based RecNo into the zero-based grid row, so the first record gives 0. The
    // result holds only for the current sort order and filter, so ask for it right before use.
    int Row(const QString& AItem) {
        EXPECT_TRUE(detail->Locate("ITEM_ID", {AItem}));
        return detail->RecNo() - 1;
    }
    // Kept as members because the form uses them for as long as it is open.
    std::unique_ptr<Dataset> master, detail;
};

// I2 is stored with code 3 but names local book T001, so showing the form raises it to 4. I3 has a
// local name without an id and I4 has neither, so both stay at 3. Only the code 2 line ends up
// ticked.
TEST_F(AddBookTest, AtShowOnlyNewBooksAreSelectedAndProposalsShowAsFour) {
    AddDocument(0, "O1");
    AddLine(0, {"O1", "I1", "R1", "新书", "9787666666661", "20", 2});
    AddLine(0, {"O1", "I2", "R2", "围城", "9787020090006", "19", 3, false, "T001", "围城"});
    AddLine(0, {"O1", "I3", "R3", "围城", "9787020090006", "19", 3, false, "", "未匹配"});
    AddLine(0, {"O1", "I4", "R4", "围城", "9787020090006", "19", 3, false});
    auto form = Open();
    QStringList seen;
    for (int row = 1; row <= detail->RecordCount(); ++row) {
        detail->SetRecNo(row);
        seen << detail->FieldByName("ITEM_ID").AsString() + ":" +
                    detail->FieldByName("IsProblem").AsString() + ":" +
                    (detail->FieldByName("IsTemp").AsBoolean() ? "x" : "-");
    }
    // I2 was inserted second but comes last, which shows that the sort uses the raised code 4 and
    // not the stored 3.
    EXPECT_EQ(seen, (QStringList{"I1:2:x", "I3:3:-", "I4:3:-", "I2:4:-"})) << "sorted by the suggestion";
    EXPECT_EQ(TfrmAddBook::CodeText(4), "本地存在对应图书，将自动匹配本地对应的图书");
    const int column = form->cxgrdBook->Model().ColumnOfField("IsProblem");
    EXPECT_EQ(form->cxgrdBook->Model().headerData(column, Qt::Horizontal).toString(), "建议");
}

// Pictures are compared with the skin files pixel by pixel. The second argument of OperatePicture
// picks the button within the cell: false for the left one that adds, true for the right one that
// matches.
TEST_F(AddBookTest, EachLineShowsTheMarkOfItsSuggestionAndItsTwoButtonsSwapUnderTheMouse) {
    AddDocument(0, "O1");
    AddLine(0, {"O1", "I1", "R1", "新书", "9787666666661", "20", 2});
    AddLine(0, {"O1", "I2", "R2", "围城", "9787020090006", "19", 3, false, "T001", "围城"});
    AddLine(0, {"O1", "I3", "R3", "围城", "9787020090006", "19", 3, false});
    auto form = Open();
    const TFormUI& ui = form->FormUI();
    // Both sides are converted to ARGB32 because comparing two QImage objects also takes their
    // pixel format into account.
    const auto skin = [&](const char* AFile) {
        return QImage(ui.GetSkinPath(QString::fromLatin1(AFile))).convertToFormat(QImage::Format_ARGB32);
    };
    const auto shown = [](const QPixmap& APicture) {
        return APicture.toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const std::pair<const char*, const char*> marks[] = {
        {"I1", "Match/RunAdd.png"}, {"I2", "Match/RunAutoMatch.png"}, {"I3", "Match/RunHandMatch.png"}};
    for (const auto& [item, file] : marks) {
        // Two null images compare equal, so a missing skin file would otherwise let the comparison
        // below pass without any picture.
        ASSERT_FALSE(skin(file).isNull()) << file;
        EXPECT_EQ(shown(form->CodePicture(Code(item).toInt())), skin(file)) << item;
    }
    // The hints name the same marks as the lines.
    int hints = 0;
    // Labels without a picture are skipped, and each match adds one to the count, so the expected
    // 1 means that exactly one hint carries the add mark.
    for (const QLabel* label : form->pnlHint->findChildren<QLabel*>())
        hints += !label->pixmap().isNull() &&
                 label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32) == skin("Match/RunAdd.png");
    EXPECT_EQ(hints, 1);

    QTableView* view = form->cxgrdBook->View();
    // Row gives 2 here: the lines are sorted by code as I1 (2), I3 (3), I2 (4).
    const QModelIndex cell =
        form->cxgrdBook->Model().index(Row("I2"), form->cxgrdBook->Model().ColumnOfField("Operate"));
    const QRect rect = view->visualRect(cell);
    ASSERT_TRUE(rect.isValid());
    EXPECT_EQ(shown(form->OperatePicture(cell, false)), skin("Match/CellAdd.png"));
    EXPECT_EQ(shown(form->OperatePicture(cell, true)), skin("Match/CellMatch.png"));
    // Sends the move straight to the viewport, where the view receives its mouse events, so the
    // position does not depend on the real pointer.
    const auto moveTo = [view](QPoint AAt) {
        QMouseEvent move(QEvent::MouseMove, AAt, view->viewport()->mapToGlobal(AAt), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
    };
    // Four pixels inside the right edge lies on the match button, so only that picture changes to
    // its Move variant while the add button keeps the plain one.
    moveTo(QPoint(rect.right() - 4, rect.center().y()));
    EXPECT_EQ(shown(form->OperatePicture(cell, true)), skin("Match/CellMatchMove.png")) << "under the mouse";
    EXPECT_EQ(shown(form->OperatePicture(cell, false)), skin("Match/CellAdd.png"));
    // The hover belongs to one row as well as one half: the same button in the row of I1 stays
    // plain.
    const QModelIndex other = cell.siblingAtRow(Row("I1"));
    EXPECT_EQ(shown(form->OperatePicture(other, true)), skin("Match/CellMatch.png")) << "another line";
    moveTo(QPoint(rect.left() + 4, rect.center().y()));
    EXPECT_EQ(shown(form->OperatePicture(cell, false)), skin("Match/CellAddMove.png"));
    EXPECT_EQ(shown(form->OperatePicture(cell, true)), skin("Match/CellMatch.png"));
    EXPECT_TRUE(form->OperatePicture(cell.siblingAtColumn(0), false).isNull()) << "other cells";
    // After a leave event no further move arrives to clear the highlight, so the leave itself has
    // to reset it.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->viewport(), &leave);
    EXPECT_EQ(shown(form->OperatePicture(cell, false)), skin("Match/CellAdd.png")) << "the mouse has left";
}

// The only line has code 3, which showing the form leaves unticked, so the click ends in one
// message and no run is started.
TEST_F(AddBookTest, WithoutSelectionTheRunAsksForOne) {
    AddDocument(0, "O1");
    AddLine(0, {"O1", "I1", "R1", "围城", "9787020090006", "19", 3});
    TMsgBoxAnswers answers;
    auto form = Open();
    form->btnAddAll->click();
    EXPECT_EQ(Texts(answers), QStringList{"请选择要处理的图书！"});
    EXPECT_EQ(answers.Records()[0].Icon, itIcoExcl);
    EXPECT_FALSE(form->BatchRunning());
}

// Takes each route of the run at once. I1 and I2 share platform book R1 and lead to one new
// product, I3 is mapped to its proposal T001, I4 goes to the dialog and I5 stays unticked.
TEST_F(AddBookTest, TheRunAddsMapsAndHandsTheRestToTheSingleBookDialog) {
    AddDocument(0, "O1");
    AddDocument(0, "O2");
    AddLine(0, {"O1", "I1", "R1", "新书", "9787666666661", "20", 2});
    AddLine(0, {"O2", "I2", "R1", "新书", "9787666666661", "20", 2});
    AddLine(0, {"O1", "I3", "R2", "围城", "9787020090006", "19", 3, false, "T001", "围城"});
    AddLine(0, {"O2", "I4", "R3", "围城", "9787020090006", "19", 3, false});
    AddLine(0, {"O2", "I5", "R4", "没选", "9787666666665", "20", 3, false});
    const std::string books = Count("db_product");
    TMsgBoxAnswers answers;
    auto form = Open();
    // Showing the form ticks only code 2 lines, so the proposal and the hand match have to be
    // ticked here.
    for (const QString item : {"I3", "I4"})
        Select(item);
    QString shown;
    // Registered before the run because the dialog opens in the middle of it and waits for an
    // answer. Moving on with Next decides nothing, which is why I4 still has code 3 at the end.
    WhenModal([&](QWidget* ABox) {
        auto* navigation = dynamic_cast<TfrmSelectBookByLocal*>(ABox);
        ASSERT_NE(navigation, nullptr);
        shown = navigation->NetBookId;
        navigation->btnNextClick();
    });
    form->AddAllBook();
    WaitForRun(*form);
    EXPECT_EQ(shown, "R3") << "the code-3 line went to the navigation";
    // Compared with the count taken before the run, so products that were already in the table do
    // not matter.
    EXPECT_EQ(std::stoi(Count("db_product")), std::stoi(books) + 1) << "one platform book, added once";
    EXPECT_EQ(Code("I1"), "1");
    EXPECT_EQ(Code("I2"), "1");
    EXPECT_EQ(Code("I3"), "1");
    EXPECT_EQ(Code("I4"), "3");
    EXPECT_EQ(Mappings("R2"), std::vector<std::string>{"T001|1|"});
    EXPECT_EQ(Mappings("R1").size(), 1u);
    // AddedCount counts lines, not books: I1, I2 and I3 make 3 although only one product was
    // created.
    EXPECT_EQ(form->AddedCount, 3);
    // IsBook drops to 0 once a document has no open line left. In O1 both I1 and I3 are settled,
    // while O2 still holds I4 and I5.
    EXPECT_EQ(Scalar("select string_agg(ORDER_ID || '=' || IsBook, ',' order by ORDER_ID) from "
                     "zcd34.KX_RECEIVE_ORDER"),
              "O1=0,O2=1");
    EXPECT_FALSE(form->LastRunSucceeded()) << "the unfiltered view keeps its lines";
    EXPECT_TRUE(form->btnAddAll->isEnabled());
}

// Twelve lines over i % 4 give four books, R0 to R3, with three lines each. The run must therefore
// create 4 products but count 12 settled lines.
TEST_F(AddBookTest, AFilteredRunEndsWithAnEmptyViewAndRepaintsMeanwhile) {
    AddDocument(0, "O1");
    for (int i = 0; i < 12; ++i)
        AddLine(0, {"O1", "I" + std::to_string(i), "R" + std::to_string(i % 4),
                    "新书" + std::to_string(i % 4), "978766666667" + std::to_string(i % 4), "20", 2});
    TMsgBoxAnswers answers;
    auto form = Open();
    FilterOpenLines();
    // The filter was set after the form was shown, so the grid is given the dataset again with the
    // columns it already has.
    form->cxgrdBook->SetDataset(detail.get(), form->cxgrdBook->Model().Columns());
    int paints = 0;
    // Counts paint events of the progress bar, but only those during the run, since showing the
    // form paints it too. Returning false passes the event on, so the bar still draws itself. A
    // local struct cannot use the variables of the test directly, hence the two pointers.
    struct Counter : QObject {
        TfrmAddBook* form;
        int* paints;
        bool eventFilter(QObject*, QEvent* AEvent) override {
            if (AEvent->type() == QEvent::Paint && form->BatchRunning())
                ++*paints;
            return false;
        }
    } counter;
    counter.form = form.get();
    counter.paints = &paints;
    form->pbBatch->installEventFilter(&counter);
    const std::string books = Count("db_product");
    form->AddAllBook();
    // Checked before any event loop turns: the call has started the run and returned, and the
    // button is already disabled.
    EXPECT_TRUE(form->BatchRunning());
    EXPECT_FALSE(form->btnAddAll->isEnabled()) << "the actions wait for the run";
    WaitForRun(*form);
    form->pbBatch->removeEventFilter(&counter);
    EXPECT_GT(paints, 0);
    EXPECT_EQ(std::stoi(Count("db_product")), std::stoi(books) + 4);
    EXPECT_EQ(form->AddedCount, 12);
    // Every line went to code 1, which the filter excludes, so the view is empty, and
    // LastRunSucceeded reports true for it.
    EXPECT_EQ(detail->RecordCount(), 0);
    EXPECT_TRUE(form->LastRunSucceeded());
    EXPECT_EQ(Scalar("select IsBook from zcd34.KX_RECEIVE_ORDER"), "0");
}

// I2 stays at code 3 and is hidden by the filter, so the visible lines alone would make O1 look
// finished. IsBook must remain set in the table and in the master dataset.
TEST_F(AddBookTest, TheDocumentCheckLooksAtLinesTheFilterHides) {
    AddDocument(0, "O1");
    AddLine(0, {"O1", "I1", "R1", "新书", "9787666666661", "20", 2});
    AddLine(0, {"O1", "I2", "R2", "围城", "9787020090006", "19", 3});
    TMsgBoxAnswers answers;
    auto form = Open();
    detail->SetFilter([](const Dataset& D) { return D.FieldByName("IsProblem").AsInteger() == 2; });
    detail->SetFiltered(true);
    form->AddAllBook();
    WaitForRun(*form);
    EXPECT_EQ(Code("I1"), "1");
    EXPECT_EQ(Scalar("select IsBook from zcd34.KX_RECEIVE_ORDER"), "1");
    EXPECT_TRUE(master->FieldByName("IsBook").AsBoolean());
}

// I1 has no ISBN and R3 of I3 is already mapped, so both are refused and keep code 2. I2 stands
// between them and must still be added.
TEST_F(AddBookTest, ARefusalIsShownAndTheRunGoesOn) {
    AddDocument(0, "O1");
    AddLine(0, {"O1", "I1", "R1", "无号", "", "20", 2});
    AddLine(0, {"O1", "I2", "R2", "新书", "9787666666661", "20", 2});
    // Written directly to the mapping table, so the line of R3 still comes in with code 2 and the
    // conflict shows up only during the run.
    Direct("insert into zcd34.KX_BOOK_MAPPING (LBOOK_ID, RBOOK_ID, Flag, Company_ID) values ('T004', 'R3', "
           "'1', '')");
    AddLine(0, {"O1", "I3", "R3", "已配", "9787666666663", "20", 2});
    TMsgBoxAnswers answers;
    auto form = Open();
    form->AddAllBook();
    WaitForRun(*form);
    const QStringList texts = Texts(answers);
    // The first of the three boxes is only counted; the other two are the refusals, in line order.
    // The title in the last one is that of the local book, not the line's own.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[1], "添加本地图书失败，请确认ISBN是为空！");
    EXPECT_EQ(texts[2], "本地库已存在此图书: \r\n《别的书》");
    EXPECT_EQ(Code("I1"), "2");
    EXPECT_EQ(Code("I2"), "1");
    EXPECT_EQ(Code("I3"), "2");
    EXPECT_EQ(form->AddedCount, 1);
}

// With inserts into the mapping table failing, the line must keep code 4, the counter must stay at
// 0 and the document must stay open.
TEST_F(AddBookTest, AFailedMappingLeavesTheLine) {
    AddDocument(0, "O1");
    AddLine(0, {"O1", "I1", "R1", "围城", "9787020090006", "19", 3, false, "T001", "围城"});
    FailInserts("zcd34.KX_BOOK_MAPPING");
    TMsgBoxAnswers answers;
    auto form = Open();
    Select("I1");
    form->AddAllBook();
    WaitForRun(*form);
    EXPECT_EQ(Code("I1"), "4");
    EXPECT_EQ(form->AddedCount, 0);
    EXPECT_EQ(Scalar("select IsBook from zcd34.KX_RECEIVE_ORDER"), "1");
}

// Code 4 exists only while the dialog is open. Storing a category in between must not write it to
// the table, and closing has to turn it back into 3 in the dataset that the caller goes on using.
TEST_F(AddBookTest, ClosingLeavesNoProposalInTheLinesOrStored) {
    AddDocument(0, "O1");
    AddLine(0, {"O1", "I1", "R1", "围城", "9787020090006", "19", 3, false, "T001", "围城"});
    AddLine(0, {"O1", "I2", "R2", "围城", "9787020090006", "19", 3, false, "T001", "围城"});
    UserEnvir.ERPTypeCode = "1";
    auto form = Open();
    ASSERT_EQ(Code("I1"), "4");
    WhenModal([](QWidget* ABox) {
        auto* picker = dynamic_cast<TfrmSelectBookTypeByLocal*>(ABox);
        ASSERT_NE(picker, nullptr);
        // The tree has to be built before its nodes can be reached; child 1 is the second category
        // under the root.
        picker->ShowTree();
        picker->tvType->setCurrentItem(picker->tvType->topLevelItem(0)->child(1));
        picker->btnOkClick();
    });
    form->SelectBookType(Row("I1"));
    EXPECT_EQ(Scalar("select string_agg(IsProblem::text, ',') from zcd34.KX_RECEIVE_ORDER_ITEM"), "3,3");
    form->btnClose->click();
    EXPECT_EQ(Code("I1"), "3");
    EXPECT_EQ(Code("I2"), "3");
}

// I1 and I2 differ in platform id and price but share an ISBN, so a category chosen for I1 reaches
// both. I3 has another ISBN and stays empty, which the query shows as "I3=/".
TEST_F(AddBookTest, ACategoryGoesToEveryLineOfTheSameIsbn) {
    AddDocument(0, "O1");
    AddLine(0, {"O1", "I1", "R1", "新书", "9787666666661", "20", 2});
    AddLine(0, {"O1", "I2", "R2", "新书", "9787666666661", "22", 2});
    AddLine(0, {"O1", "I3", "R3", "另书", "9787666666663", "20", 2});
    struct Case {
        QString erp;
        QString id, name;
    };
    for (const Case& c : {Case{"1", "02", "工具书"}, Case{"3", "01", "文学"}}) {
        UserEnvir.ERPTypeCode = c.erp;
        auto form = Open();
        // A negative index means the grid lacks the column: the sell type is left out for ERP type
        // 1 and present for 3.
        EXPECT_EQ(form->cxgrdBook->Model().ColumnOfField("sell_type_name") < 0, c.erp == "1");
        WhenModal([&](QWidget* ABox) {
            // ERP type 1 opens the category tree and type 3 a plain list, so the handler answers
            // whichever appears. The second entry is 02 in the tree and 01 in the list.
            if (auto* picker = dynamic_cast<TfrmSelectBookTypeByLocal*>(ABox)) {
                picker->ShowTree();
                picker->tvType->setCurrentItem(picker->tvType->topLevelItem(0)->child(1));
                picker->btnOkClick();
            } else if (auto* list = dynamic_cast<TfrmSelectForm*>(ABox)) {
                list->cxgrdSelect->View()->setCurrentIndex(list->cxgrdSelect->Model().index(1, 0));
                list->btnYesClick();
            }
        });
        form->SelectBookType(Row("I1"));
        EXPECT_EQ(
            Scalar("select string_agg(ITEM_ID || '=' || coalesce(BookType, '') || '/' || "
                   "coalesce(book_type_name, ''), ',' order by ITEM_ID) from zcd34.KX_RECEIVE_ORDER_ITEM"),
            "I1=" + c.id.toStdString() + "/" + c.name.toStdString() + ",I2=" + c.id.toStdString() + "/" +
                c.name.toStdString() + ",I3=/")
            << c.erp.toStdString();
        // Lets the next case load lines without a category again.
        Direct("update zcd34.KX_RECEIVE_ORDER_ITEM set BookType = null, book_type_name = null");
    }
}

// There are no sell types to offer, so the call must return without opening a dialog, and the
// column stays null, read here as "-".
TEST_F(AddBookTest, TheSellTypeButtonWithoutListDoesNothing) {
    AddDocument(0, "O1");
    AddLine(0, {"O1", "I1", "R1", "新书", "9787666666661", "20", 2});
    UserEnvir.ERPTypeCode = "3";
    auto form = Open();
    form->SelectSellType(0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Scalar("select coalesce(sell_type_name, '-') from zcd34.KX_RECEIVE_ORDER_ITEM"), "-");
}

// Both lines carry platform book R1 but sit in different documents. Matching from the row of I1
// must settle both in memory and in the table, and clear IsBook on both documents.
TEST_F(AddBookTest, MatchingOneLineDecidesEveryLineOfItsBook) {
    AddDocument(0, "O1");
    AddDocument(0, "O2");
    AddLine(0, {"O1", "I1", "R1", "围城", "9787020090006", "19", 3});
    AddLine(0, {"O2", "I2", "R1", "围城", "9787020090006", "19", 3});
    TMsgBoxAnswers answers;
    auto form = Open();
    WhenModal([](QWidget* ABox) {
        auto* single = dynamic_cast<TfrmSelectBookByLocal*>(ABox);
        ASSERT_NE(single, nullptr);
        ASSERT_TRUE(single->SingleMode);
        single->FocusCandidate(0);
        single->btnMatchClick();
    });
    form->btnMatchClick(Row("I1"));
    EXPECT_EQ(Code("I1"), "1");
    EXPECT_EQ(Code("I2"), "1");
    EXPECT_EQ(form->AddedCount, 2);
    EXPECT_EQ(Scalar("select string_agg(IsProblem::text, ',') from zcd34.KX_RECEIVE_ORDER_ITEM"), "1,1");
    EXPECT_EQ(Scalar("select string_agg(IsBook::text, ',') from zcd34.KX_RECEIVE_ORDER"), "0,0");
}

// The button needs all three: kind 1, a single document, and a supplier whose channel is not open
// yet.
TEST_F(AddBookTest, TheGreenChannelIsOfferedForOneAllotWithoutIt) {
    AddDocument(1, "A1", "SUP1");
    AddLine(1, {"A1", "L1", "R1", "新书", "9787666666661", "20", 2});
    struct Case {
        int kind;
        bool single;
        bool opened;
        bool shown;
    };
    // The case with the open channel has to come last, because SaveGreenChannel stores a row that
    // stays for the rest of the loop and would hide the button in the first case.
    const Case cases[] = {
        {1, true, false, true}, {1, false, false, false}, {0, true, false, false}, {1, true, true, false}};
    for (const Case& c : cases) {
        if (c.opened)
            SaveGreenChannel("SUP1");
        if (c.kind == 0)
            AddDocument(0, "O1");
        auto form = Open(c.kind, c.single);
        EXPECT_EQ(form->btnBookMatchGreen->isVisible(), c.shown) << c.kind << c.single << c.opened;
    }
}

// In the second pass the channel is already open and the button hidden, so the handler is called
// directly. It must succeed again without storing a second row.
TEST_F(AddBookTest, OpeningTheGreenChannelClosesTheDialog) {
    AddDocument(1, "A1", "SUP1");
    AddLine(1, {"A1", "L1", "R1", "新书", "9787666666661", "20", 2});
    for (int i = 0; i < 2; ++i) {
        auto form = Open(1, true);
        WhenModal([](QWidget* ABox) {
            auto* agreement = dynamic_cast<TfrmBookMatchAgreement*>(ABox);
            ASSERT_NE(agreement, nullptr);
            // The OK button is disabled until the box is ticked, and a click on a disabled button
            // does nothing.
            agreement->chkRead->setChecked(true);
            agreement->btnOk->click();
        });
        form->btnBookMatchGreenClick();
        EXPECT_EQ(form->result(), 6);
        EXPECT_TRUE(form->GreenChannelOpened);
    }
    // The argument carries a where clause behind the table name, so only this supplier's row is
    // counted.
    EXPECT_EQ(Count("zcd34.KX_OtherSet where SetName = 'SUP1' and Flag = 20"), "1");
}

// J1 has no line and must not be loaded. The line that spells its document j2 must not add a
// second entry for J2, so three lines lead to two documents.
TEST_F(AddBookTest, TheBaseLoadsTheDocumentsOfGivenLines) {
    for (int i = 0; i < 3; ++i)
        AddDocument(2, "J" + std::to_string(i));
    AddLine(2, {"J0", "L1", "R1", "新书", "9787666666661", "20", 2});
    AddLine(2, {"J2", "L2", "R2", "新书", "9787666666662", "20", 2});
    AddLine(2, {"j2", "L3", "R3", "新书", "9787666666663", "20", 2});
    detail = Lines(2);
    const auto documents = TfrmCustomerAddBookForm::LoadDocumentsOfLines(2, *detail);
    QStringList ids;
    for (int row = 1; row <= documents->RecordCount(); ++row) {
        documents->SetRecNo(row);
        ids << documents->FieldByName("REJECT_ID").AsString();
    }
    // Sorted because the test makes no demand on the order in which the documents are loaded.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"J0", "J2"}));
    // MasterData is left unset on purpose here: showing the form has to load the two documents
    // from the lines itself.
    auto form = NewForm<TfrmAddBook>();
    form->DocKind = 2;
    form->DetailData = detail.get();
    form->show();
    ASSERT_NE(form->MasterData, nullptr);
    EXPECT_EQ(form->MasterData->RecordCount(), 2);
}

} // namespace
} // namespace tessaro::test
