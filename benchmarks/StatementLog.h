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
        int count = 0;
        const bool read = EachLineSince(AMarker, [&count](const QByteArray& ALine) {
            if (ALine.contains("LOG:  statement:") || ALine.contains("LOG:  execute"))
                ++count;
        });
        return read ? count : -1;
    }

    /// The wire round trips the server logged since the marker, with RoundTripLogging on: each simple
    /// query (an empty ping included), each execution of a bound statement and each named prepare, which
    /// libpq sends on a round trip of its own.
    int RoundTripsSince(const QString& AMarker) const {
        int count = 0;
        const bool read = EachLineSince(AMarker, [&count](const QByteArray& ALine) {
            const qsizetype at = ALine.indexOf("LOG:  ");
            if (at < 0)
                return;
            QByteArray entry = ALine.mid(at + 6);
            if (entry.startsWith("duration: ")) {
                const qsizetype rest = entry.indexOf(" ms  ");
                if (rest < 0)
                    return; // the timing of a statement logged above
                entry = entry.mid(rest + 5);
                if (entry.startsWith("parse ") && !entry.startsWith("parse <unnamed>"))
                    ++count;
                else if (entry.startsWith("statement: "))
                    ++count; // a simple query log_statement leaves out, such as an empty ping
                return;
            }
            if (entry.startsWith("statement: ") || entry.startsWith("execute "))
                ++count;
        });
        return read ? count : -1;
    }

    /// Turns on what RoundTripsSince reads for the database's new sessions (on: every statement and
    /// every protocol step with its duration; off: back to the server's defaults).
    void RoundTripLogging(bool AOn) const {
        soci::session admin(soci::postgresql, TestDatabase::connectionStringFor("postgres"));
        if (AOn) {
            admin << ("alter database " + m_database + " set log_statement = 'all'");
            admin << ("alter database " + m_database + " set log_min_duration_statement = 0");
        } else {
            admin << ("alter database " + m_database + " reset log_statement");
            admin << ("alter database " + m_database + " reset log_min_duration_statement");
        }
    }

private:
    /// Hands each line of the server log after the last one that holds the marker to AEach, one line at a
    /// time: the log keeps the statements of every run on the cluster, so reading it whole would put its
    /// size into the peak memory of the benchmark that counts. False when the log cannot be read.
    template <typename TEach> bool EachLineSince(const QString& AMarker, TEach AEach) const {
        QFile log(QString::fromStdString(Env("TESSARO_PG_SOCKET", "")) + "/server.log");
        if (!log.open(QIODevice::ReadOnly))
            return false;
        const QByteArray marker = AMarker.toUtf8();
        qint64 after = -1;
        while (!log.atEnd())
            if (log.readLine().contains(marker))
                after = log.pos();
        if (after < 0 || !log.seek(after))
            return true;
        while (!log.atEnd()) {
            QByteArray line = log.readLine();
            if (line.endsWith('\n'))
                line.chop(1);
            AEach(line);
        }
        return true;
    }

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
