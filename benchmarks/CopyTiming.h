#pragma once

#include "Dataset.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QStringList>
#include <libpq-fe.h>
#include <string>

namespace tessaro::test {

/// The rows' fields as COPY text: tab between fields, a line per row.
inline std::string CopyText(Dataset& ARows, const QStringList& AFields) {
    std::string rows;
    for (ARows.First(); !ARows.Eof(); ARows.Next()) {
        for (qsizetype c = 0; c < AFields.size(); ++c)
            rows += (c > 0 ? "\t" : "") + ARows.FieldByName(AFields[c]).AsString().toStdString();
        rows += '\n';
    }
    ARows.First();
    return rows;
}

/// Milliseconds of a COPY of the text into the table, emptied first, inside a transaction that is rolled
/// back: the floor a write of the same rows is held against.
inline double CopyMs(const TestDatabase& ADb, const QString& ATable, const QStringList& AColumns,
                     const std::string& ARows) {
    PGconn* pg = PQconnectdb(ADb.connectionString().c_str());
    PQclear(PQexec(pg, "BEGIN"));
    PQclear(PQexec(pg, ("DELETE FROM " + ATable).toStdString().c_str()));
    QElapsedTimer timer;
    timer.start();
    PQclear(
        PQexec(pg, ("COPY " + ATable + " (" + AColumns.join(", ") + ") FROM STDIN").toStdString().c_str()));
    PQputCopyData(pg, ARows.data(), static_cast<int>(ARows.size()));
    PQputCopyEnd(pg, nullptr);
    PQclear(PQgetResult(pg));
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    PQclear(PQexec(pg, "ROLLBACK"));
    PQfinish(pg);
    return ms;
}

} // namespace tessaro::test
