/*
 * Tests for the dialog that picks clients and a period and then opens the statement editor on
 * them. Adding moves the selection of lstClients into lstSelected and gives each chosen client a
 * chip, and removal from either side must keep the two in step. Search checks the clients first
 * and the period second, then runs the editor as a modal dialog. Saving there ends this dialog
 * with result 6 and leaves the new statements in the caller's list.
 */
#include "ModalSupport.h"
#include "StatementFormFixture.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "statements/fmUpCheckAccountByAdd.h"
#include "statements/fmUpCheckAccountDetail.h"
#include "statements/uCheckAccountUtils.h"
#include "threads/QtWindowMessageDispatcher.h"
#include "uMsgUtils.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

class StatementBuilderTest : public StatementFormTest {
protected:
    void SetUp() override {
        StatementFormTest::SetUp();
        // If the base class skipped, there is no ground to build the dialog on.
        if (IsSkipped())
            return;
        list = StoredList();
        builder = NewForm<TfrmUpCheckAccountByAdd>();
        // The dialog gets a bare pointer to the list, so the list must live longer; TearDown
        // therefore destroys the dialog first.
        builder->CallerList = list.get();
        builder->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        builder.reset();
        list.reset();
        StatementFormTest::TearDown();
    }
    QStringList Items(QListWidget* AList) {
        QStringList items;
        for (int i = 0; i < AList->count(); ++i)
            items << AList->item(i)->text();
        return items;
    }
    // Sets every item either way, so names not given are deselected. The order of ANames plays no
    // part.
    void Select(const QStringList& ANames) {
        for (int i = 0; i < builder->lstClients->count(); ++i)
            builder->lstClients->item(i)->setSelected(ANames.contains(builder->lstClients->item(i)->text()));
    }

    TDataSetPtr list;
    TFormPtr<TfrmUpCheckAccountByAdd> builder;
};

TEST_F(StatementBuilderTest, OpensOnThePreviousMonthOfTheServerDate) {
    // The expected period is worked out from the server's date, because the local clock may differ
    // from it.
    const auto [first, last] = DefaultAccountPeriod(GetServerDate().date());
    EXPECT_EQ(builder->cxdtBegin->text(), first.toString("yyyy-MM-dd"));
    EXPECT_EQ(builder->cxdtEnd->text(), last.toString("yyyy-MM-dd"));
    EXPECT_EQ(builder->lblFormTitle->text(), "查询");
}

TEST_F(StatementBuilderTest, SearchBoxFiltersOnlyWhatIsTyped) {
    // The hint is a placeholder and not text, so it cannot act as a filter while the box looks
    // filled.
    EXPECT_EQ(builder->edtSearch->placeholderText(), "输入查询客户");
    EXPECT_EQ(builder->edtSearch->text(), "");
    const QStringList all = Items(builder->lstClients);
    for (const QString name : {"甲书店", "乙书店", "丙书店", "戊书店"})
        EXPECT_TRUE(all.contains(name)) << name.toStdString();
    // Clicking into the box changes nothing.
    QTest::mouseClick(builder->edtSearch, Qt::LeftButton);
    EXPECT_EQ(Items(builder->lstClients), all);
    builder->edtSearch->insert("乙");
    EXPECT_EQ(Items(builder->lstClients), QStringList({"乙书店"}));
    // The box now holds "乙%". Taken as a wildcard, the percent sign would still match 乙书店; taken
    // literally it matches no name.
    QTest::keyClicks(builder->edtSearch, "%");
    EXPECT_TRUE(Items(builder->lstClients).isEmpty());
    builder->edtSearch->selectAll();
    QTest::keyClick(builder->edtSearch, Qt::Key_Delete);
    EXPECT_EQ(Items(builder->lstClients), all);
}

TEST_F(StatementBuilderTest, ChoosingKeepsOneEntryPerClient) {
    EXPECT_FALSE(builder->btnDelete->isEnabled());
    EXPECT_FALSE(builder->btnDeleteAll->isEnabled());
    Select({"乙书店", "甲书店"});
    builder->btnAddClick();
    // The same selection is added a second time and must change nothing. The result follows the
    // order of lstClients, not the order passed to Select.
    builder->btnAddClick();
    EXPECT_EQ(Items(builder->lstSelected), QStringList({"甲书店", "乙书店"}));
    EXPECT_TRUE(builder->btnDelete->isEnabled());
    EXPECT_TRUE(builder->btnDeleteAll->isEnabled());
    EXPECT_EQ(builder->Chips().Count(), 2);
    builder->lstSelected->item(0)->setSelected(true);
    builder->btnDeleteClick();
    EXPECT_EQ(Items(builder->lstSelected), QStringList({"乙书店"}));
    EXPECT_EQ(builder->Chips().Count(), 1);
    builder->btnAddAllClick();
    // 乙书店 was chosen already, so equal sizes show that adding all did not enter it twice.
    EXPECT_EQ(Items(builder->lstSelected).size(), Items(builder->lstClients).size());
    builder->btnDeleteAllClick();
    EXPECT_TRUE(Items(builder->lstSelected).isEmpty());
    EXPECT_FALSE(builder->btnDelete->isEnabled());
    EXPECT_EQ(builder->Chips().Count(), 0);
}

TEST_F(StatementBuilderTest, ClosingAChipDropsTheChosenClient) {
    // The click posts a message, so a real dispatcher is needed to deliver it, and the test has to
    // wait while events are processed.
    SetWindowMessageDispatcher(std::make_shared<TQtWindowMessageDispatcher>());
    Select({"甲书店", "乙书店"});
    builder->btnAddClick();
    TSelectLbl* chip = builder->Chips().FindByID("L01");
    ASSERT_NE(chip, nullptr);
    QTest::mouseClick(chip->imgClose, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([this] { return builder->lstSelected->count() == 1; }));
    EXPECT_EQ(Items(builder->lstSelected), QStringList({"乙书店"}));
    EXPECT_EQ(builder->Chips().FindByID("L01"), nullptr);
    // The dispatcher is shared by the whole program, so it is taken out again for the tests that
    // follow.
    SetWindowMessageDispatcher(nullptr);
}

TEST_F(StatementBuilderTest, ChecksComeInOrder) {
    // Client and begin date are both missing here, but only the client is reported: each search
    // stops at the first check that fails.
    builder->cxdtBegin->clear();
    builder->btnSearchClick();
    Select({"甲书店"});
    builder->btnAddClick();
    builder->btnSearchClick();
    builder->cxdtBegin->setText("2014-01-01");
    // Month 13 fills the box and so passes the check for empty dates, but fails as a date.
    builder->cxdtEnd->setText("2014-13-01");
    builder->btnSearchClick();
    EXPECT_EQ(Texts(), QStringList({"客户不能为空！", "对帐时段不能为空！", "日期格式不对，请重新输入！"}));
    for (const TMsgBoxRecord& box : boxes->Records())
        EXPECT_EQ(box.Icon, int(itIcoExcl));
}

TEST_F(StatementBuilderTest, OpensTheEditorOnTheChosenClientsInOrder) {
    Select({"戊书店", "甲书店"});
    builder->btnAddClick();
    builder->lstSelected->clear(); // the order of choosing is the order given
    // Adding through the button would put 甲书店 first, as in the client list, so the entries are set
    // by hand in the opposite order.
    builder->lstSelected->addItems({"戊书店", "甲书店"});
    builder->cxdtBegin->setText("2014-01-01");
    builder->cxdtEnd->setText("2014-01-31");
    QString ids, names, begin;
    // Set up before the search, which blocks until the editor closes.
    WhenModal([&](QWidget* ABox) {
        auto* editor = dynamic_cast<TfrmUpCheckAccountDetail*>(ABox);
        ASSERT_NE(editor, nullptr);
        ids = editor->ClientIDs;
        names = editor->ClientNames;
        begin = editor->BeginDate;
        // Statements can be saved once loading has finished, so the wait comes before the save.
        ASSERT_TRUE(WaitFor([editor] { return editor->Loaded(); }));
        editor->btnSaveClick();
    });
    builder->btnSearchClick();
    // The IDs are found from the names and keep their order: 戊书店 is L05 and 甲书店 is L01.
    EXPECT_EQ(ids, "L05,L01");
    EXPECT_EQ(names, "戊书店,甲书店");
    EXPECT_EQ(begin, "2014-01-01");
    EXPECT_EQ(builder->result(), 6);
    // One row for each of the two clients has reached the caller's list.
    EXPECT_EQ(list->RecordCount(), 2);
}

} // namespace
} // namespace tessaro::test
