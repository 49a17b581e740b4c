#pragma once

#include "Dataset.h"
#include "forms/fmBaseForm.h"

#include <QTimer>
#include <memory>

namespace tessaro {

/// Base of the client-return reviews. It works on the opener's datasets: the header positioned on the
/// return and the lines filtered to it. 100 ms after showing it fills the lines' returnable amounts
/// and the client's wholesale discounts from the ERP, reads the return's count records and calls
/// AfterLoadData.
class TfrmPDARejectDetailBase : public TfrmBaseForm {
public:
    explicit TfrmPDARejectDetailBase(QWidget* AOwner = nullptr);
    ~TfrmPDARejectDetailBase() override;

    /// The return's total_status, set by the opener.
    int Status = 1;
    Dataset* HeaderData = nullptr;
    Dataset* DetailData = nullptr;
    /// The count records of the return; nullptr until loaded.
    Dataset* CheckData() const { return FCheckData.get(); }
    /// True when the form closed through its create button.
    bool IsCreate = false;

    QTimer tmrLoad;
    void FormShow() override;
    /// The fills and the count records; runs once.
    virtual void LoadData();

protected:
    virtual void AfterLoadData() {}

private:
    std::unique_ptr<Dataset> FCheckData;
    bool FLoaded = false;
};

/// ErpActionTHAmount (THBusiness.GetTHAmount) and PXDiscount (PXBusiness.GetPXDiscount, the latest per
/// client and book) of every line of the return, one call each for all lines. Lines without an ERP
/// book, or that the ERP does not answer for, keep their values.
void FillRejectErpValues(Dataset& AHeader, Dataset& ALines);

} // namespace tessaro
