#pragma once

#include "Dataset.h"
#include "forms/fmTableForm.h"
#include "grid/QVGrid.h"
#include "handheld/PDAPackageManageAccessUtils.h"

#include <QPointer>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class QStyledItemDelegate;

namespace tessaro {

/// "包管理": the packages packed on handhelds; ships, unships and deletes them, opens their detail.
class TfrmPDAPackageManage : public TfrmTableForm {
public:
    TfrmPDAPackageManage(QWidget* AOwner, const QVariant& AParam);
    ~TfrmPDAPackageManage() override;

    QLineEdit* edtPkgNo = nullptr;
    QLineEdit* edtISBN = nullptr;
    QLineEdit* edtBookName = nullptr;
    QComboBox* cbbChecker = nullptr;
    QComboBox* cbbPacker = nullptr;
    QComboBox* cbbShiper = nullptr;
    QDateEdit* dtpPackDate = nullptr;
    QDateEdit* dtpShipDate = nullptr;
    QLineEdit* edtSupplier = nullptr;
    QPushButton* btnSelectSupplier = nullptr;
    QComboBox* cbbShipStatus = nullptr;
    QComboBox* cbbRejectState = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnClose = nullptr;
    QCheckBox* chkAll = nullptr;
    QPushButton* btnChangeState = nullptr;
    QPushButton* btnDelete = nullptr;
    TQVGrid* cxgrdPackage = nullptr;
    Dataset* PackageData() const { return FData.get(); }

    void FormShow() override;
    /// The search condition the filters make.
    TPackageManageCondition Condition() const;
    void btnSearchClick();
    void btnResetClick();
    void btnSelectSupplierClick();
    void chkAllClick();
    void btnChangeStateClick();
    void btnDeleteClick();
    /// Opens the detail of the row (from 0) and searches again after it saved.
    void OpenDetail(int ARow);
    /// Opens the purchase return of the row (from 0), view only, when it has an ERP number.
    void OpenPurchaseReturn(int ARow);
    /// The state captions of the rows, after a search or a cancelled detail.
    void SetCaptions();

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;

private:
    void LoadPeople();
    std::unique_ptr<Dataset> FData;
    /// Paints the states that still need work in red.
    QStyledItemDelegate* FOpenStateDelegate = nullptr;
};

extern QPointer<TfrmPDAPackageManage> frmPDAPackageManage;

} // namespace tessaro
