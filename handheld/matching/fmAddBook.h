#pragma once

#include "forms/fmCustomerAddBookForm.h"
#include "matching/BookMatchLists.h"
#include "uMsgUtils.h"

#include <QString>
#include <atomic>
#include <memory>

class QProgressBar;

namespace tessaro {

class TBookBatchRun;
class TBookBatchThread;
struct TReceiveKindColumns;

/// The batch run's line result, sent by its worker (wParam: the result's index).
inline constexpr unsigned WM_BOOK_BATCH_LINE = WM_APP + 901;
/// The batch run has ended (posted by its worker).
inline constexpr unsigned WM_BOOK_BATCH_DONE = WM_APP + 902;

/// Lists the downloaded lines whose platform books have no ERP book and works through them: books the
/// ERP lacks are added, books with one proposed ERP book are mapped to it, books with several similar
/// ERP books go to the single-book dialog one by one. Single lines can be edited and added, or matched
/// by hand; for one allot the supplier's green channel can be opened.
class TfrmAddBook : public TfrmCustomerAddBookForm {
public:
    explicit TfrmAddBook(QWidget* AOwner = nullptr);
    ~TfrmAddBook() override;

    /// Shared with the single-book dialogs it opens; live as long as the dialog.
    TBookMatchLists Lists;

    /// Lines added or matched.
    int AddedCount = 0;
    bool GreenChannelOpened = false;

    void FormShow() override;
    void SetFormColor() override;
    void FormClose() override;
    /// The batch run over the selected lines; it goes on in the background until WM_BOOK_BATCH_DONE.
    void AddAllBook() override;
    /// Whether a batch run is under way.
    bool BatchRunning() const;
    /// Whether the last run left no line in view.
    bool LastRunSucceeded() const { return FLastRunSucceeded; }

    /// "新增" of the line in the grid row: edit, store and add.
    void btnNewClick(int ARow);
    /// "匹配" of the line in the grid row: the single-book dialog.
    void btnMatchClick(int ARow);
    /// The category ("图书类别") and sell-type ("营业类别") pickers of the line in the grid row.
    void SelectBookType(int ARow);
    void SelectSellType(int ARow);
    void btnBookMatchGreenClick();

    QPushButton* btnBookMatchGreen = nullptr;
    QProgressBar* pbBatch = nullptr;

    /// The description of a code in the "建议" column.
    static QString CodeText(int ACode);

protected:
    std::vector<TGridColumn> GridColumns() const override;
    qintptr WndProc(const TWindowMessage& AMessage) override;

private:
    const TReceiveKindColumns& Kind() const;
    void SetActionsEnabled(bool AEnabled);
    void RunEnded();
    /// Positions the lines on the grid row; false when there is none.
    bool LineAt(int ARow);
    /// The document of the current line, located in the documents.
    bool LocateDocument();
    QString NetSupplierId() const;
    /// The add of the current line with the messages; true when added.
    bool DoAddBook(bool AShowSuccess);
    /// Gives every other open line of the platform book the decision, stores and counts each.
    void CheckSameBook(const QString& ANetBookId, const TDoneValue& AValue);
    /// Gives the current line and every other line of its ISBN the category or sell type, each stored.
    void SetLineType(const QStringList& AFields, const QVariantList& AValues);
    void GridClicked(const QModelIndex& AIndex);

    std::unique_ptr<TBookBatchRun> FRun;
    std::unique_ptr<TBookBatchThread> FThread;
    std::unique_ptr<Dataset> FBookTypes;
    std::unique_ptr<Dataset> FSellTypes;
    bool FLastRunSucceeded = false;
};

} // namespace tessaro
