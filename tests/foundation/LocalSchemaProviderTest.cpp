/*
 * Runs the set-up of the local tables against a PostgreSQL cluster, once with a schema of their
 * own and once with prefixed tables inside the ERP schema. Each parameterised test gets its own
 * TestDatabase with the set-up already done, changes it through session, usually calls
 * provider().apply(runner) and reads the outcome back. The runner is made from that same session,
 * so it sees each change at once. Tests of older databases drop indexes first, because the
 * duplicates they need could not be inserted otherwise. The last test joins ERP tables with local
 * tables of both modes in one database.
 */
#include "database/LocalSchemaProvider.h"

#include "TestDatabase.h"
#include "database/PgSqlDialect.h"
#include "database/SqlRunner.h"

#include <gtest/gtest.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

namespace tessaro {
namespace {

using test::TestDatabase;
using Mode = TestDatabase::LocalMode;

// Where the tables of one mode are found: the schema that holds them, and the text put before each
// bare table name, which is empty for a schema of its own.
struct Target {
    Mode mode;
    QString database, prefix;
};

// GoogleTest finds this overload through the namespace of Target and prints the parameter with it
// when a test fails.
void PrintTo(const Target& target, std::ostream* os) {
    *os << (target.mode == Mode::OwnSchema ? "own schema " : "prefix mode in ")
        << target.database.toStdString();
}

class LocalSchemaOnPostgreSql : public ::testing::TestWithParam<Target> {
protected:
    void SetUp() override {
        // A missing cluster fails the test instead of skipping it, so a wrongly started run cannot
        // pass unnoticed.
        ASSERT_TRUE(TestDatabase::available()) << "the test command must start the cluster";
        db = std::make_unique<TestDatabase>("tessaro_schema");
        // This already performs the whole set-up, so a test that wants something repaired has to
        // break it first.
        db->createLocalSchema(GetParam().mode);
        session = std::make_unique<soci::session>(soci::postgresql, db->connectionString());
        *session << "set client_min_messages = warning";
        runner = makeSociRunner(*session);
    }

    LocalSchemaProvider provider() const { return {dialect, GetParam().database, GetParam().prefix}; }
    std::string table(const QString& name) const { return provider().qualifiedName(name).toStdString(); }
    int count(const std::string& sql) {
        // No count can be -1, so a value that was never fetched cannot pass for an empty table.
        int n = -1;
        *session << sql, soci::into(n);
        return n;
    }
    // Every column of every local table, with its type, as the catalogue reports it.
    QStringList catalogue() {
        // Each column becomes one string of table, column, type and default. A null default would
        // turn the whole concatenation into null, hence the coalesce; the schema name is folded
        // because the catalogue stores unquoted names in lower case.
        return runner.firstColumn("SELECT table_name || '.' || column_name || ' ' || data_type || ' ' || "
                                  "coalesce(column_default, '') "
                                  "FROM information_schema.columns WHERE table_schema = '" +
                                  PgSqlDialect::folded(GetParam().database) + "' ORDER BY 1");
    }

    const PgSqlDialect dialect;
    // Members are destroyed in reverse order, so runner and session are gone before the database
    // they work on.
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<soci::session> session;
    SqlRunner runner;
};

TEST_P(LocalSchemaOnPostgreSql, CreatesEveryTableWithEveryColumn) {
    const auto p = provider();
    EXPECT_TRUE(p.isSetUp(runner));
    for (const auto& def : LocalSchema::tables()) {
        SCOPED_TRACE(def.name.toStdString());
        const QStringList present =
            runner.firstColumn(dialect.columnListQuery(p.database(), p.bareName(def.name)));
        // The loop below uses one index for both lists, so unequal sizes must end the test here.
        // Comparing by position also checks the order of the columns, not just their presence.
        ASSERT_EQ(present.size(), def.columns.size());
        for (qsizetype i = 0; i < present.size(); ++i)
            EXPECT_EQ(present[i], PgSqlDialect::folded(def.columns[i].name));
        // Nothing but the seeds has been written yet, so a table without seeds must be empty.
        EXPECT_EQ(count("select count(*) from " + table(def.name)), def.seeds.size());
    }
}

TEST_P(LocalSchemaOnPostgreSql, RunningTheSetUpAgainChangesNothing) {
    const QStringList before = catalogue();
    // On a complete database no statement may create a table or add a column. What remains are
    // index statements whose IF [NOT] EXISTS makes them harmless to repeat.
    for (const auto& statement : provider().tableStatements(runner))
        EXPECT_TRUE(statement.startsWith("CREATE INDEX IF NOT EXISTS") ||
                    statement.startsWith("CREATE UNIQUE INDEX IF NOT EXISTS") ||
                    statement.startsWith("DROP INDEX IF EXISTS"))
            << statement.toStdString();
    EXPECT_NO_THROW(provider().apply(runner));
    EXPECT_NO_THROW(db->createLocalSchema(GetParam().mode));
    EXPECT_EQ(catalogue(), before);
    // The catalogue comparison covers columns only; these two counts show that the seeds were not
    // inserted a second time.
    EXPECT_EQ(count("select count(*) from " + table("KX_CONTEXT_PARAM")), 20);
    EXPECT_EQ(count("select count(*) from " + table("KX_OtherSet")), 2);
}

TEST_P(LocalSchemaOnPostgreSql, AddsAMissingColumnAndKeepsTheRows) {
    *session << "insert into " + table("KX_RECEIVE_ORDER") + " (ORDER_ID, ORDER_NO) values ('O1', 'N1')";
    *session << "alter table " + table("KX_RECEIVE_ORDER") + " drop column Operator";
    *session << "drop table " + table("KX_Temp");
    // The database now lacks one column and one whole table, while KX_RECEIVE_ORDER still holds a
    // row that the repair must not lose.
    const QStringList statements = provider().tableStatements(runner);
    EXPECT_TRUE(
        statements.contains(dialect.addColumn(provider().database(), provider().bareName("KX_RECEIVE_ORDER"),
                                              *LocalSchema::find("KX_RECEIVE_ORDER")->column("Operator"))));

    provider().apply(runner);
    // The old row is still there and has null in the restored column; dropping and recreating the
    // table would have given 0.
    EXPECT_EQ(count("select count(*) from " + table("KX_RECEIVE_ORDER") +
                    " where Operator is null and ORDER_NO = 'N1'"),
              1);
    // The query would throw if the dropped table had not been created again.
    EXPECT_EQ(count("select count(*) from " + table("KX_Temp")), 0);
}

TEST_P(LocalSchemaOnPostgreSql, KeepsSeededRowsThatAlreadyHoldValues) {
    *session << "update " + table("KX_CONTEXT_PARAM") +
                    " set Param_Value = '2014-01-15 10:20:30' "
                    "where Param_Name = 'SEND_BOOK_HW'";
    *session << "delete from " + table("KX_OtherSet") + " where SetName = 'UpdateVersion'";
    // One seeded row now has another value and one is gone: the set-up must leave the first alone
    // and put back only the second.
    provider().apply(runner);
    // The name was written as SEND_BOOK_HW and is looked up as send_book_hw, so this also relies
    // on the column ignoring letter case.
    std::string value;
    *session << "select Param_Value from " + table("KX_CONTEXT_PARAM") + " where Param_Name = 'send_book_hw'",
        soci::into(value);
    EXPECT_EQ(value, "2014-01-15 10:20:30");
    *session << "select SetValue from " + table("KX_OtherSet") +
                    " where SetName = 'UpdateVersion' and Flag = 2",
        soci::into(value);
    EXPECT_EQ(value, "1.0.1");
    *session << "select SetValue from " + table("KX_OtherSet") + " where SetName = 'QVSetUp' and Flag = 1",
        soci::into(value);
    EXPECT_EQ(value.size(), 19u) << "yyyy-mm-dd HH:mm:ss, got " << value;
}

TEST_P(LocalSchemaOnPostgreSql, UniqueKeysRejectADuplicateOfAnUpsertKey) {
    // Each entry is inserted twice: the first insert has to succeed and the second, identical one
    // has to break the unique key. An entry must therefore not collide with a seeded row.
    const std::pair<std::string, std::string> duplicates[] = {
        {"KX_RECEIVE_ORDER", "(ORDER_ID) values ('A')"},
        {"KX_RECEIVE_ORDER_ITEM", "(ORDER_ID, ITEM_ID) values ('A', 'I1')"},
        {"KX_BookStock", "(BookID, StationID) values ('B', 'S')"},
        // A null part counts as equal, as on SQL Server.
        {"KX_CONTEXT_PARAM", "(Param_Name, Flag) values ('C001', null)"},
        {"KX_BOOK_MAPPING", "(LBOOK_ID, Company_ID) values ('B', null)"},
    };
    for (const auto& [name, values] : duplicates) {
        SCOPED_TRACE(name);
        *session << "insert into " + table(QString::fromStdString(name)) + " " + values;
        // No transaction is opened here, so the failed insert undoes only itself and the session
        // stays usable for the next entry.
        EXPECT_THROW(*session << "insert into " + table(QString::fromStdString(name)) + " " + values,
                     soci::soci_error);
    }
    // Different letter case is the same key, as under SQL Server's usual collation.
    EXPECT_THROW(*session << "insert into " + table("KX_RECEIVE_ORDER") + " (ORDER_ID) values ('a')",
                 soci::soci_error);
}

TEST_P(LocalSchemaOnPostgreSql, OneCartPerUserAndSupplierWhileDownloadsRepeatFreely) {
    // The column lists are kept apart from the values so that the statements below differ only in
    // the part under test.
    const std::string orders =
        "insert into " + table("KX_RECEIVE_ORDER") + " (ORDER_ID, State, Operator, NetClient_ID) ";
    const std::string lines = "insert into " + table("KX_RECEIVE_ORDER_ITEM") +
                              " (ORDER_ID, ITEM_ID, DetailState, RBookID, BOOK_ID) ";
    *session << orders + "values ('H1', 20000, 'u', 'S')";
    // State 20000 marks a cart, and H1 already is the one of user u and supplier S; a new ORDER_ID
    // does not help. The next line shows that 'U' and 's' count as the same pair.
    EXPECT_THROW(*session << orders + "values ('H2', 20000, 'u', 'S')", soci::soci_error);
    EXPECT_THROW(*session << orders + "values ('H2', 20000, 'U', 's')", soci::soci_error);
    // State 0 lies outside the filter of the index, so the same user and supplier may repeat; H5
    // below is a cart too, but for another supplier.
    EXPECT_NO_THROW(*session << orders + "values ('H3', 0, 'u', 'S')");
    EXPECT_NO_THROW(*session << orders + "values ('H4', 0, 'u', 'S')");
    EXPECT_NO_THROW(*session << orders + "values ('H5', 20000, 'u', 'S2')");
    // A line's state is in no index (the claim writes it on every line): the cart's lock keeps its
    // lines one per book, and the line key alone is unique.
    *session << lines + "values ('H1', 'I1', 20000, 'R1', 'B1')";
    EXPECT_NO_THROW(*session << lines + "values ('H1', 'I2', 20000, 'R1', 'B1')");
    // Only ORDER_ID and ITEM_ID match the line before; a different state and book do not make it a
    // new line.
    EXPECT_THROW(*session << lines + "values ('H1', 'I2', 0, 'R9', 'B9')", soci::soci_error);
    // The search runs over the index definitions, so it finds the column both as a key part and in
    // a filter.
    EXPECT_EQ(count("select count(*) from pg_indexes where schemaname = '" +
                    PgSqlDialect::folded(GetParam().database).toStdString() +
                    "' and indexdef ilike '%detailstate%'"),
              0);
}

TEST_P(LocalSchemaOnPostgreSql, SetUpDropsTheIndexOfTheCartLinesState) {
    // A database set up when the cart's lines had a unique index filtered on their state.
    const std::string schema = PgSqlDialect::folded(GetParam().database).toStdString();
    // The name is derived from the old index's definition, so it is the one that the set-up has to
    // look for. It is lower-cased because the index is created unquoted and pg_indexes reports the
    // folded name.
    const std::string name =
        SqlDialect::indexName(provider().bareName("KX_RECEIVE_ORDER_ITEM"),
                              {{"ORDER_ID", "RBookID", "BOOK_ID"}, true, "DetailState", 20000})
            .toLower()
            .toStdString();
    *session << "create unique index " + name + " on " + table("KX_RECEIVE_ORDER_ITEM") +
                    " (ORDER_ID, RBookID, BOOK_ID) where DetailState = 20000";
    const std::string present =
        "select count(*) from pg_indexes where schemaname = '" + schema + "' and indexname = '" + name + "'";
    // Without this check a misspelt name would make the zero counts below pass without proving
    // anything.
    ASSERT_EQ(count(present), 1);
    provider().apply(runner);
    EXPECT_EQ(count(present), 0);
    provider().apply(runner); // and again, with nothing left to drop
    EXPECT_EQ(count(present), 0);
}

TEST_P(LocalSchemaOnPostgreSql, SetUpFoldsDuplicateCartsIntoTheFirst) {
    // A database from before the cart's unique indexes, holding two carts of one user and supplier.
    for (const char* name : {"KX_RECEIVE_ORDER", "KX_RECEIVE_ORDER_ITEM"})
        for (const IndexDef& index : LocalSchema::find(name)->indexes)
            if (!index.filterColumn.isEmpty())
                *session
                    << "drop index " + PgSqlDialect::folded(GetParam().database).toStdString() + "." +
                           SqlDialect::indexName(provider().bareName(name), index).toLower().toStdString();
    *session << "insert into " + table("KX_RECEIVE_ORDER") +
                    " (ORDER_ID, State, Operator, NetClient_ID) values ('H1', 20000, 'u', 'S'), "
                    "('H2', 20000, 'u', 'S'), ('H3', 20000, 'u', 'S'), ('D1', 0, 'u', 'S'), ('H9', 20000, "
                    "'v', 'S')";
    *session << "insert into " + table("KX_RECEIVE_ORDER_ITEM") +
                    " (ORDER_ID, ITEM_ID, DetailState, RBookID, BOOK_ID, ORDER_AMOUNT) values "
                    "('H2', 'I1', 20000, 'R1', 'B1', 5), ('H1', 'I2', 20000, 'R1', 'B1', 1), "
                    "('H2', 'I3', 20000, 'R2', 'B2', 2), ('H3', 'I4', 20000, 'R2', 'B2', 7), "
                    "('H3', 'I5', 20000, 'R3', null, 3), ('D1', 'I6', 0, 'R1', 'B1', 4), "
                    "('H9', 'I7', 20000, 'R1', 'B1', 8)";
    // H1, H2 and H3 are carts of the same user and supplier, so they become H1. D1 is no cart with
    // its state 0, and H9 belongs to user v; both must stay as they are. The second run shows that
    // a merged database is left unchanged.
    provider().apply(runner);
    provider().apply(runner);

    EXPECT_EQ(runner.firstColumn("select ORDER_ID from " + provider().qualifiedName("KX_RECEIVE_ORDER") +
                                 " order by ORDER_ID"),
              QStringList({"D1", "H1", "H9"}));
    // Amounts are not added up. For R1/B1 the line of H1 stays with 1, although the line of H2
    // with 5 was inserted earlier; for R2/B2 the line of H2 with 2 wins over that of H3 with 7. R3
    // occurs only in H3 and moves to H1 despite its null BOOK_ID.
    EXPECT_EQ(
        runner.firstColumn("select ORDER_ID || ':' || RBookID || '/' || coalesce(BOOK_ID, '-') || '=' || "
                           "cast(ORDER_AMOUNT as integer) from " +
                           provider().qualifiedName("KX_RECEIVE_ORDER_ITEM") + " order by 1"),
        QStringList({"D1:R1/B1=4", "H1:R1/B1=1", "H1:R2/B2=2", "H1:R3/-=3", "H9:R1/B1=8"}));
    // A fourth cart is refused, so the filtered index dropped above is back after the merge.
    EXPECT_THROW(*session << "insert into " + table("KX_RECEIVE_ORDER") +
                                 " (ORDER_ID, State, Operator, NetClient_ID) values ('H4', 20000, 'u', 'S')",
                 soci::soci_error);
}

// A key that is unique now, the rows an older database held under it, and what stays.
struct DuplicateCase {
    // Bare name from the schema, without database or prefix.
    const char* table;
    // At least two of the rows share the key. Some cases add a row under another key, or one with
    // null, to show that the merge leaves it alone.
    const char* rows;  ///< "(columns) values (...), (...)"
    const char* stays; ///< expression over the rows left, joined with "," in its order
    // The remaining rows as text, sorted by the expression itself and not by the order of
    // insertion.
    const char* expected;
};

// The entries follow the order of LocalSchema::tables(), one for each unique index without a
// filter, because the test compares the two lists position by position. In the first case 'O1' and
// 'o1' are one key: state 2 wins over state 1 although its date is the oldest, and O2 stays with
// its null state shown as "-". In KX_RECEIVE_ALLOT two rows share state 0, so the later date,
// 2024-01-05, decides; the row with a null state loses despite its still later date.
const DuplicateCase kDuplicateCases[] = {
    // Downloaded documents: the row with processing or a deletion on it, then the latest change.
    {"KX_RECEIVE_ORDER",
     "(ORDER_ID, State, UpdateDateTime) values ('O1', 0, '2024-01-02'), ('O1', 2, '2024-01-01'), "
     "('o1', 1, '2024-01-03'), ('O2', null, null)",
     "ORDER_ID || ':' || coalesce(State::text, '-')", "O1:2,O2:-"},
    {"KX_RECEIVE_ORDER_ITEM",
     "(ORDER_ID, ITEM_ID, DetailState) values ('O1', '1', 0), ('O1', '1', 2), ('O1', '2', null)",
     "ITEM_ID || ':' || coalesce(DetailState::text, '-')", "1:2,2:-"},
    {"KX_RECEIVE_ALLOT",
     "(ALLOT_ID, State, UpdateDateTime) values ('A1', 0, '2024-01-03'), ('A1', 0, '2024-01-05'), "
     "('A1', null, '2024-01-09')",
     "ALLOT_ID || ':' || cast(UpdateDateTime as date)", "A1:2024-01-05"},
    {"KX_RECEIVE_ALLOT_ITEM", "(ALLOT_ID, ALLOT_ITEM_ID, DetailState) values ('A1', '1', 1), ('A1', '1', 0)",
     "ALLOT_ITEM_ID || ':' || DetailState", "1:1"},
    {"KX_RECEIVE_REJECT", "(REJECT_ID, State) values ('R1', 1), ('R1', 0)", "REJECT_ID || ':' || State",
     "R1:1"},
    {"KX_RECEIVE_REJECT_ITEM", "(REJECT_ID, ITEM_ID, DetailState) values ('R1', '1', null), ('R1', '1', 2)",
     "ITEM_ID || ':' || DetailState", "1:2"},
    {"T_COMPANY", "(COMPANY_ID, COMPANY_NAME) values ('C1', 'a'), ('C1', 'a')", "COMPANY_ID", "C1"},
    // A high-water mark keeps its earliest value: what lies between is downloaded again and stored once.
    {"KX_CONTEXT_PARAM",
     "(Param_Name, Param_Value, Flag) values ('X_HW', '2024-05-01 10:00:00', 7), "
     "('X_HW', '2024-04-01 10:00:00', 7)",
     "Param_Value", "2024-04-01 10:00:00"},
    {"KX_OtherSet", "(SetName, SetValue, Flag) values ('S', 'a', 5), ('S', 'a', 5)", "SetValue", "a"},
    {"KX_StationInfo", "(UserName, StationCode) values ('u', '01'), ('U', '01')", "StationCode", "01"},
    {"KX_UpdateInfo", "(UpdateName, UpdateValue) values ('N', 1), ('N', 3)", "UpdateValue", "3"},
    // An upload mark keeps "sent": the platform accepted the document once.
    {"KX_PX", "(px_id, MarkFlag) values ('P', 0), ('P', 1), ('P', null)", "MarkFlag", "1"},
    {"KX_JH", "(jh_id, MarkFlag) values ('J', null), ('J', 1)", "MarkFlag", "1"},
    {"KX_Order", "(Order_ID, MarkFlag) values ('O', 1), ('O', 0)", "MarkFlag", "1"},
    // An order created twice keeps the link to its first ERP document.
    {"KX_ORDER_PXD", "(ORDER_ID, PXD_ID) values ('O1', 'XS02'), ('O1', 'XS01'), ('O1', 'XS01')", "PXD_ID",
     "XS01"},
    {"KX_BOOK_MAPPING",
     "(LBOOK_ID, RBOOK_ID, Company_ID, UpdateDateTime) values ('B', 'R1', null, '2024-01-01'), "
     "('B', 'R2', null, '2024-02-01'), ('B', 'R3', 'C', '2024-01-01')",
     "coalesce(Company_ID, '-') || ':' || RBOOK_ID", "-:R2,C:R3"},
    {"KX_BOOK_NOMAPPING", "(LCOM_ID, RCOM_ID) values ('L', 'R'), ('L', 'R')", "RCOM_ID", "R"},
    {"KX_StandBookISBN",
     "(BookID, ISBN, LastUpdateDateTime) values ('B', '1', '2024-01-01'), ('B', '2', '2024-03-01')", "ISBN",
     "2"},
    {"KX_BookStock",
     "(BookID, StationID, Amount, LastUpdateDateTime) values ('B', 'S', '5', '2024-01-01'), "
     "('B', 'S', '7', '2024-03-01')",
     "Amount", "7"},
    {"T_ConflictBook", "(LBookId, RBookId) values ('L', 'R'), ('L', 'R')", "RBookId", "R"},
    {"t_b2c_book_upload", "(LBOOK_ID, RBOOK_ID) values ('L', 'R'), ('L', 'R')", "RBOOK_ID", "R"},
    {"KX_CheckUpAccount",
     "(AccountID, AccountNo, UpdateDateTime) values ('A', '1', '2024-01-01'), ('A', '2', '2024-02-01')",
     "AccountNo", "2"},
    {"KX_CheckUpAccount_ITEM", "(ItemID, AccountID) values ('I', 'A'), ('I', 'A')", "AccountID", "A"},
    {"t_px_reject_plan", "(lbook_id, memo) values ('B', 'm'), ('B', 'm')", "memo", "m"},
    {"t_jh_reject_plan", "(supplier_id, lbook_id, memo) values ('S', 'B', 'm'), ('S', 'B', 'm')", "memo",
     "m"},
    {"kx_send_reject",
     "(reject_id, reject_no, update_time) values ('R', '1', '2024-01-01'), ('R', '2', '2024-02-01')",
     "reject_no", "2"},
    {"kx_send_reject_item", "(item_id, reject_id) values ('I', 'R'), ('I', 'R')", "reject_id", "R"},
    {"kx_send_reject_pkg", "(pkg_id, reject_id) values ('P', 'R'), ('P', 'R')", "reject_id", "R"},
    {"kx_send_reject_pkg_item", "(item_id, pkg_id) values ('I', 'P'), ('I', 'P')", "pkg_id", "P"},
    {"kx_pda_user", "(user_id, user_name) values ('U', 'n'), ('U', 'n')", "user_name", "n"},
};

TEST_P(LocalSchemaOnPostgreSql, SetUpKeepsOneRowOfEveryKeyAnOlderDatabaseHeldTwice) {
    // A database from before the unique keys (the cart's filtered ones have their own merge).
    QStringList keyed;
    for (const auto& def : LocalSchema::tables())
        for (const IndexDef& index : def.indexes)
            if (index.unique && index.filterColumn.isEmpty()) {
                // The name is added once per index, so a table with two such keys would need two
                // cases.
                keyed << def.name;
                *session << "drop index " + PgSqlDialect::folded(GetParam().database).toStdString() + "." +
                                SqlDialect::indexName(provider().bareName(def.name), index)
                                    .toLower()
                                    .toStdString();
            }
    QStringList covered;
    for (const DuplicateCase& c : kDuplicateCases) {
        covered << c.table;
        *session << "insert into " + table(c.table) + " " + c.rows;
    }
    // List equality takes order and repetition into account; a new unique key without a case fails
    // here.
    EXPECT_EQ(covered, keyed) << "every unique key has its case";

    // The first run has to merge the rows before it can build the unique indexes over them; the
    // second must find nothing more to change.
    provider().apply(runner);
    provider().apply(runner);
    for (const DuplicateCase& c : kDuplicateCases) {
        SCOPED_TRACE(c.table);
        // These two tables also hold seeded rows, which would otherwise show up in the joined
        // text.
        const std::string where = std::string(c.table) == "KX_CONTEXT_PARAM" ? " where Param_Name = 'X_HW'"
                                  : std::string(c.table) == "KX_OtherSet"    ? " where SetName = 'S'"
                                                                             : "";
        std::string stays;
        // string_agg needs text, while some expressions are plain integer columns such as
        // MarkFlag. The parentheses matter because :: binds tighter than ||, so without them only
        // the last operand would be cast.
        const std::string expression = "(" + std::string(c.stays) + ")::text";
        *session << "select string_agg(" + expression + ", ',' order by " + expression + ") from " +
                        table(c.table) + where,
            soci::into(stays);
        EXPECT_EQ(stays, c.expected);
    }
    // The keys hold again.
    for (const DuplicateCase& c : kDuplicateCases) {
        SCOPED_TRACE(c.table);
        // The rows repeat a key among themselves, so the insert fails whichever row was kept. As
        // it is a single statement, none of its rows stay behind.
        EXPECT_THROW(*session << "insert into " + table(c.table) + " " + c.rows, soci::soci_error);
    }
}

// The forms in which the system's statements write and compare these columns.
TEST_P(LocalSchemaOnPostgreSql, AcceptsTheValuesTheSystemWrites) {
    const auto T = [&](const char* name) { return table(name); };
    // PostgreSQL reads a quoted literal as the type of its column, so '1' suits a number as well
    // as a text. It has no built-in comparison of a text column with a bare 1, so a column used as
    // in IsClient = 1 must be numeric, whereas one that is given '', such as confirm_discount,
    // must be text. A changed column type therefore shows up here as a failing statement.
    const std::string statements[] = {
        // The generic save quotes every value, writes '' for empty text and Null for an empty date.
        "insert into " + T("KX_RECEIVE_ORDER") +
            " (ORDER_ID, IsClient, IsBook, State, TOTAL_MY, CREATE_TIME, UpdateDateTime, is_export, "
            "postscript) "
            "values ('O1', '1', '0', '0', '12.5', '2014-01-15 10:20:30', Null, '', '图书下载用')",
        "update " + T("KX_RECEIVE_ORDER") + " set IsBook = 1, State = 2 where IsClient = 1 and IsBook = '0'",
        "update " + T("KX_RECEIVE_REJECT") + " set is_export = 1 where is_export = '0'",
        "insert into " + T("KX_RECEIVE_ORDER_ITEM") +
            " (ORDER_ID, ITEM_ID, confirm_discount, confirm_amount, DISCOUNT, PublishDate) "
            "values ('O1', 'I1', '', '0', '1.00', '2014-01-15 10:20:30')",
        "insert into " + T("KX_BOOK_MAPPING") +
            " (LBOOK_ID, RBOOK_ID, Company_ID, Flag) values ('B1', 'R1', '', '')",
        "update " + T("KX_CheckUpAccount") + " set State = 1 where State = '0'",
        "insert into " + T("kx_send_reject_pkg") +
            " (pkg_id, ship_status, reject_id, ship_datetime) "
            "values ('P1', '0', '', Null)",
        "update " + T("kx_send_reject_pkg") + " set ship_status = '1' where ship_status = 0",
        "select count(*) from " + T("kx_send_reject_pkg") + " where ship_status = 1 and reject_id = ''",
        "insert into " + T("kx_send_reject") + " (reject_id, total_status) values ('R1', '0')",
        "select count(*) from " + T("kx_send_reject") + " where total_status in (0, 1)",
        "insert into " + T("T_COMPANY_MAPPING") +
            " (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name) "
            "values ('P1', 'F001', '1', '')",
        "select count(*) from " + T("T_COMPANY_MAPPING") + " where COM_TYPE = 1 and IsUpSaleData is null",
        "insert into " + T("KX_OtherSet") + " (SetName, SetValue, Flag) values ('C1', '1', '20')",
    };
    for (const auto& sql : statements)
        EXPECT_NO_THROW(*session << sql) << sql;
}

TEST_P(LocalSchemaOnPostgreSql, FillsTheColumnsNoWriterSets) {
    *session << "insert into " + table("T_Error_LOG") + " (LOG_ID, MESSAGE) values ('SaveDataSet1', 'x')";
    *session << "insert into " + table("T_COMPANY_MAPPING") + " (RCOM_ID, COM_TYPE) values ('P1', 1)";
    // The insert named neither column, so both values can only come from the table's defaults.
    EXPECT_EQ(
        count("select count(*) from " + table("T_Error_LOG") + " where CREATE_TIME is not null and Flag = 0"),
        1);
    EXPECT_EQ(
        count("select count(*) from " + table("T_COMPANY_MAPPING") + " where UpdateDateTime is not null"), 1);
}

TEST_P(LocalSchemaOnPostgreSql, EnforcesStatedLengths) {
    // One character more than the column allows; substr(1) below drops the first and leaves 200,
    // which must fit.
    const std::string memo(201, 'x');
    EXPECT_THROW(*session << "insert into " + table("t_px_reject_plan") +
                                 " (lbook_id, memo) values ('B1', '" + memo + "')",
                 soci::soci_error);
    EXPECT_NO_THROW(*session << "insert into " + table("t_px_reject_plan") +
                                    " (lbook_id, memo) values ('B1', '" + memo.substr(1) + "')");
}

TEST_P(LocalSchemaOnPostgreSql, NoColumnNeedsQuotingInTheSystemsSql) {
    // Category R holds the reserved words and T those reserved except as function or type names;
    // neither can be used unquoted as a column name. The words are listed in lower case, so the
    // column names are lowered before the comparison.
    const QStringList reserved =
        runner.firstColumn("select word from pg_get_keywords() where catcode in ('R', 'T')");
    for (const auto& def : LocalSchema::tables())
        for (const auto& column : def.columns)
            EXPECT_FALSE(reserved.contains(column.name.toLower()))
                << def.name.toStdString() << "." << column.name.toStdString();
}

// SetUp passes only the mode to createLocalSchema, so the database and prefix given here must
// match the names it uses by default. With others the tests would look for tables that were never
// created.
INSTANTIATE_TEST_SUITE_P(Modes, LocalSchemaOnPostgreSql,
                         ::testing::Values(Target{Mode::OwnSchema, "ZCD34", ""},
                                           Target{Mode::Prefix, TestDatabase::kErpSchema, "ZCD34_"}),
                         [](const auto& info) {
                             // GoogleTest appends this to each test name and accepts only letters,
                             // digits and underscores, so the text of PrintTo would not do.
                             return info.param.mode == Mode::OwnSchema ? "OwnSchema" : "Prefix";
                         });

TEST(ErpTestSchema, JoinsAnErpTableWithALocalTableInOneStatement) {
    ASSERT_TRUE(TestDatabase::available());
    TestDatabase db("tessaro_erp");
    db.loadErpSchema();
    db.loadErpSampleData();
    // The two modes do not clash: one puts its tables into the schema zcd34, the other puts ZCD34_
    // before the names inside the ERP schema.
    db.createLocalSchema(Mode::OwnSchema);
    db.createLocalSchema(Mode::Prefix);
    soci::session sql(soci::postgresql, db.connectionString());
    sql << "insert into zcd34.KX_BOOK_MAPPING (LBOOK_ID, RBOOK_ID, Company_ID, Flag) values ('b0001', 'R9', "
           "'', '6')";
    sql << "insert into ZCD34_KX_StandBookISBN (BookID, ISBN) values ('B0002', '9787100124508')";

    std::string title, rbook;
    // KX_Temp is joined from the left, so a product without a row there is still returned; an
    // inner join would lose it.
    sql << "select p.h_name, m.RBOOK_ID from db_product p join zcd34.KX_BOOK_MAPPING m on m.LBOOK_ID = "
           "p.h_id "
           "left join zcd34.KX_Temp t on t.TempUniqueID = p.h_id where p.h_exist = 1",
        soci::into(title), soci::into(rbook);
    EXPECT_EQ(title, "红楼梦");
    EXPECT_EQ(rbook, "R9");

    int stocked = 0;
    sql << "select count(*) from db_product p join ZCD34_KX_StandBookISBN s on s.BookID = p.h_id "
           "join db_stocks_amount a on a.h_id = p.h_id",
        soci::into(stocked);
    // One row means that the ISBN entry matched a single product with a single stock row; a
    // further stock row would raise the count.
    EXPECT_EQ(stocked, 1);
}

} // namespace
} // namespace tessaro
