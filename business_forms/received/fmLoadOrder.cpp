/*
 * Shows the orders received from clients, on top of the shared received-document form, which it
 * joins as kind 0. The overrides supply what differs for orders: columns, status lookup, download
 * call, counter and the picture of the create button. Its own addition is reporting orders as
 * distributed, reached either from the extra button after a question or from a workbench result of
 * 2. Both ways end in SetHasDis, which updates on a worker and then takes the orders out of the
 * local datasets.
 */
#include "received/fmLoadOrder.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "business/BaseInfoUtils.h"
#include "database/uDBUtils_Dataset.h"
#include "fmUpOrLoadFunction.h"
#include "matching/LoadOrderDealRules.h"
#include "ordering/OrderAccessUtils.h"
#include "platform/uClientComUtils.h"
#include "threads/MainFormBase.h"

#include <QLayout>
#include <QPushButton>

namespace tessaro {

QPointer<TfrmLoadOrder> frmLoadOrder;

TfrmLoadOrder::TfrmLoadOrder(QWidget* AOwner, const QVariant& AParam) : TfrmReceivedForm(AOwner, AParam, 0) {
    setObjectName(QStringLiteral("frmLoadOrder"));
    btnHasDis = new QPushButton(QStringLiteral("已配货"), pnlButtonsExtra);
    btnHasDis->setObjectName(QStringLiteral("btnHasDis"));
    pnlButtonsExtra->layout()->addWidget(btnHasDis);
    // The button stays hidden until AfterLoad knows the search type and whether there are rows.
    btnHasDis->hide();
    connect(btnHasDis, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnHasDisClick"), [this] { btnHasDisClick(); }); });
    CountCaption = QStringLiteral("笔报订单，其中可生成");
    Columns = {TGridColumn::Select(QStringLiteral("IsSelect")),
               TGridColumn::DateTime(QStringLiteral("CREATE_TIME"), QStringLiteral("录单日期"), 110),
               TGridColumn::Text(QStringLiteral("ORDER_NO"), QStringLiteral("单据号"), 120),
               TGridColumn::Text(QStringLiteral("CLIENT_NAME"), QStringLiteral("客户名称"), 180),
               TGridColumn::Money(QStringLiteral("TOTAL_MY"), QStringLiteral("总码洋"), 100).MinusAfterSign(),
               TGridColumn::Text(QStringLiteral("Status"), QStringLiteral("单据状态")),
               TGridColumn::Link(QStringLiteral("DetailMemo"), QString(), 60)};
    SetColumnRule(QStringLiteral("Status"), [this](const QModelIndex& AIndex) {
        return TReceivedFormRules::OrderStatusCaption(
            ValueAt(AIndex.row(), QStringLiteral("Status")).toString());
    });
}

// The global is cleared only if it still points at this form, because a factory run in the
// meantime may have put a newer form there.
void TfrmLoadOrder::FormDestroy() {
    if (frmLoadOrder == this)
        frmLoadOrder = nullptr;
    TfrmReceivedForm::FormDestroy();
}

QString TfrmLoadOrder::OrderTypeText() const {
    return OrderType.get();
}

void TfrmLoadOrder::SetBtnImgByShow() {
    TfrmReceivedForm::SetBtnImgByShow();
    LoadCreatePicture();
    FormUI().LoadSkinButton(btnHasDis, itHasDis, itHasDisFocuse);
}

// The flag passed to OrderCreatePicture picks the normal picture with false and the focused one
// with true.
void TfrmLoadOrder::LoadCreatePicture() {
    FormUI().LoadSkinButton(btnCreateBatch, TLoadOrderDealRules::OrderCreatePicture(OrderTypeText(), false),
                            TLoadOrderDealRules::OrderCreatePicture(OrderTypeText(), true));
}

void TfrmLoadOrder::LoadDataByThread() {
    TfrmReceivedForm::LoadDataByThread();
    if (MainFormFunc)
        MainFormFunc->AutoLoadOrder();
}

// Distribution can be reported only from search type 0, and an empty list offers nothing to tick.
void TfrmLoadOrder::AfterLoad() {
    btnHasDis->setVisible(SearchType() == 0 && !ListData->IsEmpty());
}

void TfrmLoadOrder::ApplyStatus(const QString& AReply) {
    OrderAccess->GetReceiveOrderStatus(AReply, *ListData);
}

QString TfrmLoadOrder::CreateHint() const {
    return TableMessage ? TableMessage->GetCreatePXMessage() : QString();
}

int TfrmLoadOrder::Download(Dataset& AMain, Dataset& ADetail, const QString& AReply) {
    return LoadOrder(AMain, ADetail, AReply);
}

int TfrmLoadOrder::MainCounter() const {
    return MainFormInfo.ReceiveOrderCount.load();
}

int TfrmLoadOrder::DoMatchData() {
    // The id is read before the workbench opens, so a result of 2 reports the order it was opened
    // for, whichever row is current afterwards.
    const QString id = ListData->FieldByName(IdField).AsString().trimmed();
    const int result = OpenWorkbench();
    SetTableCount();
    if (result == 2)
        SetHasDis(id);
    return result;
}

// The order type may differ after a refresh, so the create picture is loaded again to agree with
// it.
void TfrmLoadOrder::RefreshData() {
    TfrmReceivedForm::RefreshData();
    LoadCreatePicture();
}

void TfrmLoadOrder::btnHasDisClick() {
    // A tick still being edited is not in the dataset yet; posting it first lets GetSelectID see
    // the row.
    if (ListData->State() != DatasetState::Browse)
        ListData->Post();
    const QString ids =
        OrderAccess->GetSelectID(*ListData, QStringLiteral("IsSelect"), QStringLiteral("ORDER_ID"));
    if (ids.isEmpty()) {
        ShowMsgEx(TReceivedFormRules::SelectCreateText(0), itIcoExcl, this);
        return;
    }
    if (ShowMsgBox(QStringLiteral("提示"), QStringLiteral("确定将所选报订单修改为已配货。"), QString(), this,
                   itIcoQues))
        SetHasDis(ids);
}

void TfrmLoadOrder::SetHasDis(const QString& AIds) {
    if (AIds.trimmed().isEmpty())
        return;
    bool done = false;
    // The worker writes to the local variable done, which is read on the next line, so this relies
    // on RunWorker returning only after the work has ended. AIds is copied into the lambda.
    RunWorker(QStringLiteral("修改为已配货"),
              [&done, AIds] { done = OrderAccess->UpdateReceiveUpdate(AIds, rosSendPx); });
    if (done) {
        QStringList ids;
        // "12, 15," becomes "12" and "15": empty parts are skipped and spaces trimmed so that the
        // ids compare equal to the stored ones.
        for (const QString& id : AIds.split(u',', Qt::SkipEmptyParts))
            ids << id.trimmed();
        // The lines are removed before their orders, and only after the update succeeded; on
        // failure both datasets stay as they were and the user can try again.
        DeleteADODataSet(*DetailData, QStringLiteral("ORDER_ID"), ids);
        DeleteADODataSet(*ListData, QStringLiteral("ORDER_ID"), ids);
        SetDealValue(true);
        ShowMsgEx(QStringLiteral("操作成功。"), itIcoOk, this);
    } else {
        ShowMsgEx(QStringLiteral("操作失败。"), itIcoQues, this);
    }
}

} // namespace tessaro
