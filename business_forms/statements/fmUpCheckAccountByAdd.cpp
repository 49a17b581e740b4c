/*
 * Lets the user gather clients and a period and hands both to the statement editor. Names move
 * from the filtered list of all clients to the chosen list, and AddNames and RemoveName are the
 * two places that change it, so the chips and the remove buttons stay in step with it. Names are
 * the key throughout: an id is found by the position of its name in the parallel lists that
 * GetBussinessData fills. SearchData joins the choice into comma lists, runs the editor modally
 * and closes this form too when the editor reports 6.
 */
#include "statements/fmUpCheckAccountByAdd.h"

#include "boxes/MsgBoxUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "statements/fmUpCheckAccountDetail.h"
#include "statements/uCheckAccountUtils.h"
#include "uMsgUtils.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaro {

namespace {

// Pads month and day to two digits, so month 3, day 5 ends in "03-05". A null date gives an empty
// string.
QString DateText(const QDate& ADate) {
    return ADate.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

TfrmUpCheckAccountByAdd::TfrmUpCheckAccountByAdd(QWidget* AOwner) : TfrrmCustomAccount(AOwner, QVariant()) {
    setObjectName(QStringLiteral("frmUpCheckAccountByAdd"));
    setWindowTitle(QStringLiteral("查询"));
    resize(560, 460);
    // The inherited search row, button row and grid stay unused here; the form puts its own
    // controls into pnlContent instead.
    pnlSearch->hide();
    pnlButtons->hide();
    cxgrdAccount->hide();
    // The cast is unchecked, so the layout of pnlContent has to remain a QVBoxLayout.
    auto* content = static_cast<QVBoxLayout*>(pnlContent->layout());
    auto* grid = new QGridLayout();
    edtSearch = new QLineEdit(pnlContent);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setPlaceholderText(QStringLiteral("输入查询客户"));
    lstClients = new QListWidget(pnlContent);
    lstClients->setObjectName(QStringLiteral("lstClients"));
    lstClients->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstSelected = new QListWidget(pnlContent);
    lstSelected->setObjectName(QStringLiteral("lstSelected"));
    lstSelected->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* moves = new QVBoxLayout();
    btnAdd = new QPushButton(QStringLiteral("添加 >"), pnlContent);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAddAll = new QPushButton(QStringLiteral("添加全部 >"), pnlContent);
    btnAddAll->setObjectName(QStringLiteral("btnAddAll"));
    btnDelete = new QPushButton(QStringLiteral("< 删除"), pnlContent);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDeleteAll = new QPushButton(QStringLiteral("< 删除全部"), pnlContent);
    btnDeleteAll->setObjectName(QStringLiteral("btnDeleteAll"));
    // The stretches above and below keep the four move buttons centred beside the lists.
    moves->addStretch(1);
    for (QPushButton* button : {btnAdd, btnAddAll, btnDelete, btnDeleteAll}) {
        button->setMinimumWidth(90);
        moves->addWidget(button);
    }
    moves->addStretch(1);
    grid->addWidget(edtSearch, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("已选客户："), pnlContent), 0, 2);
    grid->addWidget(lstClients, 1, 0);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(lstSelected, 1, 2);
    content->addLayout(grid, 1);

    scbSelect = new QScrollArea(pnlContent);
    scbSelect->setObjectName(QStringLiteral("scbSelect"));
    scbSelect->setFixedHeight(70);
    // Stays hidden, yet the chips inside it are still created and removed with the chosen names.
    scbSelect->hide();
    content->addWidget(scbSelect);
    FChips = std::make_unique<TMangerSelectLbl>(scbSelect, Handle());

    auto* period = new QHBoxLayout();
    period->addWidget(new QLabel(QStringLiteral("对帐时段"), pnlContent));
    // Qt hides a widget when its parent changes, which is why both date fields are shown again
    // explicitly once the layout is complete.
    cxdtBegin->setParent(pnlContent);
    cxdtEnd->setParent(pnlContent);
    period->addWidget(cxdtBegin);
    period->addWidget(new QLabel(QStringLiteral("~"), pnlContent));
    period->addWidget(cxdtEnd);
    period->addStretch(1);
    btnCreate = new QPushButton(QStringLiteral("生成对帐单"), pnlContent);
    FormUI().LoadSkinButton(btnCreate, itAddAcountKaiTong, itAddAcountKaiTongFocuse);
    btnCreate->setObjectName(QStringLiteral("btnCreate"));
    btnCancel = new QPushButton(QStringLiteral("取消"), pnlContent);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* button : {btnCreate, btnCancel}) {
        button->setMinimumSize(90, 26);
        period->addWidget(button);
    }
    content->addLayout(period);
    cxdtBegin->show();
    cxdtEnd->show();

    connect(edtSearch, &QLineEdit::textChanged, this, [this](const QString& AText) {
        RunGuarded(QStringLiteral("edtSearchChange"), [&] { FilterClients(AText); });
    });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnAddAll, &QPushButton::clicked, this, [this] { btnAddAllClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnDeleteAll, &QPushButton::clicked, this, [this] { btnDeleteAllClick(); });
    connect(lstClients, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* AItem) { AddNames({AItem->text()}); });
    // RemoveName deletes the very item that was double-clicked, so it is given the item's text and
    // the item must not be used afterwards.
    connect(lstSelected, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* AItem) { RemoveName(AItem->text()); });
    // Goes through the inherited btnSearchClick rather than calling SearchData directly.
    connect(btnCreate, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnCreateClick"), [this] { btnSearchClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(7); });
    SetRemoveButtons();
}

TfrmUpCheckAccountByAdd::~TfrmUpCheckAccountByAdd() = default;

// The default period is written after the inherited FormShow and replaces whatever the date fields
// held. It is counted from the server's date, not the clock of this computer.
void TfrmUpCheckAccountByAdd::FormShow() {
    TfrrmCustomAccount::FormShow();
    lblFormTitle->setText(windowTitle());
    const auto [begin, end] = DefaultAccountPeriod(GetServerDate().date());
    cxdtBegin->setText(DateText(begin));
    cxdtEnd->setText(DateText(end));
}

// Rows with a blank name are skipped before either list grows, so one index serves both. Rows 7
// "A", 8 " " and 9 "B" give the ids 7, 9 and the names A, B; "B" is at index 1 and leads to id 9.
// The filter is applied again at the end because the visible list still shows the earlier names.
void TfrmUpCheckAccountByAdd::GetBussinessData() {
    TfrrmCustomAccount::GetBussinessData();
    ClientIDList.clear();
    ClientNameList.clear();
    for (FClientData->First(); !FClientData->Eof(); FClientData->Next()) {
        const QString name = FClientData->FieldByName(QStringLiteral("NetClient")).AsString();
        if (name.trimmed().isEmpty())
            continue;
        ClientIDList << FClientData->FieldByName(QStringLiteral("TempUniqueID")).AsString();
        ClientNameList << name;
    }
    FClientData->First();
    FilterClients(edtSearch->text());
}

// Rebuilds the visible list from ClientNameList, which loses its selection but leaves the chosen
// names alone. Names already chosen are still offered; AddNames skips them.
void TfrmUpCheckAccountByAdd::FilterClients(const QString& AText) {
    lstClients->clear();
    for (const QString& name : ClientNameList)
        if (PartnerNameMatches(name, AText))
            lstClients->addItem(name);
}

QStringList TfrmUpCheckAccountByAdd::ChosenNames() const {
    QStringList names;
    for (int i = 0; i < lstSelected->count(); ++i)
        names << lstSelected->item(i)->text();
    return names;
}

// Adds each name once. The local copy grows with the loop, so repeats inside ANames are caught as
// well: with B chosen, adding A, B, A appends a single A. A name that is not in ClientNameList
// still enters the chosen list but gets no chip.
void TfrmUpCheckAccountByAdd::AddNames(const QStringList& ANames) {
    QStringList chosen = ChosenNames();
    for (const QString& name : ANames) {
        if (chosen.contains(name))
            continue;
        chosen << name;
        lstSelected->addItem(name);
        const qsizetype at = ClientNameList.indexOf(name);
        if (at >= 0)
            FChips->CreateSelectLbl(ClientIDList.value(at), name, true);
    }
    SetRemoveButtons();
}

// Matches the whole name, case included. Deleting a QListWidgetItem also takes it out of its list,
// so no separate removal is needed.
void TfrmUpCheckAccountByAdd::RemoveName(const QString& AName) {
    const QList<QListWidgetItem*> items = lstSelected->findItems(AName, Qt::MatchExactly);
    for (QListWidgetItem* item : items)
        delete item;
    const qsizetype at = ClientNameList.indexOf(AName);
    if (at >= 0)
        FChips->CreateSelectLbl(ClientIDList.value(at), AName, false);
    SetRemoveButtons();
}

void TfrmUpCheckAccountByAdd::btnAddClick() {
    QStringList names;
    for (int i = 0; i < lstClients->count(); ++i)
        if (lstClients->item(i)->isSelected())
            names << lstClients->item(i)->text();
    AddNames(names);
}

// Takes the names the filter currently shows, not the whole of ClientNameList.
void TfrmUpCheckAccountByAdd::btnAddAllClick() {
    QStringList names;
    for (int i = 0; i < lstClients->count(); ++i)
        names << lstClients->item(i)->text();
    AddNames(names);
}

// The texts are collected first because RemoveName deletes the items that the selection points to.
void TfrmUpCheckAccountByAdd::btnDeleteClick() {
    QStringList names;
    for (QListWidgetItem* item : lstSelected->selectedItems())
        names << item->text();
    for (const QString& name : names)
        RemoveName(name);
}

void TfrmUpCheckAccountByAdd::btnDeleteAllClick() {
    for (const QString& name : ChosenNames())
        RemoveName(name);
}

void TfrmUpCheckAccountByAdd::SetRemoveButtons() {
    const bool any = lstSelected->count() > 0;
    btnDelete->setEnabled(any);
    btnDeleteAll->setEnabled(any);
}

// CheckBuildCondition answers with the reason for a refusal; an empty text means the clients and
// the period are accepted.
bool TfrmUpCheckAccountByAdd::CheckSearchCondition() {
    const QString why = CheckBuildCondition(lstSelected->count(), cxdtBegin->text(), cxdtEnd->text());
    if (why.isEmpty())
        return true;
    ShowMsgEx(why, itIcoExcl, this);
    return false;
}

// The editor's fields are filled before exec because its FormShow reads them. ShowType 0 makes it
// build new statements. It closes with 6 once they are saved, and this form then passes the same 6
// on; after another result the builder stays open with the choice intact.
void TfrmUpCheckAccountByAdd::SearchData() {
    QString ids;
    QString names;
    JoinChosenPartners(ChosenNames(), ClientIDList, ClientNameList, ids, names);
    auto editor = NewForm<TfrmUpCheckAccountDetail>(this);
    editor->ShowType = 0;
    editor->BussinssType = QStringLiteral("2");
    editor->ClientIDs = ids;
    editor->ClientNames = names;
    editor->BeginDate = ReadPeriodDate(cxdtBegin->text()).toString(QStringLiteral("yyyy-MM-dd"));
    editor->EndDate = ReadPeriodDate(cxdtEnd->text()).toString(QStringLiteral("yyyy-MM-dd"));
    editor->CallerList = CallerList;
    if (editor->exec() == 6)
        done(6);
}

// A closing chip arrives as a message carrying its number, which is turned back into a name so
// that RemoveName updates list and chip together. The message counts as handled even when no chip
// has that number; the others go to the base class.
qintptr TfrmUpCheckAccountByAdd::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_CLOSE_SELECT) {
        if (const TSelectLbl* chip = FChips->FindByNumber(static_cast<int>(AMessage.WParam)))
            RemoveName(chip->PartnerName());
        return 1;
    }
    return TfrrmCustomAccount::WndProc(AMessage);
}

} // namespace tessaro
