#pragma once

#include "catalogue/BookEditAcessUtils.h"
#include "catalogue/BookQueryRules.h"
#include "forms/fmTableForm.h"
#include "grid/DatasetTableModel.h"

#include <QTimer>
#include <array>
#include <memory>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

class TQVGrid;

/// The common body of the own-catalogue pages: condition boxes, the category cascade, the result grid
/// over a shared result set, blind paging and the selected ids. Pages hide what they do not use and
/// fill the search record their own way.
class TfrmComBookPage : public TfrmTableForm {
public:
    TfrmComBookPage(QWidget* AOwner, const QVariant& AParam);
    /// The grid lets go of the result set before the set goes.
    ~TfrmComBookPage() override;

    void FormShow() override;

    /// Runs the query of the current page; false when it did not run (refused dates, no answer).
    virtual bool Search();
    /// The search button: page 1, then the search.
    void btnSearchClick();
    void btnPriorPageClick();
    void btnNextPageClick();
    /// A category box's choice (level 0..2, item index).
    void CategoryChange(int ALevel, int AIndex);
    /// The ticked books' ids in row order; empty after the refusal "\r\n您没有选择任何图书！".
    QString SelectedIds();

    const std::shared_ptr<Dataset>& Books() const { return FBooks; }
    const TBlindPager& Pager() const { return FPager; }
    const TCategoryCascade& Categories() const { return FCascade; }
    /// The record of the last query as sent.
    const TBookQueryCondRecord& LastCondition() const { return FCondition; }
    /// The text the grid shows when the page is empty.
    QString EmptyText() const;
    /// A click on a row's book name at the screen position: the cover popup.
    void ShowBookPopup(int ARow, const QPoint& AScreenPos);
    /// Where the popup of a click at the screen position opens.
    QPoint PopupPosition(const QPoint& AScreenPos) const;
    /// Lays the recommend-type badges of the shown rows over their book names again.
    void LayBadges();

    /// A sort button's click: ascending, then descending, each from the first page.
    void SortClick(TBookSortKeys::TButton AButton);
    QString SortKey() const { return FSortKey; }
    QPushButton* SortButton(TBookSortKeys::TButton AButton) const { return FSortButtons[AButton]; }
    /// The picture a sort button shows.
    static TImgType PictureOf(const QPushButton* AButton);

    QWidget* pnlTop = nullptr;
    QWidget* grpDetail = nullptr;
    QLabel* lblMore = nullptr;
    QLineEdit* edtKeyWord = nullptr;
    QLineEdit* edtBookName = nullptr;
    QLineEdit* edtISBN = nullptr;
    QLineEdit* edtErpBookCode = nullptr;
    QLineEdit* edtPublisher = nullptr;
    QLineEdit* edtAuthor = nullptr;
    QLineEdit* edtPublishBegin = nullptr;
    QLineEdit* edtPublishEnd = nullptr;
    QLineEdit* edtCreateBegin = nullptr;
    QLineEdit* edtCreateEnd = nullptr;
    QLineEdit* edtPriceBegin = nullptr;
    QLineEdit* edtPriceEnd = nullptr;
    QComboBox* cxcbbBkFirstCategory = nullptr;
    QComboBox* cxcbbBkSecondCategory = nullptr;
    QComboBox* cxcbbBkThreeCategory = nullptr;
    QPushButton* btnSearch = nullptr;
    QHBoxLayout* SortRow = nullptr;
    TQVGrid* cxtvComBook = nullptr;
    QLabel* lblEmpty = nullptr;
    QWidget* pnlBottom = nullptr;
    QHBoxLayout* ButtonRow = nullptr;
    QPushButton* btnPriorPage = nullptr;
    QLabel* lblPageNo = nullptr;
    QPushButton* btnNextPage = nullptr;
    QTimer tmrData;

    /// Collapses or expands the detail conditions.
    void SetDetailCollapsed(bool ACollapsed);
    bool DetailCollapsed() const { return FCollapsed; }

protected:
    /// The data timer's one tick: the first category level.
    virtual void DataTimer();
    /// The boxes as typed (the keyword empty while it shows the placeholder).
    TBookQueryInputs Inputs() const;
    /// The record of this page's query for the current page.
    virtual TBookQueryCondRecord Condition() = 0;
    /// Refuses reversed date pairs with the page's texts; true when the search may run.
    virtual bool CheckDates();
    /// Before the query: the new empty result set is bound.
    virtual void BeforeQuery() {}
    /// After the query, with whether it ran and whether rows came back.
    virtual void AfterQuery(bool ARan, bool AHasRows) = 0;
    /// The grid's columns.
    virtual std::vector<TGridColumn> Columns() const = 0;
    /// The selection, name, ISBN, price and publisher columns the pages begin with.
    static std::vector<TGridColumn> LeadingColumns();
    /// The command buttons enabled with rows.
    virtual QList<QPushButton*> CommandButtons() const = 0;
    void SetCommandsEnabled(bool AEnabled);
    void SetEmptyText(const QString& AText);
    /// Adds a command button to the bottom row.
    QPushButton* AddCommand(const QString& ACaption, const QString& AName, std::function<void()> AClick);
    /// A labelled box in the detail conditions.
    QLineEdit* AddCondition(const QString& ACaption, const QString& AName, int ARow, int AColumn,
                            const QString& AAllowed);
    /// Asks, runs the call with the selected ids and reloads the page on success (after the success
    /// text, when there is one); the failure text otherwise.
    void RunConfirmedCommand(const QString& AQuestion, const std::function<bool(const QString&)>& ACall,
                             const QString& ASuccess, const QString& AFailure);
    /// The search button's picture, which carries its caption.
    void SetSearchPicture(TImgType AType);
    /// Hides a condition box with its caption.
    void HideCondition(QLineEdit* AEdit);
    void SetConditionCaption(QLineEdit* AEdit, const QString& ACaption);
    /// Hides the category filter; the page then loads no categories.
    void HideCategories();
    /// Shows the page number after a search that ran.
    void ShowPageNo();
    /// Lays the badges again after the grid scrolled.
    void RelayBadgesOnScroll();
    /// Adds the five sort buttons to the sort row, in their neutral pictures.
    void AddSortButtons();
    /// Shows the pictures of the key in force on the five sort buttons.
    void ShowSortKey(const QString& AKey);
    /// The search after a sort click: the first page.
    virtual void SortSearch();
    /// Refuses a future date in the box with the text and keeps the focus there.
    void WatchFutureDate(QLineEdit* AEdit, const QString& AMessage);
    /// Runs the search when Enter is pressed in the box (while the search button is enabled, when asked).
    void SearchOnEnter(QLineEdit* AEdit, bool AOnlyWhileEnabled);
    void FillCategoryBoxes();
    /// Replaces the result set and binds it to the grid.
    void BindBooks(std::shared_ptr<Dataset> ABooks);
    /// The date-pair texts of the two pairs.
    QString FPublishPairText;
    QString FCreatePairText;
    QGridLayout* DetailGrid = nullptr;
    std::shared_ptr<Dataset> FBooks;
    TBlindPager FPager;
    TCategoryCascade FCascade;
    TBookQueryCondRecord FCondition;
    std::array<QPushButton*, TBookSortKeys::sbCount> FSortButtons{};
    QString FSortKey;
    bool FCollapsed = false;
    bool FUsesCategories = true;
    bool FFillingCategories = false;
};

} // namespace tessaro
