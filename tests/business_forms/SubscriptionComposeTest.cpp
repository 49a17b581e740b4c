/*
 * Checks the path by which a subscription sheet is put together: books are ticked in a paged
 * search, the sheet detail takes the ticked books and the chosen clients, and sending uploads
 * them. The rules that need no window come first, then the check-box container, the book
 * selection, the detail dialog and the client picker. The window tests script a simulated platform
 * and judge the forms by their widgets, the message boxes shown and the requests recorded. A reply
 * that a window needs while opening must therefore be set before that window is opened. Nested
 * dialogs are driven by steps handed to WithDialog ahead of the click that opens them.
 */
#include "SubscriptionComposeFixture.h"
#include "TestData.h"
#include "account/SelectLbl.h"
#include "catalogue/BookEditAcessUtils.h"
#include "grid/QVGrid.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "pickers/Qvselectshowcontrol.h"
#include "subscription/ZDComposeRules.h"
#include "subscription/fmAddZD.h"
#include "subscription/fmSelectClientByNetEx.h"
#include "subscription/fmSendZDDetail.h"
#include "uMsgUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// ---- rules without a window ----

TEST(SubscriptionRules, PageButtonsFollowThePageAndThePageCount) {
    using B = TPageBarRules::TButtons;
    // The three flags stand for prior page, next page and jump, in that order. Page 1 of 2 gives
    // no prior but next and jump, and page 5 of 5 gives prior and jump but no next. Page 3 of 2
    // lies past the end and must behave like a last page, so that the user can still go back.
    const struct {
        int page, count;
        B buttons;
    } cases[] = {
        {1, 0, {false, false, false}}, {1, 1, {false, false, false}}, {1, 2, {false, true, true}},
        {2, 5, {true, true, true}},    {5, 5, {true, false, true}},   {3, 2, {true, false, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPageBarRules::Buttons(c.page, c.count), c.buttons) << c.page << '/' << c.count;
}

// The limit of 5 is inclusive and surrounding blanks are ignored, so " 5 " is accepted as page 5
// while "6" is refused. An empty refusal text means that the jump is allowed.
TEST(SubscriptionRules, AJumpIsCheckedAgainstTheShownPageCount) {
    const struct {
        const char* typed;
        const char* refusal;
        int page;
    } cases[] = {{"0", "请输入大于0的跳转页数！", 7},
                 {"abc", "请输入大于0的跳转页数！", 7},
                 {"-1", "请输入大于0的跳转页数！", 7},
                 {"6", "当前页数不能超过 5页。", 7},
                 {" 5 ", "", 5},
                 {"1", "", 1}};
    for (const auto& c : cases) {
        // The start value 7 is none of the typed pages, so finding it again after a refusal proves
        // that CheckJump left the output alone.
        int page = 7;
        EXPECT_EQ(TPageBarRules::CheckJump(QString::fromUtf8(c.typed), 5, page), QString::fromUtf8(c.refusal))
            << c.typed;
        EXPECT_EQ(page, c.page) << c.typed;
    }
}

TEST(SubscriptionRules, TheDefaultTitleWritesTheDateWithoutLeadingZeros) {
    EXPECT_EQ(TSendZDDetailRules::DefaultTitle("ABC", QDate(2024, 3, 5)), "ABC_2024年3月5日");
    EXPECT_EQ(TSendZDDetailRules::DefaultTitle("甲", QDate(2023, 12, 31)), "甲_2023年12月31日");
}

TEST(SubscriptionRules, TheTargetCodeCarriesTheChosenClientsOnly) {
    // The client text starts as "old" to show that addressing all clients clears it instead of
    // leaving a former choice behind.
    QString type, clients = "old";
    EXPECT_TRUE(TSendZDDetailRules::Target(true, {"P1"}, type, clients));
    EXPECT_EQ(type, "1");
    EXPECT_EQ(clients, "");
    EXPECT_TRUE(TSendZDDetailRules::Target(false, {"P1", "P2"}, type, clients));
    EXPECT_EQ(type, "4");
    EXPECT_EQ(clients, "P1,P2");
    // Chosen clients with an empty list is the one combination refused here. Sending relies on
    // this result to ask for a client first.
    EXPECT_FALSE(TSendZDDetailRules::Target(false, {}, type, clients));
}

// Each sent entry is a supplier, a semicolon and a flag that may be empty. An entry of another
// supplier alone gives state "1", and an entry of S1 gives "2". The flag of S1 sets the close
// value: "0" gives 1, "1" gives 2 and an empty flag gives 0. With "S1;0" then "S9;1" the result
// stays at "2" and 1, because the S9 entry must not overwrite what S1 decided.
TEST(SubscriptionRules, TheOrdersSentDecideTheSheetStateWhateverTheirOrder) {
    const struct {
        QStringList sent;
        QString before, state;
        int close;
    } cases[] = {
        {{}, "", "", 0},
        {{"S9;"}, "", "1", 0},
        {{"S1;0"}, "", "2", 1},
        {{"S1;1"}, "", "2", 2},
        {{"S1;0", "S9;1"}, "", "2", 1}, // a later page of another supplier does not undo it
        {{"S9;", "S1;"}, "", "2", 0},
    };
    for (const auto& c : cases) {
        QString state = c.before;
        int close = 0;
        ZDResultState(c.sent, "S1", state, close);
        EXPECT_EQ(state, c.state) << c.sent.join('|').toStdString();
        EXPECT_EQ(close, c.close) << c.sent.join('|').toStdString();
    }
}

// ---- the check-box container ----

class CheckBoxContainerTest : public ::testing::Test {
protected:
    // The container is given the address of the scroll area, so box must stay declared before
    // container. Members are built in declaration order and destroyed in reverse, which keeps the
    // area alive for as long as the container.
    CheckBoxContainerTest() : container(&box, 0) {
        box.resize(400, 200);
        clients.AddField("company_id", FieldType::String, 20);
        clients.AddField("company_Name", FieldType::String, 50);
    }
    // Stands for one search result arriving: the rows are replaced, the old check boxes go, and
    // new ones are built from the rows. The remembered ids and names have to outlive
    // DeleteContainer, since the tests set them before calling this.
    void List(const QList<QStringList>& ARows) {
        clients.EmptyDataSet();
        for (const QStringList& row : ARows)
            clients.AppendRecord({row[0], row[1]});
        container.DeleteContainer();
        container.CreateContainer(clients, "company_id", "company_Name");
    }
    QScrollArea box;
    Dataset clients;
    TMangerSelectCheckBoxContainer container;
};

// Twenty clients are remembered but the search lists only three of them plus the unknown X1. The
// result must join the ticks on screen with the remembered clients that have no check box at the
// moment.
TEST_F(CheckBoxContainerTest, TickedClientsThatASearchDoesNotListAreKeptWithTheirNames) {
    QStringList ids, names;
    for (int i = 1; i <= 20; ++i) {
        ids << QString("P%1").arg(i);
        names << QString("书店%1").arg(i);
    }
    container.SetCheckIDStr(ids.join(','));
    container.SetCheckNameStr(names.join(','));
    List({{"P2", "书店2"}, {"P5", "书店5"}, {"P7", "书店7"}, {"X1", "新客户"}});
    ASSERT_EQ(container.CheckBoxes().size(), 4u);
    EXPECT_TRUE(container.FindByID("P5")->isChecked());
    EXPECT_FALSE(container.FindByID("X1")->isChecked());
    container.FindByID("X1")->setChecked(true);
    QStringList gotIds, gotNames;
    container.GetCheckIDStr(gotIds, gotNames);
    // The 20 remembered clients plus the newly ticked X1 make 21. Ids and names are separate lists
    // matched by index, so both sizes are asserted before the loop reads them in step.
    ASSERT_EQ(gotIds.size(), 21);
    ASSERT_EQ(gotNames.size(), 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(gotNames[i], gotIds[i] == "X1" ? "新客户" : "书店" + gotIds[i].mid(1));

    container.FindByID("P5")->setChecked(false);
    // CheckAll reaches the listed clients only. Clearing P2, P5, P7 and X1 leaves the 17
    // remembered clients that the search did not list.
    container.CheckAll(false);
    QString idText, nameText;
    container.GetCheckIDStr(idText, nameText);
    EXPECT_EQ(idText.split(',').size(), 17);
    EXPECT_FALSE(idText.split(',').contains("P7"));
    EXPECT_FALSE(idText.split(',').contains("X1"));
    container.CheckAll(true);
    container.GetCheckIDStr(idText, nameText);
    // Clients ticked again are added behind the 17 kept ones in the order of the listing, not at
    // their former places.
    EXPECT_TRUE(idText.endsWith("P2,P5,P7,X1"));
}

// ---- the book selection ----

QString PagedCatalogue(const TRecordedRequest& ARequest) {
    // The page number is written into every id, so a test can tell from which page a book came:
    // the second book of page 3 is P3B2. Only two books are returned per page, although the total
    // claims 85, which at 17 a page makes 5 pages.
    const QString page = ARequest.value("pageNo");
    QString xml = "<combookQueryResponse totalResult=\"85\"><combooks>";
    for (int i = 1; i <= 2; ++i)
        xml += QString("<combook bookId=\"P%1B%2\" bookName=\"第%1页书%2\" price=\"1250\" isbn=\"978%1%2\" "
                       "commendTypes=\"%3\" imageUrl=\"\"/>")
                   .arg(page)
                   .arg(i)
                   .arg(i == 1 ? "0,14" : "3");
    return xml + "</combooks></combookQueryResponse>";
}

class AddZDTest : public SubscriptionTest {
protected:
    void SetUp() override {
        SubscriptionTest::SetUp();
        // A skip in the base SetUp does not end this function by itself, so it has to return here
        // before using what the base prepares.
        if (IsSkipped())
            return;
        // The responder has to be in place before the form is hosted, because the form runs its
        // first search while opening.
        sim().sim.setRouterResponder("combook.query", PagedCatalogue);
        tabs->insertTab(0, new QWidget(), QStringLiteral("发送的征订单"));
        // Starting on tab 1 makes the return to the list visible: a sent sheet moves the index to
        // 0, an abandoned one leaves it at 1.
        tabs->setCurrentIndex(1);
        form = Host<TfrmAddZD>();
    }
    std::vector<TRecordedRequest> Queries() const { return Sent("combook.query"); }
    // Goes through the page box and its button handler, so the checks on a typed page apply here
    // as well. A refused page sends no query.
    void Jump(int APage) {
        form->edtPage->setText(QString::number(APage));
        form->btnOkClick();
    }
    // Reads the rows of the shown page only. Books ticked on other pages are found in Selection(),
    // not here.
    QStringList Ticked() {
        QStringList ids;
        Dataset& books = *form->Books();
        for (int row = 0; row < books.RecordCount(); ++row)
            if (books.ValueAt(row, books.FieldIndex("IsLoadDown")).toBool())
                ids << books.ValueAt(row, books.FieldIndex("BOOK_ID")).toString();
        return ids;
    }
    TfrmAddZD* form = nullptr;
};

TEST_F(AddZDTest, TheFirstSearchAsksTheOwnBooksOnSaleAndShowsThePlatformsSortKey) {
    const auto queries = Queries();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].value("bookType"), "1");
    EXPECT_EQ(queries[0].value("pageSize"), "17");
    EXPECT_EQ(queries[0].value("pageNo"), "1");
    // The parameter must be present and empty. The initial order is left to the platform, while
    // the form already shows the creation-time key as the active one.
    EXPECT_TRUE(queries[0].has("orderBy"));
    EXPECT_EQ(queries[0].value("orderBy"), "");
    EXPECT_EQ(queries[0].value("keyWord"), "");
    EXPECT_EQ(form->SortKey(), "erpCreateTimeDesc");
    EXPECT_EQ(form->SortButton(TBookSortKeys::sbCreateTime)->property("ImgType").toInt(), itCreateTimedescF);
    EXPECT_EQ(form->lblPageNo->text(), "1");
    EXPECT_EQ(form->lblTotalPage->text(), "5");
    EXPECT_FALSE(form->btnPriorPage->isEnabled());
    EXPECT_TRUE(form->btnNextPage->isEnabled());
    EXPECT_TRUE(form->btnOk->isEnabled());
    // "全部类型" then the platform's types, the first one chosen.
    ASSERT_EQ(form->TypeLabels().size(), 3u);
    EXPECT_EQ(form->TypeLabels()[0]->text(), " 全部类型 ");
    EXPECT_EQ(form->TypeLabels()[1]->objectName(), "Label1");
    EXPECT_EQ(form->TypeLabels()[2]->text(), " 畅销 ");
    // Badges: "0" and "14" on the first book, a recommend badge on the second.
    EXPECT_EQ(form->GridImgCount(), 3);
}

// The ticks are a field of the page's rows, which each query replaces, while the selection lasts
// across pages. Two books on page 1 and one on page 3 make a count of 3, and the return to page 1
// must restore its ticks from the selection.
TEST_F(AddZDTest, TicksSurviveAVisitToAnotherPageAndTheCountCountsEveryTickedBook) {
    Tick(*form->Books(), {0, 1});
    EXPECT_EQ(form->lblSelectCount->text(), "2");
    Jump(3);
    EXPECT_EQ(Queries().back().value("pageNo"), "3");
    EXPECT_EQ(form->lblPageNo->text(), "3");
    EXPECT_EQ(form->edtPage->text(), "");
    EXPECT_TRUE(Ticked().isEmpty());
    Tick(*form->Books(), {1});
    EXPECT_EQ(form->lblSelectCount->text(), "3");
    Jump(1);
    EXPECT_EQ(Ticked(), (QStringList{"P1B1", "P1B2"}));
    EXPECT_EQ(form->lblSelectCount->text(), "3");
    EXPECT_EQ(ColumnValues(form->Selection(), "BOOK_ID"), (QStringList{"P1B1", "P1B2", "P3B2"}));
    EXPECT_EQ(ColumnValues(form->Selection(), "BOOK_NAME"),
              (QStringList{"第1页书1", "第1页书2", "第3页书2"}));

    // Unticking takes the book out; "全选" ticks the whole page once.
    form->Books()->SetRecNo(1);
    // The untick is made through the dataset as an edit and a post, and the count has to follow
    // from it. Three selected books become two, with the one from page 3 untouched.
    form->Books()->Edit();
    form->Books()->FieldByName("IsLoadDown").SetAsBoolean(false);
    form->Books()->Post();
    EXPECT_EQ(form->lblSelectCount->text(), "2");
    form->chkbxCheckAll->setChecked(true);
    form->chkbxCheckAllClick();
    // The second call would show up as doubled books if ticking a page added without looking: the
    // count must stay at P1B1, P1B2 and P3B2.
    form->chkbxCheckAllClick();
    EXPECT_EQ(form->lblSelectCount->text(), "3");
}

TEST_F(AddZDTest, JumpsOutsideThePagesAreRefusedAndTheLastPageEndsNext) {
    for (const char* typed : {"0", "6"}) {
        form->edtPage->setText(typed);
        form->btnOkClick();
    }
    EXPECT_EQ(Texts(), (QStringList{"请输入大于0的跳转页数！", "当前页数不能超过 5页。"}));
    // The one query is the search made on opening, so neither refused jump reached the platform.
    EXPECT_EQ(Queries().size(), 1u);
    Jump(5);
    EXPECT_FALSE(form->btnNextPage->isEnabled());
    EXPECT_TRUE(form->btnPriorPage->isEnabled());
    form->btnPrePageClick();
    EXPECT_EQ(Queries().back().value("pageNo"), "4");
    EXPECT_TRUE(form->btnNextPage->isEnabled());
}

// Choosing another type keeps the page number, unlike choosing another sort order, which goes back
// to page 1. The first label stands for all types and sends an empty commendType.
TEST_F(AddZDTest, ATypeClickAsksForTheSamePageOfTheNewSelection) {
    Jump(3);
    const std::size_t before = Queries().size();
    form->LabelComClick(2);
    ASSERT_EQ(Queries().size(), before + 1);
    EXPECT_EQ(Queries().back().value("pageNo"), "3");
    EXPECT_EQ(Queries().back().value("commendType"), "2");
    EXPECT_EQ(form->lblPageNo->text(), "3");
    form->LabelComClick(1); // padded by the platform
    EXPECT_EQ(Queries().back().value("commendType"), "1");
    form->LabelComClick(0);
    EXPECT_EQ(Queries().back().value("commendType"), "");
    EXPECT_EQ(Queries().back().value("pageNo"), "3");
}

// Page 3 is asked for first and comes back without books, while the total of 20 at 17 a page says
// there are only two pages. The form then asks again for page 1 of the same type, which makes two
// queries for one click.
TEST_F(AddZDTest, ATypeWhoseBooksEndBeforeTheShownPageShowsItsFirstPage) {
    // Type "2" has 20 books (two pages); the other types keep the 85 of the fixture.
    sim().sim.setRouterResponder("combook.query", [](const TRecordedRequest& ARequest) {
        if (ARequest.value("commendType") != "2")
            return PagedCatalogue(ARequest);
        const int page = ARequest.value("pageNo").toInt();
        QString xml = "<combookQueryResponse totalResult=\"20\"><combooks>";
        // Past the second page the reply has no books but still reports the total, which is what
        // tells an overshot page from a type without books.
        if (page <= 2)
            xml += QString("<combook bookId=\"T%1\" bookName=\"畅销书%1\" price=\"1250\" isbn=\"9787%1\" "
                           "commendTypes=\"3\" imageUrl=\"\"/>")
                       .arg(page);
        return xml + "</combooks></combookQueryResponse>";
    });
    Jump(3);
    const std::size_t before = Queries().size();
    form->LabelComClick(2);
    const auto queries = Queries();
    ASSERT_EQ(queries.size(), before + 2);
    EXPECT_EQ(queries[before].value("pageNo"), "3");
    EXPECT_EQ(queries[before + 1].value("pageNo"), "1");
    EXPECT_EQ(queries[before + 1].value("commendType"), "2");
    ASSERT_EQ(form->Books()->RecordCount(), 1);
    EXPECT_EQ(form->Books()->FieldByName("BOOK_ID").AsString(), "T1");
    EXPECT_EQ(form->lblPageNo->text(), "1");
    EXPECT_EQ(form->lblTotalPage->text(), "2");
    EXPECT_FALSE(form->btnPriorPage->isEnabled());
    EXPECT_TRUE(form->btnNextPage->isEnabled());
}

// The first click on the price sorts upwards, the next one downwards and the third upwards again.
// Each starts at page 1, even though page 3 was shown before.
TEST_F(AddZDTest, ASortClickLoadsPageOneAndTheBarShowsIt) {
    Jump(3);
    const QString keys[] = {"price", "priceDesc", "price"};
    for (const QString& key : keys) {
        form->SortClick(TBookSortKeys::sbPrice);
        EXPECT_EQ(Queries().back().value("orderBy"), key);
        EXPECT_EQ(Queries().back().value("pageNo"), "1");
        EXPECT_EQ(form->lblPageNo->text(), "1");
    }
    // On opening this button had the image itCreateTimedescF; once the price is the active key it
    // must fall back to the plain one.
    EXPECT_EQ(form->SortButton(TBookSortKeys::sbCreateTime)->property("ImgType").toInt(), itCreateTimedesc);
}

TEST_F(AddZDTest, AnEmptyResultSaysSoAndDisablesTheSortButtons) {
    sim().sim.setRouterResponder("combook.query", [](const TRecordedRequest&) {
        return QStringLiteral("<combookQueryResponse totalResult=\"0\"><combooks/></combookQueryResponse>");
    });
    // A negative price is dropped: the box is emptied and the request carries an empty beginPrice.
    // The valid upper bound is still sent, written with two decimals, so 12.5 becomes 12.50.
    form->edtPriceBegin->setText("-5");
    form->edtPriceEnd->setText("12.5");
    form->btnSearchBookClick();
    EXPECT_EQ(Queries().back().value("beginPrice"), "");
    EXPECT_EQ(Queries().back().value("endPrice"), "12.50");
    EXPECT_EQ(form->edtPriceBegin->text(), "");
    EXPECT_EQ(form->EmptyText(), "对不起，没有查找任何图书。");
    EXPECT_FALSE(form->SortButton(TBookSortKeys::sbPrice)->isEnabled());
    // With no books both the page and the page count read 0, so the bar does not claim a first
    // page, and the jump button is off as well.
    EXPECT_EQ(form->lblPageNo->text(), "0");
    EXPECT_EQ(form->lblTotalPage->text(), "0");
    EXPECT_FALSE(form->btnOk->isEnabled());
}

TEST_F(AddZDTest, NothingTickedRefusesTheDetail) {
    form->btnZDSelectBookClick();
    ASSERT_EQ(boxes->Records().size(), 1u);
    EXPECT_EQ(boxes->Records()[0].Text, "请选择需要征订的图书。");
    EXPECT_EQ(boxes->Records()[0].Icon, itIcoQues);
    EXPECT_EQ(frmSendZDDetail, nullptr);
}

TEST_F(AddZDTest, LinesDeletedInTheDetailAreUntickedWhenItIsLeftWithoutSending) {
    Tick(*form->Books(), {0, 1});
    WithDialog<TfrmSendZDDetail>([](TfrmSendZDDetail& ADetail) {
        EXPECT_EQ(ADetail.Mode, 0);
        EXPECT_EQ(ADetail.Books()->RecordCount(), 2);
        ADetail.DeleteLine(0);
        ADetail.reject();
    });
    form->btnZDSelectBookClick();
    EXPECT_EQ(Ticked(), QStringList{"P1B2"});
    EXPECT_EQ(form->lblSelectCount->text(), "1");
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(Sent("aforder.upload").empty());
}

TEST_F(AddZDTest, ASentSheetEmptiesTheSelectionReturnsToTheListAndReloadsIt) {
    Tick(*form->Books(), {0, 1});
    // The steps are registered before the click that opens the dialog. The checks after the click
    // count on the dialog being closed by then.
    WithDialog<TfrmSendZDDetail>([](TfrmSendZDDetail& ADetail) { ADetail.btnSendZDNowClick(); });
    form->btnZDSelectBookClick();
    const auto uploads = Sent("aforder.upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].value("bookIds"), "P1B1,P1B2");
    EXPECT_EQ(uploads[0].value("clientType"), "1");
    EXPECT_TRUE(form->Selection().IsEmpty());
    EXPECT_TRUE(Ticked().isEmpty());
    EXPECT_EQ(form->lblSelectCount->text(), "0");
    EXPECT_EQ(tabs->currentIndex(), 0);
    const auto sent = recorder->Entries();
    // Exactly one refresh message must go to the list form; a second one would mean that the list
    // is reloaded twice.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Form, "frmSendZD");
    EXPECT_EQ(sent[0].Message.Msg, WM_REFRESH_DATA);
    EXPECT_EQ(sent[0].Message.WParam, 0);
    EXPECT_EQ(sent[0].Message.LText, "0");
}

// ---- the sheet detail ----

class SendZDDetailTest : public SubscriptionTest {
protected:
    // Mode 0 starts a new sheet, 1 copies a sent one and 3 shows one. The old title, message and
    // number are handed over in every mode, so a test can see which of them the mode takes over.
    // They are set before show(), as the dialog loads its content from there on. ABooks is passed
    // as a plain pointer and must outlive the dialog.
    TFormPtr<TfrmSendZDDetail> Open(int AMode, Dataset* ABooks = nullptr) {
        auto detail = NewForm<TfrmSendZDDetail>(nullptr, QVariant(QStringLiteral("0")));
        detail->Mode = AMode;
        detail->BookData = ABooks;
        detail->AforderTitle = "旧标题";
        detail->Postscript = "旧留言";
        detail->AforderId = "A7";
        detail->AforderNo = "ZD-OLD";
        detail->show();
        Pump(250);
        return detail;
    }
    std::unique_ptr<Dataset> Selection(const QStringList& AIds) {
        std::unique_ptr<Dataset> page, selection;
        // The call sets up two datasets, the page and the selection. Only the selection is needed
        // here, and the page is released on return.
        BookEditAccess->InitDSBookQuery(page, selection);
        for (const QString& id : AIds) {
            selection->Append();
            selection->FieldByName("BOOK_ID").SetAsString(id);
            selection->FieldByName("BOOK_NAME").SetAsString("书" + id);
            selection->FieldByName("PRICE").SetAsFloat(12.5);
            selection->Post();
        }
        return selection;
    }
    void SheetItems(const QString& AType, const QString& AIds, const QString& ANames) {
        // The three values are filled in by one arg() call, so a percent sign inside an id or a
        // name is not taken for another placeholder.
        sim().sim.setRouterReply(
            "sendaforder.get",
            QString(
                "<aforderGetResponse><aforder clientType=\"%1\" clientIds=\"%2\" clientNames=\"%3\">"
                "<aforderItems><aforderItem itemId=\"I1\" bookId=\"B1\" bookName=\"红楼梦\" price=\"2550\"/>"
                "<aforderItem itemId=\"I2\" bookId=\"B2\" bookName=\"呐喊\" price=\"1000\"/>"
                "</aforderItems></aforder></aforderGetResponse>")
                .arg(AType, AIds, ANames));
    }
    QStringList Chips(TfrmSendZDDetail& ADetail) {
        QStringList names;
        for (const TSelectLbl* chip : ADetail.ClientBox()->Chips())
            names << chip->PartnerName();
        return names;
    }
};

TEST_F(SendZDDetailTest, EachNewSheetDrawsItsNumberAndTakesTheServerDateInItsTitle) {
    // The server's day is put a day away from this machine's, so the title shows which clock it read.
    const bool morning = QDateTime::currentDateTimeUtc().time().hour() < 12;
    // These zone names count with the opposite sign: Etc/GMT+12 lies 12 hours behind UTC and
    // Etc/GMT-14 lies 14 hours ahead. At 09:00 UTC the first gives 21:00 of the day before, and at
    // 15:00 UTC the second gives 05:00 of the day after.
    DBAccess->ExcSql(morning ? "SET TIME ZONE 'Etc/GMT+12'" : "SET TIME ZONE 'Etc/GMT-14'", {});
    const QDate server = GetServerDate().toQDateTime().date();
    // The title check below can tell the two clocks apart only if their days differ, so that
    // premise is checked first.
    EXPECT_NE(server, QDate::currentDate());
    auto books = Selection({"B1"});
    auto first = Open(0, books.get());
    auto second = Open(0, books.get());
    EXPECT_EQ(first->cxlblZDTableNo->text(), "ZD1");
    EXPECT_EQ(second->cxlblZDTableNo->text(), "ZD2");
    EXPECT_EQ(first->cxedtTitle->text(), TSendZDDetailRules::DefaultTitle("ABC", server));
    // The zone was changed for the database session and would stay so for later statements on it.
    // An ASSERT between the change and this reset could return early and leave it shifted, which
    // is why only EXPECT checks stand there.
    DBAccess->ExcSql("RESET TIME ZONE", {});
    EXPECT_EQ(first->cxmMemo->toPlainText(), "");
    EXPECT_TRUE(first->rbAllClient->isChecked());
    EXPECT_FALSE(first->btnAddZDBook->isHidden());
    EXPECT_TRUE(first->scrClient->isHidden());
}

// Having no client is refused in both ways it can come about: none was ever chosen, or every label
// was closed again. Nothing may be uploaded in either case.
TEST_F(SendZDDetailTest, ChosenClientsAreNeededAndClosingEveryLabelEmptiesThem) {
    auto books = Selection({"B1"});
    auto detail = Open(0, books.get());
    detail->rbClients->click();
    EXPECT_EQ(detail->cxlblMsg->text(), "发送客户：");
    EXPECT_FALSE(detail->btnSelectClient->isHidden());
    detail->btnSendZDNowClick();
    EXPECT_EQ(Texts(), QStringList{"请选择要发送的客户。"});
    EXPECT_EQ(boxes->Records()[0].Icon, itIcoExcl);

    detail->SetClientType("4", "P1,P2", "新华书店,博库书城");
    EXPECT_EQ(Chips(*detail), (QStringList{"新华书店", "博库书城"}));
    for (TSelectLbl* chip : detail->ClientBox()->Chips()) {
        QTest::mouseClick(chip->imgClose, Qt::LeftButton);
        Pump(50);
    }
    // Closing a label has to remove the id together with its name, since the two lists belong
    // together by position.
    EXPECT_TRUE(detail->ClientIds().isEmpty());
    EXPECT_TRUE(detail->ClientNames().isEmpty());
    detail->btnSendZDNowClick();
    EXPECT_EQ(Texts().last(), "请选择要发送的客户。");
    EXPECT_TRUE(Sent("aforder.upload").empty());
}

TEST_F(SendZDDetailTest, DeletingEveryLineStillSendsAndAFailureKeepsTheDialogOpen) {
    auto books = Selection({"B1", "B2"});
    auto detail = Open(0, books.get());
    // The last line goes first, so that the index of the remaining line does not move.
    detail->DeleteLine(1);
    detail->DeleteLine(0);
    EXPECT_TRUE(detail->LinesDeleted());
    EXPECT_TRUE(books->IsEmpty());
    EXPECT_EQ(Texts(), (QStringList{"确定删除。", "确定删除。"}));
    sim().sim.setRouterReply("aforder.upload", PlatformSimulator::errorDocument("40", "失败"));
    // Both deletions put up a confirmation. Clearing the records leaves only the boxes that the
    // sending itself shows.
    boxes->Clear();
    detail->btnSendZDNowClick();
    const auto uploads = Sent("aforder.upload");
    ASSERT_EQ(uploads.size(), 1u);
    // A sheet without lines still sends bookIds, with an empty value, rather than leaving the
    // parameter out.
    EXPECT_TRUE(uploads[0].has("bookIds"));
    EXPECT_EQ(uploads[0].value("bookIds"), "");
    EXPECT_EQ(Texts().last(), "发送失败。");
    EXPECT_EQ(boxes->Records().back().Icon, itIcoOk);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_FALSE(detail->Sent());
}

// A copy takes over the lines, the message and the clients of the old sheet but draws a new number
// and gets a new title. Its books come from the platform by the old sheet's id, so no dataset is
// passed to Open.
TEST_F(SendZDDetailTest, ACopiedSheetKeepsItsLinesMessageAndClientsAndSendsTypedTextsWhole) {
    SheetItems("4", "P1,P2", "新华书店,博库书城");
    auto detail = Open(1);
    EXPECT_EQ(Sent("sendaforder.get").front().value("aforderId"), "A7");
    EXPECT_EQ(detail->cxlblZDTableNo->text(), "ZD1");
    EXPECT_EQ(detail->cxmMemo->toPlainText(), "旧留言");
    EXPECT_NE(detail->cxedtTitle->text(), "旧标题");
    EXPECT_TRUE(detail->btnAddZDBook->isHidden());
    EXPECT_TRUE(detail->rbClients->isChecked());
    EXPECT_EQ(Chips(*detail), (QStringList{"新华书店", "博库书城"}));
    EXPECT_EQ(detail->Books()->RecordCount(), 2);

    // The semicolon, the equals sign and the line break would split the values if the texts
    // travelled in a delimited parameter list. The clients=X in the title must not replace the
    // real clients P1,P2 either.
    detail->cxedtTitle->setText("a;clients=X");
    detail->cxmMemo->setPlainText("第一行\n第二行=2");
    detail->btnSendZDNowClick();
    const auto uploads = Sent("aforder.upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].value("aforderTitle"), "a;clients=X");
    EXPECT_EQ(uploads[0].value("postscript"), "第一行\n第二行=2");
    EXPECT_EQ(uploads[0].value("clientType"), "4");
    EXPECT_EQ(uploads[0].value("clients"), "P1,P2");
    EXPECT_EQ(uploads[0].value("bookIds"), "B1,B2");
    EXPECT_EQ(uploads[0].value("aforderNo"), "ZD1");
    EXPECT_EQ(Texts().last(), "发送成功。");
    EXPECT_TRUE(detail->Sent());
    EXPECT_EQ(detail->result(), 6);
}

// The viewed sheet shows its old number, title and message, and every way to change it is disabled
// or hidden.
TEST_F(SendZDDetailTest, AViewedSheetIsReadOnly) {
    const struct {
        const char* type;
        bool chosen;
    } cases[] = {{"4", true}, {"3", false}, {"1", false}};
    for (const auto& c : cases) {
        // The reply names client P1 for every type, so the cases show that the type alone decides:
        // only "4" selects the chosen clients and shows their labels.
        SheetItems(c.type, "P1", "新华书店");
        auto detail = Open(3);
        EXPECT_EQ(detail->cxlblZDTableNo->text(), "ZD-OLD");
        EXPECT_EQ(detail->cxedtTitle->text(), "旧标题");
        EXPECT_EQ(detail->cxmMemo->toPlainText(), "旧留言");
        EXPECT_FALSE(detail->cxedtTitle->isEnabled());
        EXPECT_FALSE(detail->rbAllClient->isEnabled());
        EXPECT_TRUE(detail->pnlBottom->isHidden());
        EXPECT_TRUE(detail->btnSelectClient->isHidden());
        const int operate = detail->cxgrdBook->Model().ColumnOfField("Memo");
        EXPECT_TRUE(detail->cxgrdBook->View()->isColumnHidden(operate));
        EXPECT_EQ(detail->rbClients->isChecked(), c.chosen) << c.type;
        EXPECT_EQ(detail->scrClient->isHidden(), !c.chosen) << c.type;
        if (c.chosen) {
            ASSERT_EQ(detail->ClientBox()->Count(), 1);
            EXPECT_TRUE(detail->ClientBox()->Chips()[0]->imgClose->isHidden());
        }
    }
    // Viewing must not draw a sheet number, because nothing new is being created.
    EXPECT_TRUE(Sent("aforder.no.generate").empty());
}

// ---- the client picker ----

class SelectClientTest : public SubscriptionTest {
protected:
    // The presets are set before show(), since the picker searches on opening and ticks the listed
    // clients from them. The wait ends once the first client query has been recorded.
    TFormPtr<TfrmSelectClientByNetEx> Open(const QStringList& AIds = {}, const QStringList& ANames = {}) {
        auto picker = NewForm<TfrmSelectClientByNetEx>();
        picker->PresetIds = AIds;
        picker->PresetNames = ANames;
        picker->show();
        WaitFor([this] { return !Sent("user.client.query").empty(); });
        return picker;
    }
    static void Choose(QComboBox* ABox, const QString& AText) {
        ABox->setCurrentIndex(ABox->findText(AText));
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand to trigger the picker's reaction.
        emit ABox->activated(ABox->currentIndex());
    }
};

TEST_F(SelectClientTest, AConfirmAfterANarrowSearchKeepsEveryPresetClient) {
    QStringList ids, names;
    for (int i = 1; i <= 20; ++i) {
        ids << QString("P%1").arg(i);
        names << QString("书店%1").arg(i);
    }
    sim().sim.setRouterReply(
        "user.client.query",
        ClientReply({{"P3", "书店3"}, {"P4", "书店4"}, {"P9", "书店9"}, {"X1", "新客户"}}));
    auto picker = Open(ids, names);
    const TRecordedRequest query = Sent("user.client.query").front();
    EXPECT_EQ(query.value("userId"), "U9");
    EXPECT_EQ(query.value("pageSize"), "17");
    EXPECT_EQ(query.value("pageNo"), "1");
    ASSERT_EQ(picker->Container().CheckBoxes().size(), 4u);
    EXPECT_TRUE(picker->Container().FindByID("P9")->isChecked());
    picker->Container().FindByID("X1")->setChecked(true);
    picker->btnSearchOkClick();
    EXPECT_EQ(picker->result(), 6);
    ASSERT_EQ(picker->ResultIds.size(), 21);
    ASSERT_EQ(picker->ResultNames.size(), 21);
    // The presets come back complete and in their old order, including the 17 that the search did
    // not list. The newly ticked client is added behind them.
    EXPECT_EQ(picker->ResultIds.mid(0, 20), ids);
    EXPECT_EQ(picker->ResultNames.mid(0, 20), names);
    EXPECT_EQ(picker->ResultIds.last(), "X1");
    EXPECT_EQ(picker->ResultNames.last(), "新客户");
}

TEST_F(SelectClientTest, ProvincesAndCitiesNarrowTheSearch) {
    sim().sim.setRouterReply("user.client.query", ClientReply({{"P1", "新华书店"}}));
    auto picker = Open();
    EXPECT_EQ(picker->cxcbbProvince->count(), 3); // "-省份-", 上海, 浙江
    Choose(picker->cxcbbProvince, "浙江");
    QStringList cities;
    for (int i = 0; i < picker->cxcbbCity->count(); ++i)
        cities << picker->cxcbbCity->itemText(i);
    EXPECT_EQ(cities, (QStringList{"-城市-", "杭州市", "宁波市"}));
    // The prompt entry of the city box stands for no city and sends an empty code, while the
    // province stays in the query.
    const struct {
        const char* city;
        const char* code;
    } cases[] = {{"-城市-", ""}, {"宁波市", "003302"}};
    for (const auto& c : cases) {
        Choose(picker->cxcbbCity, QString::fromUtf8(c.city));
        picker->btnSearchClick();
        const TRecordedRequest query = Sent("user.client.query").back();
        EXPECT_EQ(query.value("province"), "0033") << c.city;
        EXPECT_EQ(query.value("city"), QString::fromUtf8(c.code)) << c.city;
    }
    // Going back to the province prompt must also drop the chosen city. Otherwise the next search
    // would still be narrowed by 003302 without any province.
    Choose(picker->cxcbbProvince, "-省份-");
    EXPECT_EQ(picker->cxcbbCity->count(), 1);
    picker->btnSearchClick();
    EXPECT_EQ(Sent("user.client.query").back().value("province"), "");
    EXPECT_EQ(Sent("user.client.query").back().value("city"), "");
    picker->btnCancelClick();
    EXPECT_EQ(picker->result(), 7);
}

TEST_F(SelectClientTest, AFailedDictionaryLeavesTheProvincesEmptyAndStillSearches) {
    // The failing reply is set before the picker opens, because the provinces are loaded then.
    // Only the prompt entry remains in the box, and Open returning with a recorded query shows
    // that the search was still made.
    sim().sim.setRouterReply("dict.get", PlatformSimulator::errorDocument("40", "失败"));
    sim().sim.setRouterReply("user.client.query", ClientReply({}));
    auto picker = Open();
    EXPECT_EQ(picker->cxcbbProvince->count(), 1);
    EXPECT_TRUE(picker->Container().CheckBoxes().empty());
}

TEST_F(SendZDDetailTest, TheChooseButtonReplacesTheClientsByThePickersResult) {
    sim().sim.setRouterReply("user.client.query", ClientReply({{"P1", "新华书店"}, {"P2", "博库书城"}}));
    auto books = Selection({"B1"});
    auto detail = Open(0, books.get());
    detail->rbClients->click();
    WithDialog<TfrmSelectClientByNetEx>([](TfrmSelectClientByNetEx& APicker) {
        // Ticking all before the search result has arrived would find no check boxes and confirm
        // an empty choice, so the step waits for both clients first.
        WaitFor([&] { return APicker.Container().CheckBoxes().size() == 2; });
        APicker.Container().CheckAll(true);
        APicker.btnSearchOkClick();
    });
    detail->btnSelectClientClick();
    EXPECT_EQ(detail->ClientIds(), (QStringList{"P1", "P2"}));
    EXPECT_EQ(Chips(*detail), (QStringList{"新华书店", "博库书城"}));
}

} // namespace
} // namespace tessaro::test
