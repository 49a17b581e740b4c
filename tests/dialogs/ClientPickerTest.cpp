/*
 * Opens the picker for local customers and suppliers on the ERP test database and checks its hint,
 * columns, search and confirmation. The form works through the global business objects and the
 * global ERP type, which the fixture sets up and clears around each test. Mode, partner name and
 * column names are set before the form is shown, and the list is filled by then. Confirming asks a
 * question; TMsgBoxAnswers answers it, and a yes leaves the chosen row in LocalID and LocalName
 * with result 6.
 */
#include "ClientBussiness.h"
#include "ErpDBFixture.h"
#include "FactoryBussiness.h"
#include "boxes/MsgBoxUtils.h"
#include "pickers/fmSelectClientByLocal.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

class ClientPickerTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        // A skip in the base SetUp ends only that function, so it has to be checked again here
        // before the database is touched.
        if (IsSkipped())
            return;
        // A name with an apostrophe, doubled as SQL requires, for the search test. It also brings
        // the customer list to three rows.
        Direct("insert into db_clients (c_id, c_department, c_contact_man, c_address, c_level) values "
               "('C009', 'O''Neil Books', 'Neil', '伦敦', '1')");
        ClientBussiness = std::make_unique<erp::TClientBussiness>();
        FactoryBussiness = std::make_unique<erp::TFactoryBussiness>();
    }
    void TearDown() override {
        // GoogleTest calls TearDown after a skip as well; resetting an empty pointer does nothing.
        // The business objects go before the base fixture closes down what they work on.
        ClientBussiness.reset();
        FactoryBussiness.reset();
        ErpAppType.clear();
        ErpDBFixture::TearDown();
    }
    TFormPtr<TfrmSelectClientByLocal> open(int AMode) {
        auto form = NewForm<TfrmSelectClientByLocal>();
        form->Mode = AMode;
        form->NetCompanyName = "新华书店";
        form->show();
        return form;
    }
    // Joins the field name and heading of each column, such as c_Address=所在地址, so one comparison
    // covers binding, heading and order.
    static QStringList captions(const TfrmSelectClientByLocal& AForm) {
        QStringList all;
        const TDatasetTableModel& model = AForm.cxgrdLocal->Model();
        for (int c = 0; c < model.columnCount(); ++c)
            all << model.Columns().at(static_cast<std::size_t>(c)).FieldName + "=" +
                       model.headerData(c, Qt::Horizontal).toString();
        return all;
    }
};

TEST_F(ClientPickerTest, TheHintNamesTheErp) {
    // The type with a leading blank gets the same hint as a plain one would, and a type without a
    // name of its own falls back to the general wording.
    const std::pair<QString, QString> cases[] = {
        {"1", "如果查找不到，请到您的Yarrow图书管理系统中新增，然后再选择。"},
        {" 2", "如果查找不到，请到您的Gantry图书管理系统中新增，然后再选择。"},
        {"3", "如果查找不到，请到您的Gantry图书管理系统中新增，然后再选择。"},
        {"7", "如果查找不到，请在图书管理系统中新增后再选择."},
    };
    for (const auto& [erp, hint] : cases) {
        // Set before the form is opened, since the form takes its hint from it.
        ErpAppType = erp;
        EXPECT_EQ(open(0)->lblHint->text(), hint) << erp.toStdString();
    }
}

TEST_F(ClientPickerTest, ColumnsAndConfirmationFollowTheMode) {
    struct Case {
        int mode;
        QString title, search;
        QStringList columns;
        QString question, id, name;
    };
    // No row is clicked in this test: the first row is current after opening, so the expected id
    // and name are those of the first customer and the first supplier.
    const Case cases[] = {
        {0,
         "选择本地客户",
         "客户名称",
         {"c_DepartMent=客户名称", "c_Address=所在地址", "c_Contact_Man=联系人"},
         "您确定将网站的客户[新华书店]对接本地[海淀图书城]？",
         "C001",
         "海淀图书城"},
        {1,
         "选择本地供应商",
         "供应商名称",
         {"f_DepartMent=供应商", "f_Address=所在地址", "f_Contact_Man=联系人"},
         "您确定将网站的供应商[新华书店]对接本地[人民文学出版社发行部]？",
         "F001",
         "人民文学出版社发行部"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto form = open(c.mode);
        EXPECT_EQ(form->lblFormTitle->text(), c.title);
        EXPECT_TRUE(form->lblFormTitle->font().bold());
        EXPECT_EQ(form->lblSearch->text(), c.search);
        EXPECT_EQ(captions(*form), c.columns);
        EXPECT_TRUE(form->imgOK->isEnabled());
        {
            // Lives in a block of its own so that it is gone before the confirming one is created.
            TMsgBoxAnswers refuse([](const TMsgBoxRecord&) { return 7; });
            form->imgOKClick();
            ASSERT_EQ(refuse.Records().size(), 1u);
            EXPECT_EQ(refuse.Records()[0].Text, c.question);
            EXPECT_EQ(refuse.Records()[0].Title, "提示");
            // After a no the form has taken nothing over and stays usable, as the second click on
            // the same form shows.
            EXPECT_EQ(form->LocalID, "");
        }
        // Without a function of its own the seam answers yes.
        TMsgBoxAnswers confirm;
        form->imgOKClick();
        EXPECT_EQ(form->LocalID, c.id);
        EXPECT_EQ(form->LocalName, c.name);
        EXPECT_EQ(form->result(), 6);
    }
}

TEST_F(ClientPickerTest, ASearchReloadsAndAnEmptyListCannotConfirm) {
    auto form = open(0);
    // The apostrophe must be escaped on its way into the query, or the statement would break.
    // Return in the edit starts the same search as the button.
    form->cxedtName->setText("O'Neil");
    QTest::keyClick(form->cxedtName, Qt::Key_Return);
    ASSERT_EQ(form->Data()->RecordCount(), 1);
    EXPECT_EQ(form->Data()->FieldByName("c_id").AsString(), "C009");
    EXPECT_TRUE(form->imgOK->isEnabled());

    form->cxedtName->setText("没有这个客户");
    form->btnSearchClick();
    EXPECT_EQ(form->Data()->RecordCount(), 0);
    EXPECT_FALSE(form->imgOK->isEnabled());
    // The disabled button is not the only guard: calling the handler directly or double-clicking
    // the empty list must neither ask a question nor close the form.
    TMsgBoxAnswers boxes;
    form->imgOKClick();
    QTest::mouseDClick(form->cxgrdLocal->View()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(boxes.Records().empty());
    EXPECT_TRUE(form->isVisible());

    form->cxedtName->clear();
    form->btnSearchClick();
    // An empty name means no condition, so the whole list comes back, including the row added by
    // the fixture.
    EXPECT_EQ(form->Data()->RecordCount(), 3);
    EXPECT_TRUE(form->imgOK->isEnabled());
}

TEST_F(ClientPickerTest, ARecordOfColumnNamesRebindsTheList) {
    auto form = NewForm<TfrmSelectClientByLocal>();
    // Position 0 is the key and gets no column; it ends up in LocalID. Positions 1 to 3 become the
    // columns, and position 1 also supplies LocalName.
    TSelectClientByLocal fields;
    fields[0] = "c_id";
    fields[1] = "c_contact_man";
    fields[2] = "c_tel";
    fields[3] = "c_department";
    form->InitDBgrid(fields);
    form->NetCompanyName = "甲";
    form->show();
    // The headings belong to the positions and not to the fields, so c_tel stands under the
    // heading for the address.
    EXPECT_EQ(captions(*form),
              QStringList({"c_contact_man=客户名称", "c_tel=所在地址", "c_department=联系人"}));
    TMsgBoxAnswers confirm;
    form->imgOKClick();
    EXPECT_EQ(form->LocalName, "王五");
    EXPECT_EQ(form->LocalID, "C001");
}

} // namespace
} // namespace tessaro::test
