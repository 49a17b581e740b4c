/*
 * Runs the partner-and-period search of the statement forms and their two-level grid. Showing the
 * form loads the partner names into the search completer; a search click turns the typed name into
 * ClientID and then calls SearchData, which is empty here and left to subclasses. The grid points
 * into datasets this object owns, so it is detached before they are replaced or destroyed. Action
 * buttons are cell widgets laid again after model changes. Long work goes through RunWaiting,
 * whose FBusy flag makes done and closeEvent refuse to end the form until the job is over.
 */
#include "account/fmCustomAccount.h"

#include "MessageRows.h"
#include "base/AccessManagerGlobals.h"
#include "base/SqlFilter.h"
#include "boxes/MsgBoxUtils.h"
#include "business/TClientCorvell.h"
#include "forms/FormGuard.h"
#include "statements/CheckUpAccountAccessUtils.h"
#include "threads/FormJobThread.h"
#include "ui/LayoutBuilder.h"

#include <QCloseEvent>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>
#include <tuple>

namespace tessaro {

namespace {

// FillPickData appends its values by position, so this order is part of the contract: partner id,
// partner name, kind of partner.
std::vector<FieldDef> PickLayout() {
    return {{QStringLiteral("TempUniqueID")}, {QStringLiteral("NetClient")}, {QStringLiteral("Memo")}};
}

} // namespace

TfrrmCustomAccount::TfrrmCustomAccount(QWidget* AOwner, const QVariant& AParam)
    : TfrmTableForm(AOwner, AParam), FMasterData(std::make_unique<Dataset>()),
      FDetailData(std::make_unique<Dataset>()), FClientData(std::make_unique<Dataset>(PickLayout())) {
    pnlPage->hide();
    auto* content = new QVBoxLayout(pnlContent);
    content->setContentsMargins(8, 6, 8, 6);
    content->setSpacing(6);

    TSearchBar search(pnlContent, "pnlSearch");
    search.Caption(QStringLiteral("商家名称"));
    cxedtClient = search.Edit("cxedtClient", 180);
    search.Gap(12);
    search.Caption(QStringLiteral("对帐时段"));
    std::tie(cxdtBegin, cxdtEnd) = search.DateRange("cxdtBegin", "cxdtEnd", 100);
    btnSearch = search.Button(QStringLiteral("查询"), "btnSearch");
    FormUI().LoadSkinButtonFile(btnSearch, QStringLiteral("Public/search.png"),
                                QStringLiteral("Public/SearchFocuse.png"));
    pnlSearch = search.Finish();
    content->addWidget(pnlSearch);

    pnlButtons = new QWidget(pnlContent);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    ButtonRow = new QHBoxLayout(pnlButtons);
    ButtonRow->setContentsMargins(0, 0, 0, 0);
    ButtonRow->addStretch(1);
    content->addWidget(pnlButtons);

    cxgrdAccount = new TQVGrid(pnlContent);
    cxgrdAccount->setObjectName(QStringLiteral("cxgrdAccount"));
    content->addWidget(cxgrdAccount, 1);

    // The buttons sit on single cells of the view, not in the model, so a reset, a new sort order
    // or inserted rows would leave rows without buttons or with those of another statement.
    connect(&cxgrdAccount->Model(), &QAbstractItemModel::modelReset, this, [this] { LayActionButtons(); });
    connect(&cxgrdAccount->Model(), &QAbstractItemModel::layoutChanged, this, [this] { LayActionButtons(); });
    connect(&cxgrdAccount->Model(), &QAbstractItemModel::rowsInserted, this, [this] { LayActionButtons(); });
    connect(btnSearch, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnSearchClick"), [this] { btnSearchClick(); }); });
}

TfrrmCustomAccount::~TfrrmCustomAccount() {
    // The grid goes with the base, after the datasets it shows.
    cxgrdAccount->SetDetail(nullptr, {}, QString(), QString());
    cxgrdAccount->SetDataset(nullptr);
}

void TfrrmCustomAccount::FormShow() {
    TfrmTableForm::FormShow();
    GetBussinessData();
}

// Starts from an empty dataset, so showing the form again does not double the partners. With
// FLoadPickData false the list stays empty, and CheckSearchCondition then refuses any typed name
// that is not blank.
void TfrrmCustomAccount::GetBussinessData() {
    FClientData->EmptyDataSet();
    if (FLoadPickData) {
        const TControlsDisabledScope quiet(*FClientData);
        FillPickData(*FClientData);
    }
    FClientData->First();
    FillCompleter();
}

void TfrrmCustomAccount::FillPickData(Dataset& APickData) {
    if (!ClientBussiness)
        return;
    std::unique_ptr<Dataset> clients;
    ClientBussiness->GetClientDataByLocal(clients, QString());
    for (clients->First(); !clients->Eof(); clients->Next()) {
        const QString name = clients->FieldByName(QStringLiteral("c_department")).AsString();
        // Partners are looked up by name, so a client whose name is blank could not be chosen and
        // is left out.
        if (!name.trimmed().isEmpty())
            APickData.AppendRecord(
                {clients->FieldByName(QStringLiteral("C_ID")).AsString(), name, QStringLiteral("客户")});
    }
}

// Walks the pick data with its own cursor, then rewinds it. Matching ignores case and looks inside
// the name: typing "ab" offers "XAB Trade" too.
void TfrrmCustomAccount::FillCompleter() {
    QStringList names;
    for (FClientData->First(); !FClientData->Eof(); FClientData->Next())
        names << FClientData->FieldByName(QStringLiteral("NetClient")).AsString();
    FClientData->First();
    auto* completer = new QCompleter(names, cxedtClient);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    // The first call finds no completer, and deleting null does nothing.
    delete cxedtClient->completer();
    cxedtClient->setCompleter(completer);
}

// ClientID is cleared first, so a blank name passes with it empty and an unknown name cannot leave
// the partner of the previous search behind. Locate puts the cursor on the partner's row, from
// which the id is then read.
bool TfrrmCustomAccount::CheckSearchCondition() {
    ClientID.clear();
    const QString name = cxedtClient->text().trimmed();
    if (name.isEmpty())
        return true;
    if (!FClientData->Locate(QStringLiteral("NetClient"), {name})) {
        ShowMsgEx(FPartnerNotFound, itIcoExcl, this);
        return false;
    }
    ClientID = FClientData->FieldByName(QStringLiteral("TempUniqueID")).AsString();
    return true;
}

void TfrrmCustomAccount::btnSearchClick() {
    if (CheckSearchCondition())
        SearchData();
}

// The grid must let go of both datasets before they are freed. They are new objects afterwards, so
// references taken earlier from MasterData() or DetailData() are dead, and the caller has to bind
// the grid again. Without CheckUpAccountAccess both pointers stay null.
void TfrrmCustomAccount::PrepareDataSets() {
    cxgrdAccount->SetDetail(nullptr, {}, QString(), QString());
    cxgrdAccount->SetDataset(nullptr);
    FMasterData.reset();
    FDetailData.reset();
    if (CheckUpAccountAccess)
        CheckUpAccountAccess->GetEmptyAccountData(FMasterData, FDetailData);
}

// The text is cut before it is stored, so table and list hold the same remark: of 250 characters
// both keep the first 200. If the table refuses, the list is left as it was; a list without that
// AccountID still gives true.
bool TfrrmCustomAccount::SaveMemo(Dataset& AList, const QString& AAccountID, const QString& AMemo) {
    const QString memo = AMemo.left(kAccountMemoLength);
    if (!CheckUpAccountAccess || !CheckUpAccountAccess->SaveAccountMemo(AAccountID, memo))
        return false;
    // Locate moves the list's cursor, so the row the user was on is remembered and restored below,
    // provided it is still within 1 to RecordCount.
    const int row = AList.RecNo();
    if (AList.Locate(QStringLiteral("AccountID"), {AAccountID})) {
        AList.Edit();
        AList.FieldByName(QStringLiteral("Memo")).SetAsString(memo);
        AList.Post();
    }
    if (row > 0 && row <= AList.RecordCount())
        AList.SetRecNo(row);
    return true;
}

void TfrrmCustomAccount::RunWaiting(const QString& ACaption, const std::function<void()>& AJob) {
    // The same job twice at once would send twice; other jobs of the form may nest.
    const TFormAction action(this, ACaption);
    // A repeated start of the same job ends here without a message, and AJob is not run.
    if (!action.Started())
        return;
    const TButtonsOff off(this);
    FBusy = true;
    WaitShow(0);
    // Ends the wait state also when RunFormJob throws. Being declared last, it is destroyed first:
    // the wait display goes and FBusy falls before the buttons come back and the action is
    // released.
    struct TEnd {
        TfrrmCustomAccount* Form;
        ~TEnd() {
            Form->WaitHide();
            Form->FBusy = false;
        }
    } end{this};
    RunFormJob(ACaption, AJob);
}

// May be called before the grid has data: the settings are kept, and the model's signals lay the
// buttons once rows arrive.
void TfrrmCustomAccount::SetActionButtons(const QString& AField, const QStringList& ACaptions,
                                          std::function<void(const QString&, int)> AOnClick) {
    FActionField = AField;
    FActionCaptions = ACaptions;
    FOnAction = std::move(AOnClick);
    LayActionButtons();
}

// Does nothing until the grid has a dataset, the action column exists and captions are set. Row
// numbers of the model are used directly as row numbers of the dataset. Two captions over three
// rows give six buttons.
void TfrrmCustomAccount::LayActionButtons() {
    Dataset* rows = cxgrdAccount->Model().GetDataset();
    const int column = cxgrdAccount->Model().ColumnOfField(FActionField);
    if (!rows || column < 0 || FActionCaptions.isEmpty())
        return;
    QTableView* view = cxgrdAccount->View();
    const int key = rows->FieldIndex(QStringLiteral("AccountID"));
    for (int row = 0; row < cxgrdAccount->Model().rowCount(); ++row) {
        const QString id = key >= 0 ? rows->ValueAt(row, key).toString() : QString();
        auto* cell = new QWidget();
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(2, 1, 2, 1);
        layout->setSpacing(4);
        for (int index = 0; index < FActionCaptions.size(); ++index) {
            auto* button = new QPushButton(FActionCaptions[index], cell);
            button->setObjectName(QStringLiteral("btnAction%1").arg(index));
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
            // The row's id and the button's index are copied into the handler because they must
            // outlive the loop. FOnAction is read at the click, so a callback set later serves
            // buttons already laid.
            connect(button, &QPushButton::clicked, this, [this, id, index] {
                RunGuarded(QStringLiteral("ActionClick"), [&] { FOnAction(id, index); });
            });
            layout->addWidget(button);
        }
        // The view takes ownership of the cell widget and deletes the one it held for that index,
        // so laying again does not pile up buttons.
        view->setIndexWidget(cxgrdAccount->Model().index(row, column), cell);
    }
}

// The running job may still use the form and its datasets, so a request to finish is dropped, not
// postponed: the user has to close again afterwards.
void TfrrmCustomAccount::done(int AResult) {
    if (FBusy)
        return;
    TfrmTableForm::done(AResult);
}

void TfrrmCustomAccount::closeEvent(QCloseEvent* AEvent) {
    if (FBusy) {
        AEvent->ignore();
        return;
    }
    TfrmTableForm::closeEvent(AEvent);
}

} // namespace tessaro
