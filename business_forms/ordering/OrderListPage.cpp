/*
 * Builds an order list with its supplier and date filter, grid and page buttons, and keeps the
 * loaded rows behind it. Load swaps in a new dataset, lets the caller's query fill it and the
 * caller's bind show it, then sets the commands by whether rows came. The page buttons go through
 * TBlindPaging to the LoadPage option, and a page number is kept only once its load succeeds.
 * Object names end in the options' suffix, which tells several lists on one form apart.
 */
#include "OrderListPage.h"

#include "Clock.h"
#include "OrderingRules.h"
#include "TickedRows.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "forms/ActionBar.h"
#include "forms/FormGuard.h"
#include "forms/fmTableForm.h"
#include "grid/QVGrid.h"
#include "ordering/OrderAccessUtils.h"
#include "ui/uFormUIUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tessaro {

namespace {

const QString kOperateField = QStringLiteral("Operate");

} // namespace

TOrderListPage::TOrderListPage(TfrmTableForm& AForm, QWidget* AParent, QVBoxLayout* ALayout,
                               TOrderListOptions AOptions)
    : FForm(AForm), FOptions(std::move(AOptions)) {
    auto* bar = new QHBoxLayout();
    const TActionBar barRow(AParent, bar);
    barRow.Label(QStringLiteral("供应商："));
    SupplierBox = barRow.Edit(Named("cxedtSupplier"), 145);
    // Only "选择" fills it, so the list never filters by a supplier other than the one shown.
    SupplierBox->setReadOnly(true);
    SelectSupplierButton = barRow.Button(Named("btnSelectFactory"), QStringLiteral("选择"));
    ClearSupplierButton = barRow.Button(Named("btnClearSupplier"), QStringLiteral("清除"));
    barRow.Label(FOptions.DateCaption);
    BeginBox = barRow.Edit(Named("cxdtdBeginData"), 96);
    barRow.Label(QStringLiteral("至"));
    EndBox = barRow.Edit(Named("cxdtdEndData"), 96);
    // The validator limits typing to digits and hyphens but does not check for a real date, so a
    // query has to cope with text such as "2024-".
    for (QLineEdit* date : {BeginBox, EndBox})
        date->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), date));
    SearchButton = barRow.Button(Named("btnSearch"), QStringLiteral("查询"));
    barRow.Stretch();
    FilterBox = new QComboBox(AParent);
    FilterBox->setObjectName(Named("cbbQuickFilter"));
    FilterBox->addItems(FOptions.Filters);
    bar->addWidget(FilterBox);
    ALayout->addLayout(bar);

    Grid = new TQVGrid(AParent);
    Grid->setObjectName(FOptions.GridName);
    ALayout->addWidget(Grid, 1);
    EmptyLabel = new QLabel(Grid);
    EmptyLabel->setObjectName(Named("lblEmpty"));
    EmptyLabel->setAlignment(Qt::AlignCenter);
    EmptyLabel->setGeometry(0, 40, 900, 80);
    EmptyLabel->hide();

    auto* bottom = new QHBoxLayout();
    const TActionBar bottomRow(AParent, bottom);
    CheckAllBox = bottomRow.CheckAll(Named("cxchkCheckAll"));
    DeleteButton = bottomRow.Button(Named("btnDelete"), QStringLiteral("删除"));
    for (const TListButton& more : FOptions.MoreButtons)
        MoreButtons.push_back(bottomRow.Button(more.Name, more.Caption));
    bottomRow.Stretch();
    PreviousButton = bottomRow.Button(Named("btnPrePage"), QStringLiteral("上一页"));
    PageLabel = new QLabel(AParent);
    PageLabel->setObjectName(Named("lblPage"));
    bottom->addWidget(PageLabel);
    bottom->addSpacing(4);
    NextButton = bottomRow.Button(Named("btnNextPage"), QStringLiteral("下一页"));
    ALayout->addLayout(bottom);
    // No page precedes the first, so this stays off until the paging moves forward.
    PreviousButton->setEnabled(false);

    // Makes a click handler that runs a member function under RunGuarded, named from prefix,
    // suffix and "Click". The connections hang on the form but capture this, so the page must stay
    // alive as long as its buttons can be clicked. Search, delete, the extra buttons and the
    // filter box get no handler here.
    const auto guard = [this](const char* APrefix, void (TOrderListPage::*AHandler)()) {
        return [this, name = QString::fromLatin1(APrefix) + FOptions.Suffix + QStringLiteral("Click"),
                AHandler] { RunGuarded(name, [&] { (this->*AHandler)(); }); };
    };
    QObject::connect(SelectSupplierButton, &QPushButton::clicked, &FForm,
                     guard("btnSelectFactory", &TOrderListPage::SelectSupplier));
    QObject::connect(ClearSupplierButton, &QPushButton::clicked, &FForm,
                     guard("btnClearSupplier", &TOrderListPage::ClearSupplier));
    QObject::connect(NextButton, &QPushButton::clicked, &FForm,
                     guard("btnNextPage", &TOrderListPage::NextPage));
    QObject::connect(PreviousButton, &QPushButton::clicked, &FForm,
                     guard("btnPrePage", &TOrderListPage::PreviousPage));
    QObject::connect(CheckAllBox, &QCheckBox::clicked, &FForm,
                     guard("cxchkCheckAll", &TOrderListPage::TickAll));
}

TOrderListPage::~TOrderListPage() {
    // FRows is freed right after this body, so the grid must let go of it first. The grid itself
    // must still exist at this point, which means the page has to be destroyed before its widgets.
    Grid->SetDataset(nullptr);
}

QString TOrderListPage::Named(const char* APrefix) const {
    return QString::fromLatin1(APrefix) + FOptions.Suffix;
}

QString TOrderListPage::TickedIdText() const {
    return FRows ? TickedIds(*FRows, QStringLiteral("ORDER_ID")).join(u',') : QString();
}

void TOrderListPage::LoadPictures(const TFormUI& AUI) const {
    AUI.LoadSkinButton(SelectSupplierButton, itPubSelectDate, itPubSelectDateFocuse);
    AUI.LoadSkinButtonFile(SearchButton, QStringLiteral("Public/search.png"),
                           QStringLiteral("Public/SearchFocuse.png"));
    AUI.LoadSkinButton(DeleteButton, itPubDelete, itPubDeleteFocuse);
    // MoreButtons was filled in the order of the options, so one index serves both. A negative
    // AtRest leaves the button without a skin picture.
    for (std::size_t i = 0; i < MoreButtons.size() && i < FOptions.MoreButtons.size(); ++i) {
        const TListButton& more = FOptions.MoreButtons[i];
        if (more.AtRest >= 0)
            AUI.LoadSkinButton(MoreButtons[i], static_cast<TImgType>(more.AtRest),
                               static_cast<TImgType>(more.Hover));
    }
}

// Touches just the commands and the end date; the begin date, the supplier and any loaded rows
// stay as they are.
void TOrderListPage::Reset() {
    SetEnable(false);
    EndBox->setText(Clock::Today().toString(QStringLiteral("yyyy-MM-dd")));
}

void TOrderListPage::SetEnable(bool AEnabled) {
    CheckAllBox->setEnabled(AEnabled);
    DeleteButton->setEnabled(AEnabled);
    for (QPushButton* button : MoreButtons)
        button->setEnabled(AEnabled);
    NextButton->setEnabled(AEnabled);
    PageLabel->setEnabled(AEnabled);
}

bool TOrderListPage::Load(const std::function<bool(Dataset& ARows)>& AQuery,
                          const std::function<void()>& ABind, const QString& AFailText) {
    // The grid is detached before FRows is reset, or it would still point at a freed dataset.
    Grid->SetDataset(nullptr);
    FForm.DestroyAllGridImg();
    FRows.reset();
    const TDisabledWhile enableAgain(SearchButton);

    TDataSetPtr rows;
    OrderAccess->GetZDTotalDataSet(rows);
    FRows = std::move(rows);
    // Added before the query and the bind, so that both find the field in place.
    FRows->AddField(kOperateField, FieldType::String);
    // An empty box means no supplier filter, so an id left from an earlier choice must not reach
    // the query.
    if (SupplierBox->text().isEmpty())
        SupplierId.clear();
    const bool ok = AQuery(*FRows);
    FRows->First();
    // Runs after a failed query too, because the grid was detached above; the message waits until
    // the new rows are bound.
    ABind();
    if (!ok)
        ShowMsgEx(AFailText, itIcoExcl, &FForm);
    // Decided by the rows alone, so a failed query that still delivered some leaves the commands
    // on.
    if (FRows->IsEmpty()) {
        EmptyLabel->setText(FOptions.EmptyText);
        EmptyLabel->show();
        EmptyLabel->raise();
        SetEnable(false);
    } else {
        EmptyLabel->hide();
        SetEnable(true);
    }
    return ok;
}

void TOrderListPage::ShowPage(int APage) {
    FCurrentPage = APage;
    PageLabel->setText(QString::number(APage));
}

// Built anew for each click, which is harmless because the state lives in FCurrentPage, FRows and
// the buttons. If page 4 fails to load from page 3, the number and its label stay at 3.
TBlindPaging TOrderListPage::Paging() {
    return {PreviousButton, NextButton,
            [this](int APage) {
                if (!FOptions.LoadPage(QString::number(APage)))
                    return false;
                ShowPage(APage);
                return true;
            },
            [this] { return FCurrentPage; }, [this] { return FRows && !FRows->IsEmpty(); }};
}

void TOrderListPage::NextPage() {
    Paging().NextPage();
}

void TOrderListPage::PreviousPage() {
    Paging().PreviousPage();
}

void TOrderListPage::SelectSupplier() {
    if (!FOptions.Picker || !*FOptions.Picker)
        return;
    QString id;
    QString name;
    // The picker fills local variables, so any result other than 1 leaves the previous supplier
    // untouched.
    if ((*FOptions.Picker)(&FForm, 3, id, name) != 1)
        return;
    SupplierName = name;
    SupplierId = id;
    SupplierBox->setText(name);
}

// Changes the filter without reloading, so the shown rows stay until the next load.
void TOrderListPage::ClearSupplier() {
    SupplierName.clear();
    SupplierId.clear();
    SupplierBox->clear();
}

void TOrderListPage::TickAll() {
    if (!FRows || FRows->IsEmpty())
        return;
    // The namespace is needed because this method hides the free function of the same name. By the
    // time of the click signal the box already has its new state, so that state is applied to the
    // rows.
    tessaro::TickAll(*FRows, CheckAllBox->isChecked());
}

} // namespace tessaro
