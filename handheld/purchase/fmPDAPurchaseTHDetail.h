#pragma once

#include "Dataset.h"
#include "forms/fmBaseForm.h"
#include "grid/QVGrid.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// "退货明细": the lines of a purchase return packed on handhelds, assembled from its packages; takes
/// packages out, exports, keeps the remark and asks to create the return (result 6, CreateRequested).
class TfrmPDAPurchaseTHDetail : public TfrmBaseForm {
public:
    explicit TfrmPDAPurchaseTHDetail(QWidget* AOwner = nullptr);
    ~TfrmPDAPurchaseTHDetail() override;

    /// The list positioned on the return; not owned. Unused in view-only use.
    Dataset* HeaderData = nullptr;
    /// View-only use: the return is read by RejectId and cannot be created from here.
    bool ViewOnly = false;
    QString RejectId;
    bool CreateRequested = false;
    /// The save dialog of the export; empty for cancelled.
    std::function<QString(QWidget* AParent, const QString& AProposed)> OnGetSaveFileName;

    QLabel* lblRejectNo = nullptr;
    QLabel* lblCreateDate = nullptr;
    QLabel* lblState = nullptr;
    QLabel* lblSupplier = nullptr;
    QLabel* lblUser = nullptr;
    QLineEdit* edtMemo = nullptr;
    QLabel* lblPkgCount = nullptr;
    TQVGrid* cxgrdLines = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnRemovePkg = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnCancel = nullptr;

    Dataset* Header() const;
    Dataset* LineData() const { return FLines.get(); }

    /// Fills the head; the lines follow a moment later (LoadLines).
    void FormShow() override;
    /// Assembles the lines from the packages and shows them.
    void LoadLines();
    /// Stores the trimmed remark of the return.
    void SaveMemo();
    void btnCreateClick();
    void btnRemovePkgClick();
    void btnExportClick();

private:
    QString Text(const char* AField) const;
    void ShowPackageCount();
    std::unique_ptr<Dataset> FOwnHeader;
    std::unique_ptr<Dataset> FLines;
    QString FSavedMemo;
};

} // namespace tessaro
