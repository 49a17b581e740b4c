#pragma once

#include "forms/fmBaseForm.h"

class QLabel;
class QPushButton;

namespace tessaro {

class TRejectPlanPanel;

/// "进货退货计划明细": one supplier's return plan; "退出" closes with 6.
class TfrmPDAJhRejectPlanDetail : public TfrmBaseForm {
public:
    explicit TfrmPDAJhRejectPlanDetail(QWidget* AOwner = nullptr);

    QString SupplierId;
    QString SupplierName;

    QLabel* lblSupplier = nullptr;
    TRejectPlanPanel* Plan = nullptr;
    QPushButton* btnExit = nullptr;

    void FormShow() override;
};

} // namespace tessaro
