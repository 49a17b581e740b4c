#pragma once

#include "Dataset.h"
#include "forms/fmBaseForm.h"
#include "grid/QVGrid.h"

#include <QHash>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// "包明细": one package with its books; corrects the supplier, ship state, remark and quantities.
class TfrmPDAPackageDetail : public TfrmBaseForm {
public:
    explicit TfrmPDAPackageDetail(QWidget* AOwner = nullptr);
    ~TfrmPDAPackageDetail() override;

    /// The package list positioned on the package; not owned.
    Dataset* PackageData = nullptr;

    QLabel* lblPkgNo = nullptr;
    QLineEdit* edtSupplier = nullptr;
    QPushButton* btnSelectSupplier = nullptr;
    QLabel* lblChecker = nullptr;
    QLabel* lblCheckTime = nullptr;
    QLabel* lblPacker = nullptr;
    QLabel* lblPackTime = nullptr;
    QLabel* lblShiper = nullptr;
    QLabel* lblShipTime = nullptr;
    QComboBox* cbbShipStatus = nullptr;
    QLineEdit* edtMemo = nullptr;
    QLabel* lblRejectNo = nullptr;
    TQVGrid* cxgrdItems = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    Dataset* ItemData() const { return FItems.get(); }

    void FormShow() override;
    void btnSelectSupplierClick();
    /// A quantity typed into the row (from 0): a whole number not below 0, else refused.
    bool EnterAmount(int ARow, const QString& AText);
    /// Asks, then deletes the item of the row (from 0) at once.
    void DeleteItem(int ARow);
    void btnSaveClick();

private:
    QString Text(const char* AField) const;
    std::unique_ptr<Dataset> FItems;
    /// Changed quantities by item_id.
    QHash<QString, int> FAmounts;
    QString FSupplierId, FSupplierName;
    bool FInOpenReturn = false;
};

} // namespace tessaro
