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
    /// Forgets every statement (the session was opened again).
    void Clear() { m_names.clear(); }
    int Count() const { return static_cast<int>(m_names.size()); }

    /// The query with its ":name" placeholders numbered "$1", "$2", ... in order, as the session's
    /// unnamed runs send it (casts "::" and assignments ":=" stay; nothing inside single quotes counts).
    static QByteArray Numbered(const QString& ASql, int* APlaceholders = nullptr);

private:
    QHash<QString, QByteArray> m_names;
    int m_next = 0;
};

} // namespace tessaro
