#pragma once

#include <string>

namespace tessaro::test {

/// A fresh, uniquely named database on the private test cluster, dropped when the object goes.
/// The cluster's location comes from TESSARO_PG_HOST, TESSARO_PG_PORT and TESSARO_PG_USER.
class TestDatabase {
public:
    explicit TestDatabase(const std::string& prefix = "tessaro_test");
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& name() const { return m_name; }
    /// libpq key=value text for this database.
    std::string connectionString() const;

    /// libpq key=value text for a database of the cluster.
    static std::string connectionStringFor(const std::string& database);
    /// False when the test environment names no cluster.
    static bool available();

private:
    std::string m_name;
};

} // namespace tessaro::test
