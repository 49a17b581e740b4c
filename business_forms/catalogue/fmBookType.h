#pragma once

#include "Dataset.h"
#include "forms/fmTableForm.h"
#include "grid/QVGrid.h"

#include <QPointer>
#include <memory>

class QPushButton;

namespace tessaro {

/// "图书类别": the ERP's book categories, and the upload of those changed since the last upload.
class TfrmBookType : public TfrmTableForm {
public:
    TfrmBookType(QWidget* AOwner, const QVariant& AParam);
    ~TfrmBookType() override;

    void FormShow() override;
    void FormDestroy() override;

    void btnUpBookTypeClick();

    Dataset* Types() const { return FTypes.get(); }

    QWidget* pnlTop = nullptr;
    TQVGrid* cxgrdBookType = nullptr;
    QPushButton* btnUpBookType = nullptr;

private:
    std::unique_ptr<Dataset> FTypes;
    bool FBusy = false;
};

extern QPointer<TfrmBookType> frmBookType;

} // namespace tessaro
