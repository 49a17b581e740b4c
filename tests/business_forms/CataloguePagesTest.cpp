/*
 * Drives the catalogue pages and the recommend-type dialog through their click handlers against a
 * simulated platform, then checks the requests sent, the message boxes shown and the state of the
 * controls. Each fixture installs canned router replies and creates its form; a test then fills
 * boxes or ticks rows, clicks, and reads the outcome back through sim(), Sent() and Texts().
 * Requests and message texts pile up from step to step, so tests clear them or compare with an
 * earlier count. The answer hook decides what a question box returns, and WithDialog plays the
 * user in a dialog the page opens.
 */
#include "CatalogueFixture.h"
#include "catalogue/CatalogueForms.h"
#include "catalogue/fmBookOfPublished.h"
#include "catalogue/fmBookOfRecommend.h"
#include "catalogue/fmBookUnderShelf.h"
#include "catalogue/fmCommendTypeShow.h"
#include "catalogue/fmEditBookDetail.h"
#include "grid/QVGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace tessaro::test {
namespace {

// Row order and ids matter to many tests: row 0 is B1 and row 1 is B2. The third field feeds the
// badges, so B1 with "0,14,3" gets three pictures and B2 with "14" gets one.
const QList<QStringList> kTwoBooks{{"B1", "红楼梦", "0,14,3", ""}, {"B2", "呐喊", "14", ""}};

// Hosts the published-books page over a two-page catalogue. Hosting alone sends no combook.query,
// so the query counts in the tests start from their own first search.
class PublishedPageTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so each derived SetUp
        // has to check for it before touching the simulator. GoogleTest then leaves the test body
        // out, and form may stay null.
        if (IsSkipped())
            return;
        // Page 1 holds two books, every later page is past the last.
        sim().sim.setRouterResponder("combook.query", [](const TRecordedRequest& ARequest) {
            // The reply carries no sign of a last page that the tests rely on; a page finds out
            // that it has gone too far by getting no books.
            return ARequest.value("pageNo") == "1" ? CatalogueReply(kTwoBooks) : CatalogueReply({});
        });
        form = Host<TfrmBookOfPublished>();
    }
    TfrmBookOfPublished* form = nullptr;
};

// An unsorted search still sends orderBy, but blank, and the page shows the creation-time button
// as the active one. The has() checks tell a parameter sent empty from one left out.
TEST_F(PublishedPageTest, AFirstSearchSendsNoSortKeyAndShowsTheCreationTimeDescending) {
    form->btnSearchClick();
    const TRecordedRequest sent = sim().sim.lastRequest();
    EXPECT_EQ(sent.RouterMethod, "combook.query");
    EXPECT_TRUE(sent.has("orderBy"));
    EXPECT_EQ(sent.value("orderBy"), "");
    EXPECT_TRUE(sent.has("keyWord"));
    EXPECT_EQ(sent.value("keyWord"), ""); // the placeholder is no keyword
    EXPECT_EQ(sent.value("bookType"), "1");
    EXPECT_EQ(sent.value("pageSize"), "17");
    EXPECT_EQ(form->SortKey(), "");
    using K = TBookSortKeys;
    // The pictures ending in F mark the button in force. With an empty sort key that is creation
    // time, descending, while the price button shows its plain descending picture.
    EXPECT_EQ(TfrmBookOfPublished::PictureOf(form->SortButton(K::sbCreateTime)), itCreateTimedescF);
    EXPECT_EQ(TfrmBookOfPublished::PictureOf(form->SortButton(K::sbPrice)), itPricedesc);
    EXPECT_TRUE(form->btnDownShelf->isEnabled());
    EXPECT_TRUE(form->btnNextPage->isEnabled());
    EXPECT_EQ(form->lblPageNo->text(), "1");
}

// Moves to page 2 first, so that the first sort click has a page number to reset. The keys run
// price, priceDesc, price, and the creation-time button loses its active picture as soon as
// another key is chosen.
TEST_F(PublishedPageTest, ThePriceButtonCyclesItsKeysEachTimeFromPageOne) {
    form->btnSearchClick();
    form->btnNextPageClick();
    const QString keys[] = {"price", "priceDesc", "price"};
    const TImgType pictures[] = {itPriceF, itPricedescF, itPriceF};
    for (int i = 0; i < 3; ++i) {
        form->SortClick(TBookSortKeys::sbPrice);
        const TRecordedRequest sent = sim().sim.lastRequest();
        EXPECT_EQ(sent.value("orderBy"), keys[i]);
        EXPECT_EQ(sent.value("pageNo"), "1");
        EXPECT_EQ(TfrmBookOfPublished::PictureOf(form->SortButton(TBookSortKeys::sbPrice)), pictures[i]);
        EXPECT_EQ(TfrmBookOfPublished::PictureOf(form->SortButton(TBookSortKeys::sbCreateTime)),
                  itCreateTimedesc);
    }
}

// Covers what is sent against what stays in the box. A begin price of 0 counts as no bound: it is
// sent blank and its box is emptied. 12.5 is sent as 12.50 while the box keeps the typed text.
// Each date pair has only one end filled, which does not stop the search.
TEST_F(PublishedPageTest, ConditionsTravelFromTheBoxesAndPriceBoundsThatAreNoneAreCleared) {
    form->edtKeyWord->setText("红楼");
    form->edtPriceBegin->setText("0");
    form->edtPriceEnd->setText("12.5");
    form->edtPublishBegin->setText("2023-01-01");
    form->edtCreateEnd->setText("2024-02-29");
    form->btnSearchClick();
    const TRecordedRequest sent = sim().sim.lastRequest();
    EXPECT_EQ(sent.value("keyWord"), "红楼");
    EXPECT_EQ(sent.value("beginPrice"), "");
    EXPECT_EQ(sent.value("endPrice"), "12.50");
    EXPECT_EQ(sent.value("beginPublishDate"), "20230101");
    EXPECT_EQ(sent.value("endCreateTime"), "20240229");
    EXPECT_EQ(form->edtPriceBegin->text(), "");
    EXPECT_EQ(form->edtPriceEnd->text(), "12.5");
}

TEST_F(PublishedPageTest, EitherReversedDatePairStopsTheSearchWithItsText) {
    const struct {
        QLineEdit* Begin;
        QLineEdit* End;
        const char* Text;
    } cases[] = {{form->edtPublishBegin, form->edtPublishEnd, "\n\r出版日期项起始日期不能超过结束日期！"},
                 {form->edtCreateBegin, form->edtCreateEnd, "\n\r上架日期项起始日期不能超过结束日期！"}};
    for (const auto& c : cases) {
        // The count below must cover this case alone, so whatever was recorded before it is
        // dropped.
        sim().sim.clearRequests();
        boxes->Clear();
        c.Begin->setText("2024-02-01");
        c.End->setText("2024-01-01");
        form->btnSearchClick();
        EXPECT_EQ(sim().sim.requestCount(), 0);
        EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(c.Text)});
        // Both ends are emptied before the next case; a pair left reversed would go on blocking
        // the search and hide which pair the next message belongs to.
        c.Begin->clear();
        c.End->clear();
    }
}

// Walks 1, 2 and back to 1. The empty page 2 keeps its number, allows only the way back and
// disables the shelf command; returning queries page 1 again and restores both books.
TEST_F(PublishedPageTest, PagingPastTheLastPageShowsAnEmptyPageAndGoesBack) {
    form->btnSearchClick();
    form->btnPriorPageClick(); // on page 1: no query
    // One query in all: the search itself. Going back from page 1 adds none.
    EXPECT_EQ(Sent("combook.query").size(), 1u);
    form->btnNextPageClick();
    EXPECT_EQ(sim().sim.lastRequest().value("pageNo"), "2");
    EXPECT_TRUE(form->Books()->IsEmpty());
    EXPECT_EQ(form->EmptyText(), "您未发布任何图书,请从“未发布图书”挑选图书发布");
    EXPECT_FALSE(form->btnNextPage->isEnabled());
    EXPECT_TRUE(form->btnPriorPage->isEnabled());
    EXPECT_FALSE(form->btnDownShelf->isEnabled());
    EXPECT_EQ(form->lblPageNo->text(), "2");
    form->btnPriorPageClick();
    EXPECT_EQ(sim().sim.lastRequest().value("pageNo"), "1");
    EXPECT_EQ(form->Books()->RecordCount(), 2);
    EXPECT_FALSE(form->btnPriorPage->isEnabled());
    EXPECT_TRUE(form->btnNextPage->isEnabled());
}

TEST_F(PublishedPageTest, BadgesShowTheRecommendTypesOfEachBook) {
    form->btnSearchClick();
    QStringList first, second;
    // Badges are labels laid over the grid's viewport. Their object names carry the book id and
    // the dynamic property Badge holds the picture name, so they can be matched to a book without
    // knowing their position.
    for (QLabel* badge : form->cxtvComBook->View()->viewport()->findChildren<QLabel*>()) {
        if (badge->objectName().startsWith("badge_B1_"))
            first << badge->property("Badge").toString();
        if (badge->objectName().startsWith("badge_B2_"))
            second << badge->property("Badge").toString();
    }
    // Sorting makes the check independent of the order in which findChildren returns the labels.
    first.sort();
    EXPECT_EQ(first, QStringList({"New.png", "Only.png", "Recommend.png"}));
    EXPECT_EQ(second, QStringList{"New.png"});
}

TEST_F(PublishedPageTest, TheCategoryCascadeFiltersByTheChosenCodeAndClearsWithTheNoneItem) {
    // Index 0 is the none item, followed by two categories, so index 1 below is the first real
    // one.
    EXPECT_EQ(form->cxcbbBkFirstCategory->count(), 3);
    // Replaced only now, after the page has loaded its top level, so that just the query for
    // children comes back empty.
    sim().sim.setRouterReply("combook.catalog.get",
                             "<combookCatalogGetResponse><catalogs/></combookCatalogGetResponse>");
    form->CategoryChange(0, 1);
    EXPECT_EQ(sim().sim.lastRequest().value("pcatalogCode"), "A01");
    // isHidden() reads the box's own flag, so the result does not depend on whether the page
    // around it is on screen.
    EXPECT_TRUE(form->cxcbbBkSecondCategory->isHidden()); // no children
    form->btnSearchClick();
    EXPECT_EQ(sim().sim.lastRequest().value("comCodeCatalog"), "A01");
    form->CategoryChange(0, 0);
    form->btnSearchClick();
    EXPECT_EQ(sim().sim.lastRequest().value("comCodeCatalog"), "");
}

// Runs both commands through the same four clicks: nothing ticked, question declined, command
// refused, command accepted. Only the last one reloads. A member-function pointer picks the
// handler, and the texts are the only other difference between the two.
TEST_F(PublishedPageTest, TakeOffShelfAndDeleteAskFirstThenReportAndReloadTheSamePage) {
    const struct {
        void (TfrmBookOfPublished::*Click)();
        const char* Method;
        const char* Question;
        const char* Success;
        const char* Failure;
    } commands[] = {
        {&TfrmBookOfPublished::btnDownShelfClick, "combook.deshelf", "\r\n  确认下架所选图书？",
         "\r\n所选图书下架成功。", "\r\n所选图书下架失败！"},
        {&TfrmBookOfPublished::btnDeleteClick, "combook.delete", "\r\n  确认删除所选图书？",
         "\r\n所选图书删除成功。", "\r\n所选图书删除失败！"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.Method);
        form->btnSearchClick();
        boxes->Clear();
        (form->*c.Click)(); // nothing ticked
        EXPECT_EQ(Texts(), QStringList{"\r\n您没有选择任何图书！"});
        EXPECT_TRUE(Sent(c.Method).empty());

        // This one tick serves the next three clicks: neither a declined question nor a refused
        // command reloads the grid, so row 1, which is B2, is still ticked when the command is
        // accepted.
        Tick(*form->Books(), {1});
        boxes->Clear();
        answer = [](const TMsgBoxRecord&) { return 7; };
        (form->*c.Click)();
        // Back to the default answer, which lets the command through; the two clicks below depend
        // on that.
        answer = nullptr;
        EXPECT_TRUE(Sent(c.Method).empty());

        sim().sim.setRouterReply(c.Method, kCommandRefused);
        // Taken before the refused click, so the same number proves no reload after the refusal
        // and exactly one after the success.
        const std::size_t queries = Sent("combook.query").size();
        boxes->Clear();
        (form->*c.Click)();
        EXPECT_EQ(Texts(), QStringList({QString::fromUtf8(c.Question), QString::fromUtf8(c.Failure)}));
        EXPECT_EQ(Sent("combook.query").size(), queries);
        EXPECT_EQ(form->Books()->RecordCount(), 2);

        sim().sim.setRouterReply(c.Method, kCommandAccepted);
        boxes->Clear();
        (form->*c.Click)();
        EXPECT_EQ(Sent(c.Method).back().value("bookIds"), "B2");
        EXPECT_EQ(Texts(), QStringList({QString::fromUtf8(c.Question), QString::fromUtf8(c.Success)}));
        EXPECT_EQ(Sent("combook.query").size(), queries + 1);
        EXPECT_EQ(sim().sim.lastRequest().value("pageNo"), "1");
    }
}

// The dialog's result decides the reload: closing with 6 raises the query count from 1 to 2,
// closing with 7 leaves it at 2. The row index passed in selects the book, so row 1 edits B2.
TEST_F(PublishedPageTest, EditOpensTheEditorForTheRowsBookAndASaveReloads) {
    form->btnSearchClick();
    QString edited;
    // Has to be set up before EditBook, which opens the dialog. The lambda writes to a local by
    // reference, so that local must outlive the call.
    WithDialog<TfrmEditBookDetail>([&edited](TfrmEditBookDetail& ADialog) {
        edited = ADialog.BookId;
        ADialog.done(6);
    });
    form->EditBook(1);
    EXPECT_EQ(edited, "B2");
    EXPECT_EQ(Sent("combook.query").size(), 2u);

    WithDialog<TfrmEditBookDetail>([](TfrmEditBookDetail& ADialog) { ADialog.done(7); });
    form->EditBook(0);
    EXPECT_EQ(Sent("combook.query").size(), 2u);
}

// The ticked ids reach the chooser joined by a comma with none at the end, and the chooser's
// result 6 makes the page query again.
TEST_F(PublishedPageTest, RecommendingOpensTheChooserWithTheTickedIdsAndItsSuccessReloads) {
    form->btnSearchClick();
    Tick(*form->Books(), {0, 1});
    QString ids;
    WithDialog<TfrmCommendTypeShow>([&ids](TfrmCommendTypeShow& ADialog) {
        ids = ADialog.BookIds;
        ADialog.done(6);
    });
    form->btnCommendClick();
    EXPECT_EQ(ids, "B1,B2");
    EXPECT_EQ(Sent("combook.query").size(), 2u);
}

TEST_F(PublishedPageTest, TheRegistryCreatesEachPageByItsClassName) {
    std::map<QString, TFormFactory> registry;
    RegisterCatalogueForms(registry);
    for (const char* key : {"TfrmBookOfPublished", "TfrmBookOfRecommend", "TfrmBookUnderShelf"}) {
        // Stops here when a name is missing, because operator[] on the next line would otherwise
        // insert an empty entry and call it.
        ASSERT_TRUE(registry.count(key)) << key;
        TfrmTableForm* created = registry[key](page, QVariant(0));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->parent(), page);
        EXPECT_EQ(QString(created->metaObject()->className()).isEmpty(), false);
    }
    // Running the factories has also filled these global form pointers.
    EXPECT_NE(frmBookOfRecommend.data(), nullptr);
    EXPECT_NE(frmBookUnderShelf.data(), nullptr);
}

class RecommendPageTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        if (IsSkipped())
            return;
        // Must be in place before Host, since the page builds its type labels while it is being
        // created. The blanks around the first code and title are deliberate input for the tests
        // below.
        sim().sim.setRouterReply("commendbook.commendtype.get",
                                 Types({{" 1 ", " 新书推荐 "}, {"7", "畅销"}}));
        sim().sim.setRouterResponder("combook.query", [](const TRecordedRequest& ARequest) {
            return ARequest.value("pageNo") == "1" ? CatalogueReply(kTwoBooks) : CatalogueReply({});
        });
        form = Host<TfrmBookOfRecommend>();
    }
    static QString Types(const QList<QStringList>& ATypes) {
        QString xml = "<commendTypeGetResponse><commendTypes>";
        // The two-argument arg() fills both places in one pass, so a percent sign in a title is
        // not taken for a placeholder. Values go in unescaped and must therefore be valid inside
        // an XML attribute.
        for (const QStringList& type : ATypes)
            xml += QString("<commendType code=\"%1\" title=\"%2\"/>").arg(type[0], type[1]);
        return xml + "</commendTypes></commendTypeGetResponse>";
    }
    TfrmBookOfRecommend* form = nullptr;
};

// Tag 2 marks the selected label and 1 the others. Highlighting the first label does not choose
// its type: until a label is clicked the search sends commendType 0, not the first label's code 1.
TEST_F(RecommendPageTest, TheFirstLabelIsSelectedWhileTheTypeIsStillZero) {
    ASSERT_EQ(form->TypeLabels().size(), 2);
    EXPECT_EQ(form->TypeLabels()[0]->property("Tag").toInt(), 2);
    EXPECT_EQ(form->TypeLabels()[1]->property("Tag").toInt(), 1);
    EXPECT_EQ(form->TypeLabels()[0]->text(), "  新书推荐  ");
    form->btnSearchClick();
    const TRecordedRequest sent = sim().sim.lastRequest();
    EXPECT_EQ(sent.value("commendType"), "0");
    EXPECT_EQ(sent.value("bookType"), "3");
    for (const char* empty : {"keyWord", "isbn", "erpBookCode", "publishCompany", "author",
                              "beginPublishDate", "beginPrice", "comCodeCatalog", "orderBy"})
        EXPECT_EQ(sent.value(empty), "") << empty;
}

TEST_F(RecommendPageTest, AClickedLabelQueriesItsOwnCodeFromPageOne) {
    form->btnSearchClick();
    form->btnNextPageClick();
    // Page 2 is already empty, yet the handler called directly still moves on to page 3; only the
    // button's enabled state holds a user back.
    form->btnNextPageClick();
    ASSERT_EQ(form->Pager().Page(), 3);
    form->TypeLabelClick(form->TypeLabels()[0]);
    const TRecordedRequest sent = sim().sim.lastRequest();
    EXPECT_EQ(sent.value("commendType"), "1"); // the label's code, with its blanks trimmed by the access call
    EXPECT_EQ(sent.value("pageNo"), "1");
    EXPECT_EQ(form->TypeLabels()[0]->property("Tag").toInt(), 2);
    form->TypeLabelClick(form->TypeLabels()[1]);
    EXPECT_EQ(sim().sim.lastRequest().value("commendType"), "7");
    EXPECT_EQ(form->TypeLabels()[0]->property("Tag").toInt(), 1);
}

// Compares a layout known to fit one row with one that must wrap. With three rows, for example,
// the group must be two label heights plus 12 taller than the one-row group.
TEST_F(RecommendPageTest, LabelsThatDoNotFitStartNewRowsAndTheGroupGrowsByOneLabelHeightPlusSixEach) {
    QList<QStringList> types;
    for (int i = 0; i < 3; ++i)
        types << QStringList{QString::number(i + 1), QString("推荐类别%1").arg(i)};
    sim().sim.setRouterReply("commendbook.commendtype.get", Types(types));
    form->LoadTypes();
    const int oneRow = form->grpCommendType->height();
    const int labelHeight = form->TypeLabels()[0]->height();
    EXPECT_EQ(form->TypeLabels()[0]->y(), form->TypeLabels()[2]->y());

    types.clear();
    for (int i = 0; i < 40; ++i)
        types << QStringList{QString::number(i + 1), QString("很长的推荐类别名称%1").arg(i)};
    sim().sim.setRouterReply("commendbook.commendtype.get", Types(types));
    form->LoadTypes();
    int rows = 1;
    // Labels are in reading order, so each step down in y from one label to the next begins a new
    // row.
    for (int i = 1; i < form->TypeLabels().size(); ++i)
        if (form->TypeLabels()[i]->y() > form->TypeLabels()[i - 1]->y())
            ++rows;
    // At least two extra rows are needed to show that the growth repeats for each row and is not a
    // single fixed step.
    ASSERT_GE(rows, 3);
    EXPECT_EQ(form->grpCommendType->height(), oneRow + (rows - 1) * (labelHeight + 6));
    for (QLabel* label : form->TypeLabels())
        EXPECT_LE(label->x() + label->width(), form->grpCommendType->width());
}

// For each move an accepted command is silent and reloads once, while a refused one shows the
// page's own text, not the platform's message, and does not reload.
TEST_F(RecommendPageTest, MovesSendTheirDealTypeWithTheIdsInRowOrderAndReloadOnlyOnSuccess) {
    const struct {
        const char* DealType;
        const char* Failure;
    } moves[] = {{"moveTop", "\r\n所选图书置顶失败！"},
                 {"moveUp", "\r\n所选图书上移失败!"},
                 {"moveDown", "\r\n所选图书下移失败!"},
                 {"moveBottom", "\r\n所选图书置底失败"}};
    form->TypeLabelClick(form->TypeLabels()[1]);
    // Ticked in the order 1, 0 but expected as "B1,B2": the ids follow the rows, not the order of
    // ticking.
    Tick(*form->Books(), {1, 0}); // the first book is moved too, up as well
    for (const auto& move : moves) {
        SCOPED_TRACE(move.DealType);
        sim().sim.setRouterReply("commendbook.update", kCommandAccepted);
        const std::size_t queries = Sent("combook.query").size();
        boxes->Clear();
        form->MoveClick(move.DealType);
        const TRecordedRequest sent = Sent("commendbook.update").back();
        EXPECT_EQ(sent.value("dealType"), move.DealType);
        EXPECT_EQ(sent.value("bookIds"), "B1,B2");
        EXPECT_EQ(sent.value("commendType"), "7");
        EXPECT_TRUE(Texts().isEmpty());
        EXPECT_EQ(Sent("combook.query").size(), queries + 1);
        // The reload brought in the rows anew, so they are ticked again for the refused move. That
        // move does not reload, and its ticks carry over to the next case.
        Tick(*form->Books(), {0, 1});

        sim().sim.setRouterReply("commendbook.update", PlatformSimulator::errorDocument("isv.x", "拒绝"));
        form->MoveClick(move.DealType);
        EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(move.Failure)});
        EXPECT_EQ(Sent("combook.query").size(), queries + 1);
    }
}

// Same steps as the other commands, but a success shows no message of its own: the question is the
// only text. No label was clicked, so the type sent is 0.
TEST_F(RecommendPageTest, CancellingARecommendationAsksFirst) {
    form->btnSearchClick();
    form->btnCancelCommendClick();
    EXPECT_EQ(Texts(), QStringList{"\r\n您没有选择任何图书！"});
    Tick(*form->Books(), {0});
    boxes->Clear();
    answer = [](const TMsgBoxRecord&) { return 7; };
    form->btnCancelCommendClick();
    EXPECT_EQ(Texts(), QStringList{"\r\n  确认取消所选图书推荐类型？"});
    EXPECT_TRUE(Sent("commendbook.delete").empty());
    answer = nullptr;
    sim().sim.setRouterReply("commendbook.delete", kCommandRefused);
    boxes->Clear();
    form->btnCancelCommendClick();
    EXPECT_EQ(Texts(), QStringList({"\r\n  确认取消所选图书推荐类型？", "\r\n所选图书取消推荐失败！"}));
    sim().sim.setRouterReply("commendbook.delete", kCommandAccepted);
    boxes->Clear();
    form->btnCancelCommendClick();
    EXPECT_EQ(Sent("commendbook.delete").back().value("commendType"), "0");
    EXPECT_EQ(Sent("commendbook.delete").back().value("bookIds"), "B1");
    EXPECT_EQ(Texts(), QStringList{"\r\n  确认取消所选图书推荐类型？"});
}

TEST_F(RecommendPageTest, AnEmptyTypeSaysSoAndDisablesTheCommands) {
    sim().sim.setRouterReply("combook.query", CatalogueReply({}));
    // An empty responder takes out the page-dependent one from SetUp, which leaves the fixed empty
    // reply above to answer page 1.
    sim().sim.setRouterResponder("combook.query", {});
    form->btnSearchClick();
    EXPECT_EQ(form->EmptyText(), "对不起，没有查到商家推荐的图书.");
    EXPECT_FALSE(form->btnMoveTop->isEnabled());
    EXPECT_FALSE(form->btnCancelCommend->isEnabled());
    EXPECT_FALSE(form->btnNextPage->isEnabled());
}

class UnderShelfPageTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        if (IsSkipped())
            return;
        // A fixed reply, so each query gets the same two books whatever page it asks for.
        sim().sim.setRouterReply("combook.query", CatalogueReply(kTwoBooks));
        form = Host<TfrmBookUnderShelf>();
    }
    TfrmBookUnderShelf* form = nullptr;
};

// The keyword and the ERP code are typed but must still go out blank: this page's search takes its
// creation dates from the boxes, not those two. Sending them blank differs from leaving them out,
// hence has().
TEST_F(UnderShelfPageTest, ASearchAsksForBooksOffSaleByTheirCreationDates) {
    form->edtKeyWord->setText("typed");
    form->edtErpBookCode->setText("E1");
    form->edtCreateBegin->setText("2024-01-01");
    form->edtCreateEnd->setText("2024-01-31");
    form->btnSearchClick();
    const TRecordedRequest sent = sim().sim.lastRequest();
    EXPECT_EQ(sent.value("bookType"), "2");
    for (const char* empty : {"keyWord", "erpBookCode", "orderBy", "commendType"}) {
        EXPECT_TRUE(sent.has(empty)) << empty;
        EXPECT_EQ(sent.value(empty), "") << empty;
    }
    EXPECT_EQ(sent.value("beginCreateTime"), "20240101");
    EXPECT_EQ(sent.value("endCreateTime"), "20240131");
    EXPECT_TRUE(form->btnUpShelf->isEnabled());
}

// The two commands end differently: putting back on sale reports success and reloads, deleting
// only reloads. The query count goes 1, 2, 3.
TEST_F(UnderShelfPageTest, PuttingBackOnSaleReportsThenReloadsAndADeleteReloadsSilently) {
    form->btnSearchClick();
    Tick(*form->Books(), {0});
    sim().sim.setRouterReply("combook.shelf", kCommandAccepted);
    sim().sim.setRouterReply("combook.delete", kCommandAccepted);
    boxes->Clear();
    form->btnUpShelfClick();
    EXPECT_EQ(Texts(), QStringList({"\r\n  确认上架所选图书？", "\r\n所选图书上架成功。"}));
    EXPECT_EQ(Sent("combook.query").size(), 2u);
    // The comparison yields true or false, so greater than 0 means true: the last request is the
    // reload, sent after the shelf command.
    EXPECT_GT(sim().sim.requests().back().RouterMethod == "combook.query", 0);

    Tick(*form->Books(), {1});
    boxes->Clear();
    form->btnDeleteClick();
    EXPECT_EQ(Sent("combook.delete").back().value("bookIds"), "B2");
    EXPECT_EQ(Texts(), QStringList{"\r\n  确认删除所选图书？"});
    EXPECT_EQ(Sent("combook.query").size(), 3u);
}

TEST_F(UnderShelfPageTest, NoAnswerFromThePlatformIsReported) {
    FInternetState = false;
    form->btnSearchClick();
    // Restored before the checks, so that only this one search runs without a connection.
    FInternetState = true;
    EXPECT_EQ(Texts(), QStringList{"\r\n查询商家的下架图书失败！"});
    EXPECT_FALSE(form->btnUpShelf->isEnabled());
    EXPECT_EQ(form->EmptyText(), "对不起，没有查到商家下架的图书.");
}

// Creates the chooser without a page and without showing it, so the ids and LoadTypes(), which a
// caller would otherwise see to, are handled here.
class CommendTypeChooserTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        if (IsSkipped())
            return;
        QString xml = "<commendTypeGetResponse><commendTypes>";
        // Five codes, one more than a row of four holds, so the layout has to wrap. Both %1 places
        // take the same code.
        for (const char* code : {"1", "3", "8", "9", "12"})
            xml += QString("<commendType code=\"%1\" title=\"类型%1\"/>").arg(code);
        sim().sim.setRouterReply("commendbook.commendtype.get",
                                 xml + "</commendTypes></commendTypeGetResponse>");
        chooser = NewForm<TfrmCommendTypeShow>(nullptr);
        chooser->BookIds = "B1,B2";
        chooser->LoadTypes();
    }
    TFormPtr<TfrmCommendTypeShow> chooser;
};

TEST_F(CommendTypeChooserTest, FiveTypesLayOutAsFourBoxesAndOneOnTheNextRow) {
    ASSERT_EQ(chooser->Boxes().size(), 5);
    // Hides the fixture's message recorder of the same name for the rest of this test. The boxes
    // here are the check boxes, 2 pixels apart both ways; at a height of 20 the fifth would sit at
    // y 32.
    const auto& boxes = chooser->Boxes();
    EXPECT_EQ(boxes[0]->pos(), QPoint(15, 10));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(boxes[i]->pos(), QPoint(boxes[i - 1]->x() + boxes[i - 1]->width() + 2, 10));
    EXPECT_EQ(boxes[4]->pos(), QPoint(15, 10 + boxes[3]->height() + 2));
    EXPECT_EQ(sim().sim.lastRequest().HttpMethod, "POST");
    EXPECT_EQ(sim().sim.lastRequest().value("supplierId"), LogInInfo.companyId);
}

TEST_F(CommendTypeChooserTest, TheTickedTypesGoLaterFirstWithAFinalCommaAndSuccessCloses) {
    chooser->btnOKClick();
    EXPECT_EQ(Texts(), QStringList{"\r\n您没有选择任何推荐类型！"});
    EXPECT_TRUE(Sent("commendbook.add").empty());

    for (int i : {0, 1, 2})
        chooser->Boxes()[i]->setChecked(true);
    // Built from the last box back to the first: ticking codes 1, 3 and 8 gives "8,3,1,", with a
    // comma after the final code as well.
    EXPECT_EQ(chooser->ChosenTypes(), "8,3,1,");
    sim().sim.setRouterReply("commendbook.add", kCommandRefused);
    boxes->Clear();
    chooser->btnOKClick();
    EXPECT_TRUE(Texts().isEmpty());
    // A refused command is silent and leaves the result at 0. Only success sets 6, the result on
    // which the published page reloads.
    EXPECT_EQ(chooser->result(), 0);

    sim().sim.setRouterReply("commendbook.add", kCommandAccepted);
    chooser->btnOKClick();
    const TRecordedRequest sent = Sent("commendbook.add").back();
    EXPECT_EQ(sent.value("commendTypes"), "8,3,1,");
    EXPECT_EQ(sent.value("bookIds"), "B1,B2");
    EXPECT_EQ(Texts(), QStringList{"\r\n推荐成功。"});
    EXPECT_EQ(chooser->result(), 6);
}

} // namespace
} // namespace tessaro::test
