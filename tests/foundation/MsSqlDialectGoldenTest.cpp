// The SQL Server text of every part of the SQL Server dialect, each set in a statement as the program uses
// it, so that the T-SQL check of the test command parses it. No SQL Server runs here.
// To accept a change: TESSARO_UPDATE_GOLDEN=1 build/test/bin/CorvellTests
// --gtest_filter='MsSqlDialectGolden.*'
#include "GoldenFile.h"
#include "database/MsSqlDialect.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Sets one statement apart under a comment line that names the dialect methods it shows. GO ends a
// batch for the SQL Server tools, so each statement is parsed on its own and the same table name
// can be created again in a later block.
QString Block(const QString& ATitle, const QString& AStatement) {
    return "-- " + ATitle + "\n" + AStatement + "\nGO\n\n";
}

// All blocks are joined in a fixed order and compared as one text, so moving, renaming or adding a
// block changes the golden file as much as a change in the dialect does.
TEST(MsSqlDialectGolden, EveryPartMatchesTheGoldenFile) {
    const MsSqlDialect d;
    // One column for each kind used here, with and without a length or a default. The order
    // matters, because the addColumn block below takes columns[3], which is Price.
    const QList<ColumnDef> columns = {
        {"ORDER_ID", ColumnKind::Text, 100, true},
        {"Remark", ColumnKind::LongText},
        {"Amount", ColumnKind::Integer, 0, true, ColumnDefault::Zero},
        {"Price", ColumnKind::Number},
        {"UpdateDateTime", ColumnKind::DateTime, 0, false, ColumnDefault::Now},
        {"BillDate", ColumnKind::Date},
        {"IsSelect", ColumnKind::Flag, 0, true, ColumnDefault::Zero},
        {"ID", ColumnKind::Identity},
    };
    QString text;
    // The names are chosen for the characters that end a quoted text early. T-SQL doubles them:
    // Book]Name is written as [Book]]Name], and O'Neil as O''Neil inside its quotes.
    text +=
        Block("quoteIdentifier, quoteLiteral", "SELECT " + d.quoteIdentifier("Book]Name") +
                                                   " FROM T_X WHERE Name = " + d.quoteLiteral("O'Neil 书店"));
    text += Block("qualifiedTable", "SELECT 1 AS v FROM " + d.qualifiedTable("ZCD34", "KX_OtherSet"));
    // Each column gets a table of its own, with the full definition first and the bare type on a
    // second column, so that both methods are parsed where a type may stand.
    for (const ColumnDef& c : columns)
        text += Block("columnType, columnDefinition: " + c.name,
                      "CREATE TABLE T_X (" + d.columnDefinition(c) + ", Other " + d.columnType(c) + ")");
    // These methods return expressions, not statements, so they are placed in a SELECT, with
    // aliases to tell the results apart.
    text += Block("serverTimeText, serverNow, serverDate, newGuidText",
                  "SELECT " + d.serverTimeText() + " AS a, " + d.serverNow() + " AS b, " + d.serverDate() +
                      " AS c, " + d.newGuidText() + " AS e");
    text += Block("databaseExistsQuery", d.databaseExistsQuery("ZCD34"));
    text += Block("createDatabase", d.createDatabase("ZCD34"));
    text += Block("tableExistsQuery", d.tableExistsQuery("ZCD34", "KX_OtherSet"));
    text += Block("columnListQuery", d.columnListQuery("ZCD34", "KX_OtherSet"));
    text += Block("createTable", d.createTable("ZCD34", "KX_Sample", columns));
    text += Block("addColumn", d.addColumn("ZCD34", "KX_Sample", columns[3]));
    text += Block("createIndex", d.createIndex("ZCD34", "KX_Sample", IndexDef{{"ORDER_ID", "Amount"}}));
    // This index is unique and carries a filter on IsSelect with the value 1, unlike the plain one
    // before it.
    text += Block("createIndex: unique, filtered",
                  d.createIndex("ZCD34", "KX_Sample", IndexDef{{"ORDER_ID"}, true, "IsSelect", 1}));
    // No index name is passed to either call, so dropIndex gets the same definition that
    // createIndex was given above.
    text +=
        Block("dropIndex", d.dropIndex("ZCD34", "KX_Sample", IndexDef{{"ORDER_ID"}, true, "IsSelect", 1}));
    text += Block("serverTimeQuery", d.serverTimeQuery());
    text += Block("ownTableExistsQuery", d.ownTableExistsQuery("KX_OtherSet"));
    // The prefix is put directly before the table name. Two cases are needed, as the arguments
    // name either two different databases or the same one twice.
    text +=
        Block("tablePrefix: another database", "SELECT 1 AS v FROM " + d.tablePrefix("ZCD34", "ERP") + "T_X");
    text += Block("tablePrefix: the ERP's own", "SELECT 1 AS v FROM " + d.tablePrefix("ERP", "ERP") + "T_X");
    text +=
        Block("upsert", d.upsert("T_X", "Amount = :p2", "ORDER_ID, Amount", ":p1, :p2", "ORDER_ID = :p1"));
    // With an empty update part, an existing row has nothing to be changed to, and only the insert
    // for a missing key remains.
    text += Block("upsert: insert when missing", d.upsert("T_X", "", "ORDER_ID", ":p1", "ORDER_ID = :p1"));
    text += Block("deleteStatement", d.deleteStatement("T_X", "ORDER_ID = :p1"));
    text +=
        Block("selectTop", d.selectTop(5, "ORDER_ID, Amount FROM T_X WHERE Amount > :p1 ORDER BY ORDER_ID"));
    text +=
        Block("selectPage", d.selectPage("ORDER_ID, Amount FROM T_X WHERE Amount > :p1", "ORDER_ID", 40, 20));
    // Parameter numbers run on across the statements, from :p1 to :p3, because a batch is sent
    // with one common set of values.
    text += Block("batch", d.batch({"UPDATE T_X SET Amount = :p1 WHERE ORDER_ID = :p2",
                                    "DELETE FROM T_Y WHERE ORDER_ID = :p3", "SELECT 1 AS v"}));
    text += Block("procedureCall: by position", d.procedureCall("Up_GetMaxID", 3, {"MaxID", "Code"}));
    // The true beside code marks it as the in/out argument. The last argument of the call asks for
    // the return value, which the next block leaves out.
    text += Block("procedureCall: by name",
                  d.procedureCall("Up_CREATECustomCodeSerial", {{"receipts_class"}, {"code", true}}, true));
    text += Block("procedureCall: by name, no return value",
                  d.procedureCall("Up_CREATECustomCodeSerial", {{"receipts_class"}, {"code", true}}, false));
    text += Block("procedureCall: by name, an input after the in/out argument",
                  d.procedureCall("Up_CREATECustomCodeSerial",
                                  {{"receipts_class"}, {"code", true}, {"as_update"}}, true));
    text += Block("claimAndRead",
                  d.claimAndRead({"ZCD34..T_X", "ZCD34..T_X_ITEM", "ORDER_ID", "State = :p1",
                                  "ORDER_ID = :p2 AND State = :p3", "DetailState = :p4", "h.No", "ITEM_ID"}));
    // An empty text in place of the new line state means the order lines are read without being
    // changed.
    text += Block("claimAndRead: lines only read",
                  d.claimAndRead({"ZCD34..T_X", "ZCD34..T_X_ITEM", "ORDER_ID", "State = :p1",
                                  "ORDER_ID = :p2", "", "h.No", "ITEM_ID"}));
    // The later statements use the value the procedure hands back in code without a round trip to
    // the client. Their own parameters start at :p3, after the two arguments of the call.
    text +=
        Block("withCallResult, callResult",
              d.withCallResult("Up_CREATECustomCode", {{"receipts_class"}, {"code", true}}, true, "code",
                               {"INSERT INTO T_X (ORDER_ID, No) VALUES (:p3, " + d.callResult("code") + ")",
                                "UPDATE T_Y SET No = " + d.callResult("code") + " WHERE ORDER_ID = :p4"}));
    text += Block("tokenTable", "SELECT * FROM " + d.tokenTable("0F8FDFA4-5B4B-4C7B-9E6A-3D2C1B0A9F8E"));
    text += Block("noLockHint", "SELECT ORDER_ID FROM T_X" + d.noLockHint() + " WHERE Amount = :p1");
    text += Block("lockingSelect", d.lockingSelect("ORDER_ID, Amount", "T_X", "ORDER_ID = :p1"));
    text += Block("savepoint", d.savepoint("before_line"));
    text += Block("rollbackToSavepoint", d.rollbackToSavepoint("before_line"));
    // Each option is a statement of its own, so an added option appears as a further block.
    for (const QString& option : d.sessionOptions())
        text += Block("sessionOptions", option);
    text += Block("gbkByteLength, textAsDateTime", "SELECT " + d.gbkByteLength("Name") +
                                                       " AS n FROM T_X WHERE UpdateDateTime > " +
                                                       d.textAsDateTime(":p1"));
    // In a T-SQL LIKE pattern the characters %, _ and [ are wildcards. The search text holds them
    // together with ] and !, so the golden file shows how each is made to stand for itself.
    text += Block("likeContains", "SELECT 1 AS v FROM T_X WHERE " + d.likeContains("Name", "50%_[书]!"));
    // The stage blocks follow their order of use: the stage is created and filled, existing rows
    // are updated from it, missing ones are inserted, and it is dropped. The update takes changed
    // columns and key columns as separate lists.
    text += Block("createStage", d.createStage("ZCD34..T_X", {"ORDER_ID", "Amount"}));
    text += Block("insertIntoStage", d.insertIntoStage({"ORDER_ID", "Amount"}));
    text += Block("updateFromStage", d.updateFromStage("ZCD34..T_X", {"Amount"}, {"ORDER_ID"}));
    text += Block("insertFromStage", d.insertFromStage("ZCD34..T_X", {"ORDER_ID", "Amount"}, {"ORDER_ID"}));
    text += Block("dropStage", d.dropStage());
    // The guard limits the update to rows whose amount differs, so unchanged rows would keep their
    // UpdateDateTime. The next block passes an empty guard, which must not leave a dangling
    // condition behind.
    text += Block("updateFromSource",
                  d.updateFromSource("KX_BookStock", "k", {"Amount = s.Amount", "UpdateDateTime = s.Made"},
                                     "(SELECT BookID, Amount, Made FROM T_X) AS s", "k.BookID = s.BookID",
                                     "k.Amount <> s.Amount"));
    text += Block("updateFromSource: no guard",
                  d.updateFromSource("KX_BookStock", "k", {"Amount = s.Amount"},
                                     "(SELECT BookID, Amount FROM T_X) AS s", "k.BookID = s.BookID", ""));
    // The values stand in the order of the columns and show one of each sort: a text, an integer,
    // a null and the server's time.
    text += Block("insertIfMissing",
                  d.insertIfMissing("ZCD34", "KX_OtherSet",
                                    SeedRow{{"Name", "Value", "Remark", "Made"},
                                            {SeedValue::textOf("Station"), SeedValue::integerOf(1),
                                             SeedValue::null(), SeedValue::serverTimeText()},
                                            1}));
    test::ExpectGoldenFile("MsSqlDialect.mssql.sql", text, "the SQL Server dialect");
}

} // namespace
} // namespace tessaro
