/*
 * Tests the page that lists the ERP's books, looks up their shop categories, lets the user assign
 * others and uploads the ticked books. Books come from the test database, while a simulated shop
 * answers lookups and uploads from the fixture's `categories` and `refused`. The usual course is
 * to create books, open the page, search, tick rows, post a category message and click upload; the
 * results are then read from the page's data set, the upload table, the recorded requests and the
 * message boxes. Lookups are answered asynchronously, so `Search` waits for them before a test
 * goes on.
 */
#include "BookBussiness.h"
#include "CatalogueFixture.h"
#include "Definition.h"
#include "FactoryBussiness.h"
#include "TestData.h"
#include "TestDatabase.h"
#include "base/AccessManagerGlobals.h"
#include "catalogue/fmB2CSelectBookType.h"
#include "catalogue/fmB2CUpLoadBook.h"
#include "catalogue/fmBookTypeTree.h"
#include "database/uDBUtils.h"
#include "fmUpOrLoadFunction.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "settings/uFunctionUitls_Param.h"
#include "threads/BaseThread.h"
#include "uMsgUtils.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <sys/file.h>

namespace tessaro::test {
namespace {

/// The shop upload page over the ERP schema: books "K00001".. with ISBNs "978702" + 7 digits, a shop that
/// gives each ISBN the category of its `categories` entry, and a shop upload that takes every book whose
/// ISBN is not in `refused`, as goods "G-" + its ISBN.
class B2CUpLoadBookTest : public CatalogueErpTest {
protected:
    void SetUp() override {
        CatalogueErpTest::SetUp();
        if (IsSkipped())
            return;
        FactoryBussiness = std::make_unique<erp::TFactoryBussiness>();
        controller = std::make_unique<TMainFormFunc>();
        // The global is only a bare pointer; the fixture owns the controller and clears the global
        // before destroying it.
        MainFormFunc = controller.get();
        sim().sim.setRouterResponder("b2c.book.catalog.get", [this](const TRecordedRequest& ARequest) {
            QString xml = "<b2cBookCatalogGetResponse><books>";
            const QStringList ids = ARequest.value("bookIds").split(',');
            const QStringList isbns = ARequest.value("isbns").split(',');
            // `bookIds` and `isbns` run in parallel, one entry per book. An id sent as "EMPTY" is
            // answered with an empty bookId, and a book whose ISBN has no entry in `categories` is
            // left out of the reply.
            for (int i = 0; i < isbns.size(); ++i)
                if (categories.contains(isbns[i]))
                    xml += QString("<book bookId=\"%1\" isbn=\"%2\" catalogId=\"%3\" catalogName=\"%4\"/>")
                               .arg(ids.value(i) == "EMPTY" ? QString() : ids.value(i), isbns[i],
                                    categories[isbns[i]].first, categories[isbns[i]].second);
            return xml + "</books></b2cBookCatalogGetResponse>";
        });
        sim().sim.setRouterResponder("b2c.combook.upload", [this](const TRecordedRequest& ARequest) {
            const QString isbn = ARequest.value("isbn");
            if (refused.contains(isbn))
                return QStringLiteral("<error code=\"9\" message=\"拒绝\"/>");
            return QStringLiteral("<b2cCombookUploadResponse goodsId=\"G-%1\" result=\"1\"/>").arg(isbn);
        });
        sim().sim.setRouterReply("b2c.combook.catalog.get", readFixture("b2c-catalog.xml"));
    }
    void TearDown() override {
        // The page goes first, then the threads are stopped, and only then are the global objects
        // they could still use released.
        Close();
        if (!IsSkipped()) {
            ActiveThreadList.StopAllAndWait(5000);
            MainFormFunc = nullptr;
            controller.reset();
            FactoryBussiness.reset();
        }
        CatalogueErpTest::TearDown();
    }

    /// The fixture's ERP books, none of them in the shop yet.
    void Books(int ACount) {
        // The upload table is emptied first, so a test can call this several times without books
        // counting as uploaded from the round before.
        Direct("delete from zcd34.t_b2c_book_upload");
        ErpBooks(ACount);
    }
    // Pads the number to seven digits, so 3 gives "9787020000003". The last digit is part of the
    // number, not a computed check digit.
    static QString Isbn(int ANumber) { return QString("978702%1").arg(ANumber, 7, 10, QChar('0')); }
    // Closes a page that is still open, so pointers to the earlier page are invalid after this
    // call.
    TfrmB2CUpLoadBook* Open() {
        Close();
        form = Host<TfrmB2CUpLoadBook>();
        return form;
    }
    // Does nothing without an open page, so tests may close the page themselves and `TearDown` can
    // still call it.
    void Close() {
        if (form) {
            form->DestroyForm();
            delete form;
            form = nullptr;
        }
    }
    /// Searches and waits for the page's category lookup to be answered.
    void Search() {
        // Earlier lookups stay in the request log, so the wait compares with the count before the
        // click.
        const size_t before = Sent("b2c.book.catalog.get").size();
        form->btnSearchClick();
        // An empty list gives nothing to look up, and waiting for a request would then be in vain.
        if (!form->Books()->IsEmpty())
            WaitFor([&] { return Sent("b2c.book.catalog.get").size() > before; });
        // A recorded request only shows that the shop was asked; the reply still needs the event
        // loop to reach the page.
        Pump(100);
    }
    // Takes row numbers from 0, while record numbers start at 1. The cursor stays on the last row
    // ticked, so a test that then needs another current row has to move it.
    void Select(const std::vector<int>& ARows) {
        Dataset& books = *form->Books();
        for (int row : ARows) {
            books.SetRecNo(row + 1);
            books.Edit();
            books.FieldByName("IsSelect").SetAsBoolean(true);
            books.Post();
        }
    }
    // Sends a message to the page the way the pop-up does, with the id and the name as its texts,
    // and pumps so that it has been handled on return.
    void Post(unsigned AMsg, const QString& AId, const QString& AName) {
        GetWindowMessageDispatcher()->Post(form->Handle(), TWindowMessage{AMsg, 0, 0, AId, AName});
        Pump(50);
    }
    // Returns the first field of the first row as text, so the query should give a single value.
    static QString Value(const QString& ASql) {
        const auto set = DBAccess->OpenDataSet(ASql, TSqlParams{});
        set->First();
        return set->Fields(0).AsString();
    }
    int Uploaded() { return Value("select count(*) from zcd34.t_b2c_book_upload").toInt(); }

    std::unique_ptr<TMainFormFunc> controller;
    TfrmB2CUpLoadBook* form = nullptr;
    // Maps an ISBN to the shop's category id and name.
    QHash<QString, QPair<QString, QString>> categories;
    QStringList refused;
};

TEST_F(B2CUpLoadBookTest, PagesHoldFiftyBooksAndBadlyPricedOrUnnumberedBooksAreNeverListed) {
    const struct {
        int Books, Pages;
        bool Next;
    } cases[] = {{101, 3, true}, {100, 2, true}, {50, 1, false}};
    // 101 books need pages of 50, 50 and 1. Exactly 100 must give two pages and no empty third
    // one, which also fails if a single unwanted book is listed.
    for (const auto& c : cases) {
        Books(c.Books);
        Open();
        Search();
        EXPECT_EQ(form->PageCount(), c.Pages) << c.Books;
        EXPECT_EQ(form->lblPageCount->text(), QString::number(c.Pages));
        EXPECT_EQ(form->lblRecordCount->text(), "50");
        EXPECT_EQ(form->btnNextPage->isEnabled(), c.Next) << c.Books;
        EXPECT_EQ(form->btnJump->isEnabled(), c.Next) << c.Books;
        EXPECT_EQ(form->edtJump->isEnabled(), c.Next) << c.Books;
        EXPECT_TRUE(form->btnUpload->isEnabled());
    }
    Books(101);
    Open();
    Search();
    form->edtJump->setText("3");
    form->btnJumpClick();
    // The third page of 101 books holds only the last one.
    EXPECT_EQ(ColumnValues(*form->Books(), "h_id"), QStringList{"K00101"});
    form->btnPriorClick();
    const QStringList ids = ColumnValues(*form->Books(), "h_id");
    EXPECT_FALSE(ids.contains("ZFREE"));
    EXPECT_FALSE(ids.contains("ZNOISBN"));
    // The page is on number 2 at this point, so this shows that a new search starts over at the
    // first page.
    form->btnSearchClick();
    EXPECT_EQ(form->CurrentPage(), 1);
}

TEST_F(B2CUpLoadBookTest, ThePageLabelsReadAsOneLine) {
    // "共 n 页 第 n 页 本页 n 条": each piece follows the one before it, the room goes before them.
    Books(3);
    Open();
    Search();
    form->window()->resize(1100, 600);
    // The new size reaches the labels through the event loop, so their positions are read only
    // after it has run.
    QApplication::processEvents();
    const QWidget* row = form->lblPageCount->parentWidget();
    QList<const QLabel*> pieces;
    // The pieces without a name of their own are found by position: same height, and at most 40
    // pixels outside the page count on the left and the record count on the right. That takes in
    // the first "共" and the closing "条".
    for (const QLabel* label : row->findChildren<const QLabel*>())
        if (label->isVisible() && label->y() == form->lblPageCount->y() &&
            label->x() >= form->lblPageCount->x() - 40 && label->x() <= form->lblRecordCount->x() + 40)
            pieces << label;
    // Child order does not have to follow screen order, and the gaps only make sense from left to
    // right.
    std::sort(pieces.begin(), pieces.end(), [](const QLabel* A, const QLabel* B) { return A->x() < B->x(); });
    ASSERT_EQ(pieces.size(), 7);
    for (int i = 1; i < pieces.size(); ++i) {
        // Uses the width the text needs, not the label's real width, because a stretched label
        // would hide the room behind its text. A piece at 100 needing 20 with the next at 130
        // leaves a gap of 10 and passes; at 140 it would fail.
        const int gap = pieces[i]->x() - (pieces[i - 1]->x() + pieces[i - 1]->sizeHint().width());
        EXPECT_LE(gap, 12) << pieces[i - 1]->text().toStdString() << " | " << pieces[i]->text().toStdString();
    }
}

TEST_F(B2CUpLoadBookTest, TheLookupAsksByShopIdElseByThirteenDigitIsbnAndFillsTheCategories) {
    Books(3);
    // K00002 is in the shop; K00003 has a 10-digit ISBN that the shop knows in 13 digits.
    Direct("update db_product set h_isbn = '7020002201' where h_id = 'K00003'");
    Direct("insert into zcd34.t_b2c_book_upload (LBOOK_ID, RBOOK_ID) values ('K00002', 'G77')");
    categories[Isbn(1)] = {"10", "图书"};
    // The 13-digit form puts 978 before the first nine digits, 702000220, and computes a new check
    // digit: the weighted sum is 73, so the digit is 7 and not the old 1.
    categories["9787020002207"] = {"11", "音像"};
    Open();
    // K00002 is already in the shop and is only listed with this box unticked.
    form->chkUnpublished->setChecked(false);
    Search();
    const auto sent = Sent("b2c.book.catalog.get");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().value("bookIds"), "EMPTY,G77,EMPTY");
    EXPECT_EQ(sent.back().value("isbns"), Isbn(1) + "," + Isbn(2) + ",9787020002207");
    // K00002 stays without a category because its ISBN has no entry in `categories`, although it
    // was asked for by its shop id.
    EXPECT_EQ(ColumnValues(*form->Books(), "TempUniqueID"), (QStringList{"10", "", "11"}));
    EXPECT_EQ(ColumnValues(*form->Books(), "type_name"), (QStringList{"图书", "", "音像"}));
    EXPECT_EQ(ColumnValues(*form->Books(), "UpStateText"), (QStringList{"未同步", "已同步", "未同步"}));
}

TEST_F(B2CUpLoadBookTest, ALateReplyFindsNoPageAndAHandChosenCategorySurvivesTheCurrentReply) {
    Books(60);
    categories[Isbn(1)] = {"10", "图书"};
    categories[Isbn(2)] = {"10", "图书"};
    Open();
    Search();
    const QString reply = "<b2cBookCatalogGetResponse><books><book bookId=\"\" isbn=\"" + Isbn(1) +
                          "\" catalogId=\"12\" catalogName=\"文具\"/></books></b2cBookCatalogGetResponse>";
    // The first lookup has given rows 1 and 2 the category "10". The choice by hand changes only
    // the current row, so the cursor goes to row 2 first.
    form->Books()->SetRecNo(2);
    Post(WM_B2C_BOOKTYPE_SINGLE, "30", "手选");
    SendWindowMessage(form->LookupHandle(), TWindowMessage{WM_REFRESH_DATA, 0, 0, {}, reply});
    // The reply changes row 1 from "10" to "12", while row 2 keeps its "30" and row 3 has no
    // category at all.
    EXPECT_EQ(ColumnValues(*form->Books(), "TempUniqueID").mid(0, 3), (QStringList{"12", "30", ""}));

    // Each page of books has its own lookup handle. The old one is kept here to play a reply that
    // arrives after the page was turned.
    const THandle first = form->LookupHandle();
    form->btnNextClick();
    WaitFor([&] { return Sent("b2c.book.catalog.get").size() == 2; });
    Pump(100);
    const QStringList second = ColumnValues(*form->Books(), "TempUniqueID");
    SendWindowMessage(first, TWindowMessage{WM_REFRESH_DATA, 0, 0, {}, reply});
    EXPECT_EQ(ColumnValues(*form->Books(), "TempUniqueID"), second);
    EXPECT_NE(form->LookupHandle(), first);

    form->btnPriorClick(); // the hand-chosen category went with the page
    // Going back loads the page afresh and asks a third time, so both rows show the shop's "10"
    // again.
    WaitFor([&] { return Sent("b2c.book.catalog.get").size() == 3; });
    Pump(100);
    EXPECT_EQ(ColumnValues(*form->Books(), "TempUniqueID").mid(0, 2), (QStringList{"10", "10"}));
}

TEST_F(B2CUpLoadBookTest, ThePopUpGivesOneBookOrTheSelectedBooksTheirCategory) {
    Books(4);
    Open();
    Search();
    Dataset& recent = form->RecentTypes();
    // With an entry in the recent list the button opens the pop-up; with an empty list it goes
    // straight to the tree.
    recent.AppendRecord({"20", "文学", "2024-01-01 10:00:00"});
    form->Books()->SetRecNo(2);
    form->BookTypeButtonClick();
    ASSERT_TRUE(frmB2CSelectBookType);
    EXPECT_TRUE(frmB2CSelectBookType->isVisible());
    EXPECT_FALSE(frmB2CSelectBookType->Batch());
    frmB2CSelectBookType->cxgrdTypeClick(0);
    Pump(50);
    EXPECT_EQ(ColumnValues(*form->Books(), "TempUniqueID"), (QStringList{"", "20", "", ""}));

    form->btnBatchTypeClick();
    EXPECT_EQ(Texts(), QStringList{"请选择要批处理的图书！"});
    Select({0, 3});
    form->btnBatchTypeClick();
    EXPECT_TRUE(frmB2CSelectBookType->Batch());
    frmB2CSelectBookType->cxgrdTypeClick(0);
    Pump(50);
    // Rows 1 and 4 were ticked for the batch; row 2 still has its category from the single choice
    // before.
    EXPECT_EQ(ColumnValues(*form->Books(), "TempUniqueID"), (QStringList{"20", "20", "", "20"}));
    EXPECT_EQ(ColumnValues(*form->Books(), "type_name"), (QStringList{"文学", "文学", "", "文学"}));

    Post(WM_B2C_BOOKTYPE_BATCH, "", "无编号"); // a choice without id is no choice
    EXPECT_EQ(ColumnValues(*form->Books(), "type_name"), (QStringList{"文学", "文学", "", "文学"}));
}

TEST_F(B2CUpLoadBookTest, WithoutRecentCategoriesTheTreeChoosesAndItsChoiceIsRemembered) {
    Books(2);
    Open();
    Search();
    form->Books()->SetRecNo(1);
    // The answer to the dialog is prepared before the click that opens it. The choice is in the
    // list as soon as that click returns, so no pump follows.
    WithDialog<TfrmBookTypeTree>([](TfrmBookTypeTree& ATree) {
        WaitFor([&] { return ATree.tvBookType->topLevelItemCount() == 3; });
        ATree.tvBookType->setCurrentItem(ATree.tvBookType->topLevelItem(2));
        ATree.btnOKClick();
    });
    form->BookTypeButtonClick();
    EXPECT_EQ(ColumnValues(*form->Books(), "TempUniqueID"), (QStringList{"12", ""}));
    EXPECT_EQ(ColumnValues(form->RecentTypes(), "NetClient"), QStringList{"文具"});

    Close(); // the list outlives the page in the parameter file
    Open();
    EXPECT_EQ(ColumnValues(form->RecentTypes(), "TempUniqueID"), QStringList{"12"});
}

TEST_F(B2CUpLoadBookTest, ALockedParameterFileIsLoggedWhenThePageCloses) {
    Books(1);
    Open();
    // Gives the page a recent entry to save when it closes.
    form->RecentTypes().AppendRecord({"20", "文学", "2024-01-01 10:00:00"});
    // Opening a file for writing creates the file but not its directory.
    QDir().mkpath(QFileInfo(ParamFileName()).absolutePath());
    QFile holder(ParamFileName());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    // The lock belongs to this open file, so it also holds off another opening of the same file
    // within this process.
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX), 0);
    const int before = Value("select count(*) from zcd34.T_Error_LOG").toInt();
    Close();
    ::flock(holder.handle(), LOCK_UN);
    // Closing still completes while the file is locked, and the failed save adds exactly one row
    // to the error log.
    EXPECT_EQ(Value("select count(*) from zcd34.T_Error_LOG").toInt(), before + 1);
}

TEST_F(B2CUpLoadBookTest, AnUploadNeedsSelectedBooksEachWithACategory) {
    Books(3);
    Open();
    Search();
    form->btnUploadClick();
    Select({0, 1});
    // Ticking left the cursor on the second row. Moving it back gives only the first book a
    // category, so the second upload attempt fails on the other ticked book.
    form->Books()->SetRecNo(1);
    Post(WM_B2C_BOOKTYPE_SINGLE, "20", "文学");
    form->btnUploadClick();
    EXPECT_EQ(Texts(), (QStringList{"请选择要同步的图书！", "图书类别不能为空，请选择类别后再上传！"}));
    EXPECT_EQ(boxes->Records().front().Title, "图书同步");
    // One ticked book without a category holds back the whole upload, including the book that has
    // one.
    EXPECT_TRUE(Sent("b2c.combook.upload").empty());
}

TEST_F(B2CUpLoadBookTest, AcceptedBooksAreRecordedAndLeaveTheUnsynchronisedList) {
    // The two company types differ only in the question asked; the upload and its results must be
    // the same.
    for (const char* type : {"1", "3"}) {
        Books(8);
        boxes->Clear();
        // Messages and requests of the first round are dropped, so the counts below hold for each
        // round alone.
        platform->sim.clearRequests();
        LogInInfo.companyType = type;
        Open();
        Search();
        Select({0, 1, 2, 3, 4});
        Post(WM_B2C_BOOKTYPE_BATCH, "20", "文学");
        form->btnUploadClick();
        const QString question =
            QString(type) == "3" ? "是否把本地图书与同步图书建立匹配关系？" : "\n\r  是否同步已选图书？";
        EXPECT_EQ(Texts(), (QStringList{question, "\n\r  成功同步5本图书。"})) << type;
        const auto sent = Sent("b2c.combook.upload");
        ASSERT_EQ(sent.size(), 5u);
        EXPECT_EQ(sent[0].value("catalogId"), "20");
        EXPECT_EQ(Uploaded(), 5);
        EXPECT_EQ(Value("select RBOOK_ID from zcd34.t_b2c_book_upload where LBOOK_ID = 'K00001'"),
                  "G-" + Isbn(1));
        // The reload after the upload leaves out the five books now in the shop, because the page
        // lists only unsynchronised books unless told otherwise.
        EXPECT_EQ(ColumnValues(*form->Books(), "h_id"), (QStringList{"K00006", "K00007", "K00008"})) << type;
        EXPECT_TRUE(form->btnUpload->isEnabled());
    }
}

TEST_F(B2CUpLoadBookTest, ChangedCategoriesGoFirstAndSyncedBooksShowWhenTheListShowsAll) {
    Books(3);
    // The category was changed in 2013, after the last sending date of June 2012 set below, so it
    // counts as changed and has to be sent.
    Direct("insert into dz_type (h_type, type_name, type_id, last_mod_date) values ('0199', '散文', '01', "
           "'2013-01-01 00:00:00')");
    UpdateParamValue("SEND_BOOK_TYPE", "2012-06-01 00:00:00");
    Open();
    form->chkUnpublished->setChecked(false);
    Search();
    Select({0, 1});
    Post(WM_B2C_BOOKTYPE_BATCH, "20", "文学");
    form->btnUploadClick();
    const auto all = platform->sim.requests();
    int catalogue = -1;
    int firstBook = -1;
    // Notes the position of the first request of each kind; the log is in order of arrival.
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        if (all[i].Path.startsWith("/comBookCatalog.html") && catalogue < 0)
            catalogue = i;
        if (all[i].RouterMethod == "b2c.combook.upload" && firstBook < 0)
            firstBook = i;
    }
    // Without this check a missing catalogue request, still at -1, would pass the comparison
    // below.
    EXPECT_GE(catalogue, 0);
    EXPECT_LT(catalogue, firstBook);
    EXPECT_EQ(ColumnValues(*form->Books(), "UpStateText"), (QStringList{"已同步", "已同步", "未同步"}));
}

TEST_F(B2CUpLoadBookTest, OneRefusalShowsNoMessageButTheReloadShowsWhatTheShopTook) {
    Books(6);
    // The third of the five ticked books is refused, so the two after it show whether the upload
    // goes on.
    refused << Isbn(3);
    Open();
    form->chkUnpublished->setChecked(false);
    Search();
    Select({0, 1, 2, 3, 4});
    Post(WM_B2C_BOOKTYPE_BATCH, "20", "文学");
    form->btnUploadClick();
    // Only the question before the upload appears; the success message is left out even though
    // four books were taken.
    EXPECT_EQ(Texts(), QStringList{"\n\r  是否同步已选图书？"});
    EXPECT_EQ(Uploaded(), 4);
    // Row 3 was refused and row 6 was never ticked; both read the same in the list.
    EXPECT_EQ(ColumnValues(*form->Books(), "UpStateText"),
              (QStringList{"已同步", "已同步", "未同步", "已同步", "已同步", "未同步"}));
    // The buttons have to be usable again after a partly refused upload too.
    EXPECT_TRUE(form->btnUpload->isEnabled());
    EXPECT_TRUE(form->btnSearch->isEnabled());
}

} // namespace
} // namespace tessaro::test
