/*
 * Checks how books of a standard library are searched, ticked and downloaded into the ERP table
 * db_product. Two tests drive the rules on plain data; the others drive the page, with canned
 * platform replies on one side and a real database on the other. In those, a search fills the
 * page's dataset, ticks in it choose the books, and a download writes products and reports by
 * message text. The expectations then read the recorded requests, the collected texts and the
 * table. An answer for a dialog has to be set before the click that opens it.
 */
#include "CatalogueFixture.h"
#include "Dataset.h"
#include "catalogue/BookEditAcessUtils.h"
#include "catalogue/BookImportRules.h"
#include "catalogue/fmBookImport.h"
#include "catalogue/fmImportSimilarbook.h"
#include "database/uDBUtils.h"
#include "ordering/fmBookOrderShow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <stdexcept>

namespace tessaro::test {
namespace {

// Dates lose their dashes, so 2020-01-02 becomes 20200102, while "abc" and a date with month 13
// become empty. The keyword keeps its outer spaces, unlike the four detail fields, and counts as
// empty when it equals the hint.
TEST(BookImportRulesTest, TheBoxesBecomeTheConditionOfTheStandardLibrary) {
    struct TCase {
        const char* KeyWord;
        const char* Begin;
        const char* End;
        const char* WantKeyWord;
        const char* WantBegin;
        const char* WantEnd;
    } cases[] = {
        {"围城", "2020-01-02", "20201231", "围城", "20200102", "20201231"},
        {"请输入图书名称/ISBN/出版社/作者", "", "", "", "", ""},
        {" 边城 ", "abc", "2020-13-01", " 边城 ", "", ""},
    };
    for (const TCase& c : cases) {
        TBookImportInputs inputs;
        inputs.KeyWordHint = TfrmBookImport::kKeyWordHint;
        inputs.KeyWord = QString::fromUtf8(c.KeyWord);
        inputs.BeginPublishDate = QString::fromUtf8(c.Begin);
        inputs.EndPublishDate = QString::fromUtf8(c.End);
        inputs.BookName = QStringLiteral(" 书名 ");
        inputs.Isbn = QStringLiteral(" 978 ");
        inputs.PublishCompany = QStringLiteral(" 中华书局 ");
        inputs.Author = QStringLiteral(" 鲁迅 ");
        TBookSearchCond condition;
        // A leftover value from an earlier search: the second and third cases expect an empty
        // begin date, so the call has to overwrite the field even when it has nothing to put
        // there.
        condition.BeginPublishDate = QStringLiteral("stale");
        TBookImportRules::CombinSearchCond(inputs, condition);
        EXPECT_EQ(condition.KeyWord, QString::fromUtf8(c.WantKeyWord)) << c.KeyWord;
        EXPECT_EQ(condition.BeginPublishDate, QString::fromUtf8(c.WantBegin)) << c.Begin;
        EXPECT_EQ(condition.EndPublishDate, QString::fromUtf8(c.WantEnd)) << c.End;
        EXPECT_EQ(condition.BookName, "书名");
        EXPECT_EQ(condition.Isbn, "978");
        EXPECT_EQ(condition.PublishCompany, "中华书局");
        EXPECT_EQ(condition.Author, "鲁迅");
    }
}

/// Three ticked rows of four; the third raises when downloaded.
TEST(BookImportRulesTest, ARaiseInsideTheWalkEndsItWithTheCountsReachedAndTheCursorBack) {
    // The rows are S1, S12, S123 and S2, with S12 the one left unticked.
    Dataset books;
    books.AddField("BOOK_ID", FieldType::String);
    books.AddField("BOOK_NAME", FieldType::String);
    books.AddField("IsLoadDown", FieldType::Boolean);
    for (const char* id : {"S1", "S12", "S123", "S2"}) {
        books.Append();
        books.FieldByName("BOOK_ID").SetAsString(QString::fromLatin1(id));
        books.FieldByName("BOOK_NAME").SetAsString(QStringLiteral("书") + QString::fromLatin1(id));
        // Wrapping the id in a QByteArray compares the characters; two plain char pointers would
        // be compared by address.
        books.FieldByName("IsLoadDown").SetAsBoolean(QByteArray(id) != "S12");
        books.Post();
    }
    books.SetRecNo(2); // "S12": a prefix of "S123"
    QStringList walked;
    const TBookImportBatch batch = TBookImportRules::DownloadSelected(
        books,
        [&](Dataset& ARow) {
            walked << ARow.FieldByName("BOOK_ID").AsString();
            // The id is noted before the throw, so the failing row still appears in the walked
            // list. The second call is for S123, because the unticked S12 is passed over.
            if (walked.size() == 2)
                throw std::runtime_error("connection lost");
            return TBookImportOutcome::Added;
        },
        nullptr);
    EXPECT_EQ(walked, QStringList({"S1", "S123"}));
    // The failing row counts as selected but not as downloaded: S1 and S123 give 2 and 1. S2 is
    // ticked too, yet stays out of both counts because the walk ended before it.
    EXPECT_EQ(batch.Selected, 2);
    EXPECT_EQ(batch.Downloaded, 1);
    // The walk stopped on S123, so reading S12 here means that the cursor was put back despite the
    // exception.
    EXPECT_EQ(books.FieldByName("BOOK_ID").AsString(), "S12");
    EXPECT_EQ(TBookImportRules::BatchText(batch), "\r\n所选图书2本，成功下载1本。");
}

/// The page over the ERP schema: a standard library of four books on the simulator, one ERP book like
/// "围城" (same ISBN and price), and a database that refuses to store a book named "坏书".
class BookImportTest : public CatalogueErpTest {
protected:
    void SetUp() override {
        CatalogueErpTest::SetUp();
        // A skip in the base set-up returns just from that function, so it has to be asked for
        // again before the database is used.
        if (IsSkipped())
            return;
        sim().sim.setRouterResponder("book.standard.catalog.get", [](const TRecordedRequest& ARequest) {
            return readFixture(ARequest.value("pcatalogCode") == "I" ? "standard-catalog-literature.xml"
                                                                     : "standard-catalog.xml");
        });
        sim().sim.setRouterReply("book.standard.query", readFixture("standard-books-page.xml"));
        // Starting from an empty table lets the tests compare the full list of product names.
        Direct("delete from db_product");
        // The ten-digit ISBN 7301046065 and the library's 9787301046067 share the digits
        // 730104606; they differ in the 978 prefix and the check digit. The download has to see
        // them as the same book.
        Direct("insert into db_product (h_id, h_name, h_isbn, h_output_price, h_exist) values "
               "('E1', '围城（旧版）', '7301046065', 19.90, 1)");
        Direct("create or replace function refuse_bad_book() returns trigger language plpgsql as $$ "
               "begin raise exception 'refused'; end $$");
        // Storing fails for this one name and works for others, which gives a real database error
        // in the middle of a batch. TearDown drops the trigger, since creating it again under the
        // same name would fail.
        Direct("create trigger refuse_bad_book before insert on db_product for each row "
               "when (new.h_name = '坏书') execute function refuse_bad_book()");
    }
    void TearDown() override {
        // The form goes before the base tears down what it works with; it is null when a test
        // never opened the page.
        if (form) {
            form->DestroyForm();
            delete form;
        }
        if (!IsSkipped())
            Direct("drop trigger if exists refuse_bad_book on db_product");
        CatalogueErpTest::TearDown();
    }

    TfrmBookImport* Open() {
        form = Host<TfrmBookImport>();
        return form;
    }
    /// Opens the page and lists the first page of the library.
    Dataset& Listed() {
        Open();
        form->btnSearchClick();
        // This is the page's own dataset, not a copy, so ticks and cursor moves made by a test are
        // what the download sees.
        return *form->DataSet();
    }
    QStringList Products() { return Values("select h_name from db_product order by h_name"); }
    static QStringList Values(const QString& ASql) {
        QStringList values;
        const auto rows = DBAccess->OpenDataSet(ASql, TSqlParams{});
        // Collects the first column alone, in the order the query gives.
        for (rows->First(); !rows->Eof(); rows->Next())
            values << rows->Fields(0).AsString();
        return values;
    }
    /// Answers the similar-books dialog with the button, noting what it showed.
    void AnswerSimilar(const char* AButton) {
        // The handler is set up ahead of the click that raises the dialog. It copies the labels
        // and the row count into the fixture, as the dialog closes with the button press, and
        // AButton is that button's object name.
        WithDialog<TfrmImportSimilarbook>([this, AButton](TfrmImportSimilarbook& ADialog) {
            shownName = ADialog.lblBookName->text();
            shownSummary = ADialog.lblSummary->text();
            // The -1 tells a dialog without a dataset from one with an empty list.
            shownRows = ADialog.SimilarData ? ADialog.SimilarData->RecordCount() : -1;
            ADialog.findChild<QPushButton*>(QString::fromLatin1(AButton))->click();
        });
    }

    TfrmBookImport* form = nullptr;
    QString shownName, shownSummary;
    int shownRows = 0;
};

TEST_F(BookImportTest, TheSearchSendsTheConditionsWithTheLibrarySpellingsAndPagesByTheTotal) {
    Open();
    form->edtBookName->setText(QStringLiteral(" 围城 "));
    form->edtPublishBegin->setText(QStringLiteral("1990-01-01"));
    form->btnSearchClick();
    const TRecordedRequest request = Sent("book.standard.query").back();
    // The signed query arrives sorted; the spellings are what the platform reads.
    for (const char* name : {"keyword", "bookName", "isbn", "publishCompany", "beginPublishDate",
                             "endPublishDate", "author", "CodeCatalog", "pageNo", "pageSize"})
        EXPECT_TRUE(request.has(QString::fromLatin1(name))) << name;
    // Parameter names are case-sensitive, so the near spellings must be absent and not merely sent
    // beside the right ones.
    EXPECT_FALSE(request.has("keyWord"));
    EXPECT_FALSE(request.has("codeCatalog"));
    EXPECT_EQ(request.value("keyword"), ""); // the hint counts as empty
    EXPECT_EQ(request.value("bookName"), "围城");
    EXPECT_EQ(request.value("beginPublishDate"), "19900101");
    EXPECT_EQ(request.value("pageNo"), "1");
    ASSERT_EQ(form->DataSet()->RecordCount(), 4);
    // The page count comes from the total of 45, not from the four rows received, and is rounded
    // up: a page size of 20 would give 64 / 20 = 3 pages.
    EXPECT_EQ(form->PageCount(), (45 + form->PageSize() - 1) / form->PageSize());
    EXPECT_TRUE(form->btnJump->isEnabled());

    form->edtJump->setValue(3);
    form->btnJumpClick();
    EXPECT_EQ(Sent("book.standard.query").back().value("pageNo"), "3");
    EXPECT_EQ(form->PageIndex(), 3);
    // A new search starts again at page 1 although page 3 was showing.
    form->btnSearchClick();
    EXPECT_EQ(Sent("book.standard.query").back().value("pageNo"), "1");
}

TEST_F(BookImportTest, CategoriesAreAskedUnderTheChosenCodeAndNarrowTheSearch) {
    Open();
    const auto asked = Sent("book.standard.catalog.get");
    // Opening the page asks for the top level once, with an empty parent code.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value("pcatalogCode"), "");
    EXPECT_EQ(form->CategoryNames(0), QStringList({"文学", "历史"}));
    EXPECT_TRUE(form->cbbCategory[1]->isHidden());

    form->CategoryChange(0, 1);
    EXPECT_EQ(Sent("book.standard.catalog.get").back().value("pcatalogCode"), "I");
    EXPECT_FALSE(form->cbbCategory[1]->isHidden());
    form->CategoryChange(1, 1);
    form->btnSearchClick();
    EXPECT_EQ(Sent("book.standard.query").back().value("CodeCatalog"), "I24");
    form->CategoryChange(1, 0); // "-请选择-" falls back to the level above
    form->btnSearchClick();
    EXPECT_EQ(Sent("book.standard.query").back().value("CodeCatalog"), "I");
}

TEST_F(BookImportTest, ASkippedSimilarBookCountsAsSelectedButNotDownloaded) {
    Dataset& books = Listed();
    Tick(books, {0, 1, 2});
    // Ticks count rows from 0 but RecNo counts from 1, so this is S12, the second ticked row. The
    // download has to return the cursor to it.
    books.SetRecNo(2);
    AnswerSimilar("btnIgnore");
    form->btnDownloadClick();
    EXPECT_EQ(shownName, "围城");
    EXPECT_EQ(shownSummary.toStdString(), std::string() + "9787301046067/人民文学出版社/1991-05-01/￥19.90");
    EXPECT_EQ(shownRows, 1);
    EXPECT_EQ(Texts().last(), "\r\n所选图书3本，成功下载2本。");
    EXPECT_EQ(Products(), QStringList({"呐喊", "围城（旧版）", "边城"}));
    // Reaches the ISBNs through the new product ids, which shows that each download also wrote its
    // row in the ISBN table under the same id. E1 is left out because SetUp inserted it.
    EXPECT_EQ(Values("select s.ISBN from db_product p join zcd34.KX_StandBookISBN s on s.BookID = p.h_id "
                     "where p.h_id <> 'E1' order by s.ISBN"),
              QStringList({"9787020002207", "9787020008551"}));
    EXPECT_EQ(books.FieldByName("BOOK_ID").AsString(), "S12");
    EXPECT_FALSE(form->chkSelectAll->isChecked());
}

TEST_F(BookImportTest, DownloadAnywayAddsTheBookBesideItsSimilarOne) {
    Dataset& books = Listed();
    Tick(books, {0});
    AnswerSimilar("btnDownload");
    form->btnDownloadClick();
    EXPECT_EQ(Texts().last(), "\r\n所选图书1本，成功下载1本。");
    EXPECT_EQ(Products(), QStringList({"围城", "围城（旧版）"}));
}

TEST_F(BookImportTest, AFailingBookIsNamedAndTheBatchGoesOn) {
    Dataset& books = Listed();
    // Row 1 is 边城, which stores normally, and row 3 is 坏书, which the trigger refuses. Neither has
    // a similar book, so no dialog answer is prepared.
    Tick(books, {1, 3});
    form->btnDownloadClick();
    const QStringList texts = Texts();
    EXPECT_TRUE(texts.contains("\r\n下载所选图书<坏书>失败！")) << texts.join('|').toStdString();
    // The failure has its own message, and the closing summary still follows it with 2 selected
    // and 1 downloaded.
    EXPECT_EQ(texts.last(), "\r\n所选图书2本，成功下载1本。");
    EXPECT_EQ(Products(), QStringList({"围城（旧版）", "边城"}));
}

TEST_F(BookImportTest, TheRowButtonSaysWhetherTheDownloadWorkedAndNoSimilarBookAsksNothing) {
    Listed();
    form->ImportRow(1);
    EXPECT_EQ(Texts().last(), "\r\n下载图书成功。");
    // The dialog's global pointer is still null, so the dialog was not even created for a book
    // without a similar one.
    EXPECT_EQ(frmImportSimilarbook, nullptr);
    form->ImportRow(3);
    EXPECT_EQ(Texts().last(), "\r\n下载图书失败！");
    // Ignoring the similar book is neither success nor failure, so the number of texts must stay
    // as it is here.
    const int shown = static_cast<int>(Texts().size());
    AnswerSimilar("btnIgnore");
    form->ImportRow(0);
    EXPECT_EQ(static_cast<int>(Texts().size()), shown); // a skipped book says nothing
    EXPECT_EQ(Products(), QStringList({"围城（旧版）", "边城"}));
}

TEST_F(BookImportTest, ABookNameOpensTheDetailPopupOfThatRow) {
    Listed();
    form->ShowBookDetail(2);
    ASSERT_NE(frmBookOrderShow, nullptr);
    // The popup works on the page's own dataset, so the row it shows depends on the cursor that
    // the page has set.
    EXPECT_EQ(frmBookOrderShow->DataSet, form->DataSet());
    EXPECT_EQ(frmBookOrderShow->ShowType, TSHOWTYPE::BookImport);
    EXPECT_FALSE(frmBookOrderShow->isModal());
    EXPECT_EQ(frmBookOrderShow->BookName, "呐喊");
}

TEST_F(BookImportTest, NothingSelectedIsRefusedAndADeclinedQuestionDownloadsNothing) {
    Dataset& books = Listed();
    form->btnDownloadClick();
    EXPECT_EQ(Texts(), QStringList{"\r\n您没有选择任何图书！"});
    // Setting the box changes just its state; the handler that ticks the rows is called
    // separately.
    form->chkSelectAll->setChecked(true);
    form->chkSelectAllClick();
    EXPECT_EQ(BookEditAccess->GetBookIDStr(books), "S1,S12,S123,S2");
    // Declines the confirmation, so the table still holds nothing but the product from SetUp.
    answer = [](const TMsgBoxRecord&) { return 7; };
    form->btnDownloadClick();
    EXPECT_EQ(Texts().last(), "\r\n  确认下载所选图书？");
    EXPECT_EQ(Products(), QStringList{"围城（旧版）"});
}

} // namespace
} // namespace tessaro::test
