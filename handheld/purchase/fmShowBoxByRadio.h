#pragma once

#include "forms/fmBaseForm.h"

class QPushButton;
class QRadioButton;

namespace tessaro {

/// "提示": how deleting purchase returns treats their packages; 6 with the option's index in
/// ItemIndex (0 keeps the packages, 1 frees them), 7 with -1.
class TfrmShowBoxByRadio : public TfrmBaseForm {
public:
    explicit TfrmShowBoxByRadio(QWidget* AOwner = nullptr);

    int ItemIndex = -1;
    QRadioButton* rbKeep = nullptr;
    QRadioButton* rbRelease = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

} // namespace tessaro
