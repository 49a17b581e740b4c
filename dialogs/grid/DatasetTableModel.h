#pragma once

#include "Dataset.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace tessaro {

/// What a grid column holds; the kind decides the editor, the alignment, the format and the narrowest
/// width of the column.
enum class TColumnKind {
    Text,
    /// The row's tick: always an editable check box (non-zero is ticked).
    Select,
    /// A yes/no value shown as a check box the user cannot change.
    Flag,
    /// Money: "￥" and two decimals with thousands separators, right-aligned.
    Money,
    /// A quantity or any other number, right-aligned.
    Number,
    /// A fraction shown as a percentage (0.65 as "65%"), right-aligned; nothing for an empty value.
    Percent,
    /// A date as "yyyy-MM-dd", whatever form the value has ("20261227", a date-time...).
    Date,
    /// A date and time as "yyyy-MM-dd HH:mm:ss".
    DateTime,
    /// A cell that shows a picture (drawn by the form's delegate) instead of its text.
    Picture,
    /// Clickable text in the link colour.
    Link,
    /// A button per row (the form places it); the width fits the button.
    Button,
};

/// One bound column of a grid, made by its kind: `TGridColumn::Money("PRICE", "定价")`.
class TGridColumn {
public:
    static TGridColumn Text(QString AFieldName, QString ACaption, int AWidth = 80);
    static TGridColumn Select(QString AFieldName, QString ACaption = {});
    static TGridColumn Flag(QString AFieldName, QString ACaption, int AWidth = 50);
    static TGridColumn Money(QString AFieldName, QString ACaption, int AWidth = 80);
    static TGridColumn Number(QString AFieldName, QString ACaption, int AWidth = 60);
    static TGridColumn Percent(QString AFieldName, QString ACaption, int AWidth = 60);
    static TGridColumn Date(QString AFieldName, QString ACaption, int AWidth = 90);
    static TGridColumn DateTime(QString AFieldName, QString ACaption, int AWidth = 140);
    static TGridColumn Picture(QString AFieldName, QString ACaption, int AWidth = 60);
    static TGridColumn Link(QString AFieldName, QString ACaption, int AWidth = 80);
    static TGridColumn Button(QString AFieldName, QString ACaption, int AWidth = 60);

    /// The user may change the value.
    TGridColumn Editable(bool AEditable = true) const;
    TGridColumn Centred() const;
    /// Money without the "￥" (amounts the user types).
    TGridColumn WithoutSign() const;
    /// Money with a negative amount's minus after the "￥" ("￥-3.00"), as the received lists' totals read.
    TGridColumn MinusAfterSign() const;
    /// Long text that wraps in rows grown to fit it, instead of widening the column.
    TGridColumn Wrapped() const;

    QString FieldName;
    QString Caption;
    TColumnKind Kind = TColumnKind::Text;
    /// The width asked for; the grid never makes a column narrower than its caption and values need.
    int Width = 80;
    bool ReadOnly = true;
    /// Money only: the "￥" before the amount.
    bool Sign = true;
    /// Money only: a negative amount reads "￥-3.00" rather than "-￥3.00".
    bool SignFirst = false;
    bool Centre = false;
    bool Wrap = false;

    bool IsCheckBox() const { return Kind == TColumnKind::Select || Kind == TColumnKind::Flag; }
    Qt::Alignment Alignment() const;
    /// The text a cell shows for the value; a null variant for none.
    QVariant Display(const QVariant& AValue) const;

private:
    TGridColumn(TColumnKind AKind, QString AFieldName, QString ACaption, int AWidth);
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
