/*
 * Hosts a TRejectPlanPanel as a full form for the client plan and loads it when shown.
 */
#include "plans/fmPDAPurchaseRejectPlan.h"

#include "plans/RejectPlanPanel.h"

#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmPDAPurchaseRejectPlan> frmPDAPurchaseRejectPlan;

TfrmPDAPurchaseRejectPlan::TfrmPDAPurchaseRejectPlan(QWidget* AOwner, const QVariant& AParam)
    : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmPDAPurchaseRejectPlan"));
    setWindowTitle(QStringLiteral("批销退货计划"));
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(8, 8, 8, 4);
    // IsSupplierPlan keeps its default of false, so the panel uses the client calls and SupplierId
    // plays no part.
    Plan = new TRejectPlanPanel(pnlContent);
    layout->addWidget(Plan, 1);
    pnlPage->hide();
}

void TfrmPDAPurchaseRejectPlan::FormShow() {
    TfrmTableForm::FormShow();
    Plan->Search();
}

} // namespace tessaro
