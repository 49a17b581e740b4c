#pragma once

#include "Dataset.h"
#include "grid/QVGrid.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// The book list of a return plan with its filters and actions: the client plan when SupplierId is
/// empty, else that supplier's plan. Deadlines and remarks edited in the grid are stored at once.
class TRejectPlanPanel : public QWidget {
public:
    explicit TRejectPlanPanel(QWidget* AParent = nullptr);
    ~TRejectPlanPanel() override;

    /// The supplier whose plan is shown; empty for the client plan.
    QString SupplierId;
    /// True for a supplier plan (so an empty SupplierId means "not chosen yet").
    bool IsSupplierPlan = false;

    QLineEdit* edtISBN = nullptr;
    QLineEdit* edtBookName = nullptr;
    QLineEdit* edtInsideId = nullptr;
    QPushButton* btnSearch = nullptr;
    QCheckBox* chkAll = nullptr;
    QPushButton* btnAddBook = nullptr;
    QPushButton* btnSetDate = nullptr;
    QPushButton* btnDelete = nullptr;
    TQVGrid* cxgrdPlan = nullptr;
    Dataset* PlanData() const { return FData.get(); }

    void Search();
    void chkAllClick();
    void btnAddBookClick();
    void btnSetDateClick();
    void btnDeleteClick();
    /// The text the deadline cell's editor left on the row (from 0): a date, or blank for none.
    void EnterDeadline(int ARow, const QString& AText);
    /// Opens the remark dialog on the row (from 0) and stores what it returns.
    void EditRemark(int ARow);

private:
    QString BookIdAt(int ARow) const;
    std::unique_ptr<Dataset> FData;
};

} // namespace tessaro
