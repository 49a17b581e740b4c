#pragma once

#include "TestDatabase.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <string>

namespace tessaro::test {

/// An outage of one test database as the program sees it: the server refuses new connections to it and
/// ends every session it has (the pool's too). End, or the destructor, lets connections in again.
class DatabaseOutage {
public:
    explicit DatabaseOutage(const TestDatabase& ADatabase) : m_name(ADatabase.name()) {
        Admin("alter database " + m_name + " with allow_connections false");
        // Waits until each server process is gone, so that the pool meets dead sessions.
        Admin("select count(pg_terminate_backend(pid, 10000)) from pg_stat_activity where datname = '" +
              m_name + "' and pid <> pg_backend_pid()");
    }
    ~DatabaseOutage() {
        try {
            End();
        } catch (const std::exception&) {
            // The database is dropped with force after the test.
        }
    }
    DatabaseOutage(const DatabaseOutage&) = delete;
    DatabaseOutage& operator=(const DatabaseOutage&) = delete;

    void End() {
        if (m_ended)
            return;
        m_ended = true;
        Admin("alter database " + m_name + " with allow_connections true");
    }

private:
    static void Admin(const std::string& ASql) {
        soci::session admin(soci::postgresql, TestDatabase::connectionStringFor("postgres"));
        long long ignored = 0;
        if (ASql.rfind("select", 0) == 0)
            admin << ASql, soci::into(ignored);
        else
            admin << ASql;
    }

    std::string m_name;
    bool m_ended = false;
};

} // namespace tessaro::test
