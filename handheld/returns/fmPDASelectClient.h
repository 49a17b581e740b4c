#pragma once

#include "Dataset.h"
#include "forms/fmBaseForm.h"
#include "grid/QVGrid.h"

#include <QTimer>
#include <memory>

class QLineEdit;
class QPushButton;

namespace tessaro {

/// Picks an ERP client for a return recorded on a handheld, searched by name.
class TfrmPDASelectClient : public TfrmBaseForm {
public:
    explicit TfrmPDASelectClient(QWidget* AOwner = nullptr);
    ~TfrmPDASelectClient() override;

    QString ClientId;
    QString ClientName;

    QLineEdit* edtClientName = nullptr;
    QPushButton* btnSearch = nullptr;
    TQVGrid* cxgrdClient = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    /// Loads the list 500 ms after the form shows.
    QTimer tmrLoad;
    Dataset* ClientData() const { return FData.get(); }

    void FormShow() override;
    /// Loads the clients whose name contains the typed text (all for an empty box).
    void btnSearchClick();
    /// Takes the current client; nothing happens without one.
    void btnOKClick();

private:
    std::unique_ptr<Dataset> FData;
    QString FIdField, FNameField;
};

} // namespace tessaro
