/*
 * Lists the platform companies waiting for an answer and puts an accept and a refuse button into
 * each row. FormShow starts a timer, tmrLoadTimer fetches and binds the data, and LayButtons
 * places the widgets. A button first makes its row the current record, because AcceptClick,
 * RefuseClick, Notify and Answered all work on the current record of FData. After a successful
 * answer the row is deleted, DealCount rises and the buttons are laid again.
 */
#include "partners/fmNoAcceptClient.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "business/TClientCorvell.h"
#include "company/UserMangerAccessUtils.h"
#include "forms/FormGuard.h"
#include "partners/CompanyMapping.h"
#include "pickers/fmSelectClientByLocal.h"
#include "settings/uAppPaths.h"
#include "threads/FormJobThread.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tessaro {

// Set by the constructor; the QPointer turns null by itself when the form is destroyed.
QPointer<TfrmNoAcceptClient> frmNoAcceptClient;

TfrmNoAcceptClient::TfrmNoAcceptClient(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmNoAcceptClient"));
    setWindowTitle(QStringLiteral("未接受客户"));
    resize(760, 420);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 0, 10, 0);
    cxgrdClient = new TQVGrid(frame.Body);
    cxgrdClient->setObjectName(QStringLiteral("cxgrdClient"));
    body->addWidget(cxgrdClient, 1);
    AddBoxButton(*this, frame, QStringLiteral("关闭"), 7, QStringLiteral("btnClose"));
    tmrLoad.setSingleShot(true);
    connect(&tmrLoad, &QTimer::timeout, this,
            [this] { RunGuarded(QStringLiteral("tmrLoadTimer"), [this] { tmrLoadTimer(); }); });
    frmNoAcceptClient = this;
}

TfrmNoAcceptClient::~TfrmNoAcceptClient() {
    // FData is a member and is destroyed before the base class deletes its child widgets.
    // Detaching first keeps the grid from holding a dataset that is already gone.
    cxgrdClient->SetDataset(nullptr);
}

void TfrmNoAcceptClient::FormShow() {
    TfrmBaseForm::FormShow();
    lblFormTitle->setText(windowTitle());
    // Loading starts from the event loop after 100 ms, so FormShow returns without waiting for the
    // platform.
    tmrLoad.start(100);
}

void TfrmNoAcceptClient::tmrLoadTimer() {
    tmrLoad.stop();
    // FData is null until this call provides it; the code below dereferences it without a test.
    UserManagerAccess->IniCompanyData(FData, FUnused);
    FCondition = {};
    FCondition.PageNo() = QStringLiteral("1");
    FCondition.PageSize() = QStringLiteral("50");
    {
        const TButtonsOff off(this);
        Dataset* data = FData.get();
        TCompanySearchCondition* condition = &FCondition;
        RunFormJob(QStringLiteral("取未接受客户"),
                   [data, condition] { ClientBussiness->GetNoAcceptClientByNet(*data, *condition); });
    }
    cxgrdClient->SetDataset(
        FData.get(), {TGridColumn::Text(QStringLiteral("company_name"), QStringLiteral("客户名称"), 180),
                      TGridColumn::Text(QStringLiteral("linkman"), QStringLiteral("联系人"), 80),
                      TGridColumn::Text(QStringLiteral("TEL_CODE"), QStringLiteral("联系电话"), 110),
                      TGridColumn::Text(QStringLiteral("company_addr"), QStringLiteral("地址"), 200),
                      TGridColumn::Text(QStringLiteral("COMPANY_SITE"), QStringLiteral("操作"), 130),
                      TGridColumn::Text(QStringLiteral("qq"), QStringLiteral("qq"), 60),
                      TGridColumn::Text(QStringLiteral("company_id"), QStringLiteral("company_id"), 60)});
    for (const char* hidden : {"qq", "company_id"})
        cxgrdClient->View()->setColumnHidden(cxgrdClient->Model().ColumnOfField(QString::fromLatin1(hidden)),
                                             true);
    LayButtons();
}

// Rebuilds the row widgets from scratch after each change, because every button captures its row
// number. Once row 1 of 0 to 3 is deleted, the former row 2 is row 1, and an old button would
// point at the wrong application.
void TfrmNoAcceptClient::LayButtons() {
    DestroyAllGridImg();
    QTableView* view = cxgrdClient->View();
    const int column = cxgrdClient->Model().ColumnOfField(QStringLiteral("COMPANY_SITE"));
    for (int row = 0; row < FData->RecordCount(); ++row) {
        auto* cell = new QWidget(view);
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(2, 0, 2, 0);
        for (const bool accept : {true, false}) {
            auto* button = new QPushButton(accept ? QStringLiteral("同意") : QStringLiteral("不同意"), cell);
            layout->addWidget(button);
            connect(button, &QPushButton::clicked, this, [this, row, accept] {
                // Grid rows count from 0 and records from 1, so row 0 selects record 1. This must
                // come before the handler, which reads the current record.
                FData->SetRecNo(row + 1);
                RunGuarded(accept ? QStringLiteral("AcceptClick") : QStringLiteral("RefuseClick"),
                           [this, accept] { accept ? AcceptClick() : RefuseClick(); });
            });
        }
        view->setIndexWidget(cxgrdClient->Model().index(row, column), cell);
    }
    const int name = cxgrdClient->Model().ColumnOfField(QStringLiteral("company_name"));
    for (int row = 0; row < FData->RecordCount(); ++row) {
        const QString qq = FData->ValueAt(row, FData->FieldIndex(QStringLiteral("qq"))).toString().trimmed();
        if (!qq.isEmpty())
            CreateGridImg(view, row, name, QStringLiteral("company_id"),
                          FData->ValueAt(row, FData->FieldIndex(QStringLiteral("company_id"))),
                          AppResourcePath(QStringLiteral("Skin/Public/QQ.png")), view->viewport(),
                          RetQQClickEvent(qq));
    }
}

// Returns false also when the action could not start, which the callers report like a refusal by
// the platform.
bool TfrmNoAcceptClient::Notify(const QString& AStatus) {
    const TFormAction action(this, QStringLiteral("Notify"));
    if (!action.Started())
        return false;
    bool done = false;
    // Read before the job starts, so the job itself does not touch the dataset.
    const QString id = FData->FieldByName(QStringLiteral("company_id")).AsString();
    const TButtonsOff off(this);
    RunFormJob(QStringLiteral("回复客户申请"),
               [&] { done = ClientBussiness->NotifyNoAcceptRet(id, AStatus); });
    return done;
}

// Expects the answered application to be the current record still. With three applications, the
// first two answers leave the dialog open and the third closes it with 6.
void TfrmNoAcceptClient::Answered() {
    FData->Delete();
    ++DealCount;
    LayButtons();
    if (FData->IsEmpty())
        done(6);
}

// Picks the local client first, then informs the platform, then stores the match. Cancelling the
// picker or getting no local id leaves the application unanswered and in the list.
void TfrmNoAcceptClient::AcceptClick() {
    const QString netId = FData->FieldByName(QStringLiteral("company_id")).AsString().trimmed();
    const QString netName = FData->FieldByName(QStringLiteral("company_name")).AsString();
    QString localId;
    {
        const auto picker = NewForm<TfrmSelectClientByLocal>(this);
        picker->Mode = 0;
        picker->NetCompanyName = netName.trimmed();
        // The global is set while the picker is open and cleared right after.
        // TfrmNoMatchClient::WndProc tests it to postpone a refresh, so it must be cleared on a
        // cancelled pick as well.
        frmSelectClientByLocal = picker.get();
        const int result = picker->exec();
        frmSelectClientByLocal = nullptr;
        if (result != 6)
            return;
        // Copied out because the picker is destroyed at the end of this block.
        localId = picker->LocalID.trimmed();
    }
    if (localId.isEmpty())
        return;
    // The platform hears first: a refused notification leaves no match behind.
    if (!Notify(QStringLiteral("1"))) {
        ShowMsgEx(QStringLiteral("操作失败。"), itIcoQues, this);
        return;
    }
    // If storing the match fails, the success message is left out but the application still leaves
    // the list, since the platform already has its answer.
    if (RunGuarded(QStringLiteral("AcceptClick"),
                   [&] { TCompanyMapping::AcceptClient(netId, netName, localId); }))
        ShowMsgEx(QStringLiteral("操作成功。"), itIcoOk, this);
    Answered();
}

// Refusing needs no local client and stores no match; the platform just receives "0" where
// accepting sends "1".
void TfrmNoAcceptClient::RefuseClick() {
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("确定不接受该客户？"), QString(), this, itIcoQues))
        return;
    if (!Notify(QStringLiteral("0"))) {
        ShowMsgEx(QStringLiteral("操作失败。"), itIcoQues, this);
        return;
    }
    ShowMsgEx(QStringLiteral("操作成功。"), itIcoOk, this);
    Answered();
}

// The count is returned however the dialog was closed, so answers given before an early close are
// included.
int OpenNoAcceptClient(QWidget* AParent, const QVariant&) {
    const auto form = NewForm<TfrmNoAcceptClient>(AParent);
    form->exec();
    return form->DealCount;
}

} // namespace tessaro
