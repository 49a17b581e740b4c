// A statement made with the recording dialect turns into the text the SQL Server dialect makes of it.
#include "database/SqlRecorder.h"

#include "database/MsSqlDialect.h"

#include <functional>
#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(SqlRecorder, AStatementMadeOfDialectPartsBecomesItsSqlServerText) {
    const TRecordingPgDialect pg;
    const MsSqlDialect ms;
    // Each case holds a function instead of a finished text, so the same construction can run once
    // with either dialect and the two results can be compared.
    const struct {
        const char* name;
        std::function<QString(const SqlDialect&)> build;
    } cases[] = {
        {"written once", [](const SqlDialect&) { return QString("UPDATE T_X SET Amount = :p1"); }},
        {"one part", [](const SqlDialect& d) { return d.selectTop(1, "ORDER_ID FROM T_X ORDER BY 1"); }},
        {"parts inside parts",
         [](const SqlDialect& d) {
             // The table name and the server time are themselves dialect parts inside the text
             // given to selectPage, so the translation has to resolve parts within a part.
             return d.selectPage("ORDER_ID FROM " + d.qualifiedTable("ZCD34", "KX_Rank") + " WHERE Made > " +
                                     d.serverNow(),
                                 "ORDER_ID", 20, 10);
         }},
        {"a part twice and a batch",
         [](const SqlDialect& d) {
             return d.batch({"SELECT " + d.serverDate() + " AS a", "SELECT " + d.serverDate() + " AS b",
                             d.updateFromStage("T_Y", {"Amount"}, {"BOOK_ID"})});
         }},
        {"a name inside a longer word is not a part",
         [](const SqlDialect& d) {
             // The plain Book in the WHERE clause must survive unchanged beside the same name
             // passed through the dialect.
             return "SELECT " + d.quoteIdentifier("Book") + " FROM T_X WHERE Book = 1 AND " +
                    d.gbkByteLength("Book") + " > 2";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int parts = -1;
        const QString sent = c.build(pg);
        EXPECT_EQ(TranslatedToMsSql(sent, &parts).toStdString(), c.build(ms).toStdString());
        // Parts are counted exactly when the recorded text differs from the SQL Server text: none
        // for the statement written once, at least one for the others.
        EXPECT_EQ(parts > 0, sent != c.build(ms));
    }
}

} // namespace
} // namespace tessaro
