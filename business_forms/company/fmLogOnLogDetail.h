#pragma once

#include "forms/fmNormalForm.h"

#include <QPointer>
#include <vector>

class QLineEdit;
class QPushButton;

namespace tessaro {

class Dataset;

/// "详细": one log-on record, read only.
class TfrmLogOnLogDetail : public TfrmNormalForm {
public:
    /// AData is the list positioned on the record.
    TfrmLogOnLogDetail(QWidget* AOwner, const Dataset& AData);

    /// The ten fields in their order: log-on name, address, log-on and log-off times, system name and
    /// version, ERP name and version, client kind and version.
    std::vector<QLineEdit*> Fields;
    QPushButton* btnClose = nullptr;
};

} // namespace tessaro
