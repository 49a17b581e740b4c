/*
 * Drives the settings dialog through its widgets and checks what it shows, refuses and stores. The
 * fixture prepares a local database, a settings environment and the login globals before it
 * creates the form, and collects the form's messages in a list instead of showing them. Tests
 * write the parameter file or set the store list first, then call show(), and afterwards act on
 * the controls. Saving goes through SaveParamSet or imgOKClick, and the results are read back from
 * the parameter file, the settings table, the autostart entry and the global settings. Several
 * tests create a second form to see that saved values load again.
 */
#include "LocalDBFixture.h"
#include "QVXmlDocument.h"
#include "SettingsFormEnvironment.h"
#include "database/OtherSetTable.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "platform/uClientComUtils.h"
#include "platform/uFunctionUitls_Purview.h"
#include "settings/uAppPaths.h"
#include "settings/uFunctionUitls_Param.h"
#include "ui/fmOtherSetBase.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

/// The settings dialog with the ERP's stores given by the test.
class TfrmTestSet : public TfrmOtherSetBase {
public:
    // Comma text of id/name entries such as 1/一库. Set it before show(), since the region boxes are
    // made from it.
    QString stores;
    QString GetStorageInfo() override { return stores; }
};

// Holds the form under test together with the surroundings it reads from. A test that replaces the
// form must attach OnShowMsg again if it wants to see messages, because the handler belongs to the
// old form.
class OtherSetFormTest : public LocalDBFixture {
protected:
    void SetUp() override {
        LocalDBFixture::SetUp();
        if (IsSkipped())
            return;
        environment = std::make_unique<SettingsFormEnvironment>("OtherSetFormTest");
        // Of the three company types tested below, 2 is the one for which all rows are shown, so
        // the tests can reach every control without changing it.
        LogInInfo.companyType = "2";
        LogInUserName = "shop01";
        PublishPurview(TPurview{true, {}});
        IsSound = "0";
        AutoAddBook = "0";
        // The form comes last, after the globals it depends on have their starting values.
        form = std::make_unique<TfrmTestSet>();
        form->OnShowMsg = [this](const QString& m) { messages.append(m); };
    }
    void TearDown() override {
        // Reverse order of SetUp: the form goes while its environment and the database still
        // exist. The globals are then cleared so that no value reaches the next test.
        form.reset();
        environment.reset();
        LogInInfo.companyType.clear();
        LogInUserName.clear();
        PublishPurview(std::nullopt);
        LocalDBFixture::TearDown();
    }
    void writeParam(const std::function<void(QVXmlDocument&)>& change) { ModifyParam(change); }
    // Gives an empty array when the file cannot be opened. A comparison of before and after
    // therefore means something only once a file has been written.
    static QByteArray paramBytes() {
        QFile f(ParamFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QString param(const char* section, const char* name) {
        return ReadParamValue(QString(section), QString(name));
    }
    /// A file that saves: the stock upload on with an interval.
    void writeValidParam() {
        writeParam([](QVXmlDocument& x) {
            SetParamValue(x, u"LoadOrUp", u"AutoLoadOrUpStock", "1");
            SetParamValue(x, u"LoadOrUp", u"AutoLoadOrUpStockTime", "30");
        });
    }
    // Stored values are loaded on showing and not on construction, so a test can still write the
    // file after SetUp. The pending events are handled before control returns to the test.
    void show() {
        form->show();
        QApplication::processEvents();
    }
    // Looks the page up by caption and gives -1 when there is none; tabVisible then reports false,
    // as it does for a hidden page.
    int tabIndex(const QString& caption) const {
        for (int i = 0; i < form->cxpgOtherSet->count(); ++i)
            if (form->cxpgOtherSet->tabText(i) == caption)
                return i;
        return -1;
    }
    bool tabVisible(const QString& caption) const {
        return form->cxpgOtherSet->isTabVisible(tabIndex(caption));
    }

    std::unique_ptr<SettingsFormEnvironment> environment;
    std::unique_ptr<TfrmTestSet> form;
    QStringList messages;
};

TEST_F(OtherSetFormTest, PagesInOrderWithTheHiddenPageRevealedByTheChord) {
    show();
    QStringList captions;
    // The count includes pages whose tab is hidden, so the list has five captions although one
    // page is not yet revealed.
    for (int i = 0; i < form->cxpgOtherSet->count(); ++i)
        captions << form->cxpgOtherSet->tabText(i);
    EXPECT_EQ(captions, QStringList({"系统设置", "发送接收", "展示设置", "操作习惯", "后台设置"}));
    EXPECT_EQ(form->windowTitle(), "设置");
    EXPECT_EQ(form->cxlblFormTitle->text(), "设置");
    EXPECT_EQ(form->cxpgOtherSet->currentWidget(), form->cxtbsSysSet);
    EXPECT_FALSE(form->AutoSetPageVisible());
    EXPECT_TRUE(tabVisible("展示设置"));

    const auto chord = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    // G with the same modifiers must do nothing. H shows the page from one selector and hides it
    // again from the other, so both share one state.
    QTest::keyClick(form->cbbUpTHTime, Qt::Key_G, chord);
    EXPECT_FALSE(form->AutoSetPageVisible());
    QTest::keyClick(form->cbbUpPXTime, Qt::Key_H, chord);
    EXPECT_TRUE(form->AutoSetPageVisible());
    QTest::keyClick(form->cbbUpTHTime, Qt::Key_H, chord);
    EXPECT_FALSE(form->AutoSetPageVisible());
    // Elsewhere the chord does nothing.
    QTest::keyClick(form->cxedtTimeCount, Qt::Key_H, chord);
    EXPECT_FALSE(form->AutoSetPageVisible());
}

TEST_F(OtherSetFormTest, RowsByCompanyTypeStackFromTheTop) {
    struct Case {
        const char* type;
        bool px, th, order, catalogue, region, display, loadRation, loadOrder;
    };
    // Type 1 has no returns and no order row, type 3 has neither the first row nor the catalogue
    // and region blocks, and type 2 has them all.
    const Case cases[] = {{"1", true, false, false, true, true, true, false, true},
                          {"2", true, true, true, true, true, true, true, true},
                          {"3", false, true, true, false, false, false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        LogInInfo.companyType = c.type;
        form = std::make_unique<TfrmTestSet>();
        form->stores = "1/一库";
        show();
        // isHidden is used because a control on a page that is not in front is not visible, yet
        // has not been hidden itself.
        EXPECT_EQ(!form->cxchkUpPX->isHidden(), c.px);
        EXPECT_EQ(!form->cxlblPXHeader->isHidden(), c.px);
        EXPECT_EQ(!form->cxchkUpTH->isHidden(), c.th);
        EXPECT_EQ(!form->cxchkUpOrder->isHidden(), c.order);
        EXPECT_EQ(!form->cxedtUpBook->isHidden(), c.catalogue);
        EXPECT_EQ(!form->cxsclboxDBRegion->isHidden(), c.region);
        EXPECT_EQ(tabVisible("展示设置"), c.display);
        EXPECT_EQ(!form->cxlblLoadRation->isHidden(), c.loadRation);
        EXPECT_EQ(!form->cxchkRation->isHidden(), c.loadRation);
        EXPECT_EQ(!form->cxlblLoadOrder->isHidden(), c.loadOrder);
        EXPECT_EQ(!form->cxchkTH->isHidden(), c.loadOrder);
        // The visible blocks stack from 14 with gaps of 10.
        int y = 14;
        for (auto [header, box, selector] :
             {std::tuple{form->cxlblPXHeader, form->cxchkUpPX, form->cbbUpPXTime},
              std::tuple{form->cxlblTHHeader, form->cxchkUpTH, form->cbbUpTHTime},
              std::tuple{form->cxlblOrderHeader, form->cxchkUpOrder, form->cbbUpOrderTime}}) {
            if (box->isHidden())
                continue;
            EXPECT_EQ(header->y(), y);
            EXPECT_EQ(box->y(), y + header->height() + 2);
            EXPECT_EQ(selector->y(), y + header->height() + 1);
            // The next block starts 10 below the selector. With a header 15 high and a selector 20
            // high, the first block has its box at 31 and its selector at 30, and the next header
            // starts at 60. A hidden block leaves y as it is, so the rows below move up.
            y = selector->y() + selector->height() + 10;
        }
        if (c.catalogue) {
            EXPECT_EQ(form->cxchkUpBook->y(), y);
            EXPECT_EQ(form->cxedtUpBook->y(), y - 2);
            y += form->cxchkUpBook->height() + 10;
        }
        if (c.region) {
            EXPECT_EQ(form->cxlblDBRegion->y(), y);
            EXPECT_EQ(form->cxsclboxDBRegion->y(), y + form->cxlblDBRegion->height() + 2);
        }
    }
}

// The first row sets the column and the others must have the same x. The interval must also begin
// right of its lead text and end left of its unit, so a longer caption that runs into the column
// fails here.
TEST_F(OtherSetFormTest, TheBackgroundTasksShowTheirIntervalsInOneColumn) {
    show();
    const struct {
        QWidget* lead;
        QWidget* interval;
        QLabel* unit;
    } rows[] = {{form->cxchkUpSaleData, form->cxedtUpSaleTime, form->cxlblUpSaleScan},
                {form->cxchkUpBookStock, form->cxedtTimeCount, form->cxlblScanStart},
                {form->cxchkOrder, form->cxedtOrderTime, form->cxlblOrderScan},
                {form->cxchkRation, form->cxedtRationTime, form->cxlblRationScan},
                {form->cxchkTH, form->cxedtTHTime, form->cxlblTHScan},
                {form->cxlblLoadOrder, form->cbbLoadOrderTime, form->cxlblLoadOrderScan},
                {form->cxlblLoadRation, form->cbbLoadRationTime, form->cxlblLoadRationScan},
                {form->cxlblLoadTH, form->cbbLoadTHTime, form->cxlblLoadTHScan}};
    const int column = rows[0].interval->x();
    for (const auto& row : rows) {
        const std::string name = row.interval->objectName().toStdString();
        EXPECT_EQ(row.interval->x(), column) << name;
        EXPECT_GT(row.interval->x(), row.lead->geometry().right()) << name;
        EXPECT_GT(row.unit->x(), row.interval->geometry().right()) << name;
    }
}

TEST_F(OtherSetFormTest, TheTwelvePairsAndTheOtherOptionsLoadFromTheFile) {
    // The order of this list is shared by the boxes and intervals arrays below: index i names the
    // same task in all three.
    const char* pairs[] = {"AutoLoadOrderNoCreate",
                           "AutoLoadRationNoCreate",
                           "AutoLoadTHNoCreate",
                           "AutoLoadOrder",
                           "AutoLoadRation",
                           "AutoLoadTH",
                           "AutoUpPX",
                           "AutoUpTH",
                           "AutoUpOrder",
                           "AutoLoadOrUpStock",
                           "AutoUpSaleData",
                           "AutoUpBook"};
    writeParam([&](QVXmlDocument& x) {
        for (int i = 0; i < 12; ++i) {
            // Even indexes are on, and so is 9, the stock upload, which may not be off. The blanks
            // around 1 check that values are trimmed on reading.
            SetParamValue(x, u"LoadOrUp", QString(pairs[i]), i % 2 == 0 || i == 9 ? " 1 " : "0");
            // Each interval is its index plus one, so a value that lands in the wrong control is
            // noticed: AutoLoadTH at index 5 must show 6.
            SetParamValue(x, u"LoadOrUp", QString(pairs[i]) + "Time", QString::number(i + 1));
        }
        SetParamValue(x, u"LoadOrUp", u"AutoUpSaleDataTime", " 11 ");
        // Text that is not a number selects the first close choice, id 0. For IsNoShow the value 2
        // counts as ticked.
        SetParamValue(x, u"OtherSet", u"CloseType", "abc");
        SetParamValue(x, u"OtherSet", u"IsNoShow", "2");
        SetParamValue(x, u"OtherSet", u"MsgSound", "1");
        SetParamValue(x, u"LogIn", u"AutoLogIn", "1");
    });
    AutoAddBook = "1";
    show();
    QCheckBox* boxes[] = {form->cxchkLoadOrder,   form->cxchkLoadRation, form->cxchkLoadTH,
                          form->cxchkOrder,       form->cxchkRation,     form->cxchkTH,
                          form->cxchkUpPX,        form->cxchkUpTH,       form->cxchkUpOrder,
                          form->cxchkUpBookStock, form->cxchkUpSaleData, form->cxchkUpBook};
    const QString intervals[] = {
        form->cbbLoadOrderTime->currentText(), form->cbbLoadRationTime->currentText(),
        form->cbbLoadTHTime->currentText(),    form->cxedtOrderTime->text(),
        form->cxedtRationTime->text(),         form->cxedtTHTime->text(),
        form->cbbUpPXTime->currentText(),      form->cbbUpTHTime->currentText(),
        form->cbbUpOrderTime->currentText(),   form->cxedtTimeCount->text(),
        form->cxedtUpSaleTime->text(),         form->cxedtUpBook->text()};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(boxes[i]->isChecked(), i % 2 == 0 || i == 9) << pairs[i];
        EXPECT_EQ(intervals[i], QString::number(i + 1)) << pairs[i];
    }
    // AutoLoadOrder has index 3 and is off: its interval 4 is shown but cannot be edited.
    // AutoLoadRation at index 4 is on, so its edit is open.
    EXPECT_FALSE(form->cxedtOrderTime->isEnabled());
    EXPECT_TRUE(form->cxedtRationTime->isEnabled());
    // The stock upload is on and cannot be cleared.
    EXPECT_TRUE(form->cxchkUpBookStock->property("ReadOnly").toBool());
    form->cxpgOtherSet->setCurrentWidget(form->cxtbsAutoSet);
    // The page has to be in front with its tab shown, otherwise the click would not test the box
    // as a user meets it.
    form->cxpgOtherSet->setTabVisible(form->cxpgOtherSet->indexOf(form->cxtbsAutoSet), true);
    QApplication::processEvents();
    // A click goes to the centre of a widget by default, which can miss a check box wider than its
    // text. The point near the left edge hits the indicator.
    QTest::mouseClick(form->cxchkUpBookStock, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(form->cxchkUpBookStock->isChecked());
    // No page size was written above, so the edit shows the default of 20.
    EXPECT_EQ(form->cxEdtPXPageSize->text(), "20");
    EXPECT_EQ(form->cxrgCloseSet->checkedId(), 0);
    EXPECT_TRUE(form->cxchkNoShow->isChecked());
    EXPECT_TRUE(form->cxchkMsgSound->isChecked());
    EXPECT_TRUE(form->cxchkAutoLogIn->isChecked());
    EXPECT_TRUE(form->cxchkAddBook->isChecked());
}

// Ticking fills in the task's own default, 20 for the first row and 10 for the catalogue.
// Unticking empties the interval and disables the selector.
TEST_F(OtherSetFormTest, TickingATaskPutsItsDefaultInterval) {
    show();
    form->cxpgOtherSet->setCurrentWidget(form->cxtbUserLoadOrUpSet);
    QTest::mouseClick(form->cxchkUpPX, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(form->cbbUpPXTime->currentText(), "20");
    EXPECT_TRUE(form->cbbUpPXTime->isEnabled());
    QTest::mouseClick(form->cxchkUpBook, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(form->cxedtUpBook->text(), "10");
    QTest::mouseClick(form->cxchkUpPX, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(form->cbbUpPXTime->currentText(), "");
    EXPECT_FALSE(form->cbbUpPXTime->isEnabled());
}

TEST_F(OtherSetFormTest, IntervalsOutsideOneTo120AreRefusedAndNothingChanges) {
    // Without the stock upload in the file, saving would be refused for that reason and the
    // interval message would not be reached.
    writeValidParam();
    struct Case {
        const char* interval;
        const char* message;
    };
    for (const Case c :
         {Case{"0", "自动发送，分钟数必须大于0"}, Case{"121", "自动发送，分钟数必须小于120分钟"},
          Case{"abc", "自动发送，分钟数必须大于0"}}) {
        SCOPED_TRACE(c.interval);
        form = std::make_unique<TfrmTestSet>();
        form->OnShowMsg = [this](const QString& m) { messages.append(m); };
        show();
        messages.clear();
        const QByteArray before = paramBytes();
        form->cxchkUpPX->setChecked(true);
        form->cbbUpPXTime->setCurrentText(c.interval);
        // A second change that is valid by itself. It must not be stored either when the interval
        // is refused, which shows that all checks run before anything is written.
        form->cxchkOutSouch->setChecked(true);
        EXPECT_FALSE(form->SaveParamSet());
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_EQ(paramBytes(), before);
        EXPECT_EQ(IsSound.get(), "0");
    }
    // This continues with the last form of the loop, whose sound box is still ticked. The limit
    // 120 itself is accepted, and now both changes are stored.
    form->cbbUpPXTime->setCurrentText("120");
    EXPECT_TRUE(form->SaveParamSet());
    EXPECT_EQ(param("LoadOrUp", "AutoUpPXTime"), "120");
    EXPECT_EQ(param("LoadOrUp", "AutoUpPX"), "1");
    EXPECT_EQ(IsSound.get(), "1");
}

TEST_F(OtherSetFormTest, TheStockUploadMustStayOnWithAnInterval) {
    show();
    struct Case {
        bool on;
        const char* interval;
        const char* message;
    };
    for (const Case c : {Case{false, "30", "图书库存量自动上传不能取消必须打勾"},
                         Case{true, "", "图书库存量自动上传扫描时间必须大于0"},
                         Case{true, "0", "图书库存量自动上传扫描时间必须大于0"}}) {
        messages.clear();
        form->cxchkUpBookStock->setChecked(c.on);
        form->cxedtTimeCount->setText(c.interval);
        EXPECT_FALSE(form->SaveParamSet());
        EXPECT_EQ(messages, QStringList{c.message});
    }
    form->cxchkUpBookStock->setChecked(true);
    // The stock upload has no limit of 120: 500 is accepted, and it is stored without its blanks.
    form->cxedtTimeCount->setText(" 500 ");
    EXPECT_TRUE(form->SaveParamSet());
    EXPECT_EQ(param("LoadOrUp", "AutoLoadOrUpStockTime"), "500");
}

TEST_F(OtherSetFormTest, TheStockRegionTicksAndSavesStoreIds) {
    writeValidParam();
    // ToCommaText is needed because comma text also splits at blanks, and the name 五 库 contains
    // one. Unquoted, it would fall into two entries.
    form->stores = ToCommaText({"1/一库", "2/二库", "3/三库", "4/四库", "5/五 库", "6/六库", "7/七库"});
    show();
    auto boxes = form->RegionBoxes();
    ASSERT_EQ(boxes.size(), 7);
    // Nothing has been saved yet in this test, so all stores start ticked.
    for (auto* box : boxes)
        EXPECT_TRUE(box->isChecked()) << box->text().toStdString();
    EXPECT_EQ(boxes[4]->text(), "五 库");
    // Rows of three, three and one.
    EXPECT_EQ(boxes[0]->y(), boxes[2]->y());
    EXPECT_GT(boxes[3]->y(), boxes[2]->y());
    EXPECT_EQ(boxes[3]->y(), boxes[5]->y());
    EXPECT_GT(boxes[6]->y(), boxes[5]->y());
    EXPECT_EQ(boxes[0]->x(), boxes[3]->x());
    EXPECT_EQ(boxes[3]->x(), boxes[6]->x());
    EXPECT_EQ(boxes[1]->x(), boxes[0]->x() + boxes[0]->width() + 2);

    for (auto* box : boxes)
        box->setChecked(false);
    ASSERT_TRUE(form->SaveParamSet());
    // The default none would come back if the row were missing. The empty result shows that a row
    // was stored for no stores at all.
    EXPECT_EQ(GetOtherSetValue("DBRegion", "none"), "");
    form = std::make_unique<TfrmTestSet>();
    form->stores = ToCommaText({"2/一库二", "1/一库"});
    show();
    boxes = form->RegionBoxes();
    ASSERT_EQ(boxes.size(), 2);
    // An empty stored value keeps the boxes clear, unlike the first opening, where no choice had
    // been saved.
    EXPECT_FALSE(boxes[0]->isChecked());
    EXPECT_FALSE(boxes[1]->isChecked());
    // The stores are listed in another order now. The second box belongs to 1/一库, and its id 1 is
    // what gets saved.
    boxes[1]->setChecked(true);
    ASSERT_TRUE(form->SaveParamSet());
    EXPECT_EQ(GetOtherSetValue("DBRegion"), "1");
}

TEST_F(OtherSetFormTest, ThePageSizeIsCheckedOnLeavingItsEdit) {
    show();
    form->cxpgOtherSet->setCurrentWidget(form->cxtbshtShowSet);
    // One below the range, one above it, and text that is no number; all three give the same
    // message. The accepted values that follow are both ends of the range and an empty edit.
    for (const char* text : {"-1", "100000", "abc"}) {
        messages.clear();
        form->cxEdtPXPageSize->setText(text);
        EXPECT_FALSE(form->cxEdtPXPageSizeExit()) << text;
        EXPECT_EQ(messages, QStringList{"\r\n本地批销单页数必须在0-99999之间。"});
    }
    for (const char* text : {"0", "", "99999"}) {
        messages.clear();
        form->cxEdtPXPageSize->setText(text);
        EXPECT_TRUE(form->cxEdtPXPageSizeExit()) << text;
        EXPECT_TRUE(messages.isEmpty());
    }
}

TEST_F(OtherSetFormTest, SavingWritesAutostartTheAddBookRowAndThePageSize) {
    writeValidParam();
    show();
    form->cxpgOtherSet->setCurrentWidget(form->cxtbUser);
    EXPECT_FALSE(form->cxchkCompany->isChecked());
    form->cxchkCompany->setChecked(true);
    form->cxchkAddBook->setChecked(true);
    form->cxEdtPXPageSize->setText(" 50 ");
    // button(1) takes the id and not the position, and the same id is written as CloseType.
    form->cxrgCloseSet->button(1)->setChecked(true);
    form->imgOKClick();
    EXPECT_EQ(messages, QStringList{"设置成功!"});
    EXPECT_EQ(form->result(), 7);
    EXPECT_TRUE(RegCheck(RegRunKey, RegRunValueName));
    EXPECT_EQ(AutoAddBook.get(), "1");
    // The row name ends in the login name shop01 from SetUp, because this setting is kept per
    // user.
    const auto row = DBAccess->OpenDataSet("SELECT * FROM " + DataTable->GetKX_OtherSet() +
                                           " WHERE SetName = 'AutoAddBookshop01'");
    ASSERT_EQ(row->RecordCount(), 1);
    EXPECT_EQ(row->FieldByName("SetValue").AsString(), "1");
    EXPECT_EQ(row->FieldByName("Flag").AsInteger(), 6);
    QVXmlDocument xml;
    GetParam(xml, ParamFileName());
    EXPECT_EQ(ParamSection(xml, u"FileName").child(u"PXPage").attribute(u"PageSize"), "50");
    EXPECT_EQ(param("OtherSet", "CloseType"), "1");

    // A new form must find the autostart entry and the page size again. Saving it with the box
    // cleared then removes the entry.
    form = std::make_unique<TfrmTestSet>();
    show();
    form->cxpgOtherSet->setCurrentWidget(form->cxtbUser);
    EXPECT_TRUE(form->cxchkCompany->isChecked());
    EXPECT_EQ(form->cxEdtPXPageSize->text(), "50");
    form->cxchkCompany->setChecked(false);
    ASSERT_TRUE(form->SaveParamSet());
    EXPECT_FALSE(RegCheck(RegRunKey, RegRunValueName));
}

TEST_F(OtherSetFormTest, AnUnwritableFileIsLoggedAndTheDialogStaysOpen) {
    writeValidParam();
    show();
    // A folder where the file must be replaced cannot be written, also by the superuser.
    QFile::remove(ParamFileName());
    // The form was loaded while the file still existed, so only the saving step meets the folder.
    QDir().mkpath(ParamFileName());
    form->cxchkUpBookStock->setChecked(true);
    form->cxedtTimeCount->setText("30");
    form->cxchkMsgSound->setChecked(true);
    form->imgOKClick();
    EXPECT_EQ(messages, QStringList{"设置失败!"});
    EXPECT_TRUE(form->isVisible());
    // The global setting changes only after the file has been written, so a failed save leaves it
    // as it was.
    EXPECT_NE(MsgSound.get(), "1");
    const auto rows = DBAccess->OpenDataSet("SELECT * FROM " + DataTable->GetT_Error_LOG() +
                                            " WHERE MESSAGE_Type = 'btnOkClick'");
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->FieldByName("MessageTitle").AsString(), "保存参数");
    EXPECT_TRUE(rows->FieldByName("LOG_ID").AsString().startsWith("btnOkClick"));
}

} // namespace
} // namespace tessaro::test
