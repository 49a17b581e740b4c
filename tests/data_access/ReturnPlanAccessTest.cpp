/*
 * Checks TRejectPlanAccess against two plan tables: one holds a deadline and remark per book, the
 * other per supplier and book. The fixture loads the ERP schema and sample data first, because
 * adding to a plan depends on which books the ERP knows. Tests change the plans through the access
 * object and read the tables back as "key:value" strings, so one list comparison covers which rows
 * exist and what they hold.
 */
#include "AccessTestSupport.h"
#include "TestData.h"
#include "handheld/RejectPlanAccessUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"

#include <stdexcept>

namespace tessaro::test {
namespace {

class ReturnPlanAccessTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        // A skip raised in the base SetUp() returns from that function alone. Without this check
        // the lines below would go on to load schemas for a test that is not going to run.
        if (IsSkipped())
            return;
        m_db->loadErpSchema();
        m_db->loadErpSampleData();
        // Read once per test and compared as text with the stored deadlines, so it has to have the
        // same yyyy-MM-dd form as a date turned into text by the database.
        today = GetTodayDate();
    }
    // "book:deadline" of the plan without supplier, by book.
    static QStringList clientPlan() {
        return rows("SELECT lbook_id || ':' || reject_deadline AS r FROM " +
                    DataTable->GetT_PX_Reject_Plan() + " ORDER BY lbook_id");
    }
    // "supplier:book:deadline" of the supplier plans.
    static QStringList supplierPlans() {
        return rows("SELECT supplier_id || ':' || lbook_id || ':' || reject_deadline AS r FROM " +
                    DataTable->GetT_JH_Reject_Plan() + " ORDER BY supplier_id, lbook_id");
    }
    // The query must name its single result column r, and needs an ORDER BY, since the lists are
    // compared in order.
    static QStringList rows(const QString& sql) {
        auto data = DBAccess->OpenDataSet(sql, TSqlParams{});
        return ColumnValues(*data, "r");
    }

    TRejectPlanAccess access;
    QString today;
};

TEST_F(ReturnPlanAccessTest, OnlyBooksTheErpKnowsArePlannedDueToday) {
    // IDs may come quoted, as here, or bare, as in the other tests. NOPE is dropped without
    // turning the result to false.
    EXPECT_TRUE(access.AddRejectPlan("'B0001','NOPE','B0002'"));
    EXPECT_EQ(clientPlan(), QStringList({"B0001:" + today, "B0002:" + today}));
    std::unique_ptr<Dataset> planned;
    EXPECT_TRUE(access.QueryRejectPlan(planned, "B0002,B0003"));
    // B0003 is a known book but was not planned, so asking for it adds no row.
    EXPECT_EQ(ColumnValues(*planned, "lbook_id"), QStringList{"B0002"});
}

TEST_F(ReturnPlanAccessTest, ABookAlreadyPlannedKeepsItsDeadlineWhileANewOneIsAdded) {
    access.AddRejectPlan("B0001");
    access.UpdateRejectPlan("B0001", "20991231");
    EXPECT_TRUE(access.AddRejectPlan("B0001,B0003"));
    EXPECT_EQ(clientPlan(), QStringList({"B0001:2099-12-31", "B0003:" + today}));

    // In the supplier table a row counts as planned by supplier and book together: F002 gets B0001
    // due today although F001 already has it for 2099-11-30.
    access.AddJhRejectBook("B0001", "F001");
    access.UpdateJhRejectPlan("B0001", "F001", "20991130");
    EXPECT_TRUE(access.AddJhRejectBook("B0001,B0002", "F001"));
    EXPECT_TRUE(access.AddJhRejectBook("B0001", "F002"));
    EXPECT_EQ(supplierPlans(),
              QStringList({"F001:B0001:2099-11-30", "F001:B0002:" + today, "F002:B0001:" + today}));
}

// Both suppliers start with the same two books, so an update or delete that filtered by book alone
// would show up in the F002 rows.
TEST_F(ReturnPlanAccessTest, ASuppliersPlanChangesNoOtherSuppliersRows) {
    access.AddJhRejectBook("B0001,B0002", "F001");
    access.AddJhRejectBook("B0001,B0002", "F002");
    EXPECT_TRUE(access.UpdateJhRejectPlan("B0001,B0002", "F001", "20250101"));
    EXPECT_TRUE(access.DeleteJhRejectPlan("B0002", "F001"));
    EXPECT_EQ(supplierPlans(),
              QStringList({"F001:B0001:2025-01-01", "F002:B0001:" + today, "F002:B0002:" + today}));
    access.AddRejectPlan("B0001,B0002");
    EXPECT_TRUE(access.DeleteRejectPlan("B0001"));
    EXPECT_EQ(clientPlan(), QStringList({"B0002:" + today}));
}

TEST_F(ReturnPlanAccessTest, OneRowsDeadlineAndRemarkAreStoredByItsKey) {
    access.AddRejectPlan("B0001,B0002");
    access.AddJhRejectBook("B0001", "F001");
    access.AddJhRejectBook("B0001", "F002");
    // An empty supplier ID addresses the plan without supplier. A null QDate, as on the next line,
    // clears the deadline to NULL.
    access.SavePlanDeadline("", "B0001", QDate(2099, 1, 2));
    access.SavePlanDeadline("F002", "B0001", QDate());
    EXPECT_EQ(clientPlan(), QStringList({"B0001:2099-01-02", "B0002:" + today}));
    // In SQL, joining text with NULL gives NULL, so without the COALESCE the whole F002 entry
    // would be lost, supplier included.
    EXPECT_EQ(rows("SELECT supplier_id || ':' || COALESCE(CAST(reject_deadline AS text), 'null') AS r FROM " +
                   DataTable->GetT_JH_Reject_Plan() + " ORDER BY supplier_id"),
              QStringList({"F001:" + today, "F002:null"}));

    // Remarks are cut at 200 characters: 250 go in and length() reports 200.
    access.SavePlanMemo("F001", "B0001", QString(250, u'注'));
    access.SavePlanMemo("", "B0002", "O'Neil");
    EXPECT_EQ(rows("SELECT supplier_id || ':' || length(COALESCE(memo, '')) AS r FROM " +
                   DataTable->GetT_JH_Reject_Plan() + " ORDER BY supplier_id"),
              QStringList({"F001:200", "F002:0"}));
    EXPECT_EQ(rows("SELECT lbook_id || ':' || COALESCE(memo, '') AS r FROM " +
                   DataTable->GetT_PX_Reject_Plan() + " ORDER BY lbook_id"),
              QStringList({"B0001:", "B0002:O'Neil"}));
}

TEST_F(ReturnPlanAccessTest, ADeadlineMustBeEightDigitsOfARealDate) {
    access.AddRejectPlan("B0001");
    // The bad values fail in different ways: 20140230 has eight digits but names no day,
    // 2014-02-28 is a real day with separators, and 201402281 is one digit too long. 20160229
    // passes below because 2016 is a leap year.
    for (const char* bad : {"20140230", "2014-02-28", "201402281", "abcdefgh", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(access.UpdateRejectPlan("B0001", bad), std::invalid_argument);
        EXPECT_THROW(access.UpdateJhRejectPlan("B0001", "F001", bad), std::invalid_argument);
    }
    EXPECT_EQ(clientPlan(), QStringList{"B0001:" + today});
    EXPECT_TRUE(access.UpdateRejectPlan("B0001", "20160229"));
    EXPECT_EQ(clientPlan(), QStringList{"B0001:2016-02-29"});
}

TEST_F(ReturnPlanAccessTest, AnIdHoldingAQuoteIsMatchedLiterally) {
    access.AddRejectPlan("B0001,B0002");
    // Read as an SQL literal this is one ID, B0001' OR '1'='1, with the doubled quotes standing
    // for single ones. No book has that ID, so add, update and delete return true and change
    // nothing. True therefore does not mean that a row was touched.
    const QString hostile = "'B0001'' OR ''1''=''1'";
    EXPECT_TRUE(access.AddRejectPlan(hostile));
    EXPECT_TRUE(access.UpdateRejectPlan(hostile, "20300101"));
    EXPECT_TRUE(access.DeleteRejectPlan(hostile));
    EXPECT_EQ(clientPlan(), QStringList({"B0001:" + today, "B0002:" + today}));
}

TEST_F(ReturnPlanAccessTest, AFailedStatementRaisesTheDatabaseError) {
    // With the table gone the statement itself fails, and that reaches the caller as an exception,
    // not as a false result.
    Direct(("DROP TABLE " + DataTable->GetT_PX_Reject_Plan()).toStdString());
    EXPECT_THROW(access.AddRejectPlan("B0001"), EDBError);
}

} // namespace
} // namespace tessaro::test
