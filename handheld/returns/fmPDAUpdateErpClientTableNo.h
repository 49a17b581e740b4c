#pragma once

#include "forms/fmNormalForm.h"

class QLineEdit;
class QPushButton;

namespace tessaro {

/// "修改单号": asks for the client's own number of a return recorded on a handheld.
class TfrmPDAUpdateErpClientTableNo : public TfrmNormalForm {
public:
    explicit TfrmPDAUpdateErpClientTableNo(QWidget* AOwner = nullptr);

    /// The trimmed number, after "确定".
    QString TableNo;
    QLineEdit* edtTableNo = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void FormShow() override;
    /// Refuses a blank number with "单号不能为空。".
    void btnOKClick();
};

} // namespace tessaro
