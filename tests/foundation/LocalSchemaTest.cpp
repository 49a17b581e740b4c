/*
 * Checks the description of the local tables and the SQL Server text rendered from it. The first
 * tests walk the TableDef entries of LocalSchema and compare their names, columns, indexes and
 * seed rows with each other and with lists kept here by hand. The later ones hand a MsSqlDialect
 * to a LocalSchemaProvider, then either join the returned statements into one script for a golden
 * file or search each statement for the table prefix. Statements are compared as text and not run,
 * so these tests open no database.
 */
#include "database/LocalSchema.h"

#include "GoldenFile.h"
#include "database/LocalSchemaProvider.h"
#include "database/MsSqlDialect.h"
#include "database/PgSqlDialect.h"

#include <QSet>
#include <gtest/gtest.h>

namespace tessaro {
namespace {

// The local tables the system names, spelled and cased as it writes them.
const QStringList kTableNames = {
    "KX_BOOK_MAPPING",
    "KX_BOOK_NOMAPPING",
    "KX_BookType",
    "KX_CLIENTorFACTORY_NOMAPPING",
    "KX_CODE_MAPPING",
    "KX_CONTEXT_PARAM",
    "KX_HotInfo",
    "KX_JH",
    "KX_Order",
    "KX_ORDER_PXD",
    "KX_OtherSet",
    "KX_PUBLISH_COM",
    "KX_PurViewInfo",
    "KX_PX",
    "KX_RECEIVE_ALLOT",
    "KX_RECEIVE_ALLOT_ITEM",
    "KX_RECEIVE_ORDER",
    "KX_RECEIVE_ORDER_ITEM",
    "KX_RECEIVE_REJECT",
    "KX_RECEIVE_REJECT_ITEM",
    "KX_StandBookISBN",
    "KX_StationInfo",
    "KX_Temp",
    "KX_UpdateInfo",
    "T_BOOK",
    "T_COMPANY",
    "T_COMPANY_MAPPING",
    "T_COMPANY_MAPPING_BAC",
    "T_Error_LOG",
    "T_MSG_LOG",
    "KX_CheckUpAccount",
    "KX_CheckUpAccount_ITEM",
    "T_ConflictBook",
    "KX_BookStock",
    "T_UserInfo",
    "t_send_aforder",
    "t_send_aforder_item",
    "t_logon_log",
    "t_b2c_book_upload",
    "t_erp_company",
    "t_px_reject_plan",
    "t_jh_reject_plan",
    "kx_send_reject_pkg",
    "kx_send_reject_pkg_item",
    "kx_send_reject",
    "kx_send_reject_item",
    "kx_pda_user",
    "t_pkg_num_flag",
    "t_pkg_num_flag_book",
    "t_pkg_num_flag_supplier",
    "t_table_num_flag",
    "t_pda_reject_book_check",
};

// Both lists are sorted before the comparison, so the order of the description is free, but
// spelling, letter case and number of entries are not: a table described twice fails just as one
// left out does. A new table therefore needs an entry in kTableNames as well.
TEST(LocalSchema, DescribesExactlyTheNamedTables) {
    QStringList described;
    for (const auto& table : LocalSchema::tables())
        described << table.name;
    QStringList expected = kTableNames;
    described.sort();
    expected.sort();
    EXPECT_EQ(described, expected);
    // The look-up ignores letter case and returns the entry in its described spelling; an unknown
    // name gives a null pointer.
    EXPECT_EQ(LocalSchema::find("kx_otherset")->name, "KX_OtherSet");
    EXPECT_EQ(LocalSchema::find("no_such_table"), nullptr);
}

// Index and seed columns are given as plain strings, so a misspelt one would still compile. Each
// is looked up in its own table here, before any SQL is built from it.
TEST(LocalSchema, EveryKeyIndexAndSeedNamesColumnsOfItsTable) {
    for (const auto& table : LocalSchema::tables()) {
        SCOPED_TRACE(table.name.toStdString());
        QSet<QString> seen;
        for (const auto& column : table.columns) {
            EXPECT_NO_THROW(SqlDialect::checkName(column.name));
            // Names are compared in lower case, so ORDER_ID and Order_Id in one table would count
            // as one column given twice.
            EXPECT_FALSE(seen.contains(column.name.toLower())) << "twice: " << column.name.toStdString();
            seen.insert(column.name.toLower());
        }
        for (const auto& index : table.indexes)
            for (const auto& column : index.columns)
                EXPECT_NE(table.column(column), nullptr) << column.toStdString();
        for (const auto& row : table.seeds)
            for (const auto& column : row.columns)
                EXPECT_NE(table.column(column), nullptr) << column.toStdString();
    }
}

TEST(LocalSchema, UpsertedTablesHaveUniqueKeysOnTheirSaveKeys) {
    // Each pair holds a table and the columns that identify a saved row. They are compared as
    // lists, so order and letter case must agree with the index: ORDER_ID, ITEM_ID does not match
    // an index on ITEM_ID, ORDER_ID.
    const QList<QPair<QString, QStringList>> keys = {
        {"KX_RECEIVE_ORDER", {"ORDER_ID"}},
        {"KX_RECEIVE_ORDER_ITEM", {"ORDER_ID", "ITEM_ID"}},
        {"KX_RECEIVE_ALLOT", {"ALLOT_ID"}},
        {"KX_RECEIVE_ALLOT_ITEM", {"ALLOT_ID", "ALLOT_ITEM_ID"}},
        {"KX_RECEIVE_REJECT", {"REJECT_ID"}},
        {"KX_RECEIVE_REJECT_ITEM", {"REJECT_ID", "ITEM_ID"}},
        {"T_COMPANY", {"COMPANY_ID"}},
        {"KX_CONTEXT_PARAM", {"Param_Name", "Flag"}},
        {"KX_OtherSet", {"SetName", "Flag"}},
        {"KX_StationInfo", {"UserName"}},
        {"KX_UpdateInfo", {"UpdateName"}},
        {"KX_PX", {"px_id"}},
        {"KX_JH", {"jh_id"}},
        {"KX_Order", {"Order_ID"}},
        {"KX_BOOK_MAPPING", {"LBOOK_ID", "Company_ID"}},
        {"KX_StandBookISBN", {"BookID"}},
        {"KX_BookStock", {"BookID", "StationID"}},
        {"T_ConflictBook", {"LBookId", "RBookId"}},
        {"t_b2c_book_upload", {"LBOOK_ID"}},
        {"KX_CheckUpAccount", {"AccountID"}},
        {"KX_CheckUpAccount_ITEM", {"ItemID"}},
        {"t_px_reject_plan", {"lbook_id"}},
        {"t_jh_reject_plan", {"supplier_id", "lbook_id"}},
        {"kx_send_reject", {"reject_id"}},
        {"kx_send_reject_item", {"item_id"}},
        {"kx_send_reject_pkg", {"pkg_id"}},
        {"kx_send_reject_pkg_item", {"item_id"}},
        {"kx_pda_user", {"user_id"}},
    };
    for (const auto& [name, columns] : keys) {
        const TableDef* table = LocalSchema::find(name);
        // The test stops at an unknown table because the pointer is dereferenced right after.
        ASSERT_NE(table, nullptr) << name.toStdString();
        // A plain index on the same columns is not enough: without uniqueness, two saves of one
        // key could leave two rows.
        const bool found = std::any_of(table->indexes.begin(), table->indexes.end(),
                                       [&](const IndexDef& i) { return i.unique && i.columns == columns; });
        EXPECT_TRUE(found) << name.toStdString();
    }
}

// The SQL Server set-up script is kept as text so that a change to the description shows in review.
// To accept a change: TESSARO_UPDATE_GOLDEN=1 build/test/bin/CorvellTests --gtest_filter='LocalSchema.*'
TEST(LocalSchema, SqlServerScriptMatchesTheGoldenFile) {
    const MsSqlDialect dialect;
    const LocalSchemaProvider provider(dialect, "ZCD34");
    QString script;
    for (const auto& statement : provider.createStatements())
        script += statement + "\nGO\n\n";

    test::ExpectGoldenFile("LocalSchema.mssql.sql", script, "the SQL Server rendering");
}

TEST(LocalSchema, SqlServerCartMergeMatchesTheGoldenFile) {
    const MsSqlDialect dialect;
    QString script;
    for (const auto& statement : LocalSchemaProvider(dialect, "ZCD34").cartMergeStatements())
        script += statement + "\nGO\n\n";
    test::ExpectGoldenFile("CartMerge.mssql.sql", script, "the SQL Server merge of duplicate carts");
}

TEST(LocalSchema, SqlServerUniqueKeyMergeMatchesTheGoldenFile) {
    const MsSqlDialect dialect;
    QString script;
    for (const auto& statement : LocalSchemaProvider(dialect, "ZCD34").uniqueKeyMergeStatements())
        script += statement + "\nGO\n\n";
    test::ExpectGoldenFile("UniqueKeyMerge.mssql.sql", script,
                           "the SQL Server removal of rows held twice under a unique key");
}

// With the third constructor argument, tables stand in ERPDB under prefixed names, so KX_Order
// becomes ERPDB..ZCD34_KX_Order. The second check catches a statement that mixes prefixed and bare
// names, which the first alone would let through. The search is case sensitive, hence both
// spellings of each bare prefix.
TEST(LocalSchema, PrefixModeNamesEveryObjectWithThePrefix) {
    const MsSqlDialect dialect;
    const LocalSchemaProvider provider(dialect, "ERPDB", "ZCD34_");
    for (const auto& statement : provider.createStatements()) {
        SCOPED_TRACE(statement.toStdString());
        EXPECT_TRUE(statement.contains("ERPDB..ZCD34_"));
        EXPECT_FALSE(statement.contains("ERPDB..KX_") || statement.contains("ERPDB..T_") ||
                     statement.contains("ERPDB..t_") || statement.contains("ERPDB..kx_"));
    }
}

} // namespace
} // namespace tessaro
