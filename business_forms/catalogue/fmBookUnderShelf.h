#pragma once

#include "catalogue/fmComBookPage.h"

#include <QPointer>

namespace tessaro {

/// The books taken off sale ("已下架图书"): conditions, categories, paging; put back on sale or delete.
class TfrmBookUnderShelf : public TfrmComBookPage {
public:
    TfrmBookUnderShelf(QWidget* AOwner, const QVariant& AParam);

    void FormShow() override;
    void FormDestroy() override;

    void btnUpShelfClick();
    void btnDeleteClick();

    QPushButton* btnUpShelf = nullptr;
    QPushButton* btnDelete = nullptr;

protected:
    TBookQueryCondRecord Condition() override;
    void AfterQuery(bool ARan, bool AHasRows) override;
    std::vector<TGridColumn> Columns() const override;
    QList<QPushButton*> CommandButtons() const override;
};

extern QPointer<TfrmBookUnderShelf> frmBookUnderShelf;

} // namespace tessaro
