/*
 * Tests the dialog that pairs a platform book with a book in the local table db_product, or adds
 * it there, and records the pair in KX_BOOK_MAPPING. The first group opens it for one book
 * described through its fields; the second gives it the datasets of a document, whose lines it
 * walks through by matching, adding or skipping. The match code set before show() decides the
 * first search rule, the status text, the emphasised picture and the focused candidate. Results
 * are read from the dialog, from the recorded messages and straight from the tables.
 */
#include "MatchFixture.h"
#include "matching/fmSelectBookByLocal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

class SelectBookByLocalTest : public MatchFixture {
protected:
    // Fills the fields before show(), because showing the form already runs the first search and
    // several tests read its candidates right away.
    TFormPtr<TfrmSelectBookByLocal> Open(int ACode, const QString& ATitle = QStringLiteral("围城"),
                                         const QString& AIsbn = QStringLiteral("9787020090006"),
                                         const QString& APrice = QStringLiteral("19")) {
        auto form = NewForm<TfrmSelectBookByLocal>();
        form->NetBookId = "R1";
        form->NetBookName = ATitle;
        form->NetIsbn = AIsbn;
        form->NetPrice = APrice;
        form->NetPublisher = "人民文学出版社";
        form->NetAuthor = "钱锺书";
        form->MatchCode = ACode;
        form->NetPartnerId = "NETP1";
        form->show();
        return form;
    }
    // Record numbers start at 1. The walk leaves the dataset on its last record, so a caller that
    // needs a certain candidate has to position it again. No dataset gives an empty list.
    static QStringList Ids(const TfrmSelectBookByLocal& AForm) {
        QStringList ids;
        Dataset* data = AForm.Candidates();
        if (!data)
            return ids;
        for (int row = 1; row <= data->RecordCount(); ++row) {
            data->SetRecNo(row);
            ids << data->FieldByName("h_id").AsString();
        }
        return ids;
    }
    // FocusedCandidate() counts from 0 and is negative when nothing is focused, whereas SetRecNo()
    // counts from 1; hence the added one.
    static QString FocusedId(const TfrmSelectBookByLocal& AForm) {
        const int row = AForm.FocusedCandidate();
        if (row < 0)
            return {};
        AForm.Candidates()->SetRecNo(row + 1);
        return AForm.Candidates()->FieldByName("h_id").AsString();
    }
};

TEST_F(SelectBookByLocalTest, TheThreeRulesFindTheirCandidates) {
    struct Case {
        int rule;
        QString isbn, price, text;
        bool byButton;
        QStringList ids;
        bool ordered;
    };
    // The same book is looked up by its 13-digit and its 10-digit ISBN and must give the same
    // three ids. Rule 1 lets in T003, which rule 0 leaves out for the same input.
    const Case cases[] = {
        // ISBN in both forms and the standard ISBN, with the price.
        {0, "9787020090006", "19", "", true, {"T001", "T002", "T004"}, false},
        {0, Set13To10("9787020090006"), "19", "", true, {"T001", "T002", "T004"}, false},
        {1, "9787020090006", "19", "", true, {"T001", "T002", "T003", "T004"}, false},
        // With a text only titles that hold it, shortest first when the button searched.
        {2, "9787020090006", "19", "围城", true, {"T001", "T003", "T002"}, true},
    };
    for (const Case& c : cases) {
        auto form = Open(3, "围城", c.isbn, c.price);
        form->cbbISBNPriceCompare->setCurrentIndex(c.rule);
        form->GetLocalBook(c.text, c.byButton);
        QStringList ids = Ids(*form);
        // Without a promised order the ids are sorted, so the comparison is one of sets. The text
        // search is compared as it comes, since its order is part of the expectation.
        if (!c.ordered)
            ids.sort();
        EXPECT_EQ(ids, c.ids) << c.rule << " " << c.isbn.toStdString();
    }
}

TEST_F(SelectBookByLocalTest, RuleTwoWithoutTextListsExistingBooksOnly) {
    auto form = Open(2);
    form->cbbISBNPriceCompare->setCurrentIndex(2);
    form->GetLocalBook(QString(), true);
    const QStringList ids = Ids(*form);
    // The expected number is counted in the table itself, so the test does not depend on how many
    // books the fixture holds.
    EXPECT_EQ(ids.size(), std::stoi(Count("db_product where h_exist <> 0")));
    EXPECT_FALSE(ids.contains("T007"));
    EXPECT_FALSE(ids.contains("B0003"));
}

TEST_F(SelectBookByLocalTest, ThePlaceholderInsideCodeIsNotSearched) {
    // The two codes differ in one thing: T006 must come up for "IN06" and not for "000000001". The
    // unrelated title and ISBN leave the inside code as the likely way to it.
    const std::pair<QString, bool> cases[] = {{"000000001", false}, {"IN06", true}};
    for (const auto& [code, found] : cases) {
        auto form = NewForm<TfrmSelectBookByLocal>();
        form->NetBookId = "R1";
        form->NetBookName = "无关";
        form->NetIsbn = "9780000000000";
        form->NetPrice = "30";
        form->MatchCode = 3;
        form->InsideCode = code;
        form->show();
        form->cbbISBNPriceCompare->setCurrentIndex(1);
        const QStringList ids = Ids(*form);
        EXPECT_EQ(ids.contains("T006"), found) << code.toStdString();
        EXPECT_FALSE(ids.contains("T005")) << code.toStdString();
    }
}

TEST_F(SelectBookByLocalTest, CodeThreeFocusesTheClosestTitle) {
    // T002 comes last when the titles are ordered by length, so finding it focused shows that the
    // titles were compared and that the focus does not simply rest on the first row.
    auto form = Open(3, "围城（典藏版）");
    EXPECT_EQ(Ids(*form).size(), 3);
    EXPECT_EQ(FocusedId(*form), "T002");
    EXPECT_EQ(form->cxedtBookName->text(), QString()) << "an automatic search keeps the box";
}

TEST_F(SelectBookByLocalTest, CodeOneFocusesThePresentBookInThePlainFont) {
    // Built by hand because Open() has no parameter for the present book, which must be known
    // before show() runs the search.
    auto form = NewForm<TfrmSelectBookByLocal>();
    form->NetBookId = "R1";
    form->NetBookName = "围城";
    form->NetIsbn = "9787020090006";
    form->NetPrice = "19";
    form->MatchCode = 1;
    form->CurrentBookId = "T004";
    form->show();
    ASSERT_EQ(FocusedId(*form), "T004");
    const QStringList ids = Ids(*form);
    // Goes through all rows, so it also fails when a candidate other than T004 is drawn plain.
    for (int row = 0; row < ids.size(); ++row)
        EXPECT_EQ(form->CandidatePlain(row), ids[row] == "T004") << ids[row].toStdString();
    EXPECT_EQ(form->lblIsbn->text(), "9787111111111") << "the ISBN of the present ERP book";
}

TEST_F(SelectBookByLocalTest, TheStatusFollowsTheCode) {
    struct Case {
        int code;
        QString text;
        QColor colour;
        int rule;
    };
    // Code 2 starts with rule 2 and the other codes with rule 0. Codes 3 and 4 share text and
    // colour, and code 1 alone is green.
    const Case cases[] = {{2, "|本地没有相应图书|", Qt::red, 2},
                          {3, "|本地有多本类似图书|", Qt::red, 0},
                          {4, "|本地有多本类似图书|", Qt::red, 0},
                          {1, "|已匹配|", QColor(0, 128, 0), 0}};
    for (const Case& c : cases) {
        auto form = Open(c.code);
        EXPECT_EQ(form->lblMatchState->text(), c.text) << c.code;
        EXPECT_EQ(form->lblMatchState->palette().color(QPalette::WindowText), c.colour) << c.code;
        EXPECT_EQ(form->cbbISBNPriceCompare->currentIndex(), c.rule) << c.code;
        EXPECT_EQ(form->lblPrice->text(), "￥19.00");
        // isVisible() is false for any child of a hidden window, so this says something only
        // because Open() has shown the form.
        EXPECT_FALSE(form->pnlNavigation->isVisible());
    }
}

// QImage compares the format as well as the pixels. Bringing both sides to one format keeps a
// picture that went through a pixmap comparable with the one read from its file.
QImage AsArgb(const QImage& AImage) {
    return AImage.convertToFormat(QImage::Format_ARGB32);
}

TEST_F(SelectBookByLocalTest, TheSuggestedActionShowsItsEmphasisedPicture) {
    struct Case {
        int code;
        TImgType add;
        TImgType match; // the candidates' match cell
        bool candidates;
    };
    // Code 2 emphasises adding, code 3 emphasises matching, and code 1 leaves both pictures plain
    // because the book is already matched.
    const Case cases[] = {{2, itMatchAddBookFocuse, itMatch, true},
                          {3, itMatchAddBook, itMatchFocuse, true},
                          {1, itMatchAddBook, itMatch, true}};
    for (const Case& c : cases) {
        auto form = Open(c.code);
        const TFormUI& ui = form->FormUI();
        EXPECT_EQ(AsArgb(form->btnAddBook->icon().pixmap(form->btnAddBook->iconSize()).toImage()),
                  AsArgb(QImage(ui.GetPicPath(c.add))))
            << c.code;
        ASSERT_EQ(form->Candidates() && !form->Candidates()->IsEmpty(), c.candidates) << c.code;
        if (!c.candidates)
            continue;
        const int operate = form->cxgrdLocal->Model().ColumnOfField("Operate");
        EXPECT_EQ(AsArgb(form->MatchPicture(form->cxgrdLocal->Model().index(0, operate)).toImage()),
                  AsArgb(QImage(ui.GetPicPath(c.match))))
            << c.code;
        EXPECT_TRUE(form->MatchPicture(form->cxgrdLocal->Model().index(0, 0)).isNull()) << "other cells";
    }
}

TEST_F(SelectBookByLocalTest, MatchWritesOneMappingWithTheKindFlag) {
    // The flag is the document kind plus one, and the partner id is written for kind 1 only,
    // although Open() sets it for all three.
    const std::pair<int, std::string> cases[] = {{0, "T001|1|"}, {1, "T001|2|NETP1"}, {2, "T001|3|"}};
    for (const auto& [kind, mapping] : cases) {
        // A mapping left by the previous kind would bring up the question about rematching and add
        // a second message to the one expected.
        Direct("delete from zcd34.KX_BOOK_MAPPING");
        TMsgBoxAnswers answers;
        auto form = Open(3);
        form->DocKind = kind;
        form->FocusCandidate(Ids(*form).indexOf("T001"));
        form->btnMatchClick();
        EXPECT_EQ(form->result(), 6) << kind;
        EXPECT_EQ(form->ChosenBookId, "T001");
        EXPECT_EQ(form->ChosenBookName, "围城");
        EXPECT_EQ(Mappings("R1"), std::vector<std::string>{mapping}) << kind;
        ASSERT_EQ(answers.Records().size(), 1u);
        EXPECT_EQ(answers.Records()[0].Text, "确定匹配当前图书：\r\n《 围城 》");
    }
}

// Kind 1 needs the partner id for its mapping. Without it the method must stop before the question
// is asked, so neither a message nor a row appears.
TEST_F(SelectBookByLocalTest, AnAllotWithoutPlatformPartnerDoesNothing) {
    TMsgBoxAnswers answers;
    auto form = Open(3);
    form->DocKind = 1;
    form->NetPartnerId.clear();
    form->btnMatchClick();
    EXPECT_TRUE(answers.Records().empty());
    EXPECT_TRUE(Mappings("R1").empty());
}

TEST_F(SelectBookByLocalTest, RematchingAsksAndReplacesTheMapping) {
    // Puts back the one old mapping, R1 to T001, so the three parts below start alike whatever the
    // part before them wrote.
    const auto prepare = [this] {
        Direct("delete from zcd34.KX_BOOK_MAPPING");
        Direct(
            "insert into zcd34.KX_BOOK_MAPPING (LBOOK_ID, RBOOK_ID, Flag, Company_ID) values ('T001', 'R1', "
            "'1', '')");
    };
    const QString rematch = "该图书已匹配过";
    {
        prepare();
        // Answers the rematch question with 7, which declines it: the old mapping stays and the
        // dialog does not close with 6.
        TMsgBoxAnswers answers(AnswerBy({{rematch, 7}}));
        auto form = Open(3);
        form->FocusCandidate(Ids(*form).indexOf("T002"));
        form->btnMatchClick();
        EXPECT_EQ(Mappings("R1"), std::vector<std::string>{"T001|1|"});
        EXPECT_NE(form->result(), 6);
        EXPECT_TRUE(Texts(answers).last().startsWith(rematch));
    }
    {
        prepare();
        TMsgBoxAnswers answers;
        auto form = Open(3);
        form->FocusCandidate(Ids(*form).indexOf("T002"));
        form->btnMatchClick();
        EXPECT_EQ(Mappings("R1"), std::vector<std::string>{"T002|1|"});
    }
    {
        prepare();
        // Must follow prepare(), which inserts into the same table itself.
        FailInserts("zcd34.KX_BOOK_MAPPING");
        TMsgBoxAnswers answers;
        auto form = Open(3);
        form->FocusCandidate(Ids(*form).indexOf("T002"));
        form->btnMatchClick();
        // Replacing means removing T001 and writing T002. When the second step fails the first
        // must not last, or the book would be left with no mapping at all.
        EXPECT_EQ(Mappings("R1"), std::vector<std::string>{"T001|1|"})
            << "the failed write keeps the old one";
        EXPECT_NE(form->result(), 6) << "the dialog stays open";
        EXPECT_EQ(Count("zcd34.T_Error_LOG where MESSAGE_Type = 'LoadTH'"), "1");
    }
}

TEST_F(SelectBookByLocalTest, AnEmptyPlatformIdStopsMatchAndAdd) {
    TMsgBoxAnswers answers;
    auto form = Open(3);
    form->NetBookId.clear();
    form->btnMatchClick();
    form->btnAddBookClick();
    // Two equal texts, one from each button: both methods check the platform id before they do
    // anything else that would show a message.
    EXPECT_EQ(Texts(answers), QStringList(2, "数据异常，综合库图书ID为空，请与Yorvane客服联系！"));
    EXPECT_EQ(answers.Records()[0].Icon, itIcoExcl);
}

TEST_F(SelectBookByLocalTest, AddingWithoutIsbnIsRefused) {
    TMsgBoxAnswers answers;
    auto form = Open(2, "新书", "");
    // Counted after the dialog has opened and just before the click, so the comparison covers the
    // add alone.
    const std::string before = Count("db_product");
    form->btnAddBookClick();
    EXPECT_EQ(Texts(answers).last(), "添加本地图书失败，请确认ISBN是为空！");
    EXPECT_EQ(Count("db_product"), before);
}

TEST_F(SelectBookByLocalTest, AddingAMappedBookAsksBeforeAddingAnother) {
    Direct(
        "insert into zcd34.KX_BOOK_MAPPING (LBOOK_ID, RBOOK_ID, Flag, Company_ID) values ('T001', 'R1', '1', "
        "'')");
    const std::string before = Count("db_product");
    const QString refusal = "本地库已存在此图书: \r\n《围城》";
    {
        TMsgBoxAnswers answers(AnswerBy({{"本地库已存在", 7}}));
        // Title, ISBN and price are new, so the question can come only from the existing mapping
        // of R1. Its text names the mapped book "围城", not the one about to be added.
        auto form = Open(2, "围城新版", "9787444444444", "33");
        form->btnAddBookClick();
        EXPECT_EQ(Texts(answers).last(), refusal);
        EXPECT_EQ(Count("db_product"), before);
        EXPECT_EQ(Mappings("R1"), std::vector<std::string>{"T001|1|"});
    }
    TMsgBoxAnswers answers;
    auto form = Open(2, "围城新版", "9787444444444", "33");
    form->btnAddBookClick();
    EXPECT_EQ(form->result(), 6);
    EXPECT_EQ(Texts(answers).last(), "添加成功。");
    // Accepting adds exactly one product, and the mapping of R1 moves from T001 to the new id. One
    // row is left, so the old pair was replaced and not kept beside it.
    EXPECT_EQ(std::stoi(Count("db_product")), std::stoi(before) + 1);
    ASSERT_FALSE(form->ChosenBookId.isEmpty());
    EXPECT_EQ(Mappings("R1"), std::vector<std::string>{form->ChosenBookId.toStdString() + "|1|"});
    EXPECT_EQ(Scalar("select h_name from db_product where h_id = '" + form->ChosenBookId.toStdString() + "'"),
              "围城新版");
}

TEST_F(SelectBookByLocalTest, AFailingAddSaysSoAndWritesNothing) {
    // The product row is written before a mapping can refer to it. With that insert failing, the
    // mapping table must stay empty, or R1 would point to a book that does not exist.
    FailInserts("db_product");
    TMsgBoxAnswers answers;
    auto form = Open(2, "新书", "9787555555555", "20");
    form->btnAddBookClick();
    EXPECT_EQ(Texts(answers).last(), "添加本地图书失败！");
    EXPECT_EQ(answers.Records().back().Icon, itIcoExcl);
    EXPECT_NE(form->result(), 6);
    EXPECT_TRUE(Mappings("R1").empty());
}

} // namespace
} // namespace tessaro::test

namespace tessaro::test {
namespace {

class NavigationTest : public MatchFixture {
protected:
    TFormPtr<TfrmSelectBookByLocal> OpenNavigation(int AKind, bool ASingle) {
        // Both datasets are read here, so a test has to add its documents and lines before it
        // calls this method.
        master = Documents(AKind);
        detail = Lines(AKind);
        auto form = NewForm<TfrmSelectBookByLocal>();
        form->SingleMode = false;
        form->SingleDocument = ASingle;
        form->DocKind = AKind;
        form->MasterData = master.get();
        form->DetailData = detail.get();
        form->show();
        return form;
    }
    /// "code|BOOK_ID" of the line.
    QString LineState(const QString& AItem) {
        // Moves the cursor of `detail`, which the dialog works on as well.
        EXPECT_TRUE(detail->Locate("ITEM_ID", {AItem}));
        return detail->FieldByName("IsProblem").AsString() + "|" + detail->FieldByName("BOOK_ID").AsString();
    }
    // Members of the fixture, so they outlive the form, which is local to a test and holds plain
    // pointers to them.
    std::unique_ptr<Dataset> master, detail;
};

TEST_F(NavigationTest, TwoLinesOfOneBookNeedOneDecision) {
    AddDocument(0, "O1");
    AddLine(0, {"O1", "I1", "R1", "围城", "9787020090006", "19", 3});
    AddLine(0, {"O1", "I2", "R1", "围城", "9787020090006", "19", 3});
    AddLine(0, {"O1", "I3", "R2", "别的", "9787111111111", "19", 3});
    TMsgBoxAnswers answers;
    auto form = OpenNavigation(0, false);
    ASSERT_EQ(form->NetBookId, "R1");
    form->FocusCandidate(0);
    // Read before the match, because the dialog then moves on to R2 and its candidates are
    // replaced.
    const QString chosen = [&] {
        form->Candidates()->SetRecNo(form->FocusedCandidate() + 1);
        return form->Candidates()->FieldByName("h_id").AsString();
    }();
    form->btnMatchClick();
    EXPECT_EQ(LineState("I1"), "1|" + chosen);
    // The dialog stood on I1, yet the decision must reach I2 as well, in memory and in the table,
    // since both lines carry R1. There is still just one mapping.
    EXPECT_EQ(LineState("I2"), "1|" + chosen);
    EXPECT_EQ(Scalar("select BOOK_ID from zcd34.KX_RECEIVE_ORDER_ITEM where ITEM_ID = 'I2'"),
              chosen.toStdString());
    EXPECT_EQ(Mappings("R1").size(), 1u);
    ASSERT_EQ(form->NetBookId, "R2") << "the next book is shown";
    // I3 is undecided, so the document still counts as having an unmatched book.
    EXPECT_EQ(Scalar("select IsBook from zcd34.KX_RECEIVE_ORDER"), "1");
    // Skipping the last open book ends the walk. The dialog closes with 6 because lines were
    // decided before; I3 keeps code 3 and no book.
    form->btnNextClick();
    EXPECT_EQ(form->result(), 6);
    EXPECT_EQ(LineState("I3"), "3|");
    EXPECT_EQ(form->DecidedLines(), 2);
}

TEST_F(NavigationTest, TheCounterNamesTheBooksStillToDecideAndTheListTheirLines) {
    AddDocument(0, "O1");
    AddLine(0, {"O1", "I1", "R1", "围城", "9787020090006", "19", 3});
    AddLine(0, {"O1", "I2", "R1", "围城", "9787020090006", "19", 3});
    AddLine(0, {"O1", "I3", "R2", "别的", "9787111111111", "19", 2});
    // I4 is not selected and I5 already has code 1, so neither is pending. That leaves three lines
    // of two books: the counter says 2 while the list has three entries.
    AddLine(0, {"O1", "I4", "R3", "未选", "9787111111111", "19", 2, false});
    AddLine(0, {"O1", "I5", "R4", "已配", "9787111111112", "19", 1});
    TMsgBoxAnswers answers;
    auto form = OpenNavigation(0, false);
    EXPECT_TRUE(form->lblRemain->isVisible());
    EXPECT_TRUE(form->lblViewAll->isVisible());
    EXPECT_EQ(form->lblRemain->text(), "还有 2 本图书需要处理") << "two lines of one book count once";
    const auto titles = [&] {
        QStringList names;
        const auto list = form->PendingList();
        for (list->First(); !list->Eof(); list->Next())
            names << list->FieldByName("RBookName").AsString() + "/" +
                         list->FieldByName("ORDER_ID").AsString();
        return names;
    };
    EXPECT_EQ(titles(), (QStringList{"围城/O1", "围城/O1", "别的/O1"}));
    ASSERT_EQ(detail->FieldByName("RBookID").AsString(), "R1") << "listing moves no cursor";
    // Skipping R1 takes both of its lines out of the list at once and brings the counter down to
    // 1.
    form->btnNextClick();
    EXPECT_EQ(form->lblRemain->text(), "还有 1 本图书需要处理");
    EXPECT_EQ(titles(), QStringList{"别的/O1"});
}

TEST_F(NavigationTest, SkippingEveryLineClosesWithSix) {
    AddDocument(0, "O1");
    AddLine(0, {"O1", "I1", "R1", "围城", "9787020090006", "19", 3});
    AddLine(0, {"O1", "I2", "R2", "别的", "9787111111111", "19", 2});
    AddLine(0, {"O1", "I3", "R3", "未选", "9787111111111", "19", 2, false});
    TMsgBoxAnswers answers;
    auto form = OpenNavigation(0, true);
    form->btnNextClick();
    EXPECT_NE(form->result(), 6);
    // The first skip leaves R2 open, so the dialog must stay. The second finds nothing further, as
    // the unselected R3 is neither asked about nor noted as skipped, and closes with 6 although
    // nothing was matched.
    form->btnNextClick();
    EXPECT_EQ(form->result(), 6);
    EXPECT_EQ(form->Lists.SkippedBooks, (QStringList{"R1", "R2"}));
    EXPECT_EQ(Texts(answers), QStringList(2, "确定跳过该本图书？"));
}

TEST_F(NavigationTest, AnAddTellsHowManyBooksStillNeedAdding) {
    // After R1 is added, two lines remain that differ in their last flag and their book. Opened
    // for a single document the message counts both; otherwise it counts one.
    const std::pair<bool, int> cases[] = {{true, 2}, {false, 1}};
    for (const auto& [single, left] : cases) {
        // Both rounds use the same document and book ids, so the rows of the first must be gone
        // before the second adds them again.
        Direct("delete from zcd34.KX_RECEIVE_ORDER; delete from zcd34.KX_RECEIVE_ORDER_ITEM; delete from "
               "zcd34.KX_BOOK_MAPPING");
        AddDocument(0, "O1");
        AddLine(0, {"O1", "I1", "R1", "新书一", "9787666666661", "20", 2});
        AddLine(0, {"O1", "I2", "R2", "新书二", "9787666666662", "20", 2, false, "", "", true});
        AddLine(0, {"O1", "I3", "R3", "新书三", "9787666666663", "20", 2, false, "", "", false});
        TMsgBoxAnswers answers;
        auto form = OpenNavigation(0, single);
        ASSERT_EQ(form->NetBookId, "R1");
        form->btnAddBookClick();
        EXPECT_EQ(Texts(answers).last(), "添加成功！\r\n您还有 " + QString::number(left) +
                                             " 本图书可能需要添加，建议通过批处理完成。")
            << single;
        EXPECT_EQ(form->result(), 6) << "no selected line is left";
        // The id of the added book is generated, so only the code and the bar in front of it are
        // compared.
        EXPECT_EQ(LineState("I1").left(2), "1|");
    }
}

TEST_F(NavigationTest, TheDocumentCheckSetsIsBookAndKeepsAStateWrittenMeanwhile) {
    for (const int kind : {0, 1, 2}) {
        // Supplies the table and key names of the kind, so the same steps run for three pairs of
        // tables.
        const TReceiveKindColumns& k = TReceiveKindColumns::Of(kind);
        AddDocument(kind, "D1");
        Direct("insert into " + Table(k.LineTable()) + " (" + k.DocKey.toStdString() + ", " +
               k.LineKey.toStdString() +
               ", RBookID, RBookName, ISBN, PRICE, IsProblem, IsTemp, IsSelect) values ('D1', 'L1', 'R9', "
               "'围城', '9787020090006', 19, 3, 1, 1)");
        TMsgBoxAnswers answers;
        auto form = OpenNavigation(kind, false);
        // The job thread creates the ERP document while the dialog is open.
        Direct("update " + Table(k.DocTable()) + " set State = 2");
        form->FocusCandidate(0);
        form->btnMatchClick();
        EXPECT_EQ(form->result(), 6) << kind;
        EXPECT_EQ(Scalar("select IsBook || '|' || State from " + Table(k.DocTable())), "0|2") << kind;
        EXPECT_FALSE(master->FieldByName("IsBook").AsBoolean());
        ASSERT_EQ(Mappings("R9").size(), 1u);
        // Cuts off the chosen id and its bar, leaving "1|", "2|NETP1" and "3|" for the three
        // kinds. This opening sets no partner id on the form, so NETP1 has to come from the
        // document.
        EXPECT_EQ(Mappings("R9")[0].substr(Mappings("R9")[0].find('|') + 1),
                  std::to_string(kind + 1) + "|" + (kind == 1 ? "NETP1" : ""));
        // R9 is used again for the next kind, which would otherwise find it mapped already.
        Direct("delete from zcd34.KX_BOOK_MAPPING");
    }
}

} // namespace
} // namespace tessaro::test
