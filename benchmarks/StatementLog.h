#pragma once

// The server's statement log of one benchmark database (log_statement = 'all'), read from server.log in
// the cluster folder TESSARO_PG_SOCKET: PostgreSQL runs every bound statement as a command of its own.
#include "Definition.h"
#include "TestDatabase.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"

#include <QFile>
#include <QUuid>
#include <cstdlib>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <string>

namespace tessaro::test {

inline std::string Env(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

/// Statements the server logged for the benchmark's database since the marker.
class StatementLog {
public:
    explicit StatementLog(std::string database) : m_database(std::move(database)) {}

    /// Logs a marker and returns it; counting starts after it.
    QString Mark() const {
        const QString marker = "bench-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        soci::session db(soci::postgresql, TestDatabase::connectionStringFor(m_database));
        db << ("select '" + marker.toStdString() + "'");
        return marker;
    }
    int CountSince(const QString& AMarker) const {
        QFile log(QString::fromStdString(Env("TESSARO_PG_SOCKET", "")) + "/server.log");
        if (!log.open(QIODevice::ReadOnly))
            return -1;
        const QList<QByteArray> lines = log.readAll().split('\n');
        int count = 0;
        bool counting = false;
        for (const QByteArray& line : lines) {
            if (line.contains(AMarker.toUtf8())) {
                counting = true;
                count = 0;
                continue;
            }
            if (counting && (line.contains("LOG:  statement:") || line.contains("LOG:  execute")))
                ++count;
        }
        return count;
    }

private:
    std::string m_database;
};

/// Points the connection globals at the benchmark's database and opens the pool.
inline void OpenLoggedPool(const std::string& ADatabase) {
    DataBaseEngine = "postgresql";
    ServerName = QString::fromStdString(Env("TESSARO_PG_HOST", "127.0.0.1"));
    ServerPort = QString::fromStdString(Env("TESSARO_PG_PORT", ""));
    UserName = QString::fromStdString(Env("TESSARO_PG_USER", "postgres"));
    DataBaseName = QString::fromStdString(ADatabase);
    LogInInfo.companyId = "AB12CD34";
    DataTable->SetDataBaseName("");
    DBConnManager = std::make_unique<TDBConnManager>();
}

} // namespace tessaro::test
