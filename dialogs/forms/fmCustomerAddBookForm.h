#pragma once

#include "Dataset.h"
#include "forms/fmBaseForm.h"
#include "grid/QVGrid.h"

#include <QString>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace tessaro {

/// Base of the dialogs that work through downloaded lines whose platform books have no ERP book yet:
/// a grid of the platform book data with the selection check box bound to the line column IsTemp, the
/// add-all button (AddAllBook) and the close button. When an opener gives only lines, the base loads
/// their documents from the kind's downloaded-document table.
class TfrmCustomerAddBookForm : public TfrmBaseForm {
public:
    explicit TfrmCustomerAddBookForm(QWidget* AOwner = nullptr);
    ~TfrmCustomerAddBookForm() override;

    /// 0 order, 1 allot, 2 client return.
    int DocKind = 0;
    /// The documents and their lines (not owned); without documents the base loads them at show.
    Dataset* MasterData = nullptr;
    Dataset* DetailData = nullptr;
    /// The lines belong to one document.
    bool SingleDocument = false;

    void FormShow() override;
    /// The base's part of the add-all button: posts a pending edit of the lines, then AddAllBook.
    void btnAddAllClick();
    /// The work of the add-all button.
    virtual void AddAllBook() {}

    /// The documents of the lines, read from the kind's table by their keys, bound in batches.
    static std::unique_ptr<Dataset> LoadDocumentsOfLines(int ADocKind, Dataset& ALines);

    TQVGrid* cxgrdBook = nullptr;
    QLabel* lblHeading = nullptr;
    QWidget* pnlHint = nullptr;
    QPushButton* btnAddAll = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    /// The base columns (check box, title, ISBN, price, publisher, author); derived forms append theirs.
    virtual std::vector<TGridColumn> GridColumns() const;
    /// Binds the lines with GridColumns.
    void BindLines();

private:
    std::unique_ptr<Dataset> FOwnMaster;
};

} // namespace tessaro
