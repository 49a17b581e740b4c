#pragma once

#include "pickers/fmSearchPickForm.h"

#include <QTimer>
#include <memory>

class QLineEdit;
class QPushButton;

namespace tessaro {

/// Picks an ERP client for a return recorded on a handheld, searched by name.
class TfrmPDASelectClient : public TfrmSearchPickForm {
public:
    explicit TfrmPDASelectClient(QWidget* AOwner = nullptr);

    QString ClientId;
    QString ClientName;

    QLineEdit* edtClientName = nullptr;
    QPushButton* btnSearch = nullptr;
    TQVGrid* cxgrdClient = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    /// Loads the list 500 ms after the form shows.
    QTimer tmrLoad;
    Dataset* ClientData() const { return List(); }

    void FormShow() override;
    /// Loads the clients whose name contains the typed text (all for an empty box).
    void btnSearchClick();
    /// Takes the current client; nothing happens without one.
    void btnOKClick() { PickRow(); }

protected:
    std::unique_ptr<Dataset> LoadList(const QString& AText) override;
    std::vector<TGridColumn> ListColumns(const Dataset& AList) const override;
    bool TakeRow(Dataset& AList) override;

private:
    QString FIdField, FNameField, FAddressField, FContactField;
};

} // namespace tessaro
