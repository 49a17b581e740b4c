#pragma once

#include "pickers/fmSearchPickForm.h"

#include <memory>

class QLineEdit;
class QPushButton;

namespace tessaro {

/// "选择供应商": picks an ERP supplier by name; 6 with SupplierId and SupplierName. Unless IsAll, it
/// offers only suppliers without a return plan and opens the new supplier's plan detail on choosing.
class TfrmPDASelectJhRejectSupplier : public TfrmSearchPickForm {
public:
    explicit TfrmPDASelectJhRejectSupplier(QWidget* AOwner = nullptr);

    bool IsAll = false;
    QString SupplierId;
    QString SupplierName;

    QLineEdit* edtSupplierName = nullptr;
    QPushButton* btnSearch = nullptr;
    TQVGrid* cxgrdSupplier = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    Dataset* SupplierData() const { return List(); }

    void FormShow() override;
    void btnSearchClick() { SearchList(); }
    void btnOKClick() { PickRow(); }

protected:
    virtual void Search(std::unique_ptr<Dataset>& AData, const QString& AName);
    /// After the choice is taken, before the picker closes.
    virtual void Chosen();

    std::unique_ptr<Dataset> LoadList(const QString& AText) override;
    std::vector<TGridColumn> ListColumns(const Dataset& AList) const override;
    bool TakeRow(Dataset& AList) override;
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
