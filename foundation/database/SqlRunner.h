#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace soci {
class session;
}

namespace tessaro {

/// The seam through which schema work reaches a database: run a statement, or run a query and
/// get the first column of every row as text. Failures are exceptions.
struct SqlRunner {
    std::function<void(const QString& sql)> execute;
    std::function<QStringList(const QString& sql)> firstColumn;
};

/// A runner over an open SOCI session (any backend). The session must outlive the runner.
SqlRunner makeSociRunner(soci::session& session);

} // namespace tessaro
