/*
 * Runs statements through TSqlConsoleConnection against a one-row table and checks the outcome
 * both from the console's own results and through the shared DBAccess handle. SetUp makes the
 * table anew for a test, so the first read can count on exactly one row named "one". The console
 * object's lifetime matters, since destroying it ends whatever transaction was left open.
 */
#include "maintenance/SqlConsoleAccess.h"

#include "LocalDBFixture.h"
#include "database/uDBUtils.h"

#include <stdexcept>

namespace tessaro::test {
namespace {

class SqlConsoleAccessTest : public LocalDBFixture {
protected:
    void SetUp() override {
        LocalDBFixture::SetUp();
        // A skip raised in the base SetUp returns only from that method, so this one must stop
        // before it touches the database.
        if (IsSkipped())
            return;
        Direct("CREATE TABLE zcd34.console_rows (id integer, name text)");
        Direct("INSERT INTO zcd34.console_rows VALUES (1, 'one')");
    }
    static QString name() {
        return DBAccess->OpenDataSet("SELECT name FROM zcd34.console_rows WHERE id = 1", TSqlParams{})
            ->Fields(0)
            .AsString();
    }
};

TEST_F(SqlConsoleAccessTest, QueriesGiveRowsCommandsNoColumnsAndAnOpenTransactionIsRolledBack) {
    {
        TSqlConsoleConnection console;
        const auto rows = console.Run("select id, name from zcd34.console_rows");
        ASSERT_EQ(rows->RecordCount(), 1);
        EXPECT_EQ(rows->FieldByName("name").AsString(), "one");
        EXPECT_EQ(console.Run("update zcd34.console_rows set name = 'uno'")->FieldCount(), 0);
        EXPECT_EQ(name(), "uno");
        // The closing brace destroys the console with this transaction still open, so "left open"
        // must vanish and the committed "uno" remain.
        console.Run("begin");
        console.Run("update zcd34.console_rows set name = 'left open'");
    }
    EXPECT_EQ(name(), "uno");
}

TEST_F(SqlConsoleAccessTest, AFailureGivesTheServersOwnWords) {
    TSqlConsoleConnection console;
    try {
        console.Run("select * from zcd34.no_such_table");
        // FAIL records the failure and returns without throwing, so the catch below doesn't
        // swallow it.
        FAIL() << "the statement ran";
    } catch (const std::exception& e) {
        const QString text = TSqlConsoleConnection::FailureText(e);
        EXPECT_TRUE(text.contains("no_such_table")) << text.toStdString();
        EXPECT_FALSE(text.contains("while preparing")) << text.toStdString();
    }
    EXPECT_EQ(TSqlConsoleConnection::FailureText(std::runtime_error(" plain ")), "plain");
    // The connection still serves after a failure.
    EXPECT_EQ(console.Run("select 1 as one")->FieldByName("one").AsInteger(), 1);
}

} // namespace
} // namespace tessaro::test
