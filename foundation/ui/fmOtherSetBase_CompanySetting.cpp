// The page "展示设置": the display settings that the platform keeps for the company.
#include "CommonXMLInfo.h"
#include "CompanyServiceXMLInfo.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "text/uFunctionUitls_Text.h"
#include "ui/fmOtherSetBase.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <array>

namespace tessaro {
namespace {

// Platform values of the choices, by index.
const std::array<QString, 4> StockShowValues = {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                                QStringLiteral("5")};
// Indexed by radio id: ids 0, 1 and 2 send "1", "2" and "4". ShowCompanySetting maps these back
// with its own arithmetic, so a change here has to be made there too.
const std::array<QString, 3> SortValues = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")};
// The stock choice that opens the limit edit. ShowCompanySetting tests for the same value as the
// number 4.
const QString LimitChoice = QStringLiteral("4");
// Put into FInvenShowLimit when the loaded choice is not the limit one, so that switching to that
// choice starts from 200.
const QString DefaultLimit = QStringLiteral("200");
const QString UpdateFailed = QStringLiteral("\r\n展示设置 选项保存失败");

// Makes a grey label sized to its text. The text is forced to plain because one caption contains
// ">n", which should be shown literally and not examined for markup.
QLabel* note(QWidget* AParent, const char* AName, const QString& AText, int ALeft, int ATop) {
    auto* label = new QLabel(AText, AParent);
    label->setObjectName(QString::fromLatin1(AName));
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(128, 128, 128));
    label->setPalette(palette);
    label->adjustSize();
    label->move(ALeft, ATop);
    return label;
}

// Stacks one radio button per caption, with the list position as its id. The click handlers use
// that id as an index into the value arrays, so captions and values must keep the same order.
// ACaptions must not be empty, because button 0 is used without a check.
QButtonGroup* radios(QGroupBox* ABox, const QStringList& ACaptions, int ALeft, int ATop, int AStep) {
    auto* group = new QButtonGroup(ABox);
    for (int i = 0; i < ACaptions.size(); ++i) {
        auto* radio = new QRadioButton(ACaptions.at(i), ABox);
        radio->setObjectName(QStringLiteral("%1_%2").arg(ABox->objectName()).arg(i));
        radio->adjustSize();
        radio->move(ALeft, ATop + i * AStep);
        group->addButton(radio, i);
    }
    group->button(0)->setChecked(true);
    return group;
}

} // namespace

void TfrmOtherSetBase::BuildShowSetPage() {
    QWidget* page = cxtbshtShowSet;
    cxgrpbxStockShowSet = new QGroupBox(QStringLiteral("图书库存向客户的展示方式"), page);
    cxgrpbxStockShowSet->setObjectName(QStringLiteral("cxgrpbxStockShowSet"));
    cxgrpbxStockShowSet->setGeometry(10, 8, 436, 134);
    img1 = new QLabel(cxgrpbxStockShowSet);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setScaledContents(true);
    img1->setGeometry(10, 24, 4, 100);
    cxrdgrpStockShowSet = radios(cxgrpbxStockShowSet,
                                 {QStringLiteral("显示是否有库存"), QStringLiteral("显示具体库存区间"),
                                  QStringLiteral("显示库存数据上限值："), QStringLiteral("始终显示有库存")},
                                 22, 24, 26);
    // radios() has already sized this button to its caption, so its right edge is known and the
    // limit edit can be placed directly beside it.
    QAbstractButton* limit = cxrdgrpStockShowSet->button(2);
    cxtxtdtValue = new QLineEdit(cxgrpbxStockShowSet);
    cxtxtdtValue->setObjectName(QStringLiteral("cxtxtdtValue"));
    cxtxtdtValue->setGeometry(limit->x() + limit->width() + 4, limit->y() - 1, 60, limit->height() + 2);
    // Digits only, typed or pasted.
    cxtxtdtValue->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), cxtxtdtValue));
    // The edit starts closed and is opened by ShowCompanySetting or by a click on the limit
    // choice.
    cxtxtdtValue->setEnabled(false);
    cxtxtdtValue->setReadOnly(true);
    cxtxtdtValue->installEventFilter(this);
    // The note tops repeat the radio rows: starting at 24 with a step of 26 gives 24, 50 and 76,
    // each with 3 pixels added. Moving the radios means moving these as well.
    cxlblShowSet1 = note(cxgrpbxStockShowSet, "cxlblShowSet1",
                         QStringLiteral("- 客户看到\"有库存\"或\"0库存\""), 200, 24 + 3);
    cxlblShowSet2 = note(cxgrpbxStockShowSet, "cxlblShowSet2",
                         QStringLiteral("- 客户看到库存区间,如0-20、21-50"), 200, 50 + 3);
    cxlblShowSet3 = note(cxgrpbxStockShowSet, "cxlblShowSet3",
                         QStringLiteral("- 若库存大于上限值n，则显示\">n\""), cxtxtdtValue->x() + 68, 76 + 3);
    cxgrpbxBookOrder = new QGroupBox(QStringLiteral("客户报订图书默认排序"), page);
    cxgrpbxBookOrder->setObjectName(QStringLiteral("cxgrpbxBookOrder"));
    cxgrpbxBookOrder->setGeometry(10, 152, 436, 104);
    img2 = new QLabel(cxgrpbxBookOrder);
    img2->setObjectName(QStringLiteral("img2"));
    img2->setScaledContents(true);
    img2->setGeometry(10, 24, 4, 72);
    cxrdgrpBookOrder = radios(
        cxgrpbxBookOrder,
        {QStringLiteral("按上架时间降序"), QStringLiteral("按出版日期降序"), QStringLiteral("按自编码升序")},
        22, 24, 26);
    // idClicked is not emitted by setChecked, so filling the page in ShowCompanySetting does not
    // mark the settings as changed.
    QObject::connect(cxrdgrpStockShowSet, &QButtonGroup::idClicked, this,
                     [this](int index) { cxrdgrpStockShowSetClick(index); });
    QObject::connect(cxrdgrpBookOrder, &QButtonGroup::idClicked, this,
                     [this](int index) { cxrdgrpBookOrderClick(index); });
}

// Fetches when nothing has been stored yet, then sets the controls from the fields in either case.
// The click handlers update the same fields, so a repeated call keeps choices that have not been
// sent. If the first fetch fails, the fields are still empty: the radios stay as they are, the
// limit becomes 200 and its edit stays closed.
void TfrmOtherSetBase::ShowCompanySetting() {
    if (!FCompanySetting) {
        QString reply;
        bool ok = false;
        // Without a handler ok stays false, which counts as a failed fetch.
        if (OnPostStrRemoteEventEx)
            OnPostStrRemoteEventEx(QStringLiteral("company.setting.get"),
                                   TRouterParams{{QStringLiteral("companyId"), LogInInfo.companyId}}, reply,
                                   ok, true);
        if (ok) {
            CreateLogInfoNoSql(QStringLiteral("companysettingget"), QStringLiteral("companysettingget"),
                               QStringLiteral("\t获得商家的系统设置信息"), reply);
            try {
                // The object is built locally and stored only after a successful reply. An
                // exception or an error reply therefore leaves FCompanySetting null, and that is
                // what makes the next visit fetch again.
                auto setting =
                    std::make_unique<TGetCompanySettingInfo>(reply, ErrorClass<TGetCompanySettingInfoErr>);
                // An error reply has reported itself; the next visit asks again.
                if (setting->IsSuccess()) {
                    FShowInvenTypeStr = setting->GetShowInvenType();
                    FInvenShowLimit = setting->GetStockThresholdValue();
                    FSortTypeStr = setting->GetSortType();
                    FCompanySetting = std::move(setting);
                }
            } catch (const std::exception& e) {
                LogFailure(QStringLiteral("companysettingget"), QStringLiteral("获得商家的系统设置信息"), e,
                           false);
            }
        }
    }
    // Text that is not a number selects type 3, the second radio. A number outside 2 to 5 passes
    // through but leaves the radio selection untouched.
    if (!FShowInvenTypeStr.isEmpty()) {
        bool number = false;
        FShowInvenType = FShowInvenTypeStr.toInt(&number);
        if (!number)
            FShowInvenType = 3;
    }
    if (FShowInvenType >= 2 && FShowInvenType <= 5)
        cxrdgrpStockShowSet->button(FShowInvenType - 2)->setChecked(true);
    const bool limited = FShowInvenType == 4;
    if (limited)
        cxtxtdtValue->setText(FInvenShowLimit);
    else
        FInvenShowLimit = DefaultLimit;
    cxtxtdtValue->setEnabled(limited);
    cxtxtdtValue->setReadOnly(!limited);
    if (!FSortTypeStr.isEmpty()) {
        bool number = false;
        const int sort = FSortTypeStr.toInt(&number);
        // Reverses SortValues: 1 gives index 0, 2 gives 1 and 4 gives 2. Text that is not a number
        // gives 0. A number such as 9 gives index 8, for which no button exists, so the selection
        // stays.
        FSortIndex = !number ? 0 : sort == 4 ? 2 : sort - 1;
    }
    if (QAbstractButton* chosen = cxrdgrpBookOrder->button(FSortIndex))
        chosen->setChecked(true);
}

// Turns the radio id into the platform value, e.g. id 2 into "4", and opens the limit edit for
// that value alone. An id outside the array is ignored.
void TfrmOtherSetBase::cxrdgrpStockShowSetClick(int AIndex) {
    if (AIndex < 0 || AIndex >= static_cast<int>(StockShowValues.size()))
        return;
    const QString value = StockShowValues.at(static_cast<std::size_t>(AIndex));
    const bool limited = value == LimitChoice;
    if (limited)
        cxtxtdtValue->setText(FInvenShowLimit);
    cxtxtdtValue->setEnabled(limited);
    cxtxtdtValue->setReadOnly(!limited);
    // Each click is compared with the previous choice, not with the fetched one. Going from "2" to
    // "3" and back therefore leaves the flag set, and the settings are sent.
    if (value != FShowInvenTypeStr)
        FSettingChanged = true;
    FShowInvenTypeStr = value;
}

void TfrmOtherSetBase::cxrdgrpBookOrderClick(int AIndex) {
    if (AIndex < 0 || AIndex >= static_cast<int>(SortValues.size()))
        return;
    FSortIndex = AIndex;
    const QString value = SortValues.at(static_cast<std::size_t>(AIndex));
    if (value != FSortTypeStr)
        FSettingChanged = true;
    FSortTypeStr = value;
}

// Takes over the typed limit. An empty edit is ignored, so the last limit remains the one to be
// sent.
void TfrmOtherSetBase::cxtxtdtValueExit() {
    const QString limit = cxtxtdtValue->text().trimmed();
    if (limit.isEmpty())
        return;
    if (limit != FInvenShowLimit)
        FSettingChanged = true;
    FInvenShowLimit = limit;
}

// Sends all three values together even when just one has changed. Success needs two things: the
// request itself must get through (ok), and the reply must report success.
bool TfrmOtherSetBase::UpdateCompanySetting() {
    if (!FSettingChanged)
        return true;
    QString reply;
    bool ok = false;
    if (OnPostStrRemoteEventEx)
        OnPostStrRemoteEventEx(QStringLiteral("company.setting.update"),
                               TRouterParams{{QStringLiteral("companyId"), LogInInfo.companyId},
                                             {QStringLiteral("showInvenType"), FShowInvenTypeStr},
                                             {QStringLiteral("sortType"), FSortTypeStr},
                                             {QStringLiteral("invenShowLimit"), FInvenShowLimit}},
                               reply, ok, true);
    if (!ok) {
        ShowMsg(UpdateFailed);
        return false;
    }
    CreateLogInfoNoSql(QStringLiteral("Companysettingupdate"), QStringLiteral("Companysettingupdate"),
                       QStringLiteral("编辑商家的系统设置信息"), reply);
    // Stays false when reading the reply throws, so an unreadable reply ends in the same message
    // as a refusal.
    bool accepted = false;
    try {
        accepted = TCommResponseInfo(reply, ErrorClass<TCommResponseInfoErr>).CheckSuccessful();
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("Companysettingupdate"), QStringLiteral("编辑商家的系统设置信息"), e,
                   false);
    }
    if (!accepted) {
        ShowMsg(UpdateFailed);
        return false;
    }
    return true;
}

} // namespace tessaro
