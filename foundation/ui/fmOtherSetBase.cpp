/*
 * Implements the base of a frameless settings dialog, plus two helpers that turn a string list
 * into quoted comma text and back. The constructor builds a fixed-size frame and calls BuildPages,
 * which places the widgets at computed pixel positions. A show event runs FormShow, which hides
 * rows by company type, stacks the remaining upload rows and copies the stored TOtherSettings into
 * the widgets. Saving runs the other way: FormSettings collects the widgets into a new
 * TOtherSettings, which is checked as a whole before it is stored. TaskPairs ties task settings to
 * their controls for both directions, and eventFilter turns mouse events on the picture buttons
 * into clicks.
 */
#include "ui/fmOtherSetBase.h"

#include "CompanyServiceXMLInfo.h"
#include "QVXmlDocument.h"
#include "database/OtherSetTable.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/uClientComUtils.h"
#include "platform/uFunctionUitls_Purview.h"
#include "settings/OtherSettings.h"
#include "settings/uAppPaths.h"
#include "settings/uFunctionUitls_Param.h"
#include "text/uFunctionUitls_Text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <stdexcept>

namespace tessaro {
namespace {

// Minutes offered by the interval selectors. They are suggestions only: the combo boxes are
// editable, so other text can be typed and has to be checked before saving.
const QStringList IntervalChoices = {"5", "10", "20", "30", "60", "120"};

// The width comes from adjustSize and the height is then forced to 20. Callers use width() to
// place the next widget in a row, so the label must have its final size when it is returned; no
// layout will correct it later.
QLabel* makeLabel(QWidget* AParent, const char* AName, const QString& ACaption, int ALeft, int ATop) {
    auto* label = new QLabel(ACaption, AParent);
    label->setObjectName(QString::fromLatin1(AName));
    label->adjustSize();
    label->setFixedHeight(20);
    label->move(ALeft, ATop);
    return label;
}

// Sized in the same way as makeLabel, so that placeRow can put the "every" label directly behind
// the caption.
QCheckBox* makeCheck(QWidget* AParent, const char* AName, const QString& ACaption, int ALeft, int ATop) {
    auto* box = new QCheckBox(ACaption, AParent);
    box->setObjectName(QString::fromLatin1(AName));
    box->adjustSize();
    box->setFixedHeight(20);
    box->move(ALeft, ATop);
    return box;
}

QComboBox* makeSelector(QWidget* AParent, const char* AName, int ALeft, int ATop) {
    auto* combo = new QComboBox(AParent);
    combo->setObjectName(QString::fromLatin1(AName));
    // Being editable matters beyond typing: setCurrentText on an editable combo box accepts text
    // that is not in the list, which lets SetIntervalText show a stored "15" or clear the field.
    combo->setEditable(true);
    combo->addItems(IntervalChoices);
    combo->setCurrentText(QStringLiteral("20"));
    combo->setGeometry(ALeft, ATop, 60, 22);
    return combo;
}

// Height 22 matches makeSelector, so an edit and a selector can stand in the same kind of row;
// only their widths differ (50 by default against 60).
QLineEdit* makeEdit(QWidget* AParent, const char* AName, int ALeft, int ATop, int AWidth = 50) {
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setGeometry(ALeft, ATop, AWidth, 22);
    return edit;
}

/// A task row: check box, "every" label, interval control and its unit label, left to right.
int placeRow(QCheckBox* ABox, QLabel* AEvery, QWidget* AInterval, QLabel* AUnit, int ATop) {
    // Each x follows from the widths before it. With a box at 16 that is 100 wide, a label 30 wide
    // and an interval 50 wide, the label lands at 122, the interval at 156 and the unit at 210.
    // The interval is 22 high against 20 for its neighbours, so moving it up one pixel centres it.
    // The result is the top of the following row.
    ABox->move(ABox->x(), ATop);
    int x = ABox->x() + ABox->width() + 6;
    AEvery->move(x, ATop);
    x += AEvery->width() + 4;
    AInterval->move(x, ATop - 1);
    x += AInterval->width() + 4;
    AUnit->move(x, ATop);
    return ATop + 30;
}

} // namespace

// Quotes an item only when it is empty or holds a comma, a space or a quote, and doubles the
// quotes inside it. Thus a and b,"c" become a,"b,""c""". An empty item is written as "" so that a
// list holding one empty string differs from an empty list, whose text is empty.
QString ToCommaText(const QStringList& AItems) {
    QStringList parts;
    for (const QString& item : AItems) {
        if (item.isEmpty() || item.contains(u',') || item.contains(u' ') || item.contains(u'"')) {
            QString quoted = item;
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            parts.append(u'"' + quoted + u'"');
        } else {
            parts.append(item);
        }
    }
    return parts.join(u',');
}

// Reads one character at a time, with quoted telling whether a comma separates items or belongs to
// the text. For a, "b,""c""" the result is a and b,"c". Blank text gives an empty list, while a
// trailing comma gives a final empty item.
QStringList FromCommaText(const QString& AText) {
    QStringList items;
    if (AText.trimmed().isEmpty())
        return items;
    QString current;
    bool quoted = false;
    // Remembers that the current item had quotes after they have closed. Spaces inside quotes are
    // part of the item and must survive, whereas an unquoted item is trimmed.
    bool wasQuoted = false;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (quoted) {
            // A doubled quote stands for one quote character. This test must come before the one
            // for a closing quote, and the extra increment skips the second character of the pair.
            if (c == u'"' && i + 1 < AText.size() && AText.at(i + 1) == u'"') {
                current += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == u'"' && current.trimmed().isEmpty()) {
            quoted = true;
            wasQuoted = true;
            current.clear();
        } else if (c == u',') {
            items.append(wasQuoted ? current : current.trimmed());
            current.clear();
            wasQuoted = false;
        } else {
            current += c;
        }
    }
    // The last item has no comma after it, so it is added here.
    items.append(wasQuoted ? current : current.trimmed());
    return items;
}

// The frame is divided into fixed bands: the header from 0 to 25, a strip to 37, the tabs to 402
// and the button bar to 434. The literals depend on each other, so changing the dialog height
// means changing the tab and bar geometry as well.
TfrmOtherSetBase::TfrmOtherSetBase(QWidget* AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("frmOtherSetBase"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("设置"));
    setFixedSize(465, 434);
    // Creation: skin object, stores, borderless header, outline and quit button.
    FFormUI = std::make_unique<TFormUI>(this);
    FCommonEvent = std::make_unique<TCommonEvent>();
    FCommonEvent->OwnerForm = this;
    pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("pTop"));
    pTop->setGeometry(0, 0, 465, 25);
    FCommonEvent->CreatHeader(pTop, AppResourcePath(QStringLiteral("Skin/Main/BaseHeader.PNG")), 1, 0);
    cxlblFormTitle = makeLabel(pTop, "cxlblFormTitle", QStringLiteral("设置"), 7, 1);
    QPalette titlePalette = cxlblFormTitle->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    cxlblFormTitle->setPalette(titlePalette);
    cxlblFormTitle->raise();
    FCommonEvent->CreatButton(pTop, AppResourcePath(QStringLiteral("Skin/Main/imgQuitDialog.jpg")));
    cxGroupBox1 = new QWidget(this);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    cxGroupBox1->setGeometry(0, 25, 465, 12);
    cxGroupBox1->setEnabled(false);
    cxpgOtherSet = new QTabWidget(this);
    cxpgOtherSet->setObjectName(QStringLiteral("cxpgOtherSet"));
    cxpgOtherSet->setGeometry(2, 37, 461, 434 - 37 - 32);
    cxgrpCloseBottom = new QWidget(this);
    cxgrpCloseBottom->setObjectName(QStringLiteral("cxgrpCloseBottom"));
    cxgrpCloseBottom->setGeometry(0, 434 - 32, 465, 32);
    // Without mouse tracking, move events arrive only while a mouse button is held. The bar needs
    // them because a move over it tells eventFilter that the pointer has left a picture button.
    cxgrpCloseBottom->setMouseTracking(true);
    cxgrpCloseBottom->installEventFilter(this);
    pnlLine = new QWidget(cxgrpCloseBottom);
    pnlLine->setObjectName(QStringLiteral("pnlLine"));
    pnlLine->setGeometry(0, 0, 465, 1);
    // The palette's window colour is painted only when the widget fills its own background, so
    // this flag is what makes the one-pixel line visible.
    pnlLine->setAutoFillBackground(true);
    QPalette linePalette = pnlLine->palette();
    linePalette.setColor(QPalette::Window, WinColor(0xBBBBBB));
    pnlLine->setPalette(linePalette);
    imgOK = new QLabel(cxgrpCloseBottom);
    imgOK->setObjectName(QStringLiteral("imgOK"));
    imgOK->setGeometry(260, 3, 98, 25);
    imgClose = new QLabel(cxgrpCloseBottom);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setGeometry(364, 3, 98, 25);
    // A QLabel has no click signal, so both buttons depend on the event filter for clicks as well
    // as for their hover pictures.
    for (QLabel* image : {imgOK, imgClose}) {
        image->setMouseTracking(true);
        image->setCursor(Qt::PointingHandCursor);
        image->installEventFilter(this);
    }
    BuildPages();
    // Connected after BuildPages because adding the first tab makes it current and emits
    // currentChanged; the handler should not run while the pages are still being built.
    QObject::connect(cxpgOtherSet, &QTabWidget::currentChanged, this,
                     [this](int index) { cxpgOtherSetChange(index); });
}

// The skin and event helpers are members, so they are gone before the QDialog base deletes the
// child widgets. Nothing that runs during the widgets' destruction may use them.
TfrmOtherSetBase::~TfrmOtherSetBase() = default;

// Must run once, from the constructor: the other methods use the widgets created here without
// testing for null. Because the object is still under construction, a virtual call made from here
// reaches this class's version and not that of a derived form.
void TfrmOtherSetBase::BuildPages() {
    // The pages are created without a parent; addTab hands them to the tab widget, which then owns
    // them.
    cxtbsSysSet = new QWidget();
    cxtbsSysSet->setObjectName(QStringLiteral("cxtbsSysSet"));
    cxtbUserLoadOrUpSet = new QWidget();
    cxtbUserLoadOrUpSet->setObjectName(QStringLiteral("cxtbUserLoadOrUpSet"));
    cxtbshtShowSet = new QWidget();
    cxtbshtShowSet->setObjectName(QStringLiteral("cxtbshtShowSet"));
    cxtbUser = new QWidget();
    cxtbUser->setObjectName(QStringLiteral("cxtbUser"));
    cxtbsAutoSet = new QWidget();
    cxtbsAutoSet->setObjectName(QStringLiteral("cxtbsAutoSet"));
    cxpgOtherSet->addTab(cxtbsSysSet, QStringLiteral("系统设置"));
    cxpgOtherSet->addTab(cxtbUserLoadOrUpSet, QStringLiteral("发送接收"));
    cxpgOtherSet->addTab(cxtbshtShowSet, QStringLiteral("展示设置"));
    cxpgOtherSet->addTab(cxtbUser, QStringLiteral("操作习惯"));
    cxpgOtherSet->addTab(cxtbsAutoSet, QStringLiteral("后台设置"));
    for (int i = 0; i < cxpgOtherSet->count(); ++i) {
        QWidget* page = cxpgOtherSet->widget(i);
        page->setAutoFillBackground(true);
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, Qt::white);
        page->setPalette(palette);
    }

    // 发送接收: the rows are placed by SetOrder.
    QWidget* p = cxtbUserLoadOrUpSet;
    // Most tops and many lefts are 0 here because they are provisional. The x positions are fixed
    // by placeBlock below and the y positions by StackUploadBlocks. Headers stand at 16 and their
    // task boxes at 36, which gives the indent.
    cxlblPXHeader = makeLabel(p, "cxlblPXHeader", QStringLiteral("本地批销单："), 16, 0);
    cxchkUpPX = makeCheck(p, "cxchkUpPX", SettingTaskCaption(&TOtherSettings::UpPX), 36, 0);
    cxlblPXJG = makeLabel(p, "cxlblPXJG", QStringLiteral("每隔"), 0, 0);
    cbbUpPXTime = makeSelector(p, "cbbUpPXTime", 0, 0);
    cxlblPXScan = makeLabel(p, "cxlblPXScan", QStringLiteral("分钟发送一次"), 0, 0);
    cxlblTHHeader = makeLabel(p, "cxlblTHHeader", QStringLiteral("本地进货退货单："), 16, 0);
    cxchkUpTH = makeCheck(p, "cxchkUpTH", SettingTaskCaption(&TOtherSettings::UpTH), 36, 0);
    cxlblUpTHJG = makeLabel(p, "cxlblUpTHJG", QStringLiteral("每隔"), 0, 0);
    cbbUpTHTime = makeSelector(p, "cbbUpTHTime", 0, 0);
    cxlblUPTHScan = makeLabel(p, "cxlblUPTHScan", QStringLiteral("分钟发送一次"), 0, 0);
    cxlblOrderHeader = makeLabel(p, "cxlblOrderHeader", QStringLiteral("本地报订单："), 16, 0);
    cxchkUpOrder = makeCheck(p, "cxchkUpOrder", SettingTaskCaption(&TOtherSettings::UpOrder), 36, 0);
    cxlblUpOrderJG = makeLabel(p, "cxlblUpOrderJG", QStringLiteral("每隔"), 0, 0);
    cbbUpOrderTime = makeSelector(p, "cbbUpOrderTime", 0, 0);
    cxlblUpOrderTime = makeLabel(p, "cxlblUpOrderTime", QStringLiteral("分钟发送一次"), 0, 0);
    cxchkUpBook = makeCheck(p, "cxchkUpBook", SettingTaskCaption(&TOtherSettings::UpBook), 16, 0);
    cxlblUpBookL = makeLabel(p, "cxlblUpBookL", QStringLiteral("每隔"), 0, 0);
    cxedtUpBook = makeEdit(p, "cxedtUpBook", 0, 0);
    cxlblUpBook = makeLabel(p, "cxlblUpBook", QStringLiteral("分钟发布一次"), 0, 0);
    cxlblDBRegion = makeLabel(p, "cxlblDBRegion", QStringLiteral("显示的库存包含："), 16, 0);
    cxsclboxDBRegion = new QScrollArea(p);
    cxsclboxDBRegion->setObjectName(QStringLiteral("cxsclboxDBRegion"));
    cxsclboxDBRegion->setFrameShape(QFrame::NoFrame);
    cxsclboxDBRegion->setGeometry(0, 0, 455, 96);
    // The scroll area takes ownership of this panel but does not resize it, as widgetResizable is
    // off by default. ShowDBRegion therefore has to set the panel's size whenever it has filled
    // it.
    FRegionBoxes = new QWidget();
    FRegionBoxes->setObjectName(QStringLiteral("pnlDBRegion"));
    cxsclboxDBRegion->setWidget(FRegionBoxes);
    // Sets only the horizontal positions, by passing the box's own y back in. This works once per
    // dialog because the captions, and so the widths, do not change afterwards.
    const auto placeBlock = [](QCheckBox* box, QLabel* every, QWidget* interval, QLabel* unit) {
        placeRow(box, every, interval, unit, box->y());
    };
    placeBlock(cxchkUpPX, cxlblPXJG, cbbUpPXTime, cxlblPXScan);
    placeBlock(cxchkUpTH, cxlblUpTHJG, cbbUpTHTime, cxlblUPTHScan);
    placeBlock(cxchkUpOrder, cxlblUpOrderJG, cbbUpOrderTime, cxlblUpOrderTime);
    placeBlock(cxchkUpBook, cxlblUpBookL, cxedtUpBook, cxlblUpBook);
    // These two selectors listen for the key chord handled in eventFilter. SetOrder hides the
    // first for retail stores and the second for publishers, so with either type one of them is
    // still on the page.
    for (QComboBox* selector : {cbbUpPXTime, cbbUpTHTime})
        selector->installEventFilter(this);

    // 展示设置, below the platform's display settings
    QWidget* s = cxtbshtShowSet;
    BuildShowSetPage();
    cxlblPXPageSize1 = makeLabel(s, "cxlblPXPageSize1", QStringLiteral("本地批销单每"), 16, 268);
    cxEdtPXPageSize =
        makeEdit(s, "cxEdtPXPageSize", cxlblPXPageSize1->x() + cxlblPXPageSize1->width() + 4, 267, 60);
    cxlblPXPageSize2 = makeLabel(s, "cxlblPXPageSize2", QStringLiteral("笔显示一页"),
                                 cxEdtPXPageSize->x() + cxEdtPXPageSize->width() + 4, 268);
    cxLabel1 = makeLabel(s, "cxLabel1", QStringLiteral("-放空或\"0\"为不分页"),
                         cxlblPXPageSize2->x() + cxlblPXPageSize2->width() + 4, 268);
    cxEdtPXPageSize->installEventFilter(this);

    // 操作习惯
    QWidget* u = cxtbUser;
    cxchkAutoLogIn = makeCheck(u, "cxchkAutoLogIn", QStringLiteral("自动登录"), 16, 14);
    // Hidden but still part of the data: ShowSettings fills it and FormSettings reads it, so the
    // stored value survives a save even though it cannot be changed here. That is also why it may
    // share a position with the box above.
    cxchkOutSouch = makeCheck(u, "cxchkOutSouch", QStringLiteral("登录时当有未处理信息时发出声音"), 16, 14);
    cxchkOutSouch->hide();
    cxgrpbxCloseSet = new QGroupBox(QStringLiteral("关闭主面板设置"), u);
    cxgrpbxCloseSet->setObjectName(QStringLiteral("cxgrpbxCloseSet"));
    cxgrpbxCloseSet->setGeometry(16, 44, 420, 96);
    cxrgCloseSet = new QButtonGroup(cxgrpbxCloseSet);
    auto* toTray = new QRadioButton(QStringLiteral("最小化到托盘，不退出程序"), cxgrpbxCloseSet);
    toTray->setObjectName(QStringLiteral("rbCloseToTray"));
    toTray->setGeometry(14, 22, 300, 20);
    auto* quit = new QRadioButton(QStringLiteral("退出程序"), cxgrpbxCloseSet);
    quit->setObjectName(QStringLiteral("rbCloseQuit"));
    quit->setGeometry(14, 46, 300, 20);
    // The ids 0 and 1 are the values saved as CloseType. Renumbering the buttons would change the
    // meaning of settings already stored.
    cxrgCloseSet->addButton(toTray, 0);
    cxrgCloseSet->addButton(quit, 1);
    toTray->setChecked(true);
    cxchkNoShow = makeCheck(cxgrpbxCloseSet, "cxchkNoShow", QStringLiteral("以后不再提示"), 14, 70);
    cxchkMsgSound = makeCheck(u, "cxchkMsgSound", QStringLiteral("消息提示音"), 16, 152);
    cxchkCompany = makeCheck(u, "cxchkCompany", QStringLiteral("开机启动"), 16, 180);
    cxchkLoadTableRemindMsg =
        makeCheck(u, "cxchkLoadTableRemindMsg", QStringLiteral("自动下载到业务单时闪烁提醒"), 16, 208);
    cxchkAutoUpdate = makeCheck(u, "cxchkAutoUpdate", QStringLiteral("自动升级"), 16, 236);
    cxlblMGUpdate = makeLabel(u, "cxlblMGUpdate", QStringLiteral("每隔"), 0, 0);
    cxedtAutoUpdateTime = makeEdit(u, "cxedtAutoUpdateTime", 0, 0);
    cxlblScanUpdate = makeLabel(u, "cxlblScanUpdate", QStringLiteral("分钟检查一次"), 0, 0);
    placeRow(cxchkAutoUpdate, cxlblMGUpdate, cxedtAutoUpdateTime, cxlblScanUpdate, 236);

    // 后台设置: the interval boxes of all rows stand in one column.
    QWidget* a = cxtbsAutoSet;
    int y = 10;
    // One row of the page, kept until its column can be computed. Lead is the widget at the left,
    // and Every is null when the lead label already ends with that wording.
    struct TAutoRow {
        QWidget* Lead;
        QLabel* Every;
        QWidget* Interval;
        QLabel* Unit;
    };
    std::vector<TAutoRow> autoRows;
    // The widget pointers are taken by reference, so the call fills the dialog's members. The x
    // positions of 0 are provisional, and y moves on by 30 for the next row.
    const auto editRow = [&](QCheckBox*& box, const char* boxName, const QString& boxCaption, QLabel*& every,
                             const char* everyName, const QString& everyCaption, QLineEdit*& edit,
                             const char* editName, QLabel*& unit, const char* unitName,
                             const QString& unitCaption) {
        box = makeCheck(a, boxName, boxCaption, 16, y);
        every = makeLabel(a, everyName, everyCaption, 0, y);
        edit = makeEdit(a, editName, 0, y - 1);
        unit = makeLabel(a, unitName, unitCaption, 0, y);
        autoRows.push_back({box, every, edit, unit});
        y += 30;
    };
    editRow(cxchkUpSaleData, "cxchkUpSaleData", SettingTaskCaption(&TOtherSettings::UpSaleData),
            cxlblUpSaleJG, "cxlblUpSaleJG", QStringLiteral("登录后"), cxedtUpSaleTime, "cxedtUpSaleTime",
            cxlblUpSaleScan, "cxlblUpSaleScan", QStringLiteral("分钟上传"));
    editRow(cxchkUpBookStock, "cxchkUpBookStock", SettingTaskCaption(&TOtherSettings::Stock), cxlblMG,
            "cxlblMG", QStringLiteral("每隔"), cxedtTimeCount, "cxedtTimeCount", cxlblScanStart,
            "cxlblScanStart", QStringLiteral("分钟上传一次"));
    editRow(cxchkOrder, "cxchkOrder", SettingTaskCaption(&TOtherSettings::LoadOrder), cxlblOrder,
            "cxlblOrder", QStringLiteral("每隔"), cxedtOrderTime, "cxedtOrderTime", cxlblOrderScan,
            "cxlblOrderScan", QStringLiteral("分钟生成一次"));
    editRow(cxchkRation, "cxchkRation", SettingTaskCaption(&TOtherSettings::LoadRation), cxlblRationJG,
            "cxlblRationJG", QStringLiteral("每隔"), cxedtRationTime, "cxedtRationTime", cxlblRationScan,
            "cxlblRationScan", QStringLiteral("分钟生成一次"));
    editRow(cxchkTH, "cxchkTH", SettingTaskCaption(&TOtherSettings::LoadTH), cxlblTHJG, "cxlblTHJG",
            QStringLiteral("每隔"), cxedtTHTime, "cxedtTHTime", cxlblTHScan, "cxlblTHScan",
            QStringLiteral("分钟生成一次"));
    // The download rows show a label in place of their (hidden) check box.
    const auto downloadRow = [&](QCheckBox*& box, const char* boxName, const QString& boxCaption,
                                 QLabel*& label, const char* labelName, const QString& labelCaption,
                                 QComboBox*& selector, const char* selectorName, QLabel*& unit,
                                 const char* unitName) {
        // The box is created although it is never shown on the page by this code, since TaskPairs
        // reads and writes the task's on/off state through it.
        box = makeCheck(a, boxName, boxCaption, 16, y);
        box->hide();
        label = makeLabel(a, labelName, labelCaption, 16, y);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        selector = makeSelector(a, selectorName, 0, y - 1);
        unit = makeLabel(a, unitName, QStringLiteral("分钟下载一次"), 0, y);
        autoRows.push_back({label, nullptr, selector, unit});
        y += 30;
    };
    downloadRow(cxchkLoadOrder, "cxchkLoadOrder", SettingTaskCaption(&TOtherSettings::LoadOrderNoCreate),
                cxlblLoadOrder, "cxlblLoadOrder", QStringLiteral("下载我收到的报订单,每隔"), cbbLoadOrderTime,
                "cbbLoadOrderTime", cxlblLoadOrderScan, "cxlblLoadOrderScan");
    downloadRow(cxchkLoadRation, "cxchkLoadRation", SettingTaskCaption(&TOtherSettings::LoadRationNoCreate),
                cxlblLoadRation, "cxlblLoadRation", QStringLiteral("下载我收到的进货单,每隔"),
                cbbLoadRationTime, "cbbLoadRationTime", cxlblLoadRationScan, "cxlblLoadRationScan");
    downloadRow(cxchkLoadTH, "cxchkLoadTH", SettingTaskCaption(&TOtherSettings::LoadTHNoCreate), cxlblLoadTH,
                "cxlblLoadTH", QStringLiteral("下载我收到的退货单,每隔"), cbbLoadTHTime, "cbbLoadTHTime",
                cxlblLoadTHScan, "cxlblLoadTHScan");
    // The shared column is the widest lead-in of all rows, so it can be found only after the last
    // row has been added. Leads at 16 that are 120 wide with a label of 30 need 176, and one of
    // 170 without a label needs 192, so the column is 192. The label then sits at 158, just left
    // of it, and a 50-wide edit has its unit at 246.
    int column = 0;
    for (const TAutoRow& row : autoRows)
        column = std::max(column,
                          row.Lead->x() + row.Lead->width() + 6 + (row.Every ? row.Every->width() + 4 : 0));
    for (const TAutoRow& row : autoRows) {
        if (row.Every)
            row.Every->move(column - 4 - row.Every->width(), row.Every->y());
        row.Interval->move(column, row.Interval->y());
        row.Unit->move(column + row.Interval->width() + 4, row.Unit->y());
    }
    cxchkAddBook =
        makeCheck(a, "cxchkAddBook", QStringLiteral("本地没有的图书自动添加到本地管理软件中"), 16, y);
    cxchkAddBook->setToolTip(QStringLiteral("下载业务单时，如果本地没有该本图书将自动添加到本地."));

    // Ticking a task enables its interval; the sending selectors start at 20, the catalogue at 10.
    const auto withDefault = [this](QCheckBox* box, QWidget* interval, const QString& value) {
        // Uses clicked rather than toggled because clicked is not emitted by setChecked. Otherwise
        // loading the settings would replace each stored interval with the default value.
        // Unticking clears the interval as well as disabling it.
        QObject::connect(box, &QCheckBox::clicked, this, [box, interval, value] {
            interval->setEnabled(box->isChecked());
            SetIntervalText(interval, box->isChecked() ? value : QString());
        });
    };
    withDefault(cxchkUpPX, cbbUpPXTime, QStringLiteral("20"));
    withDefault(cxchkUpTH, cbbUpTHTime, QStringLiteral("20"));
    withDefault(cxchkUpOrder, cbbUpOrderTime, QStringLiteral("20"));
    withDefault(cxchkUpBook, cxedtUpBook, QStringLiteral("10"));
    // Unlike withDefault, ticking here only enables the interval and leaves its text alone, so the
    // user has to enter the minutes; unticking clears it.
    const auto plain = [this](QCheckBox* box, QWidget* interval) {
        QObject::connect(box, &QCheckBox::clicked, this, [box, interval] {
            interval->setEnabled(box->isChecked());
            if (!box->isChecked())
                SetIntervalText(interval, QString());
        });
    };
    // Read-only once the file holds the stock upload on: a click cannot clear it.
    QObject::connect(cxchkUpBookStock, &QCheckBox::toggled, this, [this](bool checked) {
        if (!checked && cxchkUpBookStock->property("ReadOnly").toBool())
            cxchkUpBookStock->setChecked(true);
    });
    plain(cxchkOrder, cxedtOrderTime);
    plain(cxchkRation, cxedtRationTime);
    plain(cxchkTH, cxedtTHTime);
    plain(cxchkUpBookStock, cxedtTimeCount);
    plain(cxchkAutoUpdate, cxedtAutoUpdateTime);
    plain(cxchkLoadOrder, cbbLoadOrderTime);
}

// The one table that links a task setting, as a pointer to member, with its check box and interval
// control. ShowSettings and FormSettings both loop over it, so a task added here is loaded and
// saved without further code, and one left out is neither. The automatic update is handled apart
// because its settings are separate fields.
std::vector<TfrmOtherSetBase::TTaskPair> TfrmOtherSetBase::TaskPairs() const {
    return {{&TOtherSettings::LoadOrderNoCreate, cxchkLoadOrder, cbbLoadOrderTime},
            {&TOtherSettings::LoadRationNoCreate, cxchkLoadRation, cbbLoadRationTime},
            {&TOtherSettings::LoadTHNoCreate, cxchkLoadTH, cbbLoadTHTime},
            {&TOtherSettings::LoadOrder, cxchkOrder, cxedtOrderTime},
            {&TOtherSettings::LoadRation, cxchkRation, cxedtRationTime},
            {&TOtherSettings::LoadTH, cxchkTH, cxedtTHTime},
            {&TOtherSettings::UpPX, cxchkUpPX, cbbUpPXTime},
            {&TOtherSettings::UpTH, cxchkUpTH, cbbUpTHTime},
            {&TOtherSettings::UpOrder, cxchkUpOrder, cbbUpOrderTime},
            {&TOtherSettings::Stock, cxchkUpBookStock, cxedtTimeCount},
            {&TOtherSettings::UpSaleData, cxchkUpSaleData, cxedtUpSaleTime},
            {&TOtherSettings::UpBook, cxchkUpBook, cxedtUpBook}};
}

// Hides whether a task has a selector or a plain edit. For a selector it returns the typed text,
// which need not be one of the listed choices. A widget of another type, or null, gives an empty
// string.
QString TfrmOtherSetBase::IntervalText(const QWidget* AInterval) {
    if (const auto* combo = qobject_cast<const QComboBox*>(AInterval))
        return combo->currentText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(AInterval))
        return edit->text();
    return {};
}

// The counterpart of IntervalText. A widget that is neither a combo box nor a line edit is left
// unchanged.
void TfrmOtherSetBase::SetIntervalText(QWidget* AInterval, const QString& AText) {
    if (auto* combo = qobject_cast<QComboBox*>(AInterval))
        combo->setCurrentText(AText);
    else if (auto* edit = qobject_cast<QLineEdit*>(AInterval))
        edit->setText(AText);
}

// Runs again whenever the dialog is shown, so a reused dialog starts from the stored settings.
// When FormShow throws, its remaining steps are skipped and the dialog stays open with what was
// filled up to then.
void TfrmOtherSetBase::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    // A failing show must not end the program: it is logged and shown instead.
    try {
        FormShow();
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("FormShow"), QStringLiteral("设置"), e, false);
        ShowMsg(QString::fromUtf8(e.what()));
    }
}

void TfrmOtherSetBase::FormShow() {
    SetBtnImgByShow();
    cxpgOtherSet->setCurrentWidget(cxtbsSysSet);
    SetOrder();
    // Hidden again at each show, so a page revealed with the key chord does not stay revealed for
    // the next opening.
    cxpgOtherSet->setTabVisible(cxpgOtherSet->indexOf(cxtbsAutoSet), false);
    cxpgOtherSet->setTabVisible(cxpgOtherSet->indexOf(cxtbshtShowSet), !IsRetailStore(LogInInfo.companyType));

    ShowSettings(ReadOtherSettings());
    // Comes after SetOrder, and may still hide the region list when the user's rights do not allow
    // it. That leaves no hole, because the list is the last block on its page.
    ShowDBRegion();
    cxpgOtherSet->setCurrentWidget(cxtbsSysSet);
    imgOK->setFocus();
}

// Hides the tasks that do not apply to the company type, then closes the gaps. It only hides and
// never shows, so it does not bring rows back if the type changes during the dialog's life. Types
// other than retail store and publisher keep all rows. Hidden controls still take part in loading
// and saving.
void TfrmOtherSetBase::SetOrder() {
    const QString type = LogInInfo.companyType;
    if (IsRetailStore(type)) {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 cxchkUpBook,      cxlblUpBookL,    cxedtUpBook,      cxlblUpBook,        cxlblPXHeader,
                 cxchkUpPX,        cxlblPXJG,       cbbUpPXTime,      cxlblPXScan,        cxlblDBRegion,
                 cxsclboxDBRegion, cxlblLoadOrder,  cbbLoadOrderTime, cxlblLoadOrderScan, cxlblLoadTH,
                 cbbLoadTHTime,    cxlblLoadTHScan, cxchkOrder,       cxlblOrder,         cxedtOrderTime,
                 cxlblOrderScan,   cxchkTH,         cxlblTHJG,        cxedtTHTime,        cxlblTHScan})
            w->hide();
    } else if (IsPublisher(type)) {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 cxlblTHHeader, cxchkUpTH, cxlblUpTHJG, cbbUpTHTime, cxlblUPTHScan, cxlblOrderHeader,
                 cxchkUpOrder, cxlblUpOrderJG, cbbUpOrderTime, cxlblUpOrderTime, cxlblLoadRation,
                 cbbLoadRationTime, cxlblLoadRationScan, cxchkRation, cxlblRationJG, cxedtRationTime,
                 cxlblRationScan})
            w->hide();
    }
    StackUploadBlocks();
}

// Stacks the visible upload rows from the top and leaves x untouched. APXChoice and ATHChoice are
// optional widgets that go between a header and its task row, and ARegionGap is the extra space
// between the region caption and its list.
void TfrmOtherSetBase::StackUploadBlocks(QWidget* APXChoice, QWidget* ATHChoice, int ARegionGap) {
    int y = 14;
    struct TBlock {
        QLabel* Header;
        QWidget* Choice;
        QCheckBox* Box;
        QLabel* Every;
        QWidget* Selector;
        QLabel* Unit;
    };
    for (const TBlock& block :
         {TBlock{cxlblPXHeader, APXChoice, cxchkUpPX, cxlblPXJG, cbbUpPXTime, cxlblPXScan},
          TBlock{cxlblTHHeader, ATHChoice, cxchkUpTH, cxlblUpTHJG, cbbUpTHTime, cxlblUPTHScan},
          TBlock{cxlblOrderHeader, nullptr, cxchkUpOrder, cxlblUpOrderJG, cbbUpOrderTime,
                 cxlblUpOrderTime}}) {
        // Tests isHidden and not isVisible: widgets on a page that is not in front are invisible
        // without having been hidden. The box stands for its whole block, so a block must be
        // hidden completely or not at all.
        if (block.Box->isHidden())
            continue;
        block.Header->move(block.Header->x(), y);
        // A choice under the header pushes the task row down.
        int row = y + block.Header->height();
        if (block.Choice && !block.Choice->isHidden()) {
            block.Choice->move(block.Choice->x(), row + 2);
            row = block.Choice->y() + block.Choice->height();
        }
        // From a top of 14 and a header 20 high, row is 34: the box goes to 36, the labels to 38
        // and the selector to 35. The next block starts at 35 + 22 + 10 = 67. A visible choice 24
        // high would sit at 36 and make row 60, moving the next block to 93.
        block.Box->move(block.Box->x(), row + 2);
        block.Every->move(block.Every->x(), row + 4);
        block.Selector->move(block.Selector->x(), row + 1);
        block.Unit->move(block.Unit->x(), row + 4);
        y = block.Selector->y() + block.Selector->height() + 10;
    }
    if (!cxedtUpBook->isHidden()) {
        for (QWidget* w : std::initializer_list<QWidget*>{cxchkUpBook, cxlblUpBookL, cxlblUpBook})
            w->move(w->x(), y);
        // The edit is taller than the labels beside it, so it starts two pixels higher.
        cxedtUpBook->move(cxedtUpBook->x(), y - 2);
        y = cxchkUpBook->y() + cxchkUpBook->height() + 10;
    }
    if (!cxsclboxDBRegion->isHidden()) {
        cxlblDBRegion->move(cxlblDBRegion->x(), y);
        cxsclboxDBRegion->move(cxsclboxDBRegion->x(), y + cxlblDBRegion->height() + ARegionGap);
    }
}

// The single condition for offering the region choice: rights must be present, must include All,
// and the company must not be a retail store. ShowDBRegion and FormSettings share it, so regions
// are saved only under the condition that shows them.
bool TfrmOtherSetBase::RegionShown() const {
    const std::optional<TPurview> rights = CurrentPurview();
    return rights && rights->All && !IsRetailStore(LogInInfo.companyType);
}

void TfrmOtherSetBase::ShowDBRegion() {
    if (!RegionShown()) {
        cxlblDBRegion->hide();
        cxsclboxDBRegion->hide();
        return;
    }
    // Boxes from an earlier show must go first, or FormSettings would collect their ids as well.
    // RegionBoxes returns a separate list, so deleting the widgets does not disturb the loop over
    // it.
    qDeleteAll(RegionBoxes());
    FStorageList = FromCommaText(GetStorageInfo());
    // The second argument is a marker that tells a missing row from a stored empty value. Without
    // a row all regions are ticked; with an empty value none of the regions that have an id are.
    const QString stored = GetOtherSetValue(OtherSetKeys::DBRegion.Name, QStringLiteral("\x01"));
    const bool hasRow = stored != QStringLiteral("\x01");
    QStringList chosen;
    if (hasRow)
        for (const QString& id : stored.split(u','))
            chosen.append(id.trimmed());
    int top = 0;
    // Converts a page position into one inside the scroll area: 16 + 20 - 0 gives 36, in line with
    // the task boxes above.
    int left = cxlblDBRegion->x() + 20 - cxsclboxDBRegion->x();
    int right = 0;
    for (int i = 0; i < FStorageList.size(); ++i) {
        const QString item = FStorageList.at(i);
        // Items have the form id/name. "12/Main" gives id 12 and name Main; an item without a
        // slash is all id and has an empty name. Only the first slash divides, so a name may
        // contain more.
        const qsizetype slash = item.indexOf(u'/');
        const QString id = (slash < 0 ? item : item.left(slash)).trimmed();
        const QString name = (slash < 0 ? QString() : item.mid(slash + 1)).trimmed();
        auto* box = new QCheckBox(name, FRegionBoxes);
        box->setObjectName(QStringLiteral("cxchkRegion%1").arg(i));
        box->setToolTip(name);
        // The id travels with the box as a property, which FormSettings reads back. The position
        // in the list is not used for saving.
        box->setProperty("StoreId", id);
        box->adjustSize();
        box->setChecked(!hasRow || chosen.contains(id));
        // Starts a new line after three boxes, at indexes 3, 6 and so on. Seven storage items
        // therefore fill three lines.
        if (i > 0 && i % 3 == 0) {
            top += box->height() + 2;
            left = cxlblDBRegion->x() + 20 - cxsclboxDBRegion->x();
        }
        box->move(left, top);
        left += box->width() + 2;
        right = std::max(right, left);
        // Needed because the panel may already be visible, and Qt does not show a child that is
        // added to a visible parent.
        box->show();
    }
    // The size decides what can be scrolled into view. With no boxes it is 1 by 24; otherwise
    // right holds the end of the widest line and the 24 leaves room for the last one.
    FRegionBoxes->resize(std::max(right, 1), top + 24);
}

// Restricted to direct children, which are exactly the boxes that ShowDBRegion puts on the panel.
QList<QCheckBox*> TfrmOtherSetBase::RegionBoxes() const {
    return FRegionBoxes->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly);
}

// Compares page widgets instead of index numbers, so the tabs can be reordered freely. An index of
// -1 yields a null widget and matches neither page.
void TfrmOtherSetBase::cxpgOtherSetChange(int AIndex) {
    if (cxpgOtherSet->widget(AIndex) == cxtbUser)
        cxchkCompany->setChecked(RegCheck(RegRunKey, RegRunValueName));
    else if (cxpgOtherSet->widget(AIndex) == cxtbshtShowSet)
        ShowCompanySetting();
}

// An empty text from CheckTaskMinutes means accepted; any other text is the reason for refusal and
// is shown to the user.
bool TfrmOtherSetBase::CheckMinutes(const QString& ACaption, const QString& AText) {
    const QString refusal = CheckTaskMinutes(ACaption, AText);
    if (refusal.isEmpty())
        return true;
    ShowMsg(refusal);
    return false;
}

// Has three outcomes: true after storing, false after a refusal that has already been shown, and
// an exception when storing fails. Callers must not show a second message for false.
bool TfrmOtherSetBase::SaveParamSet() {
    // Every check comes first, so that a refused save writes nothing and changes no global.
    const TOtherSettings settings = FormSettings();
    const QString refusal = CheckOtherSettings(settings);
    if (!refusal.isEmpty()) {
        ShowMsg(refusal);
        return false;
    }
    try {
        StoreOtherSettings(settings);
    } catch (const std::exception& e) {
        // The original error goes to the log with its details, while the caller receives a short
        // text that is fit to show the user.
        LogFailure(QStringLiteral("btnOkClick"), QStringLiteral("保存参数"), e);
        throw std::runtime_error("设置失败!");
    }
    return true;
}

void TfrmOtherSetBase::ShowSettings(const TOtherSettings& ASettings) {
    cxchkAutoLogIn->setChecked(ASettings.AutoLogIn);
    cxchkAddBook->setChecked(ASettings.AutoAddBook);
    cxchkOutSouch->setChecked(ASettings.Sound);
    // Lifted before loading, since the toggled handler would otherwise tick the box again when the
    // settings say it is off.
    cxchkUpBookStock->setProperty("ReadOnly", false);
    for (const auto& pair : TaskPairs()) {
        const TTaskSetting& task = ASettings.*pair.Member;
        pair.Box->setChecked(task.On);
        SetIntervalText(pair.Interval, task.Interval);
    }
    // The stock upload cannot be switched off once on.
    cxchkUpBookStock->setFocusPolicy(cxchkUpBookStock->isChecked() ? Qt::NoFocus : Qt::StrongFocus);
    cxchkUpBookStock->setProperty("ReadOnly", cxchkUpBookStock->isChecked());
    // Setting the boxes above does not emit clicked, so the handlers that enable the intervals
    // have not run and it must be done here.
    for (const auto& pair : TaskPairs())
        pair.Interval->setEnabled(pair.Box->isChecked());

    cxchkAutoUpdate->setChecked(ASettings.AutoScanUpdate);
    cxedtAutoUpdateTime->setText(ASettings.AutoScanUpdateTime);
    cxedtAutoUpdateTime->setEnabled(cxchkAutoUpdate->isChecked());
    cxchkNoShow->setChecked(ASettings.NoShow);
    // With no stored choice the radio buttons stay as they are. An id without a button, such as 5,
    // falls back to button 0.
    if (ASettings.CloseType) {
        QAbstractButton* button = cxrgCloseSet->button(*ASettings.CloseType);
        (button ? button : cxrgCloseSet->button(0))->setChecked(true);
    }
    cxchkMsgSound->setChecked(ASettings.MsgSound);
    cxchkLoadTableRemindMsg->setChecked(ASettings.LoadTableRemind);
    cxEdtPXPageSize->setText(ASettings.PXPageSize);
}

// Takes the widgets as they stand and checks nothing; interval texts stay unparsed so that
// CheckOtherSettings can judge what the user typed.
TOtherSettings TfrmOtherSetBase::FormSettings() const {
    TOtherSettings s;
    s.AutoLogIn = cxchkAutoLogIn->isChecked();
    s.Sound = cxchkOutSouch->isChecked();
    for (const auto& pair : TaskPairs())
        s.*pair.Member = {pair.Box->isChecked(), IntervalText(pair.Interval)};
    s.AutoScanUpdate = cxchkAutoUpdate->isChecked();
    s.AutoScanUpdateTime = cxedtAutoUpdateTime->text();
    s.NoShow = cxchkNoShow->isChecked();
    // checkedId returns -1 when no button is checked, which this turns into 0.
    s.CloseType = std::max(0, cxrgCloseSet->checkedId());
    s.MsgSound = cxchkMsgSound->isChecked();
    s.LoadTableRemind = cxchkLoadTableRemindMsg->isChecked();
    s.PXPageSize = cxEdtPXPageSize->text();
    s.AutoAddBook = cxchkAddBook->isChecked();
    s.AutoStart = cxchkCompany->isChecked();
    // When the list is not offered, RegionIds keeps its default. When it is offered and nothing is
    // ticked, an empty list is assigned.
    if (RegionShown()) {
        QStringList ids;
        for (const QCheckBox* box : RegionBoxes())
            if (box->isChecked())
                ids.append(box->property("StoreId").toString());
        s.RegionIds = ids;
    }
    return s;
}

// OK starts with its focused picture because FormShow gives it the focus. It keeps that picture
// until the pointer has entered the button and moved back onto the bar.
void TfrmOtherSetBase::SetBtnImgByShow() {
    FFormUI->LoadImgToImg(imgOK, itPubOKFocuse);
    FFormUI->LoadImgToImg(imgClose, itPubCancel);
}

// Supplies the comma text that ShowDBRegion splits into id/name items. The empty result here means
// a region list without boxes.
QString TfrmOtherSetBase::GetStorageInfo() {
    return {};
}

// Passes the text to the OnShowMsg callback. Without a callback the message is dropped, so code
// that must report a failure also needs the return value.
void TfrmOtherSetBase::ShowMsg(const QString& AMsg) {
    if (OnShowMsg)
        OnShowMsg(AMsg);
}

void TfrmOtherSetBase::SaveStation(const QString& AStationCode, const QString& AStationName) {
    SaveStationInfo(LogInUserName, TStationInfo{AStationCode, AStationName});
}

// Appends the login name to the key, so each user has a separate value: key "Page" for user "amy"
// is stored under "Pageamy". DoSaveValue uses the key unchanged.
void TfrmOtherSetBase::SaveValue(const QString& AKey, const QString& AValue, const QString& AFlag) {
    DoSaveValue(AKey + LogInUserName, AValue, AFlag);
}

void TfrmOtherSetBase::DoSaveValue(const QString& AKey, const QString& AValue, const QString& AFlag) {
    // The flag arrives as text. Blanks around it are ignored, and empty or non-numeric text
    // becomes 0 because toInt returns 0 on failure.
    SaveOtherSetValue(AKey, AValue, static_cast<TOtherSetFlag>(AFlag.trimmed().toInt()));
}

// Only the value 1 selects the focused picture; any other number gives the normal one.
void TfrmOtherSetBase::SetBtnFocuse(QLabel* AImage, int AFocused) {
    // A picture drawn at the button's size: a wide caption button squeezed into it cannot be read.
    LoadPictureFile(AImage,
                    FFormUI->GetSkinPath(AFocused == 1 ? QStringLiteral("Public/PickerFocuse.png")
                                                       : QStringLiteral("Public/Picker.png")),
                    QStringLiteral("SetBtnFocuse"));
}

void TfrmOtherSetBase::imgOKClick() {
    // A failed save keeps the dialog open and says so.
    try {
        // The order matters: if UpdateCompanySetting returns false, SaveParamSet is not called and
        // the dialog stays open. Exceptions are caught here because this runs inside Qt's event
        // handling, which they must not pass through.
        if (UpdateCompanySetting() && SaveParamSet()) {
            ShowMsg(QStringLiteral("设置成功!"));
            done(7);
        }
    } catch (const std::exception& e) {
        ShowMsg(QString::fromUtf8(e.what()));
    }
}

void TfrmOtherSetBase::imgCloseClick() {
    // Closes without saving, with the same result code as after a save. The code alone therefore
    // does not tell the opener whether anything was stored.
    done(7);
}

// Saves without calling UpdateCompanySetting, and catches nothing: the caller has to handle the
// exception that SaveParamSet throws when storing fails.
void TfrmOtherSetBase::btnOkClick() {
    if (SaveParamSet()) {
        ShowMsg(QStringLiteral("设置成功!"));
        done(7);
    }
}

void TfrmOtherSetBase::btnCloseClick() {
    done(7);
}

// Accepts empty text and whole numbers from 0 to 99999. "100000", "-1" and "abc" are refused, as
// is a number too large for int, because toInt then reports failure. On refusal the focus goes
// back to the field.
bool TfrmOtherSetBase::cxEdtPXPageSizeExit() {
    const QString text = cxEdtPXPageSize->text().trimmed();
    bool number = false;
    const int size = text.toInt(&number);
    if (text.isEmpty() || (number && size >= 0 && size <= 99999))
        return true;
    ShowMsg(QStringLiteral("\r\n本地批销单页数必须在0-99999之间。"));
    cxEdtPXPageSize->setFocus();
    return false;
}

bool TfrmOtherSetBase::AutoSetPageVisible() const {
    return cxpgOtherSet->isTabVisible(cxpgOtherSet->indexOf(cxtbsAutoSet));
}

// Works on the tab's visibility alone; the controls on the page keep their values and are saved
// whether it is visible or not.
void TfrmOtherSetBase::ToggleAutoSetPage() {
    const int index = cxpgOtherSet->indexOf(cxtbsAutoSet);
    cxpgOtherSet->setTabVisible(index, !cxpgOtherSet->isTabVisible(index));
}

void TfrmOtherSetBase::paintEvent(QPaintEvent* AEvent) {
    QDialog::paintEvent(AEvent);
    // The painter is limited to this call, as Qt allows painting on a widget only during its paint
    // event. The skin is drawn after the base class has painted.
    QPainter painter(this);
    FCommonEvent->FormPaint(this, painter);
}

// Receives the events of the widgets that had this filter installed. Apart from the key chord it
// only observes: the events go on to the base class, so focus changes and mouse handling still
// take their normal course.
bool TfrmOtherSetBase::eventFilter(QObject* AWatched, QEvent* AEvent) {
    const auto type = AEvent->type();
    if ((AWatched == cbbUpPXTime || AWatched == cbbUpTHTime) && type == QEvent::KeyPress) {
        // Ctrl+Alt+Shift+H reveals or hides the page "后台设置".
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        const auto chord = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
        // Masking first means that further modifiers do not spoil the match. Returning true
        // consumes the key, so no H ends up in the selector's text.
        if (key->key() == Qt::Key_H && (key->modifiers() & chord) == chord) {
            ToggleAutoSetPage();
            return true;
        }
    }
    // The check runs as the field loses focus, so a wrong page size is reported before the user
    // reaches OK.
    if (AWatched == cxEdtPXPageSize && type == QEvent::FocusOut)
        cxEdtPXPageSizeExit();
    if (AWatched == cxtxtdtValue && type == QEvent::FocusOut)
        cxtxtdtValueExit();
    if (type == QEvent::MouseButtonRelease) {
        if (AWatched == imgOK)
            imgOKClick();
        else if (AWatched == imgClose)
            imgCloseClick();
        else if (AWatched == cxlblLoadOrder || AWatched == cxlblLoadRation || AWatched == cxlblLoadTH) {
            QCheckBox* box = AWatched == cxlblLoadOrder    ? cxchkLoadOrder
                             : AWatched == cxlblLoadRation ? cxchkLoadRation
                                                           : cxchkLoadTH;
            QComboBox* selector = AWatched == cxlblLoadOrder    ? cbbLoadOrderTime
                                  : AWatched == cxlblLoadRation ? cbbLoadRationTime
                                                                : cbbLoadTHTime;
            selector->setEnabled(box->isChecked());
            if (!box->isChecked())
                selector->setCurrentText(QString());
        }
    }
    if (type == QEvent::MouseMove || type == QEvent::Enter) {
        if (AWatched == imgOK) {
            FFormUI->LoadImgToImg(imgOK, itPubOKFocuse);
            // Tag is 1 while the button shows its hover picture. The bar uses it to know which
            // button has to be restored.
            imgOK->setProperty("Tag", 1);
        } else if (AWatched == imgClose) {
            FFormUI->LoadImgToImg(imgClose, itPubCancelFocuse);
            imgClose->setProperty("Tag", 1);
        } else if (AWatched == cxgrpCloseBottom) {
            // The pointer is on the bar, so it has left the buttons; the 6 pixels between them
            // also belong to the bar. Testing Tag avoids loading the picture again on each move,
            // and an unset property reads as 0.
            if (imgOK->property("Tag").toInt() == 1) {
                FFormUI->LoadImgToImg(imgOK, itPubOK);
                imgOK->setProperty("Tag", 0);
            }
            if (imgClose->property("Tag").toInt() == 1) {
                FFormUI->LoadImgToImg(imgClose, itPubCancel);
                imgClose->setProperty("Tag", 0);
            }
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
