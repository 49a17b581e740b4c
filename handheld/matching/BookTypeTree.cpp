/*
 * Reads a category table once into index-aligned id and name lists plus a hash from parent id to
 * row numbers, so children are found without touching the dataset again.
 */
#include "matching/BookTypeTree.h"

namespace tessaro {

void TBookTypeTree::Load(const Dataset& AData, const QString& AIdField, const QString& ANameField,
                         const QString& AParentField) {
    FIds.clear();
    FNames.clear();
    FChildren.clear();
    const int id = AData.FieldIndex(AIdField);
    const int name = AData.FieldIndex(ANameField);
    const int parent = AData.FieldIndex(AParentField);
    if (id < 0 || name < 0 || parent < 0)
        return;
    // Row numbers double as list indices, so each row must append to both lists.
    for (int row = 0; row < AData.RecordCount(); ++row) {
        FIds << AData.ValueAt(row, id).toString().trimmed();
        FNames << AData.ValueAt(row, name).toString();
        FChildren[AData.ValueAt(row, parent).toString().trimmed()] << row;
    }
}

QList<int> TBookTypeTree::Children(const QString& AParentId) const {
    return FChildren.value(AParentId.trimmed());
}

} // namespace tessaro
