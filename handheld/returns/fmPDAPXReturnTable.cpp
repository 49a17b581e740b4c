/*
 * Lists the acknowledgements issued to clients and deletes the ticked ones. A delete collects the
 * ids, asks, runs a job and then searches again whether or not it succeeded. The window message
 * WM_SHOW_RETURN_ACK_TAB starts the same search from outside.
 */
#include "returns/fmPDAPXReturnTable.h"

#include "TickedRows.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "forms/FormGuard.h"
#include "handheld/PDAReturnAccessUtils.h"
#include "returns/fmPDAPXReturnDetail.h"
#include "threads/FormJobThread.h"
#include "uMsgUtils.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tessaro {

QPointer<TfrmPDAPXReturnTable> frmPDAPXReturnTable;

TfrmPDAPXReturnTable::TfrmPDAPXReturnTable(QWidget* AOwner, const QVariant& AParam)
    : TfrmPDAReturnTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmPDAPXReturnTable"));
    setWindowTitle(QStringLiteral("批销退货回告单"));
    btnDelete = new QPushButton(QStringLiteral("删除"), pnlButtons);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDelete->setMinimumSize(80, 26);
    pnlButtons->layout()->addWidget(btnDelete);
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
}

TfrmPDAReturnTableForm::TListQuery TfrmPDAPXReturnTable::ListQuery() const {
    return [](THGSearchCond& ACondition, std::unique_ptr<Dataset>& AList) {
        if (PDAReturnAccess)
            PDAReturnAccess->DoQueryHGInfo(ACondition, AList);
    };
}

void TfrmPDAPXReturnTable::ShowDetail() {
    auto detail = NewForm<TfrmPDAPXReturnDetail>(this);
    PassRow(*detail);
    // The detail form's export reads this list through a plain pointer, so the list has to stay
    // alive until exec returns.
    detail->ListData = ListData();
    detail->exec();
}

qintptr TfrmPDAPXReturnTable::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_SHOW_RETURN_ACK_TAB) {
        btnSearchClick();
        return 0;
    }
    return TfrmPDAReturnTableForm::WndProc(AMessage);
}

void TfrmPDAPXReturnTable::btnDeleteClick() {
    const TFormAction action(this, QStringLiteral("btnDeleteClick"));
    if (!action.Started())
        return;
    // A call that arrives while a delete is running ends here, even if it does not come from the
    // disabled button.
    if (FDeleting)
        return;
    const QStringList ids =
        ListData() ? TickedIds(*ListData(), QStringLiteral("TempUniqueID")) : QStringList();
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("请选择要删除的回告单!"), itIcoExcl, this);
        return;
    }
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("确定删除所选择的回告单？"), QString(), this)) {
        // Declining still searches again, unlike an empty selection, which leaves the list as it
        // is.
        btnSearchClick();
        return;
    }
    FDeleting = true;
    btnDelete->setEnabled(false);
    // Set only from the job's result, so a missing access object counts as a failure. The job
    // writes to this local by reference and must therefore be finished when RunFormJob returns.
    bool deleted = false;
    // The ids travel as one comma-separated text: "12" and "15" become "12,15".
    RunGuarded(QStringLiteral("btnDeleteClick"), [&deleted, ackIds = ids.join(u',')] {
        RunFormJob(QStringLiteral("删除回告单"), [&deleted, ackIds] {
            deleted = PDAReturnAccess && PDAReturnAccess->DoDeleteHGInfo(ackIds);
        });
    });
    FDeleting = false;
    btnDelete->setEnabled(true);
    // A failure is told before the list comes back, so it cannot pass for a deletion.
    if (!deleted)
        ShowMsgEx(QStringLiteral("删除失败。"), itIcoExcl, this);
    btnSearchClick();
}

} // namespace tessaro
