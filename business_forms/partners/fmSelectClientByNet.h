#pragma once

#include "partners/NetCompanyPicker.h"

class QCheckBox;

namespace tessaro {

/// Matches a local client to one of the trader's platform clients; success closes with 1.
class TfrmSelectClientByNet : public TfrmNetCompanyPicker {
public:
    explicit TfrmSelectClientByNet(QWidget* AOwner = nullptr);

    /// The local client and the platform id it was matched to before.
    QString LocalId;
    QString PrevNetId;
    /// The chosen platform client, after success.
    QString CompanyId;
    QString CompanyName;

    void FormShow() override;
    void Filter() override;

    QCheckBox* chkIncludeMatched = nullptr;

protected:
    void Confirm() override;
};

} // namespace tessaro
