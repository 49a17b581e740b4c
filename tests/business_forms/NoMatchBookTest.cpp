/*
 * Drives the page that lists local books and publishes the ticked ones, using the real form, a
 * test database, a server whose upload answers come from the reply hook, and recorded message
 * boxes. A typical test fills the tables with Books, opens the form, searches, ticks rows with
 * Select and calls the upload handler. It then compares the messages, the mapping and conflict
 * tables and the reloaded page. Data, global settings and reply have to be set before the step
 * that reads them.
 */
#include "BookBussiness.h"
#include "CatalogueFixture.h"
#include "Definition.h"
#include "FactoryBussiness.h"
#include "RecordingDispatcher.h"
#include "TestData.h"
#include "TestDatabase.h"
#include "catalogue/fmNoMatchBook.h"
#include "platform/uClientComUtils.h"
#include "uMsgUtils.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <atomic>

namespace tessaro::test {
namespace {

// The form under test is kept in a member so that TearDown can destroy it even when an ASSERT ends
// the test early. A test that opens several forms destroys each one itself and sets form back to
// null, or it would be deleted twice.
class NoMatchBookTest : public CatalogueErpTest {
protected:
    void SetUp() override {
        CatalogueErpTest::SetUp();
        if (IsSkipped())
            return;
        // Products and stock start out empty, so page counts depend on what Books puts in.
        Direct("delete from db_stocks_amount");
        Direct("delete from db_product");
        // The quote and the percent sign are there for the supplier look-up test; the doubled
        // quote is SQL escaping and is stored as one.
        Direct("insert into db_factory (f_id, f_department) values ('F009', 'O''Neil Books'), "
               "('F010', '100% Reading')");
        FactoryBussiness = std::make_unique<erp::TFactoryBussiness>();
        // StockCode is shared by the whole program and one test changes it, so TearDown puts this
        // value back.
        savedStock = StockCode.get();
    }
    void TearDown() override {
        // The form goes first, while FactoryBussiness and the fixture's database still exist.
        if (form) {
            form->DestroyForm();
            delete form;
        }
        // A skipped SetUp never saved StockCode, so there is nothing to restore.
        if (!IsSkipped()) {
            StockCode = savedStock;
            FactoryBussiness.reset();
        }
        CatalogueErpTest::TearDown();
    }

    // Builds the reply for a conflict: result code 2 with one similar book, whose own id is
    // derived from AId to keep replies distinct.
    static QString Similar(const QString& AId) {
        return QStringLiteral("<combookUploadResponse erpBookId=\"%1\" resultCode=\"2\"><similarBooks>"
                              "<comBook qmlBookId=\"S-%1\" isbn=\"9787020002207\" price=\"2550\" "
                              "bookName=\"相似\" publishCompany=\"中华书局\" publishDate=\"20191231\"/>"
                              "</similarBooks></combookUploadResponse>")
            .arg(AId);
    }
    void Books(int ACount) { ErpBooks(ACount); }
    TfrmNoMatchBook* Open() {
        form = Host<TfrmNoMatchBook>();
        return form;
    }
    static QStringList States(Dataset& ABooks) { return ColumnValues(ABooks, "UpStateText"); }
    /// Ticks the first ACount rows of the page.
    void Select(int ACount) {
        // ACount must not exceed the rows loaded, as the loop does not look for the end of the
        // dataset.
        Dataset& books = *form->Books();
        books.First();
        for (int i = 0; i < ACount; ++i, books.Next()) {
            books.Edit();
            books.FieldByName("IsSelect").SetAsBoolean(true);
            books.Post();
        }
    }
    // Adds the zcd34 prefix, so callers pass the bare table name; Value takes a whole statement
    // and returns the first field of its first row.
    int Rows(const QString& ATable) { return Value("select count(*) from zcd34." + ATable).toInt(); }
    static QString Value(const QString& ASql) {
        const auto set = DBAccess->OpenDataSet(ASql, TSqlParams{});
        set->First();
        return set->Fields(0).AsString();
    }

    TfrmNoMatchBook* form = nullptr;
    QString savedStock;
};

TEST_F(NoMatchBookTest, PagesHoldFiveHundredBooksAndBadlyPricedOrUnnumberedBooksAreNeverListed) {
    const struct {
        int Books, Pages;
        // Next also stands for jump and its edit field, which are on only when there is more than
        // one page. 1001 books make pages of 500, 500 and 1, while exactly 500 still fit on one.
        bool Next;
    } cases[] = {{1001, 3, true}, {1000, 2, true}, {500, 1, false}};
    for (const auto& c : cases) {
        Books(c.Books);
        Open();
        form->btnSearchClick();
        EXPECT_EQ(form->PageCount(), c.Pages) << c.Books;
        EXPECT_EQ(form->lblPageCount->text(), QString::number(c.Pages));
        EXPECT_EQ(form->lblCurrPage->text(), "1");
        EXPECT_EQ(form->lblRecordCount->text(), "500");
        // The footer's caption stands under the name column, left of the count it labels.
        EXPECT_EQ(form->cxgrdBook->FooterText("H_Name"), "图书合计：");
        EXPECT_EQ(form->cxgrdBook->FooterText("H_ISBN"), "500 (本)");
        EXPECT_EQ(form->btnNextPage->isEnabled(), c.Next) << c.Books;
        EXPECT_EQ(form->btnJump->isEnabled(), c.Next) << c.Books;
        EXPECT_EQ(form->edtJump->isEnabled(), c.Next) << c.Books;
        EXPECT_FALSE(form->btnPriorPage->isEnabled());
        EXPECT_TRUE(form->btnUpload->isEnabled());
        form->DestroyForm();
        delete form;
        form = nullptr;
    }
    // The data is still the last case's 500 books, a single page, so the next handler is called
    // here with no page to go to.
    Open();
    form->btnSearchClick();
    form->btnNextClick();
    EXPECT_FALSE(form->btnNextPage->isEnabled());
    const QStringList ids = ColumnValues(*form->Books(), "H_ID");
    EXPECT_FALSE(ids.contains("ZFREE"));
    EXPECT_FALSE(ids.contains("ZNOISBN"));
}

TEST_F(NoMatchBookTest, AJumpOutsideThePagesIsRefusedAndANewSearchStartsOnPageOne) {
    Books(1001);
    Open();
    form->btnSearchClick();
    // With three pages, 0 and abc fail as numbers and 4 fails against the page count; the current
    // page stays 1.
    for (const char* typed : {"0", "abc", "4"}) {
        form->edtJump->setText(typed);
        form->btnJumpClick();
    }
    EXPECT_EQ(Texts(),
              (QStringList{"请输入大于0的跳转页数！", "请输入大于0的跳转页数！", "当前页数不能超过 3页！"}));
    EXPECT_EQ(form->CurrentPage(), 1);
    // The last page of 1001 books holds one. Success also empties the field.
    form->edtJump->setText("3");
    form->btnJumpClick();
    EXPECT_EQ(form->CurrentPage(), 3);
    EXPECT_EQ(form->lblRecordCount->text(), "1");
    EXPECT_TRUE(form->edtJump->text().isEmpty());

    // Searching from page 3 with a narrower condition must go back to page 1, since the old page
    // number may lie past the new result.
    form->edtBookName->setText("书1");
    form->btnSearchClick();
    EXPECT_EQ(form->CurrentPage(), 1);
    EXPECT_FALSE(form->Books()->IsEmpty());
    EXPECT_EQ(form->lblCurrPage->text(), "1");
}

TEST_F(NoMatchBookTest, AnEmptyResultShowsZeroesAndNoPublishing) {
    Books(3);
    Open();
    // No book has this ISBN. The current page then reads 0 as well, not 1.
    form->edtISBN->setText("X");
    form->btnSearchClick();
    EXPECT_EQ(form->lblPageCount->text(), "0");
    EXPECT_EQ(form->lblCurrPage->text(), "0");
    EXPECT_EQ(form->lblRecordCount->text(), "0");
    EXPECT_FALSE(form->btnUpload->isEnabled());
}

TEST_F(NoMatchBookTest, TheStoreStockColumnShowsOnlyWithAStoreCode) {
    Books(2);
    for (const char* code : {"", "0101"}) {
        // Set before the form is opened, and a new form is opened for each code. The column must
        // be hidden exactly when the code is empty.
        StockCode = QString::fromLatin1(code);
        Open();
        form->btnSearchClick();
        const int column = form->cxgrdBook->Model().ColumnOfField("TempNum");
        EXPECT_EQ(form->cxgrdBook->View()->isColumnHidden(column), QString(code).isEmpty()) << code;
        form->DestroyForm();
        delete form;
        form = nullptr;
    }
}

TEST_F(NoMatchBookTest, TheSupplierLookUpTakesTypedTextLiterally) {
    Open();
    // As a LIKE wildcard "%" would match every supplier, yet it may find only the name containing
    // that character. Blanks alone find nothing and hide the list.
    const struct {
        const char* Typed;
        QStringList Names;
    } cases[] = {{"O'Neil", {"O'Neil Books"}},
                 {"%", {"100% Reading"}},
                 {"发行部", {"人民文学出版社发行部", "商务印书馆发行部"}},
                 {"  ", {}}};
    for (const auto& c : cases) {
        form->edtSupplier->setText(c.Typed);
        form->SupplierTextChanged();
        QStringList names;
        for (int i = 0; i < form->lstSupplier->count(); ++i)
            names << form->lstSupplier->item(i)->text();
        EXPECT_EQ(names, c.Names) << c.Typed;
        // isVisibleTo asks whether the list would show if the form did, so the check holds even
        // when the form itself is not on screen.
        EXPECT_EQ(form->lstSupplier->isVisibleTo(form), !c.Names.isEmpty()) << c.Typed;
    }
    form->edtSupplier->setText("O'Neil");
    form->SupplierTextChanged();
    form->PickSupplier(0);
    EXPECT_EQ(form->edtSupplier->text(), "O'Neil Books");
    EXPECT_FALSE(form->lstSupplier->isVisibleTo(form));
    form->btnSearchClick(); // a quote in the supplier condition is data, not SQL
    EXPECT_TRUE(form->Books()->IsEmpty());
}

TEST_F(NoMatchBookTest, PublishingWithoutASelectionIsRefused) {
    Books(3);
    Open();
    form->btnSearchClick();
    form->btnUploadClick();
    // Stops the test here if no box came up, because the next lines read the first record.
    ASSERT_EQ(boxes->Records().size(), 1u);
    EXPECT_EQ(boxes->Records()[0].Text, "请选择要发布的图书！");
    EXPECT_EQ(boxes->Records()[0].Title, "图书发布");
    EXPECT_EQ(Sent("combook.upload").size(), 0u);
}

TEST_F(NoMatchBookTest, PublishingReportsTheBooksSentAndTheConflictsAndReloadsThePage) {
    // Of five books, 2 conflicts leave 3 published and both numbers are reported; 5 conflicts
    // leave none, and the published part of the message drops out.
    const struct {
        int Similar;
        const char* Message;
        int Mapped;
    } cases[] = {{2, "\n\r  成功发布3种图书，2本与发布图书冲突！", 3}, {5, "5本与发布图书冲突！", 0}};
    for (const auto& c : cases) {
        // Both tables are counted after each case, so rows of the previous one have to go.
        Direct("delete from zcd34.KX_BOOK_MAPPING");
        Direct("delete from zcd34.T_ConflictBook");
        boxes->Clear();
        Books(5);
        int similar = c.Similar;
        // The first c.Similar uploads are answered as conflicts and the rest as linked. The
        // counter is captured by reference, so the upload must finish within this pass of the
        // loop.
        reply = [&](const QString& AId) { return similar-- > 0 ? Similar(AId) : Linked(AId); };
        Open();
        form->chkUnpublished->setChecked(false);
        form->btnSearchClick();
        Select(5);
        form->btnUploadClick();
        const QStringList texts = Texts();
        ASSERT_EQ(texts.size(), 2) << c.Similar;
        EXPECT_EQ(texts[0], "\n\r  是否发布已选图书？");
        EXPECT_EQ(texts[1], c.Message);
        EXPECT_EQ(Rows("KX_BOOK_MAPPING"), c.Mapped);
        // Counts books rather than conflict rows, so several rows for one book count once.
        EXPECT_EQ(Value("select count(distinct LBookId) from zcd34.T_ConflictBook").toInt(), c.Similar);
        EXPECT_EQ(States(*form->Books()).count("已发布"), c.Mapped);
        EXPECT_TRUE(form->btnSearch->isEnabled());
        form->DestroyForm();
        delete form;
        form = nullptr;
    }
}

TEST_F(NoMatchBookTest, TheUploadDrivesThePagesWaitStateWhileEveryCommandIsOff) {
    Books(5);
    Open();
    form->chkUnpublished->setChecked(false);
    form->btnSearchClick();
    Select(5);
    // Atomic because the reply hook raises it on the server thread while the test reads it on its
    // own.
    std::atomic<int> enabledDuringUpload{0};
    reply = [&](const QString& AId) {
        // Read from the server thread: a flag, not a widget call.
        if (!form->Uploading())
            ++enabledDuringUpload;
        return Linked(AId);
    };
    const auto recorder = std::make_shared<RecordingDispatcher>();
    // Swapped in just around the upload, so that the recorder sees its messages, and replaced by
    // the fixture's dispatcher right after.
    SetWindowMessageDispatcher(recorder);
    // Queued, so it runs when the upload handler processes events, which is the moment the search
    // button has to be off.
    QMetaObject::invokeMethod(
        form, [this] { EXPECT_FALSE(form->btnSearch->isEnabled()); }, Qt::QueuedConnection);
    form->btnUploadClick();
    SetWindowMessageDispatcher(dispatcher);
    std::vector<std::pair<unsigned, std::pair<qintptr, qintptr>>> waits;
    for (const auto& e : recorder->Entries())
        if (e.target == form->Handle())
            waits.push_back({e.message.Msg, {e.message.WParam, e.message.LParam}});
    // One show, one done message for each of the five books, and one hide make seven. Show must
    // come first, with 5 matching the number of ticked books, and hide last.
    ASSERT_EQ(waits.size(), 7u);
    EXPECT_EQ(waits[0].first, WM_WAIT_SHOW);
    EXPECT_EQ(waits[0].second, (std::pair<qintptr, qintptr>{1, 5}));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(waits[i].first, WM_LOCAL_BOOK_UPLOAD_DONE) << i;
    EXPECT_EQ(waits[6].first, WM_WAIT_HIDE);
    EXPECT_EQ(enabledDuringUpload, 0);
    EXPECT_TRUE(form->btnSearch->isEnabled());
}

TEST_F(NoMatchBookTest, ARetailStoreIsAskedToMatchAndARefusedQuestionSendsNothing) {
    LogInInfo.companyType = QStringLiteral("3");
    Books(2);
    // Each question gets the answer 7, which the page takes as a refusal, so no upload may follow.
    answer = [](const TMsgBoxRecord&) { return 7; };
    Open();
    form->btnSearchClick();
    Select(1);
    form->btnUploadClick();
    EXPECT_EQ(Texts(), QStringList{"是否把本地图书与发布图书建立匹配关系？"});
    EXPECT_EQ(Sent("combook.upload").size(), 0u);
}

TEST_F(NoMatchBookTest, AnUploadThatPartlyFailsShowsNoMessageButTheAcceptedBooksAsPublished) {
    Books(5);
    // One book out of five is turned down with an error reply, the others are linked.
    reply = [](const QString& AId) {
        return AId == "K00003" ? QStringLiteral("<error code=\"9\" message=\"拒绝\"/>") : Linked(AId);
    };
    Open();
    form->chkUnpublished->setChecked(false);
    form->btnSearchClick();
    Select(5);
    form->btnUploadClick();
    // The confirmation is the only box: no result message follows a partial failure, though the
    // four accepted books are mapped and shown as published.
    EXPECT_EQ(Texts(), QStringList{"\n\r  是否发布已选图书？"});
    EXPECT_EQ(States(*form->Books()).count("已发布"), 4);
    EXPECT_EQ(Rows("KX_BOOK_MAPPING"), 4);
}

} // namespace
} // namespace tessaro::test
