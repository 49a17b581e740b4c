/*
 * Drives the dialogs that pick a dataset row, a database server, a folder or a supplier, and
 * checks what they hand back. A modal dialog blocks its caller, so the test first queues its
 * action with WhenModal(); the action then runs inside the dialog's event loop and clicks a
 * button. The server and supplier dialogs are merely shown and their handlers called directly.
 * Confirming gives those two and the folder dialog the result 6, and cancelling the folder dialog
 * gives 7. The pick list's answer is read from the global frmSelectForm after the dialog has
 * closed.
 */
#include "ErpDBFixture.h"
#include "FactoryBussiness.h"
#include "ModalSupport.h"
#include "pickers/fmSelectFactoryByLocal.h"
#include "pickers/fmSelectForm.h"
#include "pickers/fmSelectPath.h"
#include "pickers/fmSelectServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Builds a new dataset on each call, so no case sees what a dialog did to the one before. Row 1,
// the one pick() selects, holds 02 and 二店.
std::unique_ptr<Dataset> stations() {
    auto data = std::make_unique<Dataset>(std::vector<FieldDef>{{"station_id", FieldType::String},
                                                                {"station_name", FieldType::String},
                                                                {"price", FieldType::Currency},
                                                                {"IsTemp", FieldType::Boolean}});
    data->AppendRecord({"01", "总店", 12.5, true});
    data->AppendRecord({"02", "二店", 8.0, false});
    return data;
}

// What the dialog looked like while it was open. pick() appends to the lists, so pass an empty one
// for each call.
struct TShown {
    QStringList captions;
    QList<int> widths;
    QList<bool> currency;
    bool buttons = false;
    QString title;
};

/// Opens the pick list, notes its columns, picks the second row and presses the button.
bool pick(Dataset& AData, const QString& AFields, const QString& ATypes, const QString& ACaptions,
          const QString& AWidths, bool AIsReturn, const QString& AReturn, TShown& AShown,
          const char* AButton = "btnYes") {
    // Queued before ShowSelectFrom(), which does not return until the dialog closes. Capturing by
    // reference works because pick() is still waiting when the action runs.
    WhenModal([&, AButton](QWidget* box) {
        auto* form = dynamic_cast<TfrmSelectForm*>(box);
        ASSERT_NE(form, nullptr);
        const TDatasetTableModel& model = form->cxgrdSelect->Model();
        for (int c = 0; c < model.columnCount(); ++c) {
            AShown.captions << model.headerData(c, Qt::Horizontal).toString();
            AShown.widths << model.Columns().at(static_cast<std::size_t>(c)).Width;
            AShown.currency << (model.Columns().at(static_cast<std::size_t>(c)).Kind == TColumnKind::Money);
        }
        // isVisible() is true only while the dialog is on screen, so this is read before the click
        // ends it.
        AShown.buttons = form->pnlBottom->isVisible();
        AShown.title = form->lblFormTitle->text();
        form->cxgrdSelect->View()->setCurrentIndex(model.index(1, 0));
        QTest::mouseClick(form->findChild<QPushButton*>(AButton), Qt::LeftButton);
    });
    return ShowSelectFrom(&AData, AFields, ATypes, ACaptions, AWidths, QStringLiteral("选择站点"), QString(),
                          AIsReturn, AReturn, true);
}

TEST(PickersTest, ThePickListReturnsTheChosenRowsReturnFields) {
    struct Case {
        const char* name;
        bool isReturn;
        QString fields;
        QString expected;
    };
    // Returned values are joined with semicolons in the order asked for. Blank entries are
    // dropped, so station_id;;station_name gives 02;二店 without a gap, and with the flag off the
    // text stays empty though the call still returns true.
    const Case cases[] = {
        {"flag off", false, "station_id;station_name", ""},
        {"two fields", true, "station_id;station_name", "02;二店"},
        {"an empty entry between", true, "station_id;;station_name", "02;二店"},
        {"blank names trimmed", true, " station_name ; ", "二店"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = stations();
        TShown shown;
        EXPECT_TRUE(
            pick(*data, "station_id;station_name", "", "编号;名称", "60;120", c.isReturn, c.fields, shown));
        EXPECT_EQ(frmSelectForm->ResultText, c.expected);
        EXPECT_EQ(shown.title, QStringLiteral("选择站点"));
    }
    auto data = stations();
    TShown shown;
    // Cancelling gives false and an empty text, although a row was selected and the return flag
    // was on.
    EXPECT_FALSE(pick(*data, "station_id", "", "编号", "", true, "station_id", shown, "btnCancel"));
    EXPECT_EQ(frmSelectForm->ResultText, "");
}

TEST(PickersTest, ColumnsTakeTheirListsAndShortListsFallBack) {
    struct Case {
        const char* name;
        QString types;
        QString captions;
        QString widths;
        QStringList expectedCaptions;
        QList<int> expectedWidths;
        QList<bool> expectedCurrency;
    };
    // Lists are matched to columns by position. A missing or unreadable width becomes 100 and a
    // missing caption stays blank. The money kind comes from the type list and not from the
    // dataset: price is a Currency field, yet is not marked as money when the list is empty. A
    // list of one type is ignored, while two types for three columns are used.
    const Case cases[] = {
        {"as given",
         "String;Currency;String",
         "编号;定价;名称",
         "60;70;120",
         {"编号", "定价", "名称"},
         {60, 70, 120},
         {false, true, false}},
        {"a width that is no number",
         "",
         "编号;定价;名称",
         "60;x;120",
         {"编号", "定价", "名称"},
         {60, 100, 120},
         {false, false, false}},
        {"no widths",
         "",
         "编号;定价;名称",
         "",
         {"编号", "定价", "名称"},
         {100, 100, 100},
         {false, false, false}},
        {"one type entry is ignored",
         "Currency",
         "编号;定价;名称",
         "60;70;120",
         {"编号", "定价", "名称"},
         {60, 70, 120},
         {false, false, false}},
        {"short lists",
         "String;Currency",
         "编号",
         "60",
         {"编号", "", ""},
         {60, 100, 100},
         {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = stations();
        TShown shown;
        EXPECT_TRUE(
            pick(*data, "station_id;price;station_name", c.types, c.captions, c.widths, false, "", shown));
        EXPECT_EQ(shown.captions, c.expectedCaptions);
        EXPECT_EQ(shown.widths, c.expectedWidths);
        EXPECT_EQ(shown.currency, c.expectedCurrency);
        EXPECT_TRUE(shown.buttons);
    }
}

TEST(PickersTest, AMissingFieldIsRefusedBeforeTheListOpens) {
    for (const auto& [fields, returned] : std::vector<std::pair<QString, QString>>{
             {"station_id;o_name", "station_id"}, {"station_id", "station_id;o_name"}}) {
        SCOPED_TRACE(fields.toStdString() + " / " + returned.toStdString());
        auto data = stations();
        try {
            // No action is queued, since the error has to come before any dialog opens. Both the
            // shown and the returned fields are checked, and the message names the missing one.
            ShowSelectFrom(data.get(), fields, "", "编号;名称", "", "", "", true, returned, true);
            ADD_FAILURE() << "no error";
        } catch (const ESelectFormError& e) {
            EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("选择列表的字段不存在: o_name"));
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST(PickersTest, TheServerListNamesThisMachineAndTheConfiguredServers) {
    QTemporaryDir dir;
    const QString conf = dir.filePath("freetds.conf");
    QFile file(conf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Section names are the server names, inner blanks included; the global section is not a
    // server and must not be listed.
    file.write("[global]\n  tds version = 7.4\n\n[ERPMAIN]\n  host = 10.0.0.5\n  port = 1433\n"
               "; a comment\n[Branch Office]\n  host = 10.0.0.6\n");
    file.close();
    const QByteArray savedHome = qgetenv("HOME");
    // The three variables point into the temporary folder, so the user's own configuration files
    // stay out of the result. missing.ini is never created, and its absence must not be an error.
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("FREETDSCONF", QFile::encodeName(conf));
    qputenv("ODBCINI", QFile::encodeName(dir.filePath("missing.ini")));
    const QStringList servers = ListAvailableSQLServers();
    // The dot for this machine comes first, then the servers in the file's order. More entries may
    // follow these three.
    ASSERT_GE(servers.size(), 3);
    EXPECT_EQ(servers.mid(0, 3), QStringList({".", "ERPMAIN", "Branch Office"}));

    auto form = NewForm<TfrmSelectServer>();
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("选择服务器"));
    EXPECT_EQ(form->lblFormTitle->text(), QStringLiteral("数据库服务器"));
    EXPECT_EQ(form->lblNote->text(), QStringLiteral("下列SQL SERVER服务器当前在网络中处于活动状态。"));
    EXPECT_EQ(form->lstServer->count(), servers.size());
    // With nothing selected, confirming leaves the name empty and the dialog open.
    form->imgOKClick();
    EXPECT_EQ(form->ServerName, "");
    EXPECT_TRUE(form->isVisible());
    form->lstServer->setCurrentRow(1);
    form->imgOKClick();
    EXPECT_EQ(form->ServerName, "ERPMAIN");
    EXPECT_EQ(form->result(), 6);

    // Restored only after the form is done, because its row count is compared with the list read
    // under the same settings.
    qunsetenv("FREETDSCONF");
    qunsetenv("ODBCINI");
    qputenv("HOME", savedHome);
}

TEST(PickersTest, TheFolderPickerReturnsTheChosenFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("导出/2024"));
    const QString chosen = QDir(dir.path()).filePath("导出/2024");
    for (const auto& [button, result] :
         std::vector<std::pair<const char*, int>>{{"btnOk", 6}, {"btnCancel", 7}}) {
        SCOPED_TRACE(button);
        auto form = NewForm<TfrmSelectPath>();
        form->SetRootPath(dir.path());
        WhenModal([&, button](QWidget* box) {
            auto* picker = dynamic_cast<TfrmSelectPath*>(box);
            ASSERT_NE(picker, nullptr);
            picker->SelectFolder(chosen);
            QTest::mouseClick(picker->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        EXPECT_EQ(form->exec(), result);
        // A cancelled dialog returns no path, even though the folder was already selected.
        EXPECT_EQ(form->SelectPath, result == 6 ? chosen : QString());
        EXPECT_EQ(form->windowTitle(), QStringLiteral("选择路径"));
    }
}

class SupplierPickerTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        FactoryBussiness = std::make_unique<erp::TFactoryBussiness>();
    }
    // Takes the steps of SetUp() backwards, so the global object is gone before the fixture is
    // taken down.
    void TearDown() override {
        FactoryBussiness.reset();
        ErpDBFixture::TearDown();
    }
};

TEST_F(SupplierPickerTest, TheBoxesNarrowTheSuppliersAndOkReturnsIdAndName) {
    auto form = NewForm<TfrmSelectFactoryByLocal>();
    form->show();
    QApplication::processEvents();
    const TDatasetTableModel& model = form->cxgrdSelect->Model();
    QStringList captions;
    for (int c = 0; c < model.columnCount(); ++c)
        captions << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, QStringList({"供应商编号", "供应商名称", "所在地址", "联系人"}));
    struct Case {
        QString name;
        QString address;
        int rows;
    };
    // Both boxes must match: 商务 finds a supplier in 东城 but none in 西城. A percent sign, an
    // underscore and a quote count as plain text, so they find nothing; as SQL wildcards the first
    // two would match both suppliers. Outer blanks are trimmed.
    const Case cases[] = {{"", "", 2},         {"人民", "", 1},     {"", "东城", 2},
                          {"商务", "东城", 1}, {"商务", "西城", 0}, {"%", "", 0},
                          {"_", "", 0},        {"'", "", 0},        {"  发行部 ", "", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + "|" + c.address).toStdString());
        form->cxedtName->setText(c.name);
        form->cxedtAddress->setText(c.address);
        QTest::keyClick(form->cxedtName, Qt::Key_Return);
        EXPECT_EQ(form->Data()->RecordCount(), c.rows);
        EXPECT_EQ(model.rowCount(), c.rows);
    }
    // The address box is still blank from the last case, so the name alone narrows the list,
    // leaving F002 in row 0.
    form->cxedtName->setText("商务");
    form->imgSearchClick();
    form->cxgrdSelect->View()->setCurrentIndex(model.index(0, 0));
    form->btnOkClick();
    EXPECT_EQ(form->FactoryID, "F002");
    EXPECT_EQ(form->FactoryName, "商务印书馆发行部");
    EXPECT_EQ(form->result(), 6);
}

} // namespace
} // namespace tessaro::test
