#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>

namespace tessaro::test {
namespace {

TEST(TestDatabase, GivesAFreshDatabaseThatKeepsWhatIsWritten) {
    ASSERT_TRUE(TestDatabase::available()) << "the test command must start the cluster";
    TestDatabase db;
    soci::session sql(soci::postgresql, db.connectionString());
    sql << "create table probe (id integer primary key, name citext not null)";
    sql << "insert into probe (id, name) values (1, 'Book'), (2, '书店')";

    std::string name;
    sql << "select name from probe where name = 'BOOK'", soci::into(name);
    EXPECT_EQ(name, "Book") << "citext compares without regard to case";

    int count = 0;
    sql << "select count(*) from probe", soci::into(count);
    EXPECT_EQ(count, 2);
    sql << "select name from probe where id = 2", soci::into(name);
    EXPECT_EQ(name, "书店");
}

TEST(TestDatabase, DropsItsDatabaseWhenDone) {
    std::string name;
    {
        TestDatabase db;
        name = db.name();
    }
    soci::session admin(soci::postgresql, TestDatabase::connectionStringFor("postgres"));
    int count = -1;
    admin << "select count(*) from pg_database where datname = :n", soci::use(name), soci::into(count);
    EXPECT_EQ(count, 0);
}

} // namespace
} // namespace tessaro::test
