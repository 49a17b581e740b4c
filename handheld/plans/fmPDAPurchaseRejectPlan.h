#pragma once

#include "forms/fmTableForm.h"

#include <QPointer>

namespace tessaro {

class TRejectPlanPanel;

/// "批销退货计划": the titles clients may return to the trader, with deadline and remark.
class TfrmPDAPurchaseRejectPlan : public TfrmTableForm {
public:
    TfrmPDAPurchaseRejectPlan(QWidget* AOwner, const QVariant& AParam);

    TRejectPlanPanel* Plan = nullptr;

    void FormShow() override;
};

extern QPointer<TfrmPDAPurchaseRejectPlan> frmPDAPurchaseRejectPlan;

} // namespace tessaro
