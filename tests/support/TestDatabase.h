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

    /// Where the local tables go: schema "zcd34" of their own, or "ZCD34_" tables in the ERP schema.
    enum class LocalMode { OwnSchema, Prefix };
    /// Creates the full local schema, with its seeded rows, for the company database name `company`.
    void createLocalSchema(LocalMode mode = LocalMode::OwnSchema, const std::string& company = "ZCD34");
    /// Creates the ERP tables in the ERP schema "public" (the same database as the local schema).
    void loadErpSchema();
    /// Inserts the small sample ERP (books, publishers, categories, stock, partners, operators, stations).
    void loadErpSampleData();
    /// Runs a file of SQL statements, each ending with ";" at the end of a line.
    void runSqlFile(const std::string& path);
    /// The folder of the ERP SQL files.
    static std::string erpSqlDir();
    /// The schema that holds the ERP tables and, in prefix mode, the local ones.
    static constexpr const char* kErpSchema = "public";

private:
    std::string m_name;
};

} // namespace tessaro::test
