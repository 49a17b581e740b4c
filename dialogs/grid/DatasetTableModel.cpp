/*
 * Presents a Dataset as a Qt table whose columns are described by TGridColumn values. Rebind turns
 * the configured columns, or the dataset's own fields when there are none, into parallel lists of
 * columns, field indexes and field types, which the other methods read by column number. Changes
 * in the dataset arrive through a listener and become model signals; edits go the other way
 * through setData. The model holds the dataset without owning it, so the dataset must stay alive
 * until the model is destroyed or SetDataset has replaced it.
 */
#include "grid/DatasetTableModel.h"

#include "Clock.h"
#include "CommonFunction.h"
#include "text/DisplayText.h"

#include <QColor>

namespace tessaro {

TGridColumn::TGridColumn(TColumnKind AKind, QString AFieldName, QString ACaption, int AWidth)
    : FieldName(std::move(AFieldName)), Caption(std::move(ACaption)), Kind(AKind), Width(AWidth) {}

TGridColumn TGridColumn::Text(QString AFieldName, QString ACaption, int AWidth) {
    return {TColumnKind::Text, std::move(AFieldName), std::move(ACaption), AWidth};
}

// This is the one factory that clears ReadOnly, so its boxes can be ticked without a call to
// Editable.
TGridColumn TGridColumn::Select(QString AFieldName, QString ACaption) {
    TGridColumn column{TColumnKind::Select, std::move(AFieldName), std::move(ACaption), 30};
    column.ReadOnly = false;
    return column;
}

TGridColumn TGridColumn::Flag(QString AFieldName, QString ACaption, int AWidth) {
    return {TColumnKind::Flag, std::move(AFieldName), std::move(ACaption), AWidth};
}

TGridColumn TGridColumn::Money(QString AFieldName, QString ACaption, int AWidth) {
    return {TColumnKind::Money, std::move(AFieldName), std::move(ACaption), AWidth};
}

TGridColumn TGridColumn::Number(QString AFieldName, QString ACaption, int AWidth) {
    return {TColumnKind::Number, std::move(AFieldName), std::move(ACaption), AWidth};
}

TGridColumn TGridColumn::Percent(QString AFieldName, QString ACaption, int AWidth) {
    return {TColumnKind::Percent, std::move(AFieldName), std::move(ACaption), AWidth};
}

TGridColumn TGridColumn::Date(QString AFieldName, QString ACaption, int AWidth) {
    return {TColumnKind::Date, std::move(AFieldName), std::move(ACaption), AWidth};
}

TGridColumn TGridColumn::DateTime(QString AFieldName, QString ACaption, int AWidth) {
    return {TColumnKind::DateTime, std::move(AFieldName), std::move(ACaption), AWidth};
}

TGridColumn TGridColumn::Picture(QString AFieldName, QString ACaption, int AWidth) {
    return {TColumnKind::Picture, std::move(AFieldName), std::move(ACaption), AWidth};
}

TGridColumn TGridColumn::Link(QString AFieldName, QString ACaption, int AWidth) {
    return {TColumnKind::Link, std::move(AFieldName), std::move(ACaption), AWidth};
}

TGridColumn TGridColumn::Button(QString AFieldName, QString ACaption, int AWidth) {
    return {TColumnKind::Button, std::move(AFieldName), std::move(ACaption), AWidth};
}

// Like the modifiers below, this returns a changed copy and leaves the original alone, so calls
// can be chained, as in Editable(true).Centred().
TGridColumn TGridColumn::Editable(bool AEditable) const {
    TGridColumn column = *this;
    column.ReadOnly = !AEditable;
    return column;
}

TGridColumn TGridColumn::Centred() const {
    TGridColumn column = *this;
    column.Centre = true;
    return column;
}

// Sign matters only to Money columns, where Display tests it before SignFirst; without the sign,
// MinusAfterSign has no effect.
TGridColumn TGridColumn::WithoutSign() const {
    TGridColumn column = *this;
    column.Sign = false;
    return column;
}

TGridColumn TGridColumn::MinusAfterSign() const {
    TGridColumn column = *this;
    column.SignFirst = true;
    return column;
}

TGridColumn TGridColumn::Wrapped() const {
    TGridColumn column = *this;
    column.Wrap = true;
    return column;
}

// Centre is honoured only by the kinds that reach the default branch. Money, numbers and
// percentages stay on the right even after Centred().
Qt::Alignment TGridColumn::Alignment() const {
    switch (Kind) {
    case TColumnKind::Select:
    case TColumnKind::Flag:
    case TColumnKind::Picture:
    case TColumnKind::Button:
        return Qt::AlignCenter;
    case TColumnKind::Money:
    case TColumnKind::Number:
    case TColumnKind::Percent:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Centre ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QVariant TGridColumn::Display(const QVariant& AValue) const {
    // A null value gives an invalid variant, so the cell stays blank instead of showing a zero.
    if (AValue.isNull())
        return {};
    switch (Kind) {
    case TColumnKind::Money: {
        const QString text = DisplayMoney(AValue, !Sign       ? TMoneyForm::Plain
                                                  : SignFirst ? TMoneyForm::YuanThenMinus
                                                              : TMoneyForm::Yuan);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    // The field holds a fraction: 0.85 shows as 85%. QString::number keeps six significant digits,
    // so 0.1234567 shows as 12.3457%.
    case TColumnKind::Percent:
        return AValue.toString().isEmpty() ? QVariant()
                                           : QVariant(QString::number(AValue.toDouble() * 100) + u'%');
    case TColumnKind::Date:
    case TColumnKind::DateTime: {
        const QString text = Kind == TColumnKind::Date ? DisplayDate(AValue) : DisplayDateTime(AValue);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    // The cell gets no text, so a picture rule of TCellColorDelegate centres its picture, unless a
    // text rule adds some.
    case TColumnKind::Picture:
        return {};
    default:
        return AValue;
    }
}

TDatasetTableModel::TDatasetTableModel(QObject* AParent) : QAbstractTableModel(AParent) {}

// The listener captures this object, so it must be removed before the model goes, or the dataset
// would call into freed memory.
TDatasetTableModel::~TDatasetTableModel() {
    if (FDataset && FListener >= 0)
        FDataset->RemoveListener(FListener);
}

// The old listener is removed while FDataset still points to the dataset that issued its number. A
// listener of -1 means none is registered, and a null dataset leaves an empty table.
void TDatasetTableModel::SetDataset(Dataset* ADataset) {
    beginResetModel();
    if (FDataset && FListener >= 0)
        FDataset->RemoveListener(FListener);
    FDataset = ADataset;
    FListener =
        FDataset ? FDataset->AddListener([this](DatasetEvent e, int row) { OnDatasetEvent(e, row); }) : -1;
    Rebind();
    endResetModel();
}

// An empty list is a valid choice: it makes Rebind show every field of the dataset under its own
// name.
void TDatasetTableModel::SetColumns(std::vector<TGridColumn> AColumns) {
    beginResetModel();
    FColumns = std::move(AColumns);
    Rebind();
    endResetModel();
}

// Call this only between beginResetModel and endResetModel, since it can change the number of
// columns. The three lists must keep equal lengths, because data, setData and flags index them
// with the same column number. FColumns is left as configured, so the same columns can be bound
// again to another dataset or layout.
void TDatasetTableModel::Rebind() {
    FShown.clear();
    FFieldIndex.clear();
    FFieldType.clear();
    if (!FDataset)
        return;
    if (FColumns.empty()) {
        // A date field shows in the one date form rather than the locale's.
        for (int i = 0; i < FDataset->FieldCount(); ++i) {
            const QString name = FDataset->Fields(i).FieldName();
            const FieldType type = FDataset->Fields(i).DataType();
            FShown.push_back(type == FieldType::Date       ? TGridColumn::Date(name, name)
                             : type == FieldType::DateTime ? TGridColumn::DateTime(name, name)
                                                           : TGridColumn::Text(name, name));
        }
    } else {
        FShown = FColumns;
    }
    for (const auto& column : FShown) {
        const int index = FDataset->FieldIndex(column.FieldName);
        FFieldIndex.push_back(index);
        // A field the dataset lacks keeps its column and caption but has index -1, which leaves
        // its cells blank and refuses edits. That case is tested first because Fields needs a real
        // index. A check box column counts as Boolean whatever the field's own type, so a field
        // holding 0 and 1 can be ticked.
        FFieldType.push_back(index < 0             ? FieldType::String
                             : column.IsCheckBox() ? FieldType::Boolean
                                                   : FDataset->Fields(index).DataType());
    }
}

void TDatasetTableModel::OnDatasetEvent(DatasetEvent AEvent, int ARow) {
    switch (AEvent) {
    case DatasetEvent::LayoutChanged:
        // Field positions may have moved, so the stored indexes are looked up again. For
        // DataChanged the fields are the same and a plain reset is enough, though views lose their
        // selection and current cell in both cases.
        beginResetModel();
        Rebind();
        endResetModel();
        break;
    case DatasetEvent::DataChanged:
        beginResetModel();
        endResetModel();
        break;
    case DatasetEvent::RecordChanged:
        // Rows count from 0 here, and a row outside the present range is dropped.
        if (ARow >= 0 && ARow < rowCount())
            emit dataChanged(index(ARow, 0), index(ARow, columnCount() - 1));
        break;
    // Moving the dataset's cursor alters no cell, so the views are told nothing.
    case DatasetEvent::Scrolled:
        break;
    }
}

int TDatasetTableModel::FieldIndexOf(int AColumn) const {
    return AColumn >= 0 && AColumn < static_cast<int>(FFieldIndex.size()) ? FFieldIndex[AColumn] : -1;
}

// Case is ignored, and the first match wins when a field is shown in more than one column.
int TDatasetTableModel::ColumnOfField(const QString& AFieldName) const {
    for (int c = 0; c < static_cast<int>(FShown.size()); ++c)
        if (FShown[c].FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int TDatasetTableModel::rowCount(const QModelIndex& AParent) const {
    // Qt expects a flat table to report no children, hence 0 for any valid parent.
    return AParent.isValid() || !FDataset ? 0 : FDataset->RecordCount();
}

int TDatasetTableModel::columnCount(const QModelIndex& AParent) const {
    return AParent.isValid() ? 0 : static_cast<int>(FShown.size());
}

QVariant TDatasetTableModel::data(const QModelIndex& AIndex, int ARole) const {
    if (!FDataset || !AIndex.isValid())
        return {};
    const int column = AIndex.column();
    const int field = FFieldIndex[column];
    const bool isBoolean = FFieldType[column] == FieldType::Boolean;
    switch (ARole) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // Boolean columns give no text or edit value; their state goes out through CheckStateRole
        // only, so no "true" or "false" appears beside the box.
        if (field < 0 || isBoolean)
            return {};
        const QVariant value = FDataset->ValueAt(AIndex.row(), field);
        // The formatting applies to the display role alone. An editor gets the stored value, so a
        // Money cell is edited without its sign.
        const TColumnKind kind = FShown[column].Kind;
        // Text, numbers, links and buttons show their value as it is.
        if (ARole == Qt::DisplayRole && kind != TColumnKind::Text && kind != TColumnKind::Number &&
            kind != TColumnKind::Link && kind != TColumnKind::Button)
            return FShown[column].Display(value);
        // A date column edits in a date editor.
        if (FShown[column].Kind == TColumnKind::Date && !FShown[column].ReadOnly) {
            // Only the edit role gets this far for a date column. A value that cannot be read as a
            // date opens the editor at today.
            const QDateTime date = ReadDisplayDateTime(value);
            return date.isValid() ? QVariant(date.date()) : QVariant(Clock::Today());
        }
        return value;
    }
    case Qt::CheckStateRole:
        if (field < 0 || !isBoolean)
            return {};
        return FDataset->ValueAt(AIndex.row(), field).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(FShown[column].Alignment());
    case Qt::ForegroundRole:
        return FShown[column].Kind == TColumnKind::Link ? QVariant(QColor(Qt::blue)) : QVariant();
    default:
        return {};
    }
}

// Returns false without touching the dataset when the column is read-only, its field is missing or
// the role does not fit. Boolean columns accept only the check state and the others only the edit
// role, matching what flags offers.
bool TDatasetTableModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
    if (!FDataset || !AIndex.isValid() || FShown[AIndex.column()].ReadOnly)
        return false;
    const int field = FFieldIndex[AIndex.column()];
    if (field < 0)
        return false;
    const bool isBoolean = FFieldType[AIndex.column()] == FieldType::Boolean;
    if ((isBoolean && ARole != Qt::CheckStateRole) || (!isBoolean && ARole != Qt::EditRole))
        return false;
    // Record numbers start at 1 and model rows at 0, so row 4 is record 5. The cursor must be
    // moved before Edit, which works on the current record, and it is not moved back afterwards.
    FDataset->SetRecNo(AIndex.row() + 1);
    FDataset->Edit();
    // Only Qt::Checked, which is 2, ticks the field; a caller passing true would give 1 and store
    // false. A date typed into a text field is stored as year-month-day text, so it does not
    // depend on the locale.
    if (isBoolean)
        FDataset->Fields(field).SetAsBoolean(AValue.toInt() == Qt::Checked);
    else if (AValue.typeId() == QMetaType::QDate && IsTextType(FFieldType[AIndex.column()]))
        FDataset->Fields(field).SetValue(AValue.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    else
        FDataset->Fields(field).SetValue(AValue);
    FDataset->Post();
    emit dataChanged(AIndex, AIndex);
    return true;
}

QVariant TDatasetTableModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    if (ARole != Qt::DisplayRole)
        return {};
    // Rows are numbered from 1 by position, so the numbers stay in sequence after a sort.
    if (AOrientation == Qt::Vertical)
        return ASection + 1;
    return ASection >= 0 && ASection < static_cast<int>(FShown.size()) ? QVariant(FShown[ASection].Caption)
                                                                       : QVariant();
}

Qt::ItemFlags TDatasetTableModel::flags(const QModelIndex& AIndex) const {
    if (!AIndex.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Boolean columns become checkable but not editable, so a view opens no text editor over the
    // box.
    if (!FShown[AIndex.column()].ReadOnly)
        result |=
            FFieldType[AIndex.column()] == FieldType::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return result;
}

// The dataset does the sorting, by a string such as "Price DESC", or the bare field name for
// ascending. The model emits nothing here, so views learn of the new order only through a dataset
// event. Column -1, with which Qt asks for no sorting, and columns without a field are ignored.
void TDatasetTableModel::sort(int AColumn, Qt::SortOrder AOrder) {
    if (!FDataset || FieldIndexOf(AColumn) < 0)
        return;
    FDataset->Sort(FShown[AColumn].FieldName +
                   (AOrder == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString()));
}

} // namespace tessaro
