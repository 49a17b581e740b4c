/*
 * Checks that a TestDatabase can be written to and read while it lives and is gone once destroyed,
 * looking at it through separate soci sessions. Both tests need the running cluster.
 */
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

namespace tessaro::test {
namespace {

TEST(TestDatabase, GivesAFreshDatabaseThatKeepsWhatIsWritten) {
    ASSERT_TRUE(TestDatabase::available()) << "the test command must start the cluster";
    TestDatabase db;
    db.createLocalSchema();
    // Declared after db, so this session closes before db is destroyed.
    soci::session sql(soci::postgresql, db.connectionString());
    sql << "insert into zcd34.KX_StationInfo (UserName, StationCode, StationName) values ('Book', '01', "
           "'A'), "
           "('书店', '02', 'B')";

    std::string name;
    sql << "select UserName from zcd34.KX_StationInfo where UserName = 'BOOK'", soci::into(name);
    EXPECT_EQ(name, "Book") << "citext compares without regard to case";

    int count = 0;
    sql << "select count(*) from zcd34.KX_StationInfo", soci::into(count);
    EXPECT_EQ(count, 2);
    sql << "select UserName from zcd34.KX_StationInfo where StationCode = '02'", soci::into(name);
    EXPECT_EQ(name, "书店");
}

TEST(TestDatabase, DropsItsDatabaseWhenDone) {
    std::string name;
    {
        // The block ends the life of db before the check, and the name is copied out because it is
        // needed afterwards.
        TestDatabase db;
        name = db.name();
    }
    soci::session admin(soci::postgresql, TestDatabase::connectionStringFor("postgres"));
    // Starts at -1, so a result that was never filled in cannot pass as 0.
    int count = -1;
    admin << "select count(*) from pg_database where datname = :n", soci::use(name), soci::into(count);
    EXPECT_EQ(count, 0);
}

} // namespace
} // namespace tessaro::test
