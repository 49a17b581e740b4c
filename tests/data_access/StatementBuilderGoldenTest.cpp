// The SQL Server text of the statement builders that set dialect parts into SQL written once: generic
// reads and writes, keyed updates from bound rows, a document's multi-row inserts, partner joints, pick
// lists and the set-up's records (the stock marks have a golden file of their own). The T-SQL check of
// the test command parses the file.
// To accept a change: TESSARO_UPDATE_GOLDEN=1 build/test/bin/TamselTests
// --gtest_filter='StatementBuilderGolden.*'
#include "CutomerCreateTable.h"
#include "OtherSetRows.h"
#include "base/AccessBaseUtils.h"
#include "business/BuinessBase.h"
#include "database/MsSqlDialect.h"
#include "database/uUpdateInfoUtils.h"
#include "matching/uTableFuncUtils.h"

#include <QFile>
#include <gtest/gtest.h>

namespace tessaro {
namespace {

// Writes only the SQL of an item, so bound values never reach the golden file. A builder that
// splits its work gives several blocks under the same title, each closed by its own GO.
QString Blocks(const QString& ATitle, const QList<TSqlBatchItem>& AItems) {
    QString text;
    for (const TSqlBatchItem& item : AItems)
        text += "-- " + ATitle + "\n" + item.Sql + "\nGO\n\n";
    return text;
}

// Wraps a lone statement as a batch of one without parameters, so that it takes the same layout as
// the others.
QString Block(const QString& ATitle, const QString& AStatement) {
    return Blocks(ATitle, {TSqlBatchItem{AStatement, {}}});
}

// The whole text is compared at once, so the order of the appended blocks is part of the golden
// file. Moving a block means regenerating it.
TEST(StatementBuilderGolden, EveryBuilderMatchesTheGoldenFile) {
    const MsSqlDialect d;
    QStringList ids;
    for (int i = 1; i <= 3; ++i)
        ids << QString("ID%1").arg(i);
    // Joins an equality with a list of three ids (ID1 to ID3). The select, delete and update below
    // share it, so a change here alters all of their blocks.
    const TSqlFilter filter =
        TSqlFilter::Equal(TSqlColumn("State"), 0) && TSqlFilter::In(TSqlColumn("ORDER_ID"), ids);
    QString text;
    text += Blocks("select", TAccessBase::SelectStatements(d, "ZCD34..KX_RECEIVE_ORDER", "*", filter));
    text += Blocks("select: top",
                   TAccessBase::SelectStatements(d, "ZCD34..KX_RECEIVE_ORDER", "ORDER_ID", filter, 5));
    text += Blocks("delete", TAccessBase::DeleteStatements(d, "ZCD34..KX_RECEIVE_ORDER", filter));
    text += Blocks("update",
                   TAccessBase::UpdateStatements(d, "ZCD34..KX_RECEIVE_ORDER",
                                                 TSqlAssignments()
                                                     .Set(TSqlColumn("State"), 1)
                                                     .SetColumn(TSqlColumn("Memo"), TSqlColumn("ORDER_NO")),
                                                 filter));

    TKeyedUpdate keyed;
    keyed.Table = "ZCD34..KX_RECEIVE_ORDER_ITEM";
    // A row holds the key values first and then the columns, in the order declared: O1 and I1 are
    // the keys, 0 goes to IsProblem and B1 to BOOK_ID.
    keyed.Keys = {"ORDER_ID", "ITEM_ID"};
    // IsProblem is a plain typed column, while BOOK_ID has no type and brings its own expression.
    // The null in the second row gives that COALESCE a case to serve.
    keyed.Columns = {{"IsProblem", "INTEGER"}, {"BOOK_ID", "", "COALESCE({v}, {t})"}};
    // Holds for rows whose DetailState is null as well as for those at 0.
    keyed.Guard = "COALESCE(t.DetailState, 0) = 0";
    keyed.Rows = {{"O1", "I1", 0, "B1"}, {"O1", "I2", 1, QVariant()}};
    text += Blocks("keyed update", keyed.Statements(d));

    erp::TStatementList document;
    // The values are given in the order of the numbered parameters: "10" for :p1 and "XS1" for
    // :p2.
    document.Add("UPDATE sell_order SET total = :p1 WHERE sell_id = :p2", {"10", "XS1"});
    // Both lines name the same table and the same columns in the same order, which lets them be
    // set as one insert of several rows.
    for (int line = 1; line <= 2; ++line)
        document.Insert("sell_order_detail", {"sell_id", "h_id", "amount"},
                        {"XS1", QString("B%1").arg(line), "2"});
    text += Blocks("document statements", document.Items(d));

    text += Blocks("partner joints", PartnerJointDeleteItems(d, "ZCD34..T_COMPANY_MAPPING", 1, ids));
    // Each pick list is written twice, without and then with the station flag.
    for (const auto& [name, pick] :
         {std::pair{"station", TOtherSetPick::Station}, std::pair{"operator", TOtherSetPick::Operator},
          std::pair{"storage", TOtherSetPick::Storage}}) {
        text += Block(QString("pick list: ") + name, OtherSetPickSql(pick, d, false));
        text += Block(QString("pick list by station: ") + name, OtherSetPickSql(pick, d, true));
    }
    text += Block("update info", InsertIntoUpdateInfoStatement(d, "ZCD34..KX_UpdateInfo", "StockMarks", 1));
    text += Block("database identity", DataBaseIDStatement(d, "ZCD34..KX_OtherSet"));

    const QString path = QStringLiteral(TESSARO_GOLDEN_DIR) + "/StatementBuilders.mssql.sql";
    // The inner block closes and flushes the file before it is opened again for reading. A run
    // with the variable set therefore compares the text with what it has just written and proves
    // nothing about the builders.
    if (qEnvironmentVariableIsSet("TESSARO_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "missing " << path.toStdString();
    EXPECT_EQ(QString::fromUtf8(in.readAll()).toStdString(), text.toStdString());
}

} // namespace
} // namespace tessaro
