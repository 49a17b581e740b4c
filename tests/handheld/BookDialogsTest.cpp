/*
 * Tests three small dialogs of the book matching: the editor for one line, the category tree and
 * the agreement that opens the green channel. Each form gets its input through public fields
 * before it is shown, is then driven through its widgets or click handlers, and reports through
 * result() and its own fields. The editor writes into the dataset it was given, the tree only
 * reads from its dataset, and the agreement stores a row in the database. A result of 6 means the
 * dialog was confirmed.
 */
#include "../dialogs/ModalSupport.h"
#include "MatchFixture.h"
#include "matching/fmBookEditByLoad.h"
#include "matching/fmBookMatchAgreement.h"
#include "matching/fmSelectBookTypeByLocal.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Each test starts with one stored line whose values the editor shows. The dataset belongs to the
// fixture, so a test can still read it after the dialog has closed.
class BookEditTest : public MatchFixture {
protected:
    void SetUp() override {
        MatchFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before any statement is run.
        if (IsSkipped())
            return;
        AddDocument(0, "O1");
        AddLine(0, {"O1", "I1", "R1", "围城", "9787020090006", "19", 2});
        // No where clause is needed with a single line in the table. The update must come before
        // Lines, which reads the date into the dataset.
        Direct("update zcd34.KX_RECEIVE_ORDER_ITEM set PublishDate = '1991-02-03'");
        lines = Lines(0);
    }
    TFormPtr<TfrmBookEditByLoad> Open() {
        auto form = NewForm<TfrmBookEditByLoad>();
        form->LineData = lines.get();
        form->show();
        form->activateWindow();
        return form;
    }
    std::unique_ptr<Dataset> lines;
};

TEST_F(BookEditTest, ShowsTheLine) {
    auto form = Open();
    EXPECT_EQ(form->edtBookName->text(), "围城");
    EXPECT_EQ(form->edtPrice->text(), "￥19.00");
    EXPECT_EQ(form->edtPublishDate->text(), "1991-02-03");
    EXPECT_FALSE(form->edtPublisher->isVisible());
}

// Covers zero, text, a negative number and a zero that is already formatted. Each must leave the
// dialog unconfirmed and the line at 19.
TEST_F(BookEditTest, ABadPriceKeepsTheFocusWithTheMessage) {
    for (const QString text : {"0", "abc", "-5", "￥0.00"}) {
        // Created anew for each text, so the expected count of one box holds in every pass.
        TMsgBoxAnswers answers;
        auto form = Open();
        form->edtPrice->setText(text);
        form->btnAddBookClick();
        ASSERT_EQ(answers.Records().size(), 1u) << text.toStdString();
        EXPECT_EQ(answers.Records()[0].Text, "定价不合法,请重新输入。");
        EXPECT_EQ(answers.Records()[0].Icon, itIcoQues);
        EXPECT_EQ(answers.Records()[0].Title, "提示");
        // Asks the form and not the application for the focus widget, so the check does not depend
        // on the window being active.
        EXPECT_EQ(form->focusWidget(), form->edtPrice) << text.toStdString();
        EXPECT_NE(form->result(), 6);
        EXPECT_EQ(lines->FieldByName("PRICE").AsFloat(), 19.0);
    }
}

// CheckPrice also rewrites the box: 12.5 becomes the currency sign followed by 12.50, without any
// message.
TEST_F(BookEditTest, AGoodPriceIsReformatted) {
    TMsgBoxAnswers answers;
    auto form = Open();
    form->edtPrice->setText("12.5");
    EXPECT_TRUE(form->CheckPrice());
    EXPECT_EQ(form->edtPrice->text(), "￥12.50");
    EXPECT_TRUE(answers.Records().empty());
}

// On the way into the line the name loses its outer spaces, the price its currency sign and the
// date its time of day, so 10:11:12 is stored as 00:00:00.
TEST_F(BookEditTest, AddWritesTheBoxesIntoTheLine) {
    auto form = Open();
    form->edtBookName->setText("  围城（新）  ");
    form->edtPrice->setText("￥21.5");
    form->edtPublishDate->setText("2019-03-05 10:11:12");
    // The box shows only the category name, so the id travels in a field of its own and the two
    // have to be set together.
    form->BookTypeId = "02";
    form->edtBookType->setText("工具书");
    form->btnAddBookClick();
    EXPECT_EQ(form->result(), 6);
    EXPECT_EQ(lines->FieldByName("RBookName").AsString(), "围城（新）");
    EXPECT_DOUBLE_EQ(lines->FieldByName("PRICE").AsFloat(), 21.5);
    EXPECT_EQ(QVDateTimeToStr(lines->FieldByName("PublishDate").AsDateTime(), false), "2019-03-05 00:00:00");
    EXPECT_EQ(lines->FieldByName("BookType").AsString(), "02");
    EXPECT_EQ(lines->FieldByName("book_type_name").AsString(), "工具书");
}

// The edited name stays in the box; the line keeps its old one because only the add button writes
// back.
TEST_F(BookEditTest, CancelChangesNothing) {
    auto form = Open();
    form->edtBookName->setText("别的");
    form->btnCancel->click();
    EXPECT_EQ(form->result(), 7);
    EXPECT_EQ(lines->FieldByName("RBookName").AsString(), "围城");
}

TEST_F(BookEditTest, TheSellTypeRowFollowsTheErpType) {
    const std::pair<QString, bool> cases[] = {{"1", false}, {"2", true}, {"3", true}};
    for (const auto& [erp, shown] : cases) {
        UserEnvir.ERPTypeCode = erp;
        auto form = Open();
        EXPECT_EQ(form->edtSellType->isVisible(), shown) << erp.toStdString();
        // The adapter supplies no sell types: the button shows nothing and changes nothing.
        TMsgBoxAnswers answers;
        form->btnSelectSellTypeClick();
        EXPECT_EQ(form->edtSellType->text(), QString());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

class BookTypePickerTest : public MatchFixture {
protected:
    void SetUp() override {
        MatchFixture::SetUp();
        if (IsSkipped())
            return;
        // In each row type_id holds the h_type of the parent. This gives the chain 01, 0101,
        // 010101, and N1 hangs under -1, which serves as the root for ERP type 2.
        Direct("insert into dz_type (h_type, type_name, type_id) values ('0101', '小说', '01'), "
               "('010101', '长篇', '0101'), ('N1', '负一之下', '-1')");
        BookBussiness->GetBookType(types);
    }
    // The picker knows no column names of its own: the caller says which fields hold the id, the
    // name and the parent. AAnyNode decides whether a node with children may be chosen.
    TFormPtr<TfrmSelectBookTypeByLocal> Open(bool AAnyNode) {
        auto form = NewForm<TfrmSelectBookTypeByLocal>();
        form->TypeData = types.get();
        form->TypeIdField = "h_type";
        form->TypeNameField = "type_name";
        form->ParentIdField = "type_id";
        form->AnyNode = AAnyNode;
        form->show();
        form->ShowTree();
        return form;
    }
    // Lists direct children only; a node that was not expanded yet yields the placeholder text.
    static QStringList ChildTexts(QTreeWidgetItem* ANode) {
        QStringList all;
        for (int i = 0; i < ANode->childCount(); ++i)
            all << ANode->child(i)->text(0);
        return all;
    }
    std::unique_ptr<Dataset> types;
};

// Which rows hang under the root depends on the ERP type. The root itself is refused even though
// any other node may be chosen here.
TEST_F(BookTypePickerTest, TheRootStandsForTheErpRootAndIsNeverChosen) {
    const std::pair<QString, QStringList> cases[] = {{"1", {"文学", "工具书"}}, {"2", {"负一之下"}}};
    for (const auto& [erp, children] : cases) {
        UserEnvir.ERPTypeCode = erp;
        TMsgBoxAnswers answers;
        auto form = Open(true);
        QTreeWidgetItem* root = form->tvType->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->text(0), "图书类别");
        EXPECT_EQ(ChildTexts(root), children) << erp.toStdString();
        form->tvType->setCurrentItem(root);
        form->btnOkClick();
        EXPECT_NE(form->result(), 6);
        EXPECT_EQ(Texts(answers), QStringList{"请选择图书类别。"});
    }
}

// Children are loaded on demand: a node that has some starts with one placeholder child, and
// expanding replaces it with the real ones.
TEST_F(BookTypePickerTest, APlaceholderExpandsToTheChildren) {
    UserEnvir.ERPTypeCode = "1";
    const int filteredBefore = types->Filtered();
    auto form = Open(true);
    QTreeWidgetItem* literature = form->tvType->topLevelItem(0)->child(0);
    ASSERT_EQ(literature->text(0), "文学");
    EXPECT_EQ(ChildTexts(literature), QStringList{TfrmSelectBookTypeByLocal::kPlaceholder});
    literature->setExpanded(true);
    EXPECT_EQ(ChildTexts(literature), QStringList{"小说"});
    // This node exists only after its parent was expanded, so the levels have to be opened from
    // the top down.
    literature->child(0)->setExpanded(true);
    EXPECT_EQ(ChildTexts(literature->child(0)), QStringList{"长篇"});
    EXPECT_EQ(types->Filtered(), filteredBefore) << "the caller's dataset is left as it was";
    EXPECT_EQ(types->RecordCount(), 6);
}

// 文学 has children and is accepted only with AnyNode set. 工具书 has none and can be chosen without
// it.
TEST_F(BookTypePickerTest, LeavesOnlyWithoutAnyNode) {
    UserEnvir.ERPTypeCode = "1";
    for (const bool any : {false, true}) {
        TMsgBoxAnswers answers;
        auto form = Open(any);
        QTreeWidgetItem* literature = form->tvType->topLevelItem(0)->child(0);
        form->tvType->setCurrentItem(literature);
        form->btnOkClick();
        if (any) {
            EXPECT_EQ(form->result(), 6);
            EXPECT_EQ(form->ChosenTypeId, "01");
            EXPECT_EQ(form->ChosenTypeName, "文学");
            // The form has already closed with a choice in this case; the steps below need one
            // that is still open after the refusal.
            continue;
        }
        EXPECT_EQ(Texts(answers), QStringList{"只能选择根节点。"});
        QTreeWidgetItem* tools = form->tvType->topLevelItem(0)->child(1);
        form->tvType->setCurrentItem(tools);
        form->btnOkClick();
        EXPECT_EQ(form->result(), 6);
        EXPECT_EQ(form->ChosenTypeId, "02");
    }
}

class AgreementTest : public MatchFixture {};

// The quote in the id must survive the way into the SQL text, where it is written twice. The
// second pass finds the row already there and must leave a single one.
TEST_F(AgreementTest, OpeningTwiceLeavesOneRow) {
    for (int i = 0; i < 2; ++i) {
        auto form = NewForm<TfrmBookMatchAgreement>();
        form->SupplierId = "SUP'1";
        form->SupplierName = "人民文学出版社";
        form->show();
        EXPECT_EQ(form->lblHeading->text(), "为人民文学出版社开通图书匹配绿色通道");
        EXPECT_FALSE(form->btnOk->isEnabled());
        form->chkRead->setChecked(true);
        ASSERT_TRUE(form->btnOk->isEnabled());
        form->btnOk->click();
        EXPECT_EQ(form->result(), 6);
        EXPECT_TRUE(form->ChannelOpened);
    }
    EXPECT_EQ(
        Scalar("select count(*) || '|' || max(SetValue) || '|' || max(Flag) from zcd34.KX_OtherSet where "
               "SetName = 'SUP''1'"),
        "1|1|20");
}

// Without a supplier id the OK click must store nothing and leave the dialog unconfirmed, even
// with the box ticked.
TEST_F(AgreementTest, WithoutSupplierNothingHappens) {
    auto form = NewForm<TfrmBookMatchAgreement>();
    form->show();
    form->chkRead->setChecked(true);
    form->btnOk->click();
    EXPECT_FALSE(form->ChannelOpened);
    EXPECT_NE(form->result(), 6);
    EXPECT_EQ(Count("zcd34.KX_OtherSet where Flag = 20"), "0");
}

} // namespace
} // namespace tessaro::test
