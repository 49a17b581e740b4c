/*
 * Lets the user tick platform clients in a modal dialog and hands the ticked ids and names back to
 * the caller. OpenSelectClientByNetEx passes the earlier choice in, FormShow gives it to
 * FContainer, and a short timer then loads the provinces and runs the first search. A search goes
 * from btnSearchClick, which fills FCondition, through SearchData, which refills FClients, to
 * CreateCheckBoxEx, which rebuilds the boxes from those rows. btnSearchOkClick reads the ticked
 * clients out of FContainer before the dialog closes with 6.
 */
#include "subscription/fmSelectClientByNetEx.h"

#include "Definition.h"
#include "base/AccessManagerGlobals.h"
#include "business/TClientCorvell.h"
#include "company/ComMsgAcessUtils.h"
#include "company/UserMangerAccessUtils.h"
#include "forms/ActionBar.h"
#include "forms/FormGuard.h"
#include "pickers/Qvselectshowcontrol.h"
#include "ui/uFormUIUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmSelectClientByNetEx> frmSelectClientByNetEx;

namespace {

// Both texts stand at index 0 of their combos. btnSearchClick looks them up like real names; they
// are not expected in the name lists, so indexOf gives -1 and the filter stays empty.
const QString kNoProvince = QStringLiteral("-省份-");
const QString kNoCity = QStringLiteral("-城市-");

} // namespace

TfrmSelectClientByNetEx::TfrmSelectClientByNetEx(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmSelectClientByNetEx"));
    setWindowTitle(QStringLiteral("选择客户"));
    resize(620, 460);
    lblFormTitle->setText(QStringLiteral("选择客户"));
    QFont bold = lblFormTitle->font();
    bold.setBold(true);
    lblFormTitle->setFont(bold);
    lblFormTitle->setGeometry(10, 4, 300, 22);
    lblFormTitle->show();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 30, 10, 8);
    auto* filter = new QHBoxLayout();
    filter->addWidget(new QLabel(QStringLiteral("客户名称"), this));
    cxedtClientName = new QLineEdit(this);
    cxedtClientName->setObjectName(QStringLiteral("cxedtClientName"));
    filter->addWidget(cxedtClientName);
    filter->addWidget(new QLabel(QStringLiteral("所在地"), this));
    cxcbbProvince = new QComboBox(this);
    cxcbbProvince->setObjectName(QStringLiteral("cxcbbProvince"));
    cxcbbProvince->addItem(kNoProvince);
    cxcbbProvince->setMinimumWidth(100);
    cxcbbCity = new QComboBox(this);
    cxcbbCity->setObjectName(QStringLiteral("cxcbbCity"));
    cxcbbCity->addItem(kNoCity);
    cxcbbCity->setMinimumWidth(100);
    filter->addWidget(cxcbbProvince);
    filter->addWidget(cxcbbCity);
    btnSearch = new QPushButton(QStringLiteral("查询"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    filter->addWidget(btnSearch);
    FormUI().LoadSkinButtonFile(btnSearch, QStringLiteral("Public/search.png"),
                                QStringLiteral("Public/SearchFocuse.png"));
    filter->addStretch(1);
    layout->addLayout(filter);

    scrClient = new QScrollArea(this);
    scrClient->setObjectName(QStringLiteral("scrClient"));
    layout->addWidget(scrClient, 1);

    auto* bottom = new QHBoxLayout();
    const TActionBar bottomRow(this, bottom);
    cxchkAll = bottomRow.CheckAll(QStringLiteral("cxchkAll"));
    bottomRow.Stretch();
    btnSearchOk = bottomRow.Button("btnSearchOk", QStringLiteral("确定"));
    btnCancel = bottomRow.Button("btnCancel", QStringLiteral("取消"));
    layout->addLayout(bottom);

    FContainer = std::make_unique<TMangerSelectCheckBoxContainer>(scrClient, Handle());

    // activated fires on a choice by the user, not when code fills the combo, so addItems in
    // tmrGetDataTimer starts no city query.
    connect(cxcbbProvince, &QComboBox::activated, this, [this] {
        RunGuarded(QStringLiteral("cxcbbProvincePropertiesChange"),
                   [this] { cxcbbProvincePropertiesChange(); });
    });
    connect(btnSearch, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnSearchClick"), [this] { btnSearchClick(); }); });
    connect(cxchkAll, &QCheckBox::clicked, this,
            [this] { RunGuarded(QStringLiteral("cxchkAllClick"), [this] { cxchkAllClick(); }); });
    connect(btnSearchOk, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnSearchOkClick"), [this] { btnSearchOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnCancelClick"), [this] { btnCancelClick(); }); });
    tmrGetData.setSingleShot(true);
    tmrGetData.setInterval(100);
    connect(&tmrGetData, &QTimer::timeout, this,
            [this] { RunGuarded(QStringLiteral("tmrGetDataTimer"), [this] { tmrGetDataTimer(); }); });
    frmSelectClientByNetEx = this;
}

// Defined here because the header only forward-declares the container type, and unique_ptr needs
// the complete type to delete it.
TfrmSelectClientByNetEx::~TfrmSelectClientByNetEx() = default;

void TfrmSelectClientByNetEx::FormDestroy() {
    TfrmNormalForm::FormDestroy();
    tmrGetData.stop();
    // The constructor overwrites the global, so a later instance may already be in it and must
    // stay there.
    if (frmSelectClientByNetEx == this)
        frmSelectClientByNetEx = nullptr;
}

void TfrmSelectClientByNetEx::FormShow() {
    TfrmNormalForm::FormShow();
    FCondition.Number1 = 0;
    FCondition.Number2 = 0;
    // The earlier choice has to be in the container before the timer's search creates the first
    // boxes. Ids and names are paired by index.
    if (!PresetIds.isEmpty())
        FContainer->SetChecked(PresetIds, PresetNames);
    tmrGetData.start();
}

void TfrmSelectClientByNetEx::tmrGetDataTimer() {
    ClientBussiness->IniCompanyData(FClients);
    // The names go in behind the placeholder, so a province at index 0 of FProvinceNames is at
    // index 1 of the combo. If the call fails the combo keeps just the placeholder, and the search
    // below still runs.
    if (ComMsgAcess->GetProvinceCityService(FProvinceNames, FProvinceCodes, FCityNames, FCityCodes))
        cxcbbProvince->addItems(FProvinceNames);
    btnSearchClick();
}

void TfrmSelectClientByNetEx::cxcbbProvincePropertiesChange() {
    // Without a province there are no cities to offer: the shown lists are emptied together with
    // the combo, so btnSearchClick cannot find a code left from the previous province.
    if (cxcbbProvince->currentIndex() <= 0) {
        FShownCityNames.clear();
        FShownCityCodes.clear();
        cxcbbCity->clear();
        cxcbbCity->addItem(kNoCity);
        cxcbbCity->setCurrentIndex(0);
        return;
    }
    const int province = FProvinceNames.indexOf(cxcbbProvince->currentText());
    if (province < 0)
        return;
    // The result goes into local lists first, so a failed call returns with the combo and the
    // shown lists still matching each other.
    QStringList names;
    QStringList codes;
    if (!ComMsgAcess->GetCityLstByProvince(FProvinceCodes[province].trimmed(), FCityNames, FCityCodes, names,
                                           codes))
        return;
    FShownCityNames = names;
    FShownCityCodes = codes;
    cxcbbCity->clear();
    cxcbbCity->addItem(kNoCity);
    cxcbbCity->addItems(names);
    cxcbbCity->setCurrentIndex(0);
}

void TfrmSelectClientByNetEx::btnSearchClick() {
    const TDisabledWhile again(btnSearch);
    // The dialog has no page buttons, so a search asks for the first page and no other.
    FCondition.PageNo() = QStringLiteral("1");
    FCondition.PageSize() = QStringLiteral("17");
    FCondition.ClientName() = cxedtClientName->text().trimmed();
    // Codes are found by name, which avoids the shift of one that the placeholder causes. For the
    // second province the combo index is 2, while indexOf gives 1, the right index into
    // FProvinceCodes; a result of -1 sends an empty filter.
    const int province = FProvinceNames.indexOf(cxcbbProvince->currentText());
    FCondition.Province() = province < 0 ? QString() : FProvinceCodes[province].trimmed();
    const int city = FShownCityNames.indexOf(cxcbbCity->currentText());
    FCondition.City() = city < 0 ? QString() : FShownCityCodes[city].trimmed();
    SearchData();
}

void TfrmSelectClientByNetEx::SearchData() {
    // The dataset is still missing if the user searches before the timer has fired.
    if (!FClients)
        ClientBussiness->IniCompanyData(FClients);
    FClients->EmptyDataSet();
    UserManagerAccess->GetUserClient(*FClients, LogInInfo.userId, FCondition);
    CreateCheckBoxEx();
}

void TfrmSelectClientByNetEx::CreateCheckBoxEx() {
    // The boxes of the previous search go first; the new ones are built from the rows now in
    // FClients, with company_id as the key and company_Name as the caption.
    FContainer->DeleteContainer();
    FContainer->CreateContainer(*FClients, QStringLiteral("company_id"), QStringLiteral("company_Name"));
}

void TfrmSelectClientByNetEx::cxchkAllClick() {
    FContainer->CheckAll(cxchkAll->isChecked());
}

void TfrmSelectClientByNetEx::btnSearchOkClick() {
    // The results must be filled before done, because the opener reads them as soon as exec
    // returns.
    FContainer->GetCheckIDStr(ResultIds, ResultNames);
    done(6);
}

void TfrmSelectClientByNetEx::btnCancelClick() {
    done(7);
}

// AIds and ANames work in both directions: they preset the ticks and are replaced on result 6.
// With another result, such as 7 from the cancel button, they keep what the caller passed.
int OpenSelectClientByNetEx(QWidget* AParent, QStringList& AIds, QStringList& ANames) {
    auto form = NewForm<TfrmSelectClientByNetEx>(AParent);
    form->PresetIds = AIds;
    form->PresetNames = ANames;
    const int result = form->exec();
    if (result == 6) {
        AIds = form->ResultIds;
        ANames = form->ResultNames;
    }
    return result;
}

} // namespace tessaro
