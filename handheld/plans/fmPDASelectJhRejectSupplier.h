#pragma once

#include "Dataset.h"
#include "forms/fmBaseForm.h"
#include "grid/QVGrid.h"

#include <memory>

class QLineEdit;
class QPushButton;

namespace tessaro {

/// "选择供应商": picks an ERP supplier by name; 6 with SupplierId and SupplierName. Unless IsAll, it
/// offers only suppliers without a return plan and opens the new supplier's plan detail on choosing.
class TfrmPDASelectJhRejectSupplier : public TfrmBaseForm {
public:
    explicit TfrmPDASelectJhRejectSupplier(QWidget* AOwner = nullptr);
    ~TfrmPDASelectJhRejectSupplier() override;

    bool IsAll = false;
    QString SupplierId;
    QString SupplierName;

    QLineEdit* edtSupplierName = nullptr;
    QPushButton* btnSearch = nullptr;
    TQVGrid* cxgrdSupplier = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    Dataset* SupplierData() const { return FData.get(); }

    void FormShow() override;
    void btnSearchClick();
    void btnOKClick();

protected:
    virtual void Search(std::unique_ptr<Dataset>& AData, const QString& AName);
    /// After the choice is taken, before the picker closes.
    virtual void Chosen();
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    std::unique_ptr<Dataset> FData;
};

/// The supplier picker of package management: any ERP supplier, nothing opened on choosing.
class TfrmPDASelectSupplier : public TfrmPDASelectJhRejectSupplier {
public:
    explicit TfrmPDASelectSupplier(QWidget* AOwner = nullptr);

protected:
    void Search(std::unique_ptr<Dataset>& AData, const QString& AName) override;
    void Chosen() override {}
};

} // namespace tessaro
