#pragma once

#include "Dataset.h"
#include "UpTableXMLInfo.h"
#include "forms/fmBaseForm.h"
#include "grid/QVGrid.h"
#include "returns/PDAReturnAckCalculator.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// "回告单": tells the client what of a counted return was received and what is refunded, and uploads
/// that acknowledgement to the platform (on a worker), or writes it to a workbook. Nothing it enters is
/// stored locally: the platform keeps the acknowledgement.
class TfrmPDARejectReturnTable : public TfrmBaseForm {
public:
    explicit TfrmPDARejectReturnTable(QWidget* AOwner = nullptr);
    ~TfrmPDARejectReturnTable() override;

    /// The opener's header at the return and its lines filtered to it; not owned.
    Dataset* HeaderData = nullptr;
    Dataset* DetailData = nullptr;
    /// True when the user asked to see the issued acknowledgements.
    bool IsViewReturn = false;
    /// The save dialog of the export: the proposed name in, the chosen file out (empty: cancelled).
    std::function<QString(QWidget* AParent, const QString& AProposed)> OnGetSaveFileName;

    QLabel* lblClientName = nullptr;
    QLabel* lblClientTableNo = nullptr;
    QLabel* lblRejectDate = nullptr;
    QLabel* lblRejectNo = nullptr;
    QLabel* lblReceivingDate = nullptr;
    QLineEdit* edtPostscript = nullptr;
    TQVGrid* cxgrdLines = nullptr;
    QLineEdit* edtTotalSy = nullptr;
    QLineEdit* edtErrorSy = nullptr;
    QLineEdit* edtLogisticsFee = nullptr;
    QLineEdit* edtOtherFee = nullptr;
    QLabel* lblResult = nullptr;
    QPushButton* btnCreateRet = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnCancel = nullptr;

    TPDAReturnAckCalculator* Calculator() const { return FCalculator.get(); }
    /// True while the upload runs.
    bool Uploading() const { return FUploading; }

    void FormShow() override;
    void FormClose() override;
    /// An entry in a line's cell (row from 0), as typing into the grid makes it.
    void EnterCell(int ARow, TAckColumn AColumn, const QString& AText);
    /// Opens the remark dialog on the line (row from 0).
    void EditRemark(int ARow);
    /// Recomputes the result from the four edits.
    void ShowResult();
    TReturnMoneyInfo MoneyInfo() const;
    void btnCreateRetClick();
    void btnExportClick();
    void btnCancelClick();

private:
    void ShowHeader();
    void BindGrid();
    void UploadDone(bool AAccepted);
    void CancelPending();

    std::unique_ptr<TPDAReturnAckCalculator> FCalculator;
    bool FUploading = false;
    bool FDone = false;
};

} // namespace tessaro
