#pragma once

#include <QString>
#include <QStringList>

namespace tessaro::erp::test {

/// Every position of a column-name record, in order.
template <class Record> QStringList Names(const Record& ARecord) {
    QStringList names;
    for (const QString& name : ARecord.Names)
        names << name;
    return names;
}

} // namespace tessaro::erp::test
