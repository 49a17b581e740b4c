#pragma once

#include "forms/fmBaseForm.h"
#include "grid/QVGrid.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// What the two platform partner pickers share: the download of the trader's platform partners on a
/// worker, the two filters, the grid and the OK and close commands. Nothing can be confirmed while the
/// list loads.
class TfrmNetCompanyPicker : public TfrmBaseForm {
public:
    TfrmNetCompanyPicker(QWidget* AOwner, int AFellowType, const QString& ATitle, const QString& ANameCaption,
                         const QString& AAddressCaption);
    ~TfrmNetCompanyPicker() override;

    void FormShow() override;
    /// Loads the platform partners and marks the matched ones; an empty list when the call failed.
    virtual void Download();
    /// Applies the typed filters to the downloaded rows.
    virtual void Filter() = 0;
    /// Confirms the current row; nothing happens while the list is empty or loading.
    void imgOKClick();

    QLineEdit* edtName = nullptr;
    QLineEdit* edtAddress = nullptr;
    QPushButton* btnSearch = nullptr;
    TQVGrid* cxgrdNet = nullptr;
    QPushButton* imgOK = nullptr;
    QPushButton* imgClose = nullptr;
    QTimer tmrLoad;
    Dataset* Data() const { return FData.get(); }
    bool Loading() const { return FLoading; }

protected:
    /// The confirmation of the current row, with the list not empty.
    virtual void Confirm() = 0;
    /// The row the grid's cursor stands on, made current in the dataset.
    void SyncCurrentRow();
    QWidget* FilterBar = nullptr;
    QWidget* FBody = nullptr;
    std::vector<TGridColumn> FColumns;

private:
    const int FFellowType;
    std::unique_ptr<Dataset> FData;
    bool FLoading = false;
};

} // namespace tessaro
