#pragma once

#include "Dataset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace tessaro {

/// The categories (or sell types) as three lists read once from their dataset, without filtering it.
class TBookTypeTree {
public:
    void Load(const Dataset& AData, const QString& AIdField, const QString& ANameField,
              const QString& AParentField);

    int Count() const { return static_cast<int>(FIds.size()); }
    const QString& Id(int AIndex) const { return FIds.at(AIndex); }
    const QString& Name(int AIndex) const { return FNames.at(AIndex); }
    /// The entries whose parent is the id, in dataset order.
    QList<int> Children(const QString& AParentId) const;
    /// Whether some entry names the id as its parent.
    bool HasChildren(const QString& AId) const { return FChildren.contains(AId.trimmed()); }

private:
    QStringList FIds;
    QStringList FNames;
    QHash<QString, QList<int>> FChildren;
};

} // namespace tessaro
