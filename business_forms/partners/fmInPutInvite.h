#pragma once

#include "CommonXMLInfo.h"
#include "forms/fmNormalForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

/// The refusal of a typed invite code (trimmed); empty when it may be sent.
QString InviteCodeCheck(const QString& ACode);

/// The trader types the invite code a supplier issued; after the joint is confirmed on the platform the
/// issuing company is returned and the dialog closes with 6, otherwise with 7.
class TfrmInPutInvite : public TfrmNormalForm {
public:
    explicit TfrmInPutInvite(QWidget* AOwner = nullptr);

    /// The opener's record of the local supplier.
    TCompanyInfo* LocalSupplier = nullptr;
    /// 1 when the dialog is the second step after choosing the local supplier.
    int StepMode = 0;
    /// The issuing company, after success.
    QString NetCompanyId;
    QString NetCompanyName;

    void FormShow() override;
    void btnOKClick();

    QWidget* pnlLocal = nullptr;
    QLabel* lblLocalName = nullptr;
    QLabel* lblLocalLinkman = nullptr;
    QLabel* lblLocalTel = nullptr;
    QLineEdit* edtCode = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

} // namespace tessaro
