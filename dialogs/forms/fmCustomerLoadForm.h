#pragma once

#include "Dataset.h"
#include "Definition.h"
#include "forms/DeferredRefresh.h"
#include "forms/fmTableForm.h"
#include "grid/CellColorDelegate.h"
#include "grid/QVGrid.h"

#include <QColor>
#include <functional>
#include <map>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace tessaro {

/// Base of the lists of downloaded documents (orders, allots, client returns, handheld purchase
/// returns): search panel, list kind, paged list of the local tables, counters, the create, delete,
/// export and download buttons. Long work runs on a worker thread while the grid is detached from the
/// datasets; refresh requests that arrive meanwhile, or while a dialog holds the datasets, are served
/// once afterwards.
class TfrmCustomerLoadForm : public TfrmTableForm {
public:
    using TRowFilter = Dataset::FilterPredicate;
    /// Rows per page of the list.
    static constexpr int kPageSize = 20;

    TfrmCustomerLoadForm(QWidget* AOwner, const QVariant& AParam);
    ~TfrmCustomerLoadForm() override;

    /// The first show loads with a download; later loads are local.
    void FormShow() override;
    void FormClose() override;
    /// The search, download, delete and export pictures; each swaps to its focused picture under the mouse.
    void SetBtnImgByShow() override;

    // The slots the lists fill in; each override calls the inherited one first.
    virtual void SetBtnEnable();
    /// A matching picture of a row was clicked: ATag "1" books, "2" partner.
    virtual void DoGridImagClick(const QString& ATag, const QString& ADocId);
    /// Starts the background download of the kind.
    virtual void LoadDataByThread() {}
    /// Loads the page of ACondition; ALocalOnly false also downloads (AReply given: taken as the reply).
    virtual void DoGetData(bool ALocalOnly, TTableSearchCondition& ACondition, const QString& AReply);
    /// Reads the search panel into the condition (only while the list exists).
    virtual void DoSearchData();
    /// Opens the current document; 1 asks to create it, 2 marked it distributed (orders).
    virtual int DoMatchData() { return 0; }
    /// Creates ERP documents of the rows the filter leaves (ACurrentOnly: the opened document only).
    virtual bool CreateTable(const TRowFilter& AFilter, bool ACurrentOnly);
    /// Soft delete of the ticked documents.
    virtual bool DeleteTable();
    /// Fills BookData with the unmatched lines (codes 2, 3, 4) of the ticked documents; false for none.
    virtual bool ShowAddBook();
    /// The platform status of the listed documents arrived.
    virtual void RefreshTableStatus(const QString& AReply);
    /// Reloads the current page without a download.
    virtual void RefreshData();

    /// Reloads from the search panel, at page 1 unless AKeepPage; runs on a worker.
    void SearchData(bool ALocalOnly, const QString& AReply = {}, bool AKeepPage = false);
    void btnSearchClick();
    void btnLoadClick();
    void btnCreateBatchClick();
    void btnDeleteOrderClick();
    /// Opens the current document; a request to create it creates it alone.
    void MatchData();
    /// Ticks or clears every listed row.
    void CheckAll(bool AChecked);
    /// Shows the counters of the list: all listed and those ready to create (AShow false clears them).
    void SetDealValue(bool AShow);
    /// Recounts after rows left the list.
    void SetTableCount();

    /// Ticked, partner and books matched.
    static TRowFilter ReadyFilter();
    /// The row whose AField equals AValue (trimmed, any case), partner and books matched.
    static TRowFilter DocumentFilter(const QString& AField, const QString& AValue);
    /// Ticked rows.
    static TRowFilter TickedFilter();

    /// True while a worker owns the datasets or a dialog holds them.
    bool Busy() const { return FWorkers > 0 || FDialogs > 0; }
    /// Runs the job on a worker thread: the grid is detached, the buttons are off, the form cannot close;
    /// deferred refreshes run after. What the job raised is raised again.
    void RunWorker(const QString& ACaption, const std::function<void()>& AJob);
    /// While it lives a dialog or a run of several steps holds the datasets: refreshes wait and run
    /// once, queued, after the last scope ends.
    class TDialogScope {
    public:
        explicit TDialogScope(TfrmCustomerLoadForm& AForm);
        ~TDialogScope();
        TDialogScope(const TDialogScope&) = delete;
        TDialogScope& operator=(const TDialogScope&) = delete;

    private:
        TfrmCustomerLoadForm& FForm;
    };

    /// Binds the list to the grid with the columns and the display rules.
    void BindList();
    void UnbindList();
    /// The text and colour a column shows in place of its value.
    void SetColumnRule(const QString& AField, TCellColorDelegate::TText AText,
                       TCellColorDelegate::TRule AColor = {});
    /// The picture a column's cells show beside their text, and what a click on it does.
    void SetColumnPicture(const QString& AField, TCellColorDelegate::TPicture APicture,
                          TCellColorDelegate::TClick AClick);
    /// The list's value of the field at a grid row (0-based).
    QVariant ValueAt(int ARow, const QString& AField) const;
    /// Why the document at a grid row cannot be created (its refused values); empty when it can.
    QString DataErrorAt(int ARow) const;

    // What each list sets before FormShow.
    int DocKind = 0;
    QString MainTable;
    QString ItemTable;
    QString IdField;
    QString PartnerIdField;
    QString PartnerNameField;
    std::vector<TGridColumn> Columns;

    TTableSearchCondition FCondition;
    std::unique_ptr<Dataset> ListData;
    std::unique_ptr<Dataset> DetailData;
    std::unique_ptr<Dataset> LoadMainData;
    std::unique_ptr<Dataset> LoadDetailData;
    std::unique_ptr<Dataset> WorkData;
    /// The lines ShowAddBook gathered.
    std::unique_ptr<Dataset> BookData;

    QWidget* pnlSearch = nullptr;
    QLabel* cxlblBegin = nullptr;
    QLineEdit* cxdtBeginData = nullptr;
    QLineEdit* cxdtEndData = nullptr;
    QLabel* cxlbl1 = nullptr;
    QLineEdit* cxedtTableNo = nullptr;
    QLabel* cxlblPartner = nullptr;
    QLineEdit* cxedtPartner = nullptr;
    QPushButton* btnSearch = nullptr;
    /// The form's own search controls go here.
    QWidget* pnlSearchExtra = nullptr;
    QWidget* cxrdSearchType = nullptr;
    QButtonGroup* SearchTypeGroup = nullptr;
    QRadioButton* rbNew = nullptr;
    QRadioButton* rbDeleted = nullptr;
    QRadioButton* rbCreated = nullptr;
    QWidget* pnlButtons = nullptr;
    QCheckBox* cxchkAll = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnCreateBatch = nullptr;
    QPushButton* btnDeleteOrder = nullptr;
    QPushButton* btnOut = nullptr;
    /// The form's own buttons go here.
    QWidget* pnlButtonsExtra = nullptr;
    QLabel* lblCount = nullptr;
    QProgressBar* pbProgress = nullptr;
    TQVGrid* cxgrdModyData = nullptr;
    /// "笔单据，其中可生成": between the listed and the ready count.
    QString CountCaption = QStringLiteral("笔单据，其中可生成");
    /// Listed rows and those ready, as SetDealValue counted them.
    int ListedCount = 0;
    int ReadyCount = 0;
    /// The list kind (radio index): 0 new, 1 deleted, 2 created.
    int SearchType() const;
    void SetSearchType(int AType);

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    void closeEvent(QCloseEvent* AEvent) override;
    /// Runs the deferred refresh, once, when nothing holds the datasets any more.
    void RunDeferred();

private:
    int FWorkers = 0;
    int FDialogs = 0;
    bool FShown = false;
    bool FClosePending = false;
    TDeferredRefresh FDeferred;
    std::map<QString, TCellColorDelegate*> FRules;
    struct TRuleSpec {
        TCellColorDelegate::TText Text;
        TCellColorDelegate::TRule Color;
        TCellColorDelegate::TPicture Picture;
        TCellColorDelegate::TClick Click;
    };
    std::map<QString, TRuleSpec> FRuleSpecs;
    static bool IsStatusField(const QString& AField);
};

} // namespace tessaro
