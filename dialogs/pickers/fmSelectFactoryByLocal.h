#pragma once

#include "pickers/fmSelectForm.h"

#include <memory>

class QLineEdit;

namespace tessaro {

/// Picks an ERP supplier from db_factory; the name and address boxes narrow the loaded rows (both
/// empty: all). OK returns the trimmed id and name.
class TfrmSelectFactoryByLocal : public TfrmSelectForm {
public:
    explicit TfrmSelectFactoryByLocal(QWidget* AOwner = nullptr);
    ~TfrmSelectFactoryByLocal() override;

    void FormShow() override;
    /// Filters by the boxes: case-insensitive substrings, typed characters taken literally.
    void imgSearchClick();
    void btnOkClick();

    QLineEdit* cxedtName = nullptr;
    QLineEdit* cxedtAddress = nullptr;
    QString FactoryID;
    QString FactoryName;
    Dataset* Data() const { return FData.get(); }

private:
    std::unique_ptr<Dataset> FData;
};

extern QPointer<TfrmSelectFactoryByLocal> frmSelectFactoryByLocal;

} // namespace tessaro
