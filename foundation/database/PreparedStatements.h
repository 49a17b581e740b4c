#pragma once

#include "Dataset.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>

namespace soci {
class session;
}
struct pg_result;

namespace tessaro {

using TSqlParams = QList<QVariant>;

/// The statements a PostgreSQL session has prepared, by their text. The server keeps them until the
/// session ends, so that a statement run once per document is parsed once and planned from its cached
/// plan. Nothing is ever deallocated: a session holds at most kMaxPrepared, and later texts run unnamed.
class TPreparedStatements {
public:
    static constexpr int kMaxPrepared = 256;

    /// Runs the query (":name" placeholders, values bound in order) as the session's prepared statement,
    /// preparing it on its first use; its rows as OpenDataSet reads them. A failure raises the backend's
    /// error, as an unnamed run would.
    std::unique_ptr<Dataset> Open(soci::session& ASession, const QString& ASql, const TSqlParams& AParams);
    /// Runs the query as Open does and reads a joined result of one head and its rows straight into two
    /// datasets (see SplitHeadAndRows), without a dataset of the whole result. False, both left alone, for
    /// an empty result.
    bool OpenSplit(soci::session& ASession, const QString& ASql, const TSqlParams& AParams,
                   const QString& AHeadEnd, std::unique_ptr<Dataset>& AHead, std::unique_ptr<Dataset>& ARows);
    /// Forgets every statement (the session was opened again).
    void Clear() { m_names.clear(); }
    int Count() const { return static_cast<int>(m_names.size()); }

    /// The query with its ":name" placeholders numbered "$1", "$2", ... in order, as the session's
    /// unnamed runs send it (casts "::" and assignments ":=" stay; nothing inside single quotes counts).
    static QByteArray Numbered(const QString& ASql, int* APlaceholders = nullptr);

private:
    /// The result of the run, prepared on its first use; the caller frees it.
    ::pg_result* Run(soci::session& ASession, const QString& ASql, const TSqlParams& AParams);

    QHash<QString, QByteArray> m_names;
    int m_next = 0;
};

/// Splits a joined result of one head and its rows: the columns up to and including the one named
/// AHeadEnd, of the first row, make AHead's one row; the columns after it but the last, of every row whose
/// last column is not null (a head without rows comes as one row with nulls there), make ARows. Column
/// names are those of the whole result. False, both left alone, when AAll has no row.
bool SplitHeadAndRows(Dataset& AAll, const QString& AHeadEnd, std::unique_ptr<Dataset>& AHead,
                      std::unique_ptr<Dataset>& ARows);

} // namespace tessaro
