#pragma once

#include "forms/fmBaseForm.h"

class QListWidget;
class QPushButton;

namespace tessaro {

/// "选择包": ticks packages to take out of a purchase return; 6 with the ticked numbers as comma text
/// in Result.
class TfrmDeletePkg : public TfrmBaseForm {
public:
    explicit TfrmDeletePkg(QWidget* AOwner = nullptr);

    /// Lists the package numbers given as comma text, in that order.
    void SetPackages(const QString& APackages);
    QString Result;

    QListWidget* lstPackages = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    /// Refuses an empty choice; otherwise asks before taking the ticked packages.
    void btnOKClick();
};

} // namespace tessaro
