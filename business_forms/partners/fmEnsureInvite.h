#pragma once

#include "partners/fmJointDetail.h"

namespace tessaro {

/// Shows the supplier that issued an invite code beside the local supplier and, on 确定, creates the
/// joint on the platform: 6 when it exists, 7 after a failure or 取消.
class TfrmEnsureInvite : public TfrmJointDetail {
public:
    explicit TfrmEnsureInvite(QWidget* AOwner = nullptr);

    QString InviteCode;

    void FormShow() override;
    void btnOKClick();
};

/// The message of a refused joint: the repeated joint or the general failure.
QString EnsureInviteFailureText(const QStringList& AErrorCodes);

} // namespace tessaro
