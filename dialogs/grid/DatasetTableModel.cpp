#include "grid/DatasetTableModel.h"

namespace tessaro {

TDatasetTableModel::TDatasetTableModel(QObject* AParent) : QAbstractTableModel(AParent) {}

TDatasetTableModel::~TDatasetTableModel() {
    if (FDataset && FListener >= 0)
        FDataset->RemoveListener(FListener);
}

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

void TDatasetTableModel::SetColumns(std::vector<TGridColumn> AColumns) {
    beginResetModel();
    FColumns = std::move(AColumns);
    Rebind();
    endResetModel();
}

void TDatasetTableModel::Rebind() {
    FShown.clear();
    FFieldIndex.clear();
    FFieldType.clear();
    if (!FDataset)
        return;
    if (FColumns.empty()) {
        for (int i = 0; i < FDataset->FieldCount(); ++i) {
            TGridColumn column;
            column.FieldName = FDataset->Fields(i).FieldName();
            column.Caption = column.FieldName;
            FShown.push_back(column);
        }
    } else {
        FShown = FColumns;
    }
    for (const auto& column : FShown) {
        const int index = FDataset->FieldIndex(column.FieldName);
        FFieldIndex.push_back(index);
        FFieldType.push_back(index < 0         ? FieldType::String
                             : column.CheckBox ? FieldType::Boolean
                                               : FDataset->Fields(index).DataType());
    }
}

void TDatasetTableModel::OnDatasetEvent(DatasetEvent AEvent, int ARow) {
    switch (AEvent) {
    case DatasetEvent::LayoutChanged:
        beginResetModel();
        Rebind();
        endResetModel();
        break;
    case DatasetEvent::DataChanged:
        beginResetModel();
        endResetModel();
        break;
    case DatasetEvent::RecordChanged:
        if (ARow >= 0 && ARow < rowCount())
            emit dataChanged(index(ARow, 0), index(ARow, columnCount() - 1));
        break;
    case DatasetEvent::Scrolled:
        break;
    }
}

int TDatasetTableModel::FieldIndexOf(int AColumn) const {
    return AColumn >= 0 && AColumn < static_cast<int>(FFieldIndex.size()) ? FFieldIndex[AColumn] : -1;
}

int TDatasetTableModel::ColumnOfField(const QString& AFieldName) const {
    for (int c = 0; c < static_cast<int>(FShown.size()); ++c)
        if (FShown[c].FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int TDatasetTableModel::rowCount(const QModelIndex& AParent) const {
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
        if (field < 0 || isBoolean)
            return {};
        const QVariant value = FDataset->ValueAt(AIndex.row(), field);
        if (FShown[column].DateOnly && ARole == Qt::DisplayRole && !value.isNull())
            return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
        if (FShown[column].Currency && ARole == Qt::DisplayRole && !value.isNull())
            return QString::number(value.toDouble(), 'f', 2);
        if (FShown[column].Percent && ARole == Qt::DisplayRole)
            return value.isNull() || value.toString().isEmpty()
                       ? QVariant()
                       : QVariant(QString::number(value.toDouble() * 100) + u'%');
        return value;
    }
    case Qt::CheckStateRole:
        if (field < 0 || !isBoolean)
            return {};
        return FDataset->ValueAt(AIndex.row(), field).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(FShown[column].Currency ? Qt::AlignRight | Qt::AlignVCenter
                                                           : FShown[column].Alignment);
    default:
        return {};
    }
}

bool TDatasetTableModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
    if (!FDataset || !AIndex.isValid() || FShown[AIndex.column()].ReadOnly)
        return false;
    const int field = FFieldIndex[AIndex.column()];
    if (field < 0)
        return false;
    const bool isBoolean = FFieldType[AIndex.column()] == FieldType::Boolean;
    if ((isBoolean && ARole != Qt::CheckStateRole) || (!isBoolean && ARole != Qt::EditRole))
        return false;
    FDataset->SetRecNo(AIndex.row() + 1);
    FDataset->Edit();
    if (isBoolean)
        FDataset->Fields(field).SetAsBoolean(AValue.toInt() == Qt::Checked);
    else
        FDataset->Fields(field).SetValue(AValue);
    FDataset->Post();
    emit dataChanged(AIndex, AIndex);
    return true;
}

QVariant TDatasetTableModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    if (ARole != Qt::DisplayRole)
        return {};
    if (AOrientation == Qt::Vertical)
        return ASection + 1;
    return ASection >= 0 && ASection < static_cast<int>(FShown.size()) ? QVariant(FShown[ASection].Caption)
                                                                       : QVariant();
}

Qt::ItemFlags TDatasetTableModel::flags(const QModelIndex& AIndex) const {
    if (!AIndex.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!FShown[AIndex.column()].ReadOnly)
        result |=
            FFieldType[AIndex.column()] == FieldType::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return result;
}

void TDatasetTableModel::sort(int AColumn, Qt::SortOrder AOrder) {
    if (!FDataset || FieldIndexOf(AColumn) < 0)
        return;
    FDataset->Sort(FShown[AColumn].FieldName +
                   (AOrder == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString()));
}

} // namespace tessaro
