#pragma once

#include <istream>
#include <string>
#include <vector>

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
    /// Creates the ERP tables in the ERP schema "public" (the same database as the local schema), with the
    /// ERP's procedures and functions (schemas "dbo" and "tempdb" beside it).
    void loadErpSchema();
    /// Inserts the small sample ERP (books, publishers, categories, stock, partners, operators, stations,
    /// document history) and what the test procedures and functions answer.
    void loadErpSampleData();
    /// Runs a file of SQL statements, each ending with ";" at the end of a line.
    void runSqlFile(const std::string& path);
    /// The statements of such a text: a ";" inside a quoted text or a dollar-quoted body ends none.
    static std::vector<std::string> splitSqlStatements(std::istream& text);
    /// Replaces the rows of db_edition with one row of the internal edition and the edition number.
    void setErpEdition(const std::string& internalEdition, const std::string& editionNo);
    /// The folder of the ERP SQL files.
    static std::string erpSqlDir();
    /// The schema that holds the ERP tables and, in prefix mode, the local ones.
    static constexpr const char* kErpSchema = "public";

private:
    std::string m_name;
};

/// An ERP edition as stored in db_edition, and what the edition detection makes of it.
struct ErpEdition {
    const char* internalEdition;
    const char* editionNo;
    const char* versionSerial; // "" where the detection leaves the letter as it was
    bool lowVersion;
};

/// The editions the adapter tests run under.
namespace ErpEditions {
inline constexpr ErpEdition Low{"U.2.9", "2.9.9", "", true};
inline constexpr ErpEdition A{"A.3.1", "3.1.0", "A", false};
inline constexpr ErpEdition E{"E.5.0", "5.0.0", "E", false};
inline constexpr ErpEdition F{"F.5.0", "5.0.0", "F", false};
inline constexpr ErpEdition U{"U.8.0", "8.0", "U", false};
inline constexpr ErpEdition X{"X.8.0", "8.0", "X", false};
inline constexpr ErpEdition General{"B.3.1", "3.1.0", "9.6", false};
inline constexpr ErpEdition GeneralRecent{"B.6.0", "6.0.0", "9.6", false};
inline constexpr ErpEdition Ten{"B.10.0", "10.0", "9.6", false};
} // namespace ErpEditions

} // namespace tessaro::test
