#pragma once

#include "forms/fmBaseForm.h"

#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tessaro {

/// The agreement that opens a supplier's green channel: from then on the supplier's books are matched
/// to the ERP catalogue automatically.
class TfrmBookMatchAgreement : public TfrmBaseForm {
public:
    explicit TfrmBookMatchAgreement(QWidget* AOwner = nullptr);

    /// The supplier's platform company id and name.
    QString SupplierId;
    QString SupplierName;
    /// True once the channel was opened.
    bool ChannelOpened = false;

    void FormShow() override;
    /// Opens the channel (one settings row per supplier) and closes with 6; nothing without a supplier.
    void btnOkClick();

    QLabel* lblHeading = nullptr;
    QCheckBox* chkRead = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

} // namespace tessaro
