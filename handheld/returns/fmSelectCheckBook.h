#pragma once

#include "Dataset.h"
#include "forms/fmBaseForm.h"
#include "grid/QVGrid.h"

class QPushButton;

namespace tessaro {

/// Picks one of the count records that fit a return line; the opener filters them first.
class TfrmSelectCheckBook : public TfrmBaseForm {
public:
    explicit TfrmSelectCheckBook(QWidget* AOwner = nullptr);
    ~TfrmSelectCheckBook() override;

    /// The count records, filtered; not owned.
    void SetCheckData(Dataset* AData);
    QString LBookId;
    QString BookName;
    QString Amount;

    TQVGrid* cxgrdCheck = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void FormShow() override;
    /// Takes the current record; nothing happens without one.
    void btnOKClick();

private:
    Dataset* FData = nullptr;
};

} // namespace tessaro
