#pragma once

#include "Dataset.h"

#include <QString>
#include <exception>
#include <memory>

namespace soci {
class session;
}

namespace tessaro {

/// The SQL console's connection of its own, opened from the configured database settings, so that
/// nothing typed reaches the pooled connections. Closing it rolls back anything left open. What it runs
/// is what the user typed: that is the console's job.
class TSqlConsoleConnection {
public:
    /// Opens the connection; raises when it cannot.
    TSqlConsoleConnection();
    ~TSqlConsoleConnection();
    TSqlConsoleConnection(const TSqlConsoleConnection&) = delete;
    TSqlConsoleConnection& operator=(const TSqlConsoleConnection&) = delete;

    /// Runs the text as one statement (reconnecting a lost connection first): the rows of a statement
    /// that gives columns, a dataset without columns for a command. Raises the server's failure.
    std::unique_ptr<Dataset> Run(const QString& ASql);

    /// The server's own words of a failure, without the statement the client library adds.
    static QString FailureText(const std::exception& AError);

private:
    std::unique_ptr<soci::session> FSession;
};

} // namespace tessaro
