#pragma once

#include "CommonSearchCondition.h"
#include "Dataset.h"
#include "forms/fmTableForm.h"
#include "grid/DatasetTableModel.h"

#include <QStringList>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tessaro {

class TQVGrid;

/// Base of the book search pages: a condition panel, up to three category levels, a result grid with
/// a select-all box and a paging bar with the total and a page jump. Derived pages fill the slots:
/// InitDataSet (the result set), DoGetComBookCatalog (a category level), CombinSearchCond (their
/// conditions) and DoSearch (the query).
class TfrmSearchTable : public TfrmTableForm {
public:
    static constexpr int kCategoryLevels = 3;
    static const QString kNoCategory; // "-请选择-"

    TfrmSearchTable(QWidget* AOwner, const QVariant& AParam);
    /// The grid lets go of the result set before the set goes.
    ~TfrmSearchTable() override;

    void FormCreate() override;
    void FormShow() override;

    /// A new search: page 1.
    void btnSearchClick();
    /// Jumps to the page in the jump box.
    void btnJumpClick();
    /// Sets the selection column of every row to the box's state.
    void chkSelectAllClick();
    /// The user's choice at a category level (0 is "-请选择-").
    void CategoryChange(int ALevel, int AIndex);
    /// Runs the search of a page; false when the query did not run.
    bool Search(int APage);

    TBookSearchCond& SearchCond() { return FSearchCond; }
    const TBookSearchCond& SearchCond() const { return FSearchCond; }
    Dataset* DataSet() const { return FDataSet.get(); }
    int PageSize() const { return FPageSize; }
    void SetPageSize(int APageSize) { FPageSize = APageSize > 0 ? APageSize : 1; }
    /// The category names a level lists (without "-请选择-").
    const QStringList& CategoryNames(int ALevel) const { return FCategoryNames[ALevel]; }
    const QStringList& CategoryCodes(int ALevel) const { return FCategoryCodes[ALevel]; }

    QWidget* pnlCondition = nullptr;
    QLabel* lblCondition = nullptr;
    QLineEdit* edtKeyWord = nullptr;
    QLineEdit* edtBookName = nullptr;
    QLineEdit* edtISBN = nullptr;
    QLineEdit* edtPublisher = nullptr;
    QLineEdit* edtAuthor = nullptr;
    QLineEdit* edtLocalCode = nullptr;
    QLineEdit* edtPublishBegin = nullptr;
    QLineEdit* edtPublishEnd = nullptr;
    QLineEdit* edtPriceBegin = nullptr;
    QLineEdit* edtPriceEnd = nullptr;
    QLineEdit* edtRecordBegin = nullptr;
    QLineEdit* edtRecordEnd = nullptr;
    std::array<QComboBox*, kCategoryLevels> cbbCategory{};
    QPushButton* btnSearch = nullptr;
    TQVGrid* cxgrdResult = nullptr;
    QWidget* pnlCommand = nullptr;
    QCheckBox* chkSelectAll = nullptr;
    /// Derived pages add their command buttons here, after the select-all box.
    QHBoxLayout* CommandRow = nullptr;
    QSpinBox* edtJump = nullptr;
    QPushButton* btnJump = nullptr;

protected:
    /// Creates the search condition; derived pages call it first, then create their result set.
    virtual void InitDataSet();
    /// Fills the names and codes of the category level under the condition's catalogue code.
    virtual void DoGetComBookCatalog(QStringList& ANames, QStringList& ACodes);
    /// Moves the page's boxes into the search condition.
    virtual void CombinSearchCond() {}
    /// Runs the query of the condition into the result set; false when it did not run.
    virtual bool DoSearch() { return false; }

    /// The selection column that select-all sets.
    QString SelectField = QStringLiteral("IsLoadDown");
    /// The result set the grid shows; derived pages create it in InitDataSet.
    std::unique_ptr<Dataset> FDataSet;
    /// Binds the result set to the grid with the columns (after a search, again).
    void BindGrid();
    std::vector<TGridColumn> GridColumns;
    /// Hides a condition box with its caption.
    void HideCondition(QLineEdit* AEdit);
    /// The keyword box's hint, which counts as an empty keyword.
    QString KeyWordHint() const;
    void SetKeyWordHint(const QString& AHint);
    /// The keyword as the condition takes it: empty while the box holds nothing but its hint.
    QString KeyWordText() const;

private:
    QLineEdit* AddCondition(QGridLayout* AGrid, const QString& ACaption, const char* AName, int ARow,
                            int AColumn);
    void LoadCategoryLevel(int ALevel);
    void ShowPaging();

    TBookSearchCond FSearchCond;
    int FPageSize = 20;
    int FPageNo = 1;
    std::array<QStringList, kCategoryLevels> FCategoryNames;
    std::array<QStringList, kCategoryLevels> FCategoryCodes;
    std::array<int, kCategoryLevels> FCategoryChosen{};
};

} // namespace tessaro
