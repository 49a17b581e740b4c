#pragma once

#include "catalogue/fmComBookPage.h"

#include <QPointer>
#include <array>

namespace tessaro {

/// The books on sale ("已发布的图书"): keyword and detail conditions, categories, five sort keys,
/// badges of the recommend types, and the commands take off shelf, delete, recommend, edit and cover.
class TfrmBookOfPublished : public TfrmComBookPage {
public:
    TfrmBookOfPublished(QWidget* AOwner, const QVariant& AParam);

    void FormShow() override;
    void FormDestroy() override;

    void btnDownShelfClick();
    void btnDeleteClick();
    void btnCommendClick();
    /// "编辑" of a row (0-based): the editor for its book; 6 reloads.
    void EditBook(int ARow);

    QPushButton* btnCommend = nullptr;
    QPushButton* btnDownShelf = nullptr;
    QPushButton* btnDelete = nullptr;

protected:
    TBookQueryCondRecord Condition() override;
    void BeforeQuery() override;
    void AfterQuery(bool ARan, bool AHasRows) override;
    std::vector<TGridColumn> Columns() const override;
    QList<QPushButton*> CommandButtons() const override;

private:
    void ShowDefaultOrder();
    void CellClicked(const QModelIndex& AIndex);
    bool FDefaultOrder = false;
};

extern QPointer<TfrmBookOfPublished> frmBookOfPublished;

} // namespace tessaro
