/*
 * Makes and drops a database of its own for a test and fills it with schemas and rows. The object
 * holds only the database name; each method that touches the database opens its own session and
 * closes it on return. The ERP schema has to be loaded before the sample data or the edition row,
 * which go into its tables. Failures surface as exceptions, except in the destructor.
 */
#include "TestDatabase.h"

#include "SqlScript.h"
#include "database/LocalSchemaProvider.h"
#include "database/PgSqlDialect.h"
#include "database/SqlRunner.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace tessaro::test {

namespace {

// A variable that is set but empty counts as unset, so an empty TESSARO_PG_PORT makes available()
// answer false.
std::string env(const char* name, const char* fallback = "") {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// The process id separates test programs running side by side, and the counter separates calls
// within one program even at the same tick. The name goes unquoted into SQL but as it stands into
// the connection text, so the prefix must be a plain lower-case identifier: PostgreSQL would
// create "T_1" as "t_1" and then not find "T_1".
std::string uniqueName(const std::string& prefix) {
    static std::atomic<int> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(ticks % 1000000) + "_" +
           std::to_string(counter++);
}

} // namespace

bool TestDatabase::available() {
    return !env("TESSARO_PG_PORT").empty();
}

std::string TestDatabase::connectionStringFor(const std::string& database) {
    if (!available())
        throw std::runtime_error("no test cluster: TESSARO_PG_PORT is not set (run scripts/test.sh)");
    return "host=" + env("TESSARO_PG_HOST", "127.0.0.1") + " port=" + env("TESSARO_PG_PORT") +
           " user=" + env("TESSARO_PG_USER", "postgres") + " dbname=" + database;
}

TestDatabase::TestDatabase(const std::string& prefix) : m_name(uniqueName(prefix)) {
    soci::session admin(soci::postgresql, connectionStringFor("postgres"));
    // Template0 accepts an encoding that differs from the cluster's default. PostgreSQL refuses
    // this statement inside a transaction, so none is opened.
    admin << "create database " + m_name + " encoding 'UTF8' template template0";
    // An extension belongs to one database, so it needs a session on the new one.
    soci::session db(soci::postgresql, connectionString());
    db << "create extension if not exists citext";
}

TestDatabase::~TestDatabase() {
    try {
        soci::session admin(soci::postgresql, connectionStringFor("postgres"));
        // The force option ends sessions that are still connected, which would otherwise block the
        // drop.
        admin << "drop database if exists " + m_name + " with (force)";
    } catch (const std::exception&) {
        // The cluster is thrown away after the run; a database left behind costs nothing.
    }
}

std::string TestDatabase::connectionString() const {
    return connectionStringFor(m_name);
}

void TestDatabase::createLocalSchema(LocalMode mode, const std::string& company) {
    soci::session db(soci::postgresql, connectionString());
    db << "set client_min_messages = warning"; // "already exists, skipping" on every re-run
    const PgSqlDialect dialect;
    const QString name = QString::fromStdString(company);
    const LocalSchemaProvider provider = mode == LocalMode::OwnSchema
                                             ? LocalSchemaProvider(dialect, name)
                                             : LocalSchemaProvider(dialect, kErpSchema, name + "_");
    provider.apply(makeSociRunner(db));
}

std::string TestDatabase::erpSqlDir() {
    return TESSARO_ERP_SQL_DIR;
}

void TestDatabase::loadErpSchema() {
    // Each file commits on its own, so if the procedures fail the tables are already in place.
    runSqlFile(erpSqlDir() + "/ErpSchema.sql");
    runSqlFile(erpSqlDir() + "/ErpProcedures.sql");
}

void TestDatabase::loadErpSampleData() {
    runSqlFile(erpSqlDir() + "/ErpSampleData.sql");
}

std::vector<std::string> TestDatabase::splitSqlStatements(std::istream& text) {
    return setup::SplitSqlStatements(text);
}

// The whole file is one transaction: if a statement throws, tx rolls back on the way out and
// nothing of the file remains. A statement that PostgreSQL bars from transactions cannot be used
// in such a file.
void TestDatabase::runSqlFile(const std::string& path) {
    const std::vector<std::string> statements = setup::ReadSqlFile(path);
    soci::session db(soci::postgresql, connectionString());
    soci::transaction tx(db);
    for (const auto& statement : statements)
        db << statement;
    tx.commit();
}

void TestDatabase::setErpEdition(const std::string& internalEdition, const std::string& editionNo) {
    soci::session db(soci::postgresql, connectionString());
    // Delete and insert commit together, so another session does not see db_edition empty in
    // between.
    soci::transaction tx(db);
    db << "delete from db_edition";
    db << "insert into db_edition (internal_edition, edition_no, issue_date) values (:i, :e, localtimestamp)",
        soci::use(internalEdition), soci::use(editionNo);
    tx.commit();
}

} // namespace tessaro::test
