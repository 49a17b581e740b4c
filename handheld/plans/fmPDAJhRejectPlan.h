#pragma once

#include "Dataset.h"
#include "forms/fmTableForm.h"
#include "grid/QVGrid.h"

#include <QPointer>
#include <memory>

class QLineEdit;
class QPushButton;

namespace tessaro {

/// "进货退货计划": the suppliers that have a return plan; each row opens that supplier's plan.
class TfrmPDAJhRejectPlan : public TfrmTableForm {
public:
    TfrmPDAJhRejectPlan(QWidget* AOwner, const QVariant& AParam);
    ~TfrmPDAJhRejectPlan() override;

    QLineEdit* edtSupplier = nullptr;
    QLineEdit* edtISBN = nullptr;
    QLineEdit* edtBookName = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnAdd = nullptr;
    TQVGrid* cxgrdSupplier = nullptr;
    Dataset* SupplierData() const { return FData.get(); }

    void FormShow() override;
    void btnSearchClick();
    /// "新增": picks a supplier without a plan, which opens its plan detail; then searches again.
    void btnAddClick();
    /// Opens the plan detail of the row (from 0), then searches again.
    void OpenDetail(int ARow);

private:
    std::unique_ptr<Dataset> FData;
};

extern QPointer<TfrmPDAJhRejectPlan> frmPDAJhRejectPlan;

} // namespace tessaro
