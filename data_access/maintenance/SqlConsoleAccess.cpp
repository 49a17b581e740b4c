/*
 * Runs typed SQL on a soci session that this object opens and owns, and returns each result as a
 * Dataset. A transaction begun in one Run stays open for the next.
 */
#include "maintenance/SqlConsoleAccess.h"

#include "database/DatasetFromSql.h"
#include "database/uDBUtils.h"

#include <soci/soci.h>

namespace tessaro {

TSqlConsoleConnection::TSqlConsoleConnection() : FSession(OpenSession(CurrentConnectionSettings().Values)) {}

TSqlConsoleConnection::~TSqlConsoleConnection() {
    // Caught here because an exception leaving a destructor would terminate the program.
    try {
        // A transaction the user began and left open ends with the console.
        FSession->rollback();
    } catch (const std::exception&) {
        // No transaction was open.
    }
}

std::unique_ptr<Dataset> TSqlConsoleConnection::Run(const QString& ASql) {
    // A reconnected session starts afresh: uncommitted work of the lost one is gone.
    if (!FSession->is_connected())
        FSession->reconnect();
    soci::row row;
    soci::statement statement(*FSession);
    statement.exchange(soci::into(row));
    statement.alloc();
    statement.prepare(ASql.toStdString(), soci::details::st_one_time_query);
    statement.define_and_bind();
    return DatasetFromStatement(statement, row);
}

QString TSqlConsoleConnection::FailureText(const std::exception& AError) {
    if (const auto* failure = dynamic_cast<const soci::soci_error*>(&AError))
        return QString::fromStdString(failure->get_error_message()).trimmed();
    return QString::fromUtf8(AError.what()).trimmed();
}

} // namespace tessaro
