/*
 * Wraps a TRejectPlanPanel in a dialog for one supplier. The caller sets SupplierId and
 * SupplierName after construction and before exec, and FormShow hands them on.
 */
#include "plans/fmPDAJhRejectPlanDetail.h"

#include "boxes/BoxLayout.h"
#include "plans/RejectPlanPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

TfrmPDAJhRejectPlanDetail::TfrmPDAJhRejectPlanDetail(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmPDAJhRejectPlanDetail"));
    setWindowTitle(QStringLiteral("进货退货计划明细"));
    resize(980, 600);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 4, 10, 4);
    auto* head = new QHBoxLayout();
    head->addWidget(new QLabel(QStringLiteral("供应商"), frame.Body));
    lblSupplier = AddValueLabel(frame.Body, QStringLiteral("lblSupplier"));
    head->addWidget(lblSupplier, 1);
    body->addLayout(head);
    Plan = new TRejectPlanPanel(frame.Body);
    // Set at construction, so the panel uses the supplier calls from its first search.
    Plan->IsSupplierPlan = true;
    body->addWidget(Plan, 1);
    btnExit = AddBoxButton(*this, frame, QStringLiteral("退出"), 6, QStringLiteral("btnExit"));
}

void TfrmPDAJhRejectPlanDetail::FormShow() {
    TfrmBaseForm::FormShow();
    lblFormTitle->setText(windowTitle());
    lblSupplier->setText(SupplierName);
    // The id has to reach the panel before Search, which passes it to the query; set later, the
    // list would load for an empty supplier.
    Plan->SupplierId = SupplierId;
    Plan->Search();
}

} // namespace tessaro
