/*
 * Checks the SQL building blocks: parsing quoted id lists, removing duplicates, dialect-specific
 * expressions and reads over long id lists. The plain tests compare generated text and lists,
 * while the database tests run the SQL and judge it by its results.
 */
#include "ErpSql.h"

#include "ErpHookFixture.h"
#include "TestData.h"
#include "database/MsSqlDialect.h"
#include "database/PgSqlDialect.h"

#include <gtest/gtest.h>

namespace tessaro::erp::test {
namespace {

// A blank list yields no ids, but '' yields one empty id. A doubled quote inside an id becomes a
// single one.
TEST(ErpSqlTest, QuotedIdListsParseIntoValues) {
    const struct {
        const char* text;
        QStringList ids;
    } cases[] = {
        {"", {}},
        {"  ", {}},
        {"'a'", {"a"}},
        {" 'a' , 'b'", {"a", "b"}},
        {"'O''Neil','x y'", {"O'Neil", "x y"}},
        {"''", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIdList(c.text, TIdListForm::Quoted), c.ids) << c.text;
    // One malformed piece rejects the whole list; the ids before it are not returned.
    for (const char* bad : {"a", "'a',", "'a' 'b'", "'a", "'a');drop table x;--", ",'a'"})
        EXPECT_THROW(ParseIdList(bad, TIdListForm::Quoted), std::invalid_argument) << bad;
}

TEST(ErpSqlTest, DistinctIdsIgnoreCaseAndKeepTheFirstOrder) {
    EXPECT_EQ(DistinctIds({"b", "A", "B", "a", "c"}), (QStringList{"b", "A", "c"}));
}

TEST(ErpSqlTest, ContainsPatternsEscapeTheWildcardsOnBothEngines) {
    const PgSqlDialect pg;
    const MsSqlDialect ms;
    // The escape character ! is itself doubled, and the quote is doubled for the SQL literal, so
    // the final !' becomes !!''.
    EXPECT_EQ(pg.likeContains("B.h_name", "5%_[x]!'"), "B.h_name LIKE '%5!%!_![x]!!''%' ESCAPE '!'");
    EXPECT_EQ(ms.likeContains("B.h_name", "上册"), "B.h_name LIKE N'%上册%' ESCAPE '!'");
    EXPECT_EQ(ms.gbkByteLength("A.h_name"), "datalength(cast(A.h_name as varchar(max)))");
}

// Needs its own suite name, as googletest doesn't allow TEST and TEST_F in one suite.
class ErpSqlDatabaseTest : public ErpHookFixture {};

TEST_F(ErpSqlDatabaseTest, GbkLengthCountsAChineseCharacterTwice) {
    const struct {
        const char* text;
        int bytes;
    } cases[] = {{"abc", 3}, {"红楼梦", 6}, {"A红1", 4}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Value(QStringLiteral("select %1").arg(CurrentSqlDialect().gbkByteLength(":t")),
                        TSqlParams{QString::fromUtf8(c.text)})
                      .toInt(),
                  c.bytes)
            << c.text;
}

TEST_F(ErpSqlDatabaseTest, ChunkedReadsBindEveryIdAndAppendTheChunks) {
    QStringList ids;
    // The 2502 ids exceed the 2100 parameters SQL Server takes per statement. The two matches come
    // last, so they are found only if the read reaches the final chunk.
    for (int i = 0; i < 2500; ++i)
        ids << QStringLiteral("N%1").arg(i);
    ids << "B0001"
        << "B0002";
    const auto rows =
        OpenByIdChunks("select h_id from db_product where h_id in (%IDS%) and h_exist = :e order by h_id",
                       ids, {}, TSqlParams{1});
    ASSERT_TRUE(rows);
    EXPECT_EQ(ColumnValues(*rows, "h_id"), (QStringList{"B0001", "B0002"}));
    // An empty list gives a null result, so callers must check before dereferencing.
    EXPECT_FALSE(OpenByIdChunks("select h_id from db_product where h_id in (%IDS%)", {}));
}

} // namespace
} // namespace tessaro::erp::test
