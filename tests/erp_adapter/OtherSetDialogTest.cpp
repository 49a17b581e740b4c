/*
 * Tests the settings dialog TfrmOtherSet from what it shows to what it saves. The fixture fills
 * the global link values and the parameter file, show() builds the dialog from them, and pick()
 * opens one of its pickers and answers the modal list from a timer. SaveParamSet is then checked
 * in four places: the rows in zcd34, the parameter file, the globals and the messages caught by
 * the dispatcher. The globals outlive a test, so they have to be set before the dialog is shown,
 * and TearDown resets several of them.
 */
#include "ErpDBFixture.h"
#include "QVXmlDocument.h"
#include "QuillonParam.h"
#include "RecordingDispatcher.h"
#include "SettingsFormEnvironment.h"
#include "database/MsSqlDialect.h"
#include "erplink/fmOtherSet.h"
#include "grid/QVGrid.h"
#include "pickers/fmSelectForm.h"
#include "platform/uFunctionUitls_Purview.h"
#include "settings/uAppPaths.h"
#include "settings/uFunctionUitls_Param.h"
#include "uMsgUtils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

/// The rows a pick list offered, by the first return field.
struct TPicked {
    QString title;
    QStringList ids;
};

// Keeps the dialog, the messages it showed and the recorded window messages together, so that a
// test can do one step and then look at its effects.
class OtherSetDialogTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        if (IsSkipped())
            return;
        environment = std::make_unique<SettingsFormEnvironment>("OtherSetDialogTest");
        LogInInfo.companyType = "2";
        LogInUserName = "shop01";
        PublishPurview(TPurview{true, {}});
        StationName = "总店";
        OpName = "张三";
        StockName = "总店仓库";
        JHType = "1";
        OrderType = "1";
        CheckAccount = "0";
        // Off at the start, so that ticking the box in the saving test counts as a change and
        // sends the menu message.
        MainFormHandle = 77;
        // Written before a dialog exists, because it reads the file when it is shown; the 45 turns
        // up in its update time field.
        ModifyParam([](QVXmlDocument& x) {
            SetParamValue(x, u"LoadOrUp", u"AutoLoadOrUpStock", "1");
            SetParamValue(x, u"LoadOrUp", u"AutoLoadOrUpStockTime", "30");
            SetParamValue(x, u"OtherSet", u"AutoAutoScanUpdateTime", "45");
        });
    }
    void TearDown() override {
        // The dialog goes first, while the pick list and the environment it may have used are
        // still there.
        form.reset();
        // The list form is a global that outlives the picker. Deleting a null pointer does
        // nothing, so tests that never picked are fine.
        delete frmSelectForm.data();
        environment.reset();
        LogInInfo.companyType.clear();
        LogInUserName.clear();
        PublishPurview(std::nullopt);
        MainFormHandle = 0;
        ErpDBFixture::TearDown();
    }
    /// Shows the dialog bound as the main window binds it.
    void show() {
        // Replaces an earlier dialog, so a test can call show() again after changing the globals.
        form = std::make_unique<TfrmOtherSet>();
        form->OnShowMsg = [this](const QString& m) { messages << m; };
        // ARet is written only when the list was confirmed. After a cancel the caller's text stays
        // as it was, which is how the dialog learns that nothing was chosen.
        form->OnShowSelectForm = [](QString& ARet, Dataset* AData, const QString& AFields,
                                    const QString& ATypes, const QString& ACaptions, const QString& AWidths,
                                    const QString& ATitle, const QString& ABtn, bool AIsReturn,
                                    const QString& AReturn, bool AShow) {
            if (ShowSelectFrom(AData, AFields, ATypes, ACaptions, AWidths, ATitle, ABtn, AIsReturn, AReturn,
                               AShow))
                ARet = frmSelectForm->ResultText;
        };
        form->show();
        // Runs events still queued by the showing, so the checks see the finished page.
        QApplication::processEvents();
    }
    /// Runs the picker, notes what it offered and chooses the row with that id (none: cancels).
    TPicked pick(void (TfrmOtherSet::*APicker)(), const QString& AChoose) {
        TPicked picked;
        // Has to be queued before the picker starts: the picker runs a modal loop and does not
        // return until the list is closed, so the answer can only come from inside that loop.
        QTimer::singleShot(0, [&] { answer(picked, AChoose); });
        (form.get()->*APicker)();
        return picked;
    }
    // Plays the user in front of the pick list: notes its title and rows, then confirms the wanted
    // row or cancels.
    void answer(TPicked& APicked, const QString& AChoose) {
        auto* list = dynamic_cast<TfrmSelectForm*>(QApplication::activeModalWidget());
        // Null while the list is not yet the active modal window. The answer is then queued again
        // and takes its own copy of the id along.
        if (!list) {
            QTimer::singleShot(0, [&, AChoose] { answer(APicked, AChoose); });
            return;
        }
        APicked.title = list->lblFormTitle->text();
        const TDatasetTableModel& model = list->cxgrdSelect->Model();
        int chosen = -1;
        // Goes through all rows even after a match, because the tests compare the complete list of
        // ids.
        for (int r = 0; r < model.rowCount(); ++r) {
            APicked.ids << model.data(model.index(r, 0)).toString();
            if (APicked.ids.last() == AChoose)
                chosen = r;
        }
        // No row has the id, so the list is closed as cancelled. Going on would select row -1.
        if (chosen < 0) {
            list->done(7);
            return;
        }
        // The confirm handler takes the current row, so the row has to be made current first.
        list->cxgrdSelect->View()->setCurrentIndex(model.index(chosen, 0));
        list->btnYesClick();
    }
    // The stored value and flag as "value|flag". The key ends in the user name from SetUp:
    // "JHType" is looked up as "JHTypeshop01".
    std::string row(const QString& AKey) const {
        return Scalar("select SetValue || '|' || Flag from zcd34.KX_OtherSet where SetName = '" +
                      AKey.toStdString() + "shop01'");
    }

    std::unique_ptr<SettingsFormEnvironment> environment;
    std::unique_ptr<TfrmOtherSet> form;
    QStringList messages;
    // Takes the place of the real message dispatch for as long as the fixture lives and keeps what
    // the dialog sends, in order.
    RecordingDispatcher::Installation dispatcher = RecordingDispatcher::Install();
};

TEST_F(OtherSetDialogTest, ThePageShowsTheLinkFromTheGlobals) {
    show();
    // Holds plain QWidget pointers so that labels, edits and check boxes fit in one table; the
    // loop below finds out which kind each is.
    const std::pair<QWidget*, QString> texts[] = {
        {form->cxlbl1, "站点信息"},
        {form->cxlbl2, "库位信息"},
        {form->cxlblOprator, "操  作  员"},
        {form->cxlblMust, "*"},
        {form->cxlbl3, "*"},
        {form->cxedtStationCode, "01"},
        {form->cxedtStationName, "总店"},
        {form->cxedtStockCode, "0101"},
        {form->cxedtStockName, "总店仓库"},
        {form->cxedtOpID, "0002"},
        {form->cxedtOpName, "张三"},
        {form->cxedtAutoUpdateTime, "45"},
        {form->cxchkNoMatch, "登录后显示未匹配信息"},
        {form->cxchkAccount, "启用对帐单功能"},
    };
    // Whatever is neither label nor edit is taken for a check box. Another kind of widget would
    // give a null pointer there and needs a branch of its own.
    for (const auto& [widget, text] : texts) {
        SCOPED_TRACE(widget->objectName().toStdString());
        if (auto* l = qobject_cast<QLabel*>(widget))
            EXPECT_EQ(l->text(), text);
        else if (auto* e = qobject_cast<QLineEdit*>(widget))
            EXPECT_EQ(e->text(), text);
        else
            EXPECT_EQ(qobject_cast<QCheckBox*>(widget)->text(), text);
    }
    // The codes travel in fields that the user neither sees nor can edit; only the names beside
    // them are shown, read-only, so both change through the pickers.
    for (QLineEdit* code : {form->cxedtStationCode, form->cxedtStockCode, form->cxedtOpID}) {
        EXPECT_FALSE(code->isVisible());
        EXPECT_FALSE(code->isEnabled());
    }
    for (QLineEdit* name : {form->cxedtStationName, form->cxedtStockName, form->cxedtOpName})
        EXPECT_TRUE(name->isReadOnly());
    EXPECT_FALSE(form->cxchkNoMatch->isVisible());
    EXPECT_FALSE(form->cxchkAccount->isVisible());
    // Lists the captions in the group's button order, so a swapped pair fails too.
    const auto items = [](QButtonGroup* g) {
        QStringList all;
        for (QAbstractButton* b : g->buttons())
            all << b->text();
        return all;
    };
    EXPECT_EQ(form->cxrgJHType->title(), "默认进货类型");
    EXPECT_EQ(items(form->cxrgJHTypeItems), QStringList({"直接进货", "预订到货"}));
    EXPECT_EQ(form->cxrgOrderDealWay->title(), "报订单处理方式");
    EXPECT_EQ(items(form->cxrgOrderDealWayItems), QStringList({"生成本地批销单", "生成本地收订单"}));
    EXPECT_EQ(items(form->cxrpPXItems), QStringList({"出库后显示", "审核后显示", "已承收后显示"}));
    EXPECT_EQ(items(form->cxrpTHItems), QStringList({"出库后显示", "审核后显示"}));
    // SetUp put "1" into JHType and OrderType, and the button ids count from 0, so the second
    // choice is checked.
    EXPECT_EQ(form->cxrgJHTypeItems->checkedId(), 1);
    EXPECT_EQ(form->cxrgOrderDealWayItems->checkedId(), 1);
}

TEST_F(OtherSetDialogTest, ArrearChoicesAreReadFromTheFile) {
    // The file's texts for both groups and the button each must lead to. A blank counts as 0 and "
    // 2 " is read without its spaces. The second group has only two buttons, and "2" ends on its
    // last one.
    struct Case {
        QString px, th;
        int pxIndex, thIndex;
    };
    // "x" for the allots leaves the choice made before showing (here the third).
    const Case cases[] = {
        {"", "", 0, 0}, {"0", "0", 0, 0}, {"1", "1", 1, 1}, {" 2 ", "2", 2, 1}, {"x", "x", 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.px + "/" + c.th).toStdString());
        ModifyParam([&](QVXmlDocument& x) {
            SetParamValue(x, u"LoadOrUp", u"AutoLoadPXArrear", c.px);
            SetParamValue(x, u"LoadOrUp", u"AutoLoadTHArrear", c.th);
        });
        // Built by hand and not with show(), because a button has to be checked between creating
        // the dialog and showing it.
        form = std::make_unique<TfrmOtherSet>();
        form->cxrpPXItems->button(2)->setChecked(true);
        form->show();
        QApplication::processEvents();
        EXPECT_EQ(form->cxrpPXItems->checkedId(), c.pxIndex);
        EXPECT_EQ(form->cxrpTHItems->checkedId(), c.thIndex);
        // Showing the page is enough to bring the globals into line with the buttons; no save is
        // needed.
        EXPECT_EQ(erp::FYHPXArrear.load(), c.pxIndex);
        EXPECT_EQ(erp::FYHTHArrear.load(), c.thIndex);
    }
}

TEST_F(OtherSetDialogTest, AnotherStationClearsOperatorAndStorageTheSameOneKeepsThem) {
    Direct("insert into db_station_total values ('ZD', '总店二')");
    show();
    // Differs from the picked "ZD" only in case. It must count as the same station, so operator
    // and storage stay.
    form->cxedtStationCode->setText("zd");
    TPicked picked = pick(&TfrmOtherSet::imgSelectStationClick, "ZD");
    EXPECT_EQ(picked.title, "选择站点信息");
    EXPECT_EQ(picked.ids, QStringList({"01", "02", "ZD"}));
    EXPECT_EQ(form->cxedtStationCode->text(), "ZD");
    EXPECT_EQ(form->cxedtStationName->text(), "总店二");
    EXPECT_EQ(form->cxedtOpID->text(), "0002");
    EXPECT_EQ(form->cxedtStockCode->text(), "0101");

    // 02 really is another station, and the operator and storage of the old one would not belong
    // to it, so all four fields are emptied.
    pick(&TfrmOtherSet::imgSelectStationClick, "02");
    EXPECT_EQ(form->cxedtStationCode->text(), "02");
    for (QLineEdit* e : {form->cxedtOpID, form->cxedtOpName, form->cxedtStockCode, form->cxedtStockName})
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();

    // Cancelling changes nothing.
    pick(&TfrmOtherSet::imgSelectStationClick, "none");
    EXPECT_EQ(form->cxedtStationCode->text(), "02");
}

TEST_F(OtherSetDialogTest, OperatorsAndStoresFollowTheStation) {
    // Sorts before 0002, which shows that the list is ordered by id and not by when a row was
    // added.
    Direct("insert into db_operators values ('0000', '王五', '01', '01')");
    show();
    TPicked operators = pick(&TfrmOtherSet::imgSelectOpratorClick, "0000");
    EXPECT_EQ(operators.title, "选择操作人员");
    EXPECT_EQ(operators.ids, QStringList({"0000", "0002"}));
    EXPECT_EQ(form->cxedtOpID->text(), "0000");
    EXPECT_EQ(form->cxedtOpName->text(), "王五");
    TPicked stores = pick(&TfrmOtherSet::imgSelectStockClick, "0102");
    EXPECT_EQ(stores.title, "选择库位信息");
    EXPECT_EQ(stores.ids, QStringList({"0101", "0102"}));
    EXPECT_EQ(form->cxedtStockName->text(), "总店逻辑库");

    // Without a station the filter falls away and the lists hold the operators and stores of all
    // stations. The blank id matches no row, so both picks are cancelled.
    form->cxedtStationCode->clear();
    EXPECT_EQ(pick(&TfrmOtherSet::imgSelectOpratorClick, "").ids, QStringList({"0000", "0002", "0003"}));
    EXPECT_EQ(pick(&TfrmOtherSet::imgSelectStockClick, "").ids.size(), 3);
}

TEST_F(OtherSetDialogTest, ThePickerQueriesBindTheStationAndReadWithoutLocks) {
    const MsSqlDialect mssql;
    // The last argument says whether a station is set. The station list has no use for it; the
    // other two add their :station condition when it is true.
    EXPECT_EQ(OtherSetPickSql(TOtherSetPick::Station, mssql, false),
              "Select station_id, station_name From db_station_total WITH (NOLOCK)");
    EXPECT_EQ(OtherSetPickSql(TOtherSetPick::Operator, mssql, true),
              "Select o_id, o_name From db_operators WITH (NOLOCK) Where o_name <> 'system' And station_id = "
              ":station Order By o_id");
    EXPECT_EQ(OtherSetPickSql(TOtherSetPick::Storage, mssql, true),
              "Select s_id, s_name From db_stocks WITH (NOLOCK) Where station_id = :station");
    // A typed station with a quote is a value, never SQL.
    show();
    // Pasted into the SQL this would make the condition true for each row and list all stores.
    // Bound as a value it matches no station, so the list is empty.
    form->cxedtStationCode->setText("01' or '1'='1");
    EXPECT_TRUE(pick(&TfrmOtherSet::imgSelectStockClick, "").ids.isEmpty());
}

TEST_F(OtherSetDialogTest, RequiredFieldsSaveNothing) {
    show();
    // Each round blanks one field and expects the message for that field alone.
    for (const auto& [edit, text] : std::vector<std::pair<QLineEdit*, QString>>{
             {form->cxedtStationCode, "站点信息不能为空!"}, {form->cxedtOpID, "操作员不能为空!"}}) {
        SCOPED_TRACE(text.toStdString());
        messages.clear();
        const QString keep = edit->text();
        // Two spaces, not an empty text: blanks must count as missing as well.
        edit->setText("  ");
        EXPECT_FALSE(form->SaveParamSet());
        EXPECT_EQ(messages, QStringList({text}));
        // All of this user's keys end in shop01, so the pattern finds any setting that was written
        // before the check stopped the save.
        EXPECT_EQ(Scalar("select count(*) from zcd34.KX_OtherSet where SetName like '%shop01'"), "0");
        EXPECT_EQ(Scalar("select count(*) from zcd34.KX_StationInfo"), "0");
        // Put back so that the next round fails on its own field and not on this one.
        edit->setText(keep);
    }
}

TEST_F(OtherSetDialogTest, SavingWritesTheRowsAndASecondSaveKeepsTheFlags) {
    show();
    form->cxchkAccount->setChecked(true);
    form->cxrpPXItems->button(2)->setChecked(true);
    form->cxrpTHItems->button(1)->setChecked(true);
    ASSERT_TRUE(form->SaveParamSet());
    // Code and name are stored together as "0101;总店仓库"; the number after the bar is the row's
    // flag.
    EXPECT_EQ(row("Stock"), "0101;总店仓库|3");
    EXPECT_EQ(row("JHType"), "1|4");
    EXPECT_EQ(row("Oprator"), "0002;张三|7");
    EXPECT_EQ(row("OrderType"), "1|7");
    EXPECT_EQ(row("CheckAccount"), "1|10");
    EXPECT_EQ(
        Scalar(
            "select StationCode || '|' || StationName from zcd34.KX_StationInfo where UserName = 'shop01'"),
        "01|总店");
    // These two choices go to the parameter file and not to the table, as the number of the
    // checked button.
    EXPECT_EQ(ReadParamValue(u"LoadOrUp", u"AutoLoadPXArrear"), "2");
    EXPECT_EQ(ReadParamValue(u"LoadOrUp", u"AutoLoadTHArrear"), "1");
    EXPECT_EQ(erp::FYHPXArrear.load(), 2);
    EXPECT_EQ(erp::FYHTHArrear.load(), 1);
    EXPECT_EQ(CheckAccount.get(), "1");

    // Brings both kinds of message to one form, receiver and message number: forms go by name,
    // windows by handle. "77" is the main form handle from SetUp.
    std::vector<std::pair<QString, unsigned>> sent;
    for (const auto& e : dispatcher->Entries())
        sent.emplace_back(e.kind == RecordingDispatcher::Kind::SendToForm ? e.formName
                                                                          : QString::number(e.target),
                          e.message.Msg);
    // The order is part of the check, and the next line relies on it when it takes the third entry
    // as the menu message.
    EXPECT_EQ(sent, (std::vector<std::pair<QString, unsigned>>{{"frmLoadOrder", WM_REFRESH_DATA},
                                                               {"frmUpPX", WM_REFRESH_DATA},
                                                               {"77", WM_CHECK_ACCOUNT_MENU},
                                                               {"frmUpTH", WM_REFRESH_DATA}}));
    // The menu message carries the new state of the switch as text.
    EXPECT_EQ(dispatcher->Entries()[2].message.WText, "1");

    // Same switch again: no menu message; values change, flags stay.
    dispatcher->Clear();
    form->cxrgJHTypeItems->button(0)->setChecked(true);
    form->cxrgOrderDealWayItems->button(0)->setChecked(true);
    // A flag that the dialog did not write itself. If the second save wrote flags again, the 9
    // would be lost.
    Direct("update zcd34.KX_OtherSet set Flag = 9 where SetName = 'JHTypeshop01'");
    ASSERT_TRUE(form->SaveParamSet());
    EXPECT_EQ(row("JHType"), "0|9");
    EXPECT_EQ(row("OrderType"), "0|7");
    EXPECT_EQ(JHType.get(), "0");
    for (const auto& e : dispatcher->Entries())
        EXPECT_NE(e.message.Msg, WM_CHECK_ACCOUNT_MENU);
}

TEST_F(OtherSetDialogTest, ControlsAreHiddenByCompanyType) {
    struct Case {
        QString type;
        bool orderWay, px, th, orderBlock;
    };
    // Type 3 loses the order choice and the first group, type 1 the second group and the order
    // block, and type 2 keeps everything.
    const Case cases[] = {
        {"2", true, true, true, true}, {"3", false, false, true, true}, {"1", true, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        LogInInfo.companyType = c.type;
        show();
        // A widget on a tab page that is not current is never visible, so this page has to be in
        // front for the isVisible checks below.
        form->cxpgOtherSet->setCurrentWidget(form->cxtbUserLoadOrUpSet);
        QApplication::processEvents();
        // Asks for the widget's own hidden state, which does not depend on the tab page in front,
        // unlike isVisible.
        EXPECT_EQ(!form->cxrgOrderDealWay->isHidden(), c.orderWay);
        EXPECT_EQ(!form->imgline2->isHidden(), c.orderWay);
        EXPECT_EQ(form->cxrpPX->isVisible(), c.px);
        EXPECT_EQ(form->cxchkUpPX->isVisible(), c.px);
        EXPECT_EQ(form->cxrpTH->isVisible(), c.th);
        EXPECT_EQ(form->cxchkUpOrder->isVisible(), c.orderBlock);
        EXPECT_FALSE(form->cxchkAccount->isVisible());
        // Each visible group starts below the one before it.
        int bottom = 0;
        // Runs from top to bottom and skips hidden widgets, so the second group may move up when
        // the first is gone but must not overlap what is left.
        for (QWidget* w :
             {static_cast<QWidget*>(form->cxlblPXHeader), static_cast<QWidget*>(form->cxrpPX),
              static_cast<QWidget*>(form->cbbUpPXTime), static_cast<QWidget*>(form->cxlblTHHeader),
              static_cast<QWidget*>(form->cxrpTH), static_cast<QWidget*>(form->cbbUpTHTime)}) {
            if (!w->isVisible())
                continue;
            EXPECT_GE(w->y(), bottom) << w->objectName().toStdString();
            bottom = w->y() + w->height();
        }
        // With the order choice hidden, a save must succeed and leave out the OrderType row
        // instead of storing a choice that nobody could see.
        if (c.type == "3") {
            messages.clear();
            ASSERT_TRUE(form->SaveParamSet());
            EXPECT_EQ(row("OrderType"), "");
            Direct("delete from zcd34.KX_OtherSet");
        }
    }
}

TEST_F(OtherSetDialogTest, TheStoreListComesFromTheErp) {
    show();
    // Entries are "code/name", joined as comma text. Store 0201 is among them, so the list is not
    // limited to the station set in the dialog.
    EXPECT_EQ(FromCommaText(form->GetStorageInfo()),
              QStringList({"0101/总店仓库", "0102/总店逻辑库", "0201/城东仓库"}));
}

TEST_F(OtherSetDialogTest, ClosingWithoutSavingNeedsAStationAndAnOperator) {
    show();
    struct Case {
        QString station, op, message;
        bool closes;
    };
    // The space as station counts as empty. Only the last case has both values and may close.
    const Case cases[] = {{" ", "0002", "站点信息不能为空，请选择站点信息后，确定保存后才能关闭!", false},
                          {"01", "", "操作员不能为空，请选择操作员后，确定保存后才能关闭!", false},
                          {"01", "0002", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        messages.clear();
        // Closing looks at the globals, not at the fields on the page, so the test sets those.
        Station = c.station;
        OpID = c.op;
        form->show();
        form->btnCloseClick();
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList({c.message}));
        EXPECT_EQ(form->isVisible(), !c.closes);
    }
    // The window's close command closes without saving, even without a station.
    Station = "";
    messages.clear();
    // The last case above closed the dialog, so it has to be shown again.
    form->show();
    form->close();
    EXPECT_FALSE(form->isVisible());
    // The same result as a cancel, though the station is blank and btnCloseClick would have
    // refused.
    EXPECT_EQ(form->result(), 7);
    // Minimising reminds of the station, even with one set.
    Station = "01";
    form->show();
    form->WMSYSCommand(TfrmOtherSet::TSysCommand::Minimize);
    // The messages were last cleared before close(), so the single entry also shows that closing
    // the window said nothing.
    EXPECT_EQ(messages, QStringList({"站点信息不能为空，请选择站点信息后，确定保存后才能关闭!"}));
}

} // namespace
} // namespace tessaro::test
