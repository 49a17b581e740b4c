/*
 * Shows the local suppliers without a platform match, lets the user match one by clicking its link
 * cell, and runs step one of a joint by invite code. In the list form the start timer, the search,
 * the refresh button and a refresh message all end in LoadData, which swaps the dataset under the
 * grid. A finished match reloads the list and notifies two other forms. The step-one dialog has
 * its own dataset, passes the chosen supplier to the invite dialog and writes the mapping once
 * that returns 6. Both classes own their dataset while the grid holds a plain pointer to it, so
 * the grid is detached before the dataset is replaced or destroyed.
 */
#include "partners/fmNoMatchFactory.h"

#include "base/AccessManagerGlobals.h"
#include "base/SqlFilter.h"
#include "boxes/BoxLayout.h"
#include "business/TFactoryCorvell.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "partners/CompanyMapping.h"
#include "partners/PartnerListBase.h"
#include "partners/PartnerListRules.h"
#include "partners/fmInPutInvite.h"
#include "partners/fmSelectFactoryByNet.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tessaro {

void SetNoMatchFactoryValues(Dataset& ASuppliers) {
    // A column is added only when it is missing, so a dataset that already has them can be passed
    // in again.
    for (const char* field : {"NetFactory", "CompanyType", "UpState"})
        if (!ASuppliers.FindField(QString::fromLatin1(field)))
            ASuppliers.AddField(QString::fromLatin1(field), FieldType::String);
    for (ASuppliers.First(); !ASuppliers.Eof(); ASuppliers.Next()) {
        // An LCOM_ID of blanks counts as no application: "  " trims to empty and gives 未申请, while
        // "17" gives 已申请.
        const bool applied =
            !ASuppliers.FieldByName(QStringLiteral("LCOM_ID")).AsString().trimmed().isEmpty();
        ASuppliers.Edit();
        ASuppliers.FieldByName(QStringLiteral("NetFactory")).SetAsString(QStringLiteral("手工匹配"));
        ASuppliers.FieldByName(QStringLiteral("CompanyType")).SetAsString(QStringLiteral("1"));
        ASuppliers.FieldByName(QStringLiteral("UpState"))
            .SetAsString(applied ? QStringLiteral("已申请") : QStringLiteral("未申请"));
        ASuppliers.Post();
    }
    // The loop ends past the last row, so the cursor is put back on the first one for the caller.
    ASuppliers.First();
}

TfrmNoMatchFactory::TfrmNoMatchFactory(QWidget* AOwner, const QVariant& AParam)
    : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmNoMatchFactory"));
    setWindowTitle(QStringLiteral("未处理供应商基本信息"));
    auto* layout = new QVBoxLayout(pnlContent);
    const TPartnerSearchBar bar =
        AddPartnerSearchBar(pnlContent, QStringLiteral("供应商名称"), [this] { Search(); });
    QHBoxLayout* top = bar.Layout;
    edtName = bar.Name;
    edtAddress = bar.Address;
    edtLinkman = bar.Linkman;
    btnSearch = bar.Search;
    btnRefresh = new QPushButton(QStringLiteral("刷新"), pnlContent);
    top->addWidget(btnRefresh);
    layout->addLayout(top);
    cxgrdLocal = new TQVGrid(pnlContent);
    layout->addWidget(cxgrdLocal, 1);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    btnGetMatch = new QPushButton(QStringLiteral("获取网站供应商匹配信息"), pnlContent);
    btnApply = new QPushButton(QStringLiteral("申请网站供应商"), pnlContent);
    btnClose = new QPushButton(QStringLiteral("关闭"), pnlContent);
    for (QPushButton* b : {btnGetMatch, btnApply, btnClose}) {
        bottom->addWidget(b);
        // These three start hidden; the key chord in keyPressEvent is what toggles btnGetMatch.
        b->hide();
    }
    layout->addLayout(bottom);
    connect(btnRefresh, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnRefreshClick"), [this] { btnRefreshClick(); }); });
    connect(cxgrdLocal->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        // Only the NetFactory column acts as a link. The row is also checked against the current
        // dataset, and before the first load there is none.
        if (!FData || AIndex.row() >= FData->RecordCount() ||
            AIndex.column() != cxgrdLocal->Model().ColumnOfField(QStringLiteral("NetFactory")))
            return;
        // Grid rows count from 0 and records from 1, so a click on row 0 selects record 1.
        // MatchClick reads the current record and relies on this being set first.
        FData->SetRecNo(AIndex.row() + 1);
        RunGuarded(QStringLiteral("MatchClick"), [this] { MatchClick(); });
    });
    tmrLoad.setSingleShot(true);
    // Not forced: if a search has already loaded a list before the timer fires, that result stays
    // and is not overwritten by the unfiltered one.
    connect(&tmrLoad, &QTimer::timeout, this,
            [this] { RunGuarded(QStringLiteral("tmrLoad"), [this] { LoadData(TSqlFilter(), false); }); });
}

TfrmNoMatchFactory::~TfrmNoMatchFactory() {
    // FData is destroyed with the members, before the base class deletes the child widgets, so the
    // grid would otherwise outlive the dataset it points to.
    cxgrdLocal->SetDataset(nullptr);
}

void TfrmNoMatchFactory::FormShow() {
    TfrmTableForm::FormShow();
    tmrLoad.start(500);
}

// The new list is fetched and completed in a local dataset first. If either step throws, FData and
// the grid still hold the previous list.
void TfrmNoMatchFactory::LoadData(const TSqlFilter& AFilter, bool AForce) {
    if (FData && !AForce)
        return;
    TDataSetPtr data;
    BaseAccess->GetFactoryByLocal(data, AFilter, nullptr);
    SetNoMatchFactoryValues(*data);
    // The move below destroys the old dataset, so the grid has to let go of it beforehand.
    cxgrdLocal->SetDataset(nullptr);
    FData = std::move(data);
    cxgrdLocal->SetDataset(
        FData.get(),
        {TGridColumn::Text(QStringLiteral("f_department"), QStringLiteral("本地系统供应商"), 200),
         TGridColumn::Text(QStringLiteral("f_contact_man"), QStringLiteral("联系人"), 80),
         TGridColumn::Text(QStringLiteral("f_address"), QStringLiteral("联系地址"), 200),
         TGridColumn::Text(QStringLiteral("f_tel"), QStringLiteral("联系电话"), 110),
         TGridColumn::Text(QStringLiteral("Telephone"), QStringLiteral("手机号码"), 100),
         TGridColumn::Text(QStringLiteral("UpState"), QStringLiteral("状态"), 70),
         TGridColumn::Text(QStringLiteral("NetFactory"), QString(), 70)});
    // The columns are looked up by field name, so the order of the list above can change without
    // touching this loop.
    for (const char* hidden : {"Telephone", "UpState"})
        cxgrdLocal->View()->setColumnHidden(cxgrdLocal->Model().ColumnOfField(QString::fromLatin1(hidden)),
                                            true);
    btnApply->setEnabled(!FData->IsEmpty());
}

// Forced, because LoadData would otherwise keep the list that is already there.
void TfrmNoMatchFactory::Search() {
    LoadData(NoMatchFactoryFilter(edtName->text(), edtAddress->text(), edtLinkman->text()), true);
}

void TfrmNoMatchFactory::btnRefreshClick() {
    for (QPushButton* b : {btnSearch, btnRefresh})
        b->setEnabled(false);
    SendToMainForm(WM_MAIN_PROGRESS_START);
    // The guard also runs when LoadData throws, so the buttons come back and the main window gets
    // its end message. FData is tested because it is still null if no load has succeeded yet.
    const auto end = qScopeGuard([this] {
        btnSearch->setEnabled(true);
        btnRefresh->setEnabled(true);
        btnApply->setEnabled(FData && !FData->IsEmpty());
        SendToMainForm(WM_MAIN_PROGRESS_END);
    });
    LoadData(TSqlFilter(), true);
}

// Works on the current record, which the click handler has set. Mode 2 stores the mapping inside
// the picker, so result 1 means the match is already written and only the displays need
// refreshing; the returned id and name are not needed here.
void TfrmNoMatchFactory::MatchClick() {
    QString id, name;
    const QString localId = FData->FieldByName(QStringLiteral("f_id")).AsString();
    if (OpenSelectFactoryByNet(this, 2, id, name, localId,
                               FData->FieldByName(QStringLiteral("f_department")).AsString()) != 1)
        return;
    // Reloads without a condition, so an earlier search no longer limits the list although its
    // text stays in the fields.
    LoadData(TSqlFilter(), true);
    RefreshFormByName(QStringLiteral("frmFactoryinfo"));
    SendMessageByFormName(QStringLiteral("frmUpTH"), WM_UPTH_SUPPLIER_MATCHED, 0, QString());
}

// A refresh request forces an unfiltered reload and counts as handled even if the load fails;
// other messages go to the base class.
qintptr TfrmNoMatchFactory::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_REFRESH_DATA) {
        RunGuarded(QStringLiteral("LoadData"), [this] { LoadData(TSqlFilter(), true); });
        return 0;
    }
    return TfrmTableForm::WndProc(AMessage);
}

void TfrmNoMatchFactory::keyPressEvent(QKeyEvent* AEvent) {
    // Ctrl, Alt and Shift must all be held with M; Ctrl+M alone fails the mask comparison and goes
    // on to the base class.
    const auto chord = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    if ((AEvent->modifiers() & chord) == chord && AEvent->key() == Qt::Key_M) {
        btnGetMatch->setVisible(!btnGetMatch->isVisible());
        return;
    }
    TfrmTableForm::keyPressEvent(AEvent);
}

// ---- step one of a joint by invite code

TfrmSelectLocJoinSupplier::TfrmSelectLocJoinSupplier(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmSelectLocJoinSupplier"));
    setWindowTitle(QStringLiteral("第一步：选择需建立对接的本地供应商"));
    resize(520, 420);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 0, 10, 0);
    auto* search = new QHBoxLayout();
    search->addWidget(new QLabel(QStringLiteral("供应商名称"), frame.Body));
    edtName = new QLineEdit(frame.Body);
    search->addWidget(edtName, 1);
    btnSearch = new QPushButton(QStringLiteral("查询"), frame.Body);
    search->addWidget(btnSearch);
    body->addLayout(search);
    cxgrdLocal = new TQVGrid(frame.Body);
    body->addWidget(cxgrdLocal, 1);
    btnNext = AddBoxAction(*this, frame, QStringLiteral("下一步"), QStringLiteral("btnNext"), [this] {
        RunGuarded(QStringLiteral("btnNextClick"), [this] { btnNextClick(); });
    });
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    connect(btnSearch, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("Search"), [this] { btnSearchClick(); }); });
    connect(edtName, &QLineEdit::returnPressed, this,
            [this] { RunGuarded(QStringLiteral("Search"), [this] { btnSearchClick(); }); });
    // A double click takes the same path as the next button, including its row check.
    connect(cxgrdLocal->View(), &QTableView::doubleClicked, this,
            [this] { RunGuarded(QStringLiteral("btnNextClick"), [this] { btnNextClick(); }); });
}

TfrmSelectLocJoinSupplier::~TfrmSelectLocJoinSupplier() {
    cxgrdLocal->SetDataset(nullptr);
}

void TfrmSelectLocJoinSupplier::FormShow() {
    TfrmBaseForm::FormShow();
    QFont title = lblFormTitle->font();
    title.setPointSize(10);
    lblFormTitle->setFont(title);
    lblFormTitle->setText(windowTitle());
    // The same empty condition that a search with a blank name uses.
    Load(QString());
    cxgrdLocal->View()->setFocus();
}

void TfrmSelectLocJoinSupplier::Load(const QString& ACondition) {
    std::unique_ptr<Dataset> data;
    FactoryBussiness->GetNoMatchFactoryData(data, ACondition);
    cxgrdLocal->SetDataset(nullptr);
    FData = std::move(data);
    cxgrdLocal->SetDataset(
        FData.get(), {TGridColumn::Text(QStringLiteral("f_department"), QStringLiteral("供应商"), 240),
                      TGridColumn::Text(QStringLiteral("f_address"), QStringLiteral("所在地址"), 160),
                      TGridColumn::Text(QStringLiteral("f_contact_man"), QStringLiteral("联系人"), 80)});
    // Hidden in the view only; btnNextClick still reads both values from the dataset.
    for (const char* hidden : {"f_address", "f_contact_man"})
        cxgrdLocal->View()->setColumnHidden(cxgrdLocal->Model().ColumnOfField(QString::fromLatin1(hidden)),
                                            true);
    // Selects the first row so that the next step works without a click. With an empty list there
    // is no current row and btnNextClick returns.
    cxgrdLocal->View()->selectRow(0);
}

// Only the name, in slot 0, is used as a condition. A name of blanks trims to empty and loads the
// list without a condition.
void TfrmSelectLocJoinSupplier::btnSearchClick() {
    TQryFactoryinfoFields fields;
    fields[0] = edtName->text().trimmed();
    Load(fields[0].isEmpty() ? QString() : FactoryBussiness->SearchNoMatchFactoryData(fields));
}

void TfrmSelectLocJoinSupplier::btnNextClick() {
    const int row = cxgrdLocal->View()->currentIndex().row();
    // Without a current index the row is -1, which ends here; row 0 becomes record 1 below.
    if (!FData || row < 0 || row >= FData->RecordCount())
        return;
    FData->SetRecNo(row + 1);
    TCompanyInfo local;
    local.companyId = FData->FieldByName(QStringLiteral("f_id")).AsString().trimmed();
    // The id is what JoinSupplier later ties the platform company to, so a row without one cannot
    // go on.
    if (local.companyId.isEmpty())
        return;
    local.companyName = FData->FieldByName(QStringLiteral("f_department")).AsString();
    local.address = FData->FieldByName(QStringLiteral("f_address")).AsString();
    local.linkman = FData->FieldByName(QStringLiteral("f_contact_man")).AsString();
    local.telephone = FData->FieldByName(QStringLiteral("f_tel")).AsString();
    // This dialog only hides while the invite dialog runs, so it can come back if no joint is
    // made.
    hide();
    const auto invite = NewForm<TfrmInPutInvite>(this);
    // The invite dialog gets the address of a local variable. That holds because exec() returns
    // before this method ends.
    invite->LocalSupplier = &local;
    invite->StepMode = 1;
    if (invite->exec() == 6) {
        const QString id = invite->NetCompanyId;
        const QString name = invite->NetCompanyName;
        // The platform joint exists now; the local row follows as the invite join writes it.
        RunGuarded(QStringLiteral("JoinSupplier"),
                   [&] { TCompanyMapping::JoinSupplier(local.companyId, id, name); });
        // Closes with 6 even if the guarded write failed, since the platform joint is already
        // made.
        done(6);
        return;
    }
    // Any other result brings this step back so that another supplier can be chosen.
    show();
}

} // namespace tessaro
