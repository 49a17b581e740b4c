/*
 * Runs the settings page for the link to the local ERP: station, store and operator, the default
 * purchase type, how orders are handled, and when uploads are displayed. FormShow copies the
 * stored parameters into the widgets, the pickers change only the widgets, and SaveParamSet checks
 * and stores them before telling open lists to refresh. Closing is judged by the stored values, so
 * a choice that was picked but not saved does not count. The company type decides which groups are
 * shown, and hidden groups are left out of the save. The picture labels act as buttons through the
 * event filter.
 */
#include "erplink/fmOtherSet.h"

#include "ErpLinkSettings.h"
#include "OtherSetRows.h"
#include "QVXmlDocument.h"
#include "QuillonParam.h"
#include "WindowMessageDispatcher.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "platform/uClientComUtils.h"
#include "settings/uFunctionUitls_Param.h"
#include "uMsgUtils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QWindowStateChangeEvent>

namespace tessaro {

QPointer<TfrmOtherSet> frmOtherSet;

namespace {

const QString StationRequired = QStringLiteral("站点信息不能为空，请选择站点信息后，确定保存后才能关闭!");
const QString OperatorRequired = QStringLiteral("操作员不能为空，请选择操作员后，确定保存后才能关闭!");

QLabel* label(QWidget* AParent, const char* AName, const QString& AText, int ALeft, int ATop) {
    auto* l = new QLabel(AText, AParent);
    l->setObjectName(QString::fromLatin1(AName));
    l->adjustSize();
    l->move(ALeft, ATop);
    return l;
}

// A hidden value is a disabled field that holds a code at the same spot as the visible name. The
// visible field is read-only, so the user changes both only through the pickers.
QLineEdit* edit(QWidget* AParent, const char* AName, int ALeft, int ATop, bool AHiddenValue) {
    auto* e = new QLineEdit(AParent);
    e->setObjectName(QString::fromLatin1(AName));
    e->setGeometry(ALeft, ATop, 200, 22);
    if (AHiddenValue) {
        e->setEnabled(false);
        e->hide();
    } else {
        e->setReadOnly(true);
    }
    return e;
}

QLabel* imageButton(QWidget* AParent, const char* AName, int ALeft, int ATop) {
    auto* image = new QLabel(AParent);
    image->setObjectName(QString::fromLatin1(AName));
    image->setGeometry(ALeft, ATop, 22, 22);
    image->setCursor(Qt::PointingHandCursor);
    // With tracking on, mouse moves arrive without a pressed button, which the hover handling in
    // eventFilter relies on.
    image->setMouseTracking(true);
    return image;
}

/// A radio group of items in columns; the first item chosen.
QButtonGroup* radioGroup(QGroupBox* ABox, const QStringList& AItems, int AColumns) {
    auto* group = new QButtonGroup(ABox);
    // The box needs its geometry before this call. A titled box 420 wide with two columns gives
    // (420 - 20) / 2 = 200 per item, so item 1 sits at x 210, y 20. With three columns the width
    // is 133 and the items start at 10, 143 and 276.
    const int width = (ABox->width() - 20) / AColumns;
    const int top = ABox->title().isEmpty() ? 2 : 20;
    for (int i = 0; i < AItems.size(); ++i) {
        auto* radio = new QRadioButton(AItems.at(i), ABox);
        radio->setObjectName(QStringLiteral("%1_%2").arg(ABox->objectName()).arg(i));
        radio->setGeometry(10 + (i % AColumns) * width, top + (i / AColumns) * 22, width, 20);
        // The id is the item's index, so checkedId can be stored as it is and passed back to
        // choose.
        group->addButton(radio, i);
    }
    // The list must not be empty, as button 0 is used without a check.
    group->button(0)->setChecked(true);
    return group;
}

QGroupBox* groupBox(QWidget* AParent, const char* AName, const QString& ACaption, const QRect& AGeometry) {
    auto* box = new QGroupBox(ACaption, AParent);
    box->setObjectName(QString::fromLatin1(AName));
    box->setGeometry(AGeometry);
    if (ACaption.isEmpty())
        box->setFlat(true);
    return box;
}

// An index without a button leaves the present choice alone, so an out-of-range stored value does
// not clear the group.
void choose(QButtonGroup* AGroup, int AIndex) {
    if (QAbstractButton* button = AGroup->button(AIndex))
        button->setChecked(true);
}

// Blanks around the number are accepted: " 1 " gives 1, while an empty text or "abc" gives 0.
int numberOrZero(const QString& AText) {
    bool number = false;
    const int value = AText.trimmed().toInt(&number);
    return number ? value : 0;
}

QString trimmed(const QLineEdit* AEdit) {
    return AEdit->text().trimmed();
}

void sendRefresh(const QString& AFormName) {
    // An open list refreshes itself; a missing one is no error.
    SendMessageByFormName(AFormName, WM_REFRESH_DATA, 0, QString());
}

} // namespace

TfrmOtherSet::TfrmOtherSet(QWidget* AOwner) : TfrmOtherSetBase(AOwner) {
    setObjectName(QStringLiteral("frmOtherSet"));
    QWidget* page = cxtbsSysSet;
    page->setMouseTracking(true);
    // The page is watched as well as the pictures: mouse moves over it return the pictures to
    // their normal look.
    page->installEventFilter(this);
    cxlbl1 = label(page, "cxlbl1", QStringLiteral("站点信息"), 24, 22);
    cxedtStationCode = edit(page, "cxedtStationCode", 100, 18, true);
    cxedtStationName = edit(page, "cxedtStationName", 100, 18, false);
    imgSelectStation = imageButton(page, "imgSelectStation", 304, 18);
    cxlblMust = label(page, "cxlblMust", QStringLiteral("*"), 332, 22);
    cxlbl2 = label(page, "cxlbl2", QStringLiteral("库位信息"), 24, 56);
    cxedtStockCode = edit(page, "cxedtStockCode", 100, 52, true);
    cxedtStockName = edit(page, "cxedtStockName", 100, 52, false);
    imgSelectStock = imageButton(page, "imgSelectStock", 304, 52);
    cxlblOprator = label(page, "cxlblOprator", QStringLiteral("操  作  员"), 24, 90);
    cxedtOpID = edit(page, "cxedtOpID", 100, 86, true);
    cxedtOpName = edit(page, "cxedtOpName", 100, 86, false);
    imgSelectOprator = imageButton(page, "imgSelectOprator", 304, 86);
    cxlbl3 = label(page, "cxlbl3", QStringLiteral("*"), 332, 90);
    for (QLabel* must : {cxlblMust, cxlbl3}) {
        QPalette palette = must->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        must->setPalette(palette);
    }
    imgLine = new QLabel(page);
    imgLine->setObjectName(QStringLiteral("imgLine"));
    imgLine->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    imgLine->setGeometry(16, 122, 420, 2);
    cxrgJHType = groupBox(page, "cxrgJHType", QStringLiteral("默认进货类型"), QRect(16, 132, 420, 50));
    cxrgJHTypeItems = radioGroup(cxrgJHType, {QStringLiteral("直接进货"), QStringLiteral("预订到货")}, 2);
    imgline2 = new QLabel(page);
    imgline2->setObjectName(QStringLiteral("imgline2"));
    imgline2->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    imgline2->setGeometry(16, 192, 420, 2);
    cxrgOrderDealWay =
        groupBox(page, "cxrgOrderDealWay", QStringLiteral("报订单处理方式"), QRect(16, 202, 420, 50));
    cxrgOrderDealWayItems =
        radioGroup(cxrgOrderDealWay, {QStringLiteral("生成本地批销单"), QStringLiteral("生成本地收订单")}, 2);
    cxchkNoMatch = new QCheckBox(QStringLiteral("登录后显示未匹配信息"), page);
    cxchkNoMatch->setObjectName(QStringLiteral("cxchkNoMatch"));
    cxchkNoMatch->hide();
    for (QLabel* image : {imgSelectStation, imgSelectStock, imgSelectOprator})
        image->installEventFilter(this);

    QWidget* upload = cxtbUserLoadOrUpSet;
    // Both upload groups start at the same place, and StackUploadBlocks positions them in
    // SetOrder. Without a title the radio buttons begin at y 2, so one row of height 20 fits into
    // the 24 pixels.
    cxrpPX = groupBox(upload, "cxrpPX", QString(), QRect(16, 0, 420, 24));
    cxrpPXItems = radioGroup(
        cxrpPX, {QStringLiteral("出库后显示"), QStringLiteral("审核后显示"), QStringLiteral("已承收后显示")},
        3);
    cxrpTH = groupBox(upload, "cxrpTH", QString(), QRect(16, 0, 420, 24));
    cxrpTHItems = radioGroup(cxrpTH, {QStringLiteral("出库后显示"), QStringLiteral("审核后显示")}, 2);
    cxchkAccount = new QCheckBox(QStringLiteral("启用对帐单功能"), upload);
    cxchkAccount->setObjectName(QStringLiteral("cxchkAccount"));
    cxchkAccount->hide();
}

void TfrmOtherSet::FormShow() {
    TfrmOtherSetBase::FormShow();
    // The groups are hidden and stacked before the values are filled in; hidden groups still
    // receive their values.
    SetOrder();
    QVXmlDocument xml;
    GetParam(xml, ParamFileName());
    // Retail stores have no order handling choice, so the group goes together with the line above
    // it. FormErpLinkSettings uses the same test to leave the value out.
    const bool retail = IsRetailStore(LogInInfo.companyType);
    cxrgOrderDealWay->setVisible(!retail);
    imgline2->setVisible(!retail);
    cxedtAutoUpdateTime->setText(GetParamValue(xml, u"OtherSet", u"AutoAutoScanUpdateTime"));
    cxedtStationCode->setText(Station);
    cxedtStationName->setText(StationName);
    cxedtStockCode->setText(StockCode);
    cxedtStockName->setText(StockName);
    cxedtOpID->setText(OpID);
    cxedtOpName->setText(OpName);
    choose(cxrgJHTypeItems, numberOrZero(JHType));
    choose(cxrgOrderDealWayItems, numberOrZero(OrderType));
    const QString px = GetParamValue(xml, u"LoadOrUp", u"AutoLoadPXArrear").trimmed();
    // Values other than empty, 0, 1 and 2 match no branch and keep the choice the group already
    // has.
    if (px.isEmpty() || px == QStringLiteral("0"))
        choose(cxrpPXItems, 0);
    else if (px == QStringLiteral("1"))
        choose(cxrpPXItems, 1);
    else if (px == QStringLiteral("2"))
        choose(cxrpPXItems, 2);
    // checkedId is -1 when nothing is checked; the lower bound turns that into 0. The shared value
    // is updated on showing, without waiting for a save.
    erp::FYHPXArrear = std::max(0, cxrpPXItems->checkedId());
    cxchkAccount->setChecked(CheckAccount.get() == QStringLiteral("1"));
    const QString th = GetParamValue(xml, u"LoadOrUp", u"AutoLoadTHArrear").trimmed();
    // Unlike the group above, every value other than empty or 0 selects the second item, so "2"
    // gives 1.
    choose(cxrpTHItems, th.isEmpty() || th == QStringLiteral("0") ? 0 : 1);
    erp::FYHTHArrear = cxrpTHItems->checkedId();
}

void TfrmOtherSet::SetOrder() {
    TfrmOtherSetBase::SetOrder();
    // Beyond what the base hides: the display rules of the uploads the company type does not send.
    const QString type = LogInInfo.companyType;
    // This only hides and never shows again. Other company types keep both groups.
    if (IsRetailStore(type)) {
        cxrpPX->hide();
    } else if (IsPublisher(type)) {
        for (QWidget* w : std::initializer_list<QWidget*>{cxlblLoadTHScan, cxrpTH})
            w->hide();
    }
    cxchkAccount->hide();
    // The display rules sit under their headers; the store list comes 10 pixels below its label.
    StackUploadBlocks(cxrpPX, cxrpTH, 10);
}

QStringList TfrmOtherSet::Pick(TOtherSetPick APick, const QString& AFields, const QString& ACaptions,
                               const QString& ATitle) {
    // The rows are fetched for the station now in the form, even if it is not saved yet. They
    // belong to this function and are freed when it returns, so the selection hook may use the
    // pointer only during its call.
    const std::unique_ptr<Dataset> rows = OtherSetPickRows(APick, cxedtStationCode->text());
    QString chosen;
    // The hook writes the chosen row into the text. Without a hook it stays empty, which callers
    // treat like a cancelled selection.
    if (OnShowSelectForm)
        OnShowSelectForm(chosen, rows.get(), AFields, QString(), ACaptions, QString(), ATitle,
                         QStringLiteral("确认"), true, AFields, true);
    if (chosen.isEmpty())
        return {};
    QStringList parts = chosen.split(u';');
    // Callers read parts 0 and 1 without checking. "01;Main" gives both, and a lone "01" is padded
    // with an empty name.
    while (parts.size() < 2)
        parts.append(QString());
    return parts;
}

void TfrmOtherSet::imgSelectStationClick() {
    const QStringList parts = Pick(TOtherSetPick::Station, QStringLiteral("station_id;station_name"),
                                   QStringLiteral("站点编号;站点名称"), QStringLiteral("选择站点信息"));
    if (parts.isEmpty())
        return;
    // The old code is read before the field is overwritten, as the comparison below needs it.
    // Picking "a01" over "A01" counts as the same station and keeps operator and store.
    const QString before = trimmed(cxedtStationCode);
    cxedtStationCode->setText(parts.at(0).trimmed());
    cxedtStationName->setText(parts.at(1).trimmed());
    // Operators and stores belong to a station.
    if (before.compare(parts.at(0).trimmed(), Qt::CaseInsensitive) != 0)
        for (QLineEdit* e : {cxedtOpID, cxedtOpName, cxedtStockCode, cxedtStockName})
            e->clear();
}

void TfrmOtherSet::imgSelectOpratorClick() {
    // The station code in the form goes into the row lookup, so the station is normally picked
    // first.
    const QStringList parts = Pick(TOtherSetPick::Operator, QStringLiteral("o_id;o_name"),
                                   QStringLiteral("编号;姓名"), QStringLiteral("选择操作人员"));
    if (parts.isEmpty())
        return;
    cxedtOpID->setText(parts.at(0).trimmed());
    cxedtOpName->setText(parts.at(1).trimmed());
}

void TfrmOtherSet::imgSelectStockClick() {
    const QStringList parts = Pick(TOtherSetPick::Storage, QStringLiteral("s_id;s_name"),
                                   QStringLiteral("库位编号;库位名称"), QStringLiteral("选择库位信息"));
    if (parts.isEmpty())
        return;
    cxedtStockCode->setText(parts.at(0).trimmed());
    cxedtStockName->setText(parts.at(1).trimmed());
}

// Takes a snapshot of the widgets without writing anything. Fields for groups that do not apply
// keep the struct's initial value, which SaveParamSet tests before it refreshes a list.
TErpLinkSettings TfrmOtherSet::FormErpLinkSettings() const {
    TErpLinkSettings settings;
    settings.StationCode = cxedtStationCode->text();
    settings.StationName = cxedtStationName->text();
    settings.StockCode = cxedtStockCode->text();
    settings.StockName = cxedtStockName->text();
    settings.JHType = cxrgJHTypeItems->checkedId();
    settings.OpID = cxedtOpID->text();
    settings.OpName = cxedtOpName->text();
    if (!IsRetailStore(LogInInfo.companyType))
        settings.OrderType = cxrgOrderDealWayItems->checkedId();
    // isHidden is used because isVisible would also be false while another tab is in front, and
    // the setting would then be dropped.
    if (!cxrpPX->isHidden())
        settings.PXArrear = cxrpPXItems->checkedId();
    if (!cxrpTH->isHidden())
        settings.THArrear = cxrpTHItems->checkedId();
    settings.CheckAccount = cxchkAccount->isChecked();
    return settings;
}

bool TfrmOtherSet::SaveParamSet() {
    // The required fields come first, so that a refused save writes nothing.
    const TErpLinkSettings settings = FormErpLinkSettings();
    const QString refusal = CheckErpLinkSettings(settings);
    if (!refusal.isEmpty()) {
        ShowMsg(refusal);
        return false;
    }
    // The base saves its own part first. If it fails, the link settings are not stored and no list
    // is refreshed.
    if (!TfrmOtherSetBase::SaveParamSet())
        return false;
    const bool checkAccountChanged = StoreErpLinkSettings(settings);
    // The open lists show the new rules.
    if (settings.OrderType)
        sendRefresh(QStringLiteral("frmLoadOrder"));
    if (settings.PXArrear)
        sendRefresh(QStringLiteral("frmUpPX"));
    // The message goes out after storing, so it carries the new value, and only when that value
    // changed.
    if (checkAccountChanged)
        SendWindowMessage(MainFormHandle.load(),
                          {WM_CHECK_ACCOUNT_MENU, 0, 0, CheckAccount.get(), std::nullopt});
    if (settings.THArrear)
        sendRefresh(QStringLiteral("frmUpTH"));
    return true;
}

void TfrmOtherSet::SetBtnImgByShow() {
    TfrmOtherSetBase::SetBtnImgByShow();
    for (QLabel* image : {imgSelectStation, imgSelectStock, imgSelectOprator})
        SetBtnFocuse(image, 0);
}

QString TfrmOtherSet::GetStorageInfo() {
    // The base's result is not used; the returned text comes from the storage items alone.
    TfrmOtherSetBase::GetStorageInfo();
    return ToCommaText(OtherSetStorageItems());
}

void TfrmOtherSet::btnCloseClick() {
    // The stored station is tested, not the field: a station picked but not saved still keeps the
    // window open. A value of blanks counts as empty. The operator is held to the same rule.
    if (Station.get().trimmed().isEmpty()) {
        ShowMsg(StationRequired);
        return;
    }
    if (OpID.get().trimmed().isEmpty()) {
        ShowMsg(OperatorRequired);
        return;
    }
    done(7);
}

// Close follows the same path as the close picture, so both behave alike.
void TfrmOtherSet::WMSYSCommand(TSysCommand ACommand) {
    switch (ACommand) {
    case TSysCommand::Close:
        imgCloseClick();
        break;
    case TSysCommand::Minimize:
        // The reminder follows from the state change, as for the title bar's button.
        showMinimized();
        break;
    case TSysCommand::Other:
        break;
    }
}

void TfrmOtherSet::closeEvent(QCloseEvent* AEvent) {
    // The window's close command closes without saving, as the close picture does.
    if (!FClosingBySystem && isVisible()) {
        FClosingBySystem = true;
        WMSYSCommand(TSysCommand::Close);
        FClosingBySystem = false;
    }
    TfrmOtherSetBase::closeEvent(AEvent);
}

void TfrmOtherSet::changeEvent(QEvent* AEvent) {
    TfrmOtherSetBase::changeEvent(AEvent);
    // Comparing with the old state limits the reminder to the moment of minimising; a further
    // state change of a minimised window does not repeat it.
    if (AEvent->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
        !(static_cast<QWindowStateChangeEvent*>(AEvent)->oldState() & Qt::WindowMinimized))
        ShowMsg(StationRequired);
}

bool TfrmOtherSet::eventFilter(QObject* AWatched, QEvent* AEvent) {
    const auto type = AEvent->type();
    auto* image = qobject_cast<QLabel*>(AWatched);
    const bool isButton = image == imgSelectStation || image == imgSelectStock || image == imgSelectOprator;
    if (isButton && type == QEvent::MouseButtonRelease) {
        if (image == imgSelectStation)
            imgSelectStationClick();
        else if (image == imgSelectStock)
            imgSelectStockClick();
        else
            imgSelectOpratorClick();
        // The release is consumed, so the base does not handle the same click again.
        return true;
    }
    if (isButton && (type == QEvent::Enter || type == QEvent::MouseMove))
        SetBtnFocuse(image, 1);
    // There is no case for leaving a picture. The highlight ends with the next mouse move over the
    // page, which is why the constructor turns on mouse tracking there.
    if (AWatched == cxtbsSysSet && type == QEvent::MouseMove)
        for (QLabel* button : {imgSelectStation, imgSelectStock, imgSelectOprator})
            SetBtnFocuse(button, 0);
    return TfrmOtherSetBase::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
