#pragma once

#include "Dataset.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace tessaro {

/// One bound column of a grid.
struct TGridColumn {
    QString FieldName;
    QString Caption;
    int Width = 80;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool ReadOnly = true;
    /// Money: two decimals, right-aligned.
    bool Currency = false;
    /// A fraction shown as a percentage (0.65 as "65%"); nothing for an empty value.
    bool Percent = false;
    /// An integer flag shown and edited as a check box, as Boolean fields are (non-zero is ticked).
    bool CheckBox = false;
    /// A date-time shown as its date, "yyyy-MM-dd".
    bool DateOnly = false;
};

/// A table model over a dataset (not owned). Boolean fields show as check boxes; a cell costs one
/// lookup. Editing posts through the dataset; sorting sorts the dataset.
class TDatasetTableModel : public QAbstractTableModel {
public:
    explicit TDatasetTableModel(QObject* AParent = nullptr);
    ~TDatasetTableModel() override;

    /// The dataset to show (it must outlive the model or be replaced first); nullptr shows nothing.
    /// Without bound columns every field is shown.
    void SetDataset(Dataset* ADataset);
    Dataset* GetDataset() const { return FDataset; }
    void SetColumns(std::vector<TGridColumn> AColumns);
    const std::vector<TGridColumn>& Columns() const { return FColumns; }
    /// The field index behind a model column, -1 when none.
    int FieldIndexOf(int AColumn) const;
    /// The model column bound to the field, -1 when none.
    int ColumnOfField(const QString& AFieldName) const;

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
    void sort(int AColumn, Qt::SortOrder AOrder = Qt::AscendingOrder) override;

private:
    void Rebind();
    void OnDatasetEvent(DatasetEvent AEvent, int ARow);

    Dataset* FDataset = nullptr;
    int FListener = -1;
    std::vector<TGridColumn> FColumns;
    std::vector<TGridColumn> FShown;
    std::vector<int> FFieldIndex;
    std::vector<FieldType> FFieldType;
};

} // namespace tessaro
