#pragma once

#include "grid/DatasetTableModel.h"
#include "ui/uFormUIUtils.h"

#include <QHeaderView>
#include <QTableView>
#include <QWidget>
#include <map>
#include <memory>
#include <set>

namespace tessaro {

/// The row indicator: row numbers on alternating fills.
class TIndicatorHeader : public QHeaderView {
public:
    TIndicatorHeader(const TFormUI& AFormUI, QWidget* AParent);

protected:
    void paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const override;

private:
    const TFormUI& FFormUI;
};

/// Column headers in the common look.
class TColumnHeader : public QHeaderView {
public:
    TColumnHeader(const TFormUI& AFormUI, QWidget* AParent);

protected:
    void paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const override;

private:
    const TFormUI& FFormUI;
};

/// What a footer cell sums up over the rows the grid shows.
enum class TFooterSummary {
    /// The number of rows.
    Count,
    /// The column's values added up, shown in the column's format (money with "￥" and two places,
    /// other figures as whole numbers with thousands separators).
    Sum,
};

/// A data grid over a dataset in the common look, with an optional footer row (summaries under the
/// columns) and an optional detail level: a second view of a detail dataset filtered by the key of the
/// master's current row.
class TQVGrid : public QWidget {
public:
    explicit TQVGrid(QWidget* AParent = nullptr);
    ~TQVGrid() override;

    QTableView* View() const { return FView; }
    TDatasetTableModel& Model() const { return *FModel; }
    TFormUI& FormUI() const { return *FFormUI; }

    /// Binds the dataset with the columns (all fields when none), applies the look and spreads widths.
    void SetDataset(Dataset* ADataset, std::vector<TGridColumn> AColumns = {});

    void SetFooterVisible(bool AVisible);
    bool FooterVisible() const;
    /// The footer text under the field's column.
    void SetFooterText(const QString& AFieldName, const QString& AText);
    QString FooterText(const QString& AFieldName) const;
    QWidget* Footer() const { return FFooter; }
    /// A footer figure under the field's column that follows the rows: the caption, then the count or
    /// the sum ("合计：3", "1,250"). Shows the footer.
    void SetFooterSummary(const QString& AFieldName, TFooterSummary AKind, const QString& ACaption = {});
    void ClearFooterSummaries();
    /// The fields whose footer cell shows a figure that follows the rows.
    QStringList FooterSummaryFields() const;

    /// Shows the detail rows whose ADetailKey equals the master's AMasterKey below the master. While a
    /// detail is bound the master always has a current row when it has rows: the row of the same key
    /// after new rows (a refresh, a page, a sort), else the first; the detail follows it. A detail let go
    /// of (nullptr) is left unfiltered, so that work on it sees every line.
    void SetDetail(Dataset* ADetail, std::vector<TGridColumn> AColumns, const QString& AMasterKey,
                   const QString& ADetailKey);
    QTableView* DetailView() const { return FDetailView; }
    /// The dataset the detail level shows, nullptr when none is bound.
    Dataset* DetailDataset() const;
    const QString& MasterKeyField() const { return FMasterKey; }
    const QString& DetailKeyField() const { return FDetailKey; }
    /// Filters the detail by the master row (0-based; -1 shows none).
    void ShowDetailOf(int AMasterRow);

    /// Paints the rows ticked in the Boolean field in the selection colour whether or not the grid has
    /// the focus; the current row keeps its own look. ADetail for the detail level; an empty field
    /// turns it off.
    void SetTickedRowsSelected(const QString& AField = QStringLiteral("IsSelect"), bool ADetail = false);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void PrepareView(QTableView* AView, TDatasetTableModel* AModel, const std::vector<TGridColumn>& AColumns);
    /// The narrowest width of each column that shows its caption and its widest value.
    std::vector<int> Floors(QTableView* AView) const;
    /// After new rows: widens the columns their values no longer fit.
    void Refit(QTableView* AView);
    void ApplyTickedRows(QTableView* AView) const;
    /// Puts the master on the row of the remembered key, else on its first row, and shows its detail.
    void RestoreCurrentRow();
    /// The master's key value at the row; invalid when the row or the key field is missing.
    QVariant MasterKeyAt(int ARow) const;

    std::unique_ptr<TFormUI> FFormUI;
    QTableView* FView = nullptr;
    TDatasetTableModel* FModel = nullptr;
    QWidget* FFooter = nullptr;
    std::map<QString, QString> FFooterTexts;
    struct TSummary {
        TFooterSummary Kind = TFooterSummary::Count;
        QString Caption;
    };
    /// Keyed by the upper-case field name, as the footer texts.
    std::map<QString, TSummary> FSummaries;
    void UpdateSummaries();
    QTableView* FDetailView = nullptr;
    TDatasetTableModel* FDetailModel = nullptr;
    QString FMasterKey;
    QString FDetailKey;
    /// The master key of the last current row; it outlives the rows, so a reload finds the row again.
    QVariant FCurrentKey;
    /// Views bound before they were laid out: their widths are spread again once they show.
    std::set<const QObject*> FSpreadWhenShown;
    /// Set while a dataset is bound: the binding fits the columns once, after it.
    bool FBinding = false;
    QString FTickedField;
    QString FDetailTickedField;
};

} // namespace tessaro
