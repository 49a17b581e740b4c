#pragma once

#include "Dataset.h"
#include "catalogue/UpBookListRules.h"
#include "forms/fmTableForm.h"
#include "grid/QVGrid.h"

#include <QPointer>
#include <QStringList>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tessaro {

/// "未发布图书": the books of the ERP catalogue with their publication state, 500 a page, and the
/// publishing of the selected ones (for a retail store: matching them with published books).
class TfrmNoMatchBook : public TfrmTableForm {
public:
    TfrmNoMatchBook(QWidget* AOwner, const QVariant& AParam);
    ~TfrmNoMatchBook() override;

    void FormShow() override;
    void FormDestroy() override;

    /// A new search: the boxes' condition, from page 1.
    void btnSearchClick();
    void btnPriorClick();
    void btnNextClick();
    void btnJumpClick();
    void chkSelectAllClick();
    virtual void btnUploadClick();
    /// The supplier look-up for the typed text.
    void SupplierTextChanged();
    /// Puts the supplier of the list row (0-based) into the box.
    void PickSupplier(int ARow);

    /// The boxes as the search reads them.
    TUpBookInputs Inputs() const;
    Dataset* Books() const { return FBooks.get(); }
    int PageCount() const { return FPageCount; }
    int CurrentPage() const { return FCurrentPage; }
    bool Uploading() const { return FUploading; }

    QLineEdit* edtISBN = nullptr;
    QComboBox* cbbBookType = nullptr;
    QLineEdit* edtCreateFrom = nullptr;
    QLineEdit* edtCreateTo = nullptr;
    QLineEdit* edtPublishFrom = nullptr;
    QLineEdit* edtPublishTo = nullptr;
    QLineEdit* edtBookName = nullptr;
    QLineEdit* edtPublisher = nullptr;
    QLineEdit* edtAuthor = nullptr;
    QLineEdit* edtSupplier = nullptr;
    QCheckBox* chkUnpublished = nullptr;
    QCheckBox* chkStock = nullptr;
    QPushButton* btnSearch = nullptr;
    QListWidget* lstSupplier = nullptr;
    TQVGrid* cxgrdBook = nullptr;
    QCheckBox* chkSelectAll = nullptr;
    QPushButton* btnUpload = nullptr;
    QPushButton* btnPriorPage = nullptr;
    QPushButton* btnNextPage = nullptr;
    QLineEdit* edtJump = nullptr;
    QPushButton* btnJump = nullptr;
    QLabel* lblPageCount = nullptr;
    QLabel* lblCurrPage = nullptr;
    QLabel* lblRecordCount = nullptr;

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    // What a sibling list over the same boxes and paging changes.
    virtual int PageSize() const { return TUpBookListRules::PageSize; }
    /// One page of the kept condition and the empty work dataset with the same columns.
    virtual void FetchPage(std::unique_ptr<Dataset>& ABooks, std::unique_ptr<Dataset>& AWork, int APage);
    /// The books the kept condition lists.
    virtual int FetchCount();
    /// The state column's text for a book with (true) or without a platform link.
    virtual QString StateText(bool ALinked) const;
    /// Binds the loaded page to the grid.
    virtual void BindGrid();
    /// Binds the page with these columns: the selection as the one editable check box, the price as
    /// money, the dates as dates; the author stays hidden.
    void BindColumns(std::vector<TGridColumn> AColumns);
    /// Runs after a page was loaded and shown.
    virtual void PageLoaded() {}

    /// Runs the kept condition on the page, framed by the main window's progress messages.
    void RunSearch(int APage);
    void LoadPage(int APage);
    virtual void SetCommandsEnabled(bool AEnabled);
    /// Uploads the books on a worker with every command off; true when all went up.
    bool RunUpload(Dataset& ASelected, QStringList& AConflicts, bool AIsB2C);
    void HideSupplierList();

    std::unique_ptr<Dataset> FBooks;
    std::unique_ptr<Dataset> FWork;
    std::unique_ptr<Dataset> FSuppliers;
    QString FCondition;
    QStringList FTypeIds;
    int FPageCount = 0;
    int FCurrentPage = 0;
    bool FUploading = false;
};

extern QPointer<TfrmNoMatchBook> frmNoMatchBook;

} // namespace tessaro
