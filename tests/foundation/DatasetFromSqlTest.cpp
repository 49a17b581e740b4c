/*
 * Runs real queries against a PostgreSQL test database and checks the Dataset built from them:
 * field names, field types, values, nulls and the row the cursor stands on. Each test gets its own
 * TestDatabase and session with a freshly filled book table, one row full and one mostly null.
 * Results come either from a query text or from a prepared statement with bound variables.
 */
#include "database/DatasetFromSql.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <soci/postgresql/soci-postgresql.h>

using namespace tessaro;
using tessaro::test::TestDatabase;

class DatasetFromSql : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // with null pointers.
        ASSERT_TRUE(TestDatabase::available()) << "the test command must start the cluster";
        db = std::make_unique<TestDatabase>();
        sql = std::make_unique<soci::session>(soci::postgresql, db->connectionString());
        *sql << "create table book (id integer primary key, big bigint, price numeric(12,2), "
                "title citext, made timestamp, flag boolean)";
        *sql << "insert into book values (2, 9000000000, 12.50, '书名', '2024-02-29 13:14:15', true), "
                "(1, null, null, null, null, false)";
    }
    std::unique_ptr<TestDatabase> db;
    // Declared after db because members are destroyed in reverse order: the session has to go
    // before the TestDatabase it is connected to.
    std::unique_ptr<soci::session> sql;
};

TEST_F(DatasetFromSql, ColumnsTypesAndValuesAsRead) {
    // Descending order puts the full row, id 2, first and the row of nulls second.
    auto ds = DatasetFromQuery(*sql, "select id, big, price, title, made from book order by id desc");
    ASSERT_EQ(ds->FieldNames(), (QStringList{"id", "big", "price", "title", "made"}));
    EXPECT_EQ(ds->FieldByName("ID").DataType(), FieldType::Integer);
    EXPECT_EQ(ds->FieldByName("big").DataType(), FieldType::LargeInt);
    EXPECT_EQ(ds->FieldByName("price").DataType(), FieldType::Float);
    EXPECT_EQ(ds->FieldByName("title").DataType(), FieldType::String);
    EXPECT_EQ(ds->FieldByName("made").DataType(), FieldType::DateTime);
    ASSERT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->RecNo(), 1);
    // 9000000000 does not fit in 32 bits, so a value narrowed on the way would show here.
    EXPECT_EQ(ds->FieldByName("big").AsLargeInt(), 9000000000LL);
    EXPECT_DOUBLE_EQ(ds->FieldByName("price").AsFloat(), 12.5);
    EXPECT_EQ(ds->FieldByName("title").AsString(), "书名");
    EXPECT_EQ(ds->FieldByName("made").AsDateTime(), TDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)));
    EXPECT_EQ(ds->FieldByName("title").OldValue().toString(), "书名");
    ds->Next();
    for (const char* name : {"big", "price", "title", "made"})
        EXPECT_TRUE(ds->FieldByName(name).IsNull()) << name;
}

TEST_F(DatasetFromSql, BooleanColumnsReadAsTruth) {
    // Ascending order brings id 1 with false first, then id 2 with true.
    auto ds = DatasetFromQuery(*sql, "select flag from book order by id");
    EXPECT_FALSE(ds->FieldByName("flag").AsBoolean());
    ds->Next();
    EXPECT_TRUE(ds->FieldByName("flag").AsBoolean());
}

TEST_F(DatasetFromSql, EmptyResultStillGivesTheLayout) {
    auto ds = DatasetFromQuery(*sql, "select id, title from book where id < 0");
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_EQ(ds->FieldNames(), (QStringList{"id", "title"}));
    // The layout taken from an empty result must be good enough to add rows to, and the cursor
    // then stands on the new row.
    ds->AppendRecord({5, "new"});
    EXPECT_EQ(ds->FieldByName("title").AsString(), "new");
}

TEST_F(DatasetFromSql, BoundParametersAndRepeatedNames) {
    soci::row row;
    int wanted = 2;
    // SOCI binds wanted and row by reference, so both must outlive the statement. The query
    // returns two columns called id; the second becomes id_1, so that each can be found by name.
    soci::statement st = (sql->prepare << "select a.id, b.id, a.title from book a join book b on b.id = a.id "
                                          "where a.id = :id",
                          soci::use(wanted), soci::into(row));
    auto ds = DatasetFromStatement(st, row);
    EXPECT_EQ(ds->FieldNames(), (QStringList{"id", "id_1", "title"}));
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName("id_1").AsInteger(), 2);
}

TEST_F(DatasetFromSql, BadQueryRaises) {
    EXPECT_THROW(DatasetFromQuery(*sql, "select nope from book"), soci::soci_error);
}
