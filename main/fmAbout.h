#pragma once

#include "forms/fmNormalForm.h"

class QLabel;
class QPushButton;

namespace tessaro {

/// The about box: product name, picture, plug-in version and a short notice.
class TfrmAbout : public TfrmNormalForm {
public:
    explicit TfrmAbout(QWidget* AOwner = nullptr);

    void FormShow() override;

    QLabel* lblProduct = nullptr;
    QLabel* imgLook = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblNotice = nullptr;
    QPushButton* btnOk = nullptr;
};

} // namespace tessaro
