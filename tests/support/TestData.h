#pragma once

#include "Dataset.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

namespace tessaro::test {

/// The text of a UTF-8 literal (test sources are UTF-8).
inline QString u(const char* AText) {
    return QString::fromUtf8(AText);
}

/// An empty dataset with these columns: text, unless ATypes gives a column another type.
inline std::unique_ptr<Dataset> MakeDataset(const QStringList& AColumns,
                                            const std::map<QString, FieldType>& ATypes = {}) {
    std::vector<FieldDef> layout;
    for (const QString& name : AColumns) {
        const auto typed = ATypes.find(name);
        layout.push_back({name, typed == ATypes.end() ? FieldType::String : typed->second, 0});
    }
    return std::make_unique<Dataset>(layout);
}

/// The text of one column in every row the filter lets through, in row order; the cursor ends on the
/// first row.
inline QStringList ColumnValues(Dataset& AData, const QString& AColumn) {
    QStringList values;
    for (AData.First(); !AData.Eof(); AData.Next())
        values << AData.FieldByName(AColumn).AsString();
    AData.First();
    return values;
}

} // namespace tessaro::test
