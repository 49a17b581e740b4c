/*
 * Tests the thread that brings derived tables in line with the ERP data, and the functions that
 * add or remove the parameter row of a matched partner. DealType picks the job: mode 2 fills the
 * upload marks and records each fill by name, mode 3 fills the ISBN table and mode 4 copies the
 * partners. Matching without a session writes the row and starts the marking thread itself; with a
 * session it only returns what the caller needs to start it. The tests run the work to its end and
 * then compare table rows.
 */
#include "ThreadFixture.h"
#include "business/BaseInfoUtils.h"
#include "database/uUpdateInfoUtils.h"
#include "fmUpOrLoadFunction.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "uThreadUtils_UpData.h"

#include <QDate>

namespace tessaro::test {
namespace {

class UpDataThreadTest : public ThreadFixture {
protected:
    void SetUp() override {
        ThreadFixture::SetUp();
        if (IsSkipped())
            return;
        // The global outlives the test, so its value is kept here and put back in TearDown.
        savedSetUp = QVSetUpDateTime;
        QVSetUpDateTime = QStringLiteral("2000-01-01 00:00:00");
        // A name found in this table makes mode 2 skip the fill of that name, so the tests start
        // with an empty one.
        Exec(QStringLiteral("delete from %1").arg(DataTable->GetKX_UpdateInfo()));
    }
    void TearDown() override {
        QVSetUpDateTime = savedSetUp;
        ThreadFixture::TearDown();
    }
    static void RunMode(int AMode) {
        // The thread object lives on the stack, so the mode is set before the start and RunThread
        // waits for the end before the object goes out of scope.
        TUpDataThread thread;
        thread.DealType = AMode;
        RunThread(thread);
    }
    static QStringList Marks(const QString& ATable, const QString& AKey) {
        // The key column goes in for both places of %2, so the rows come back in key order and can
        // be compared with a fixed list.
        return Rows(QStringLiteral("select %2, MarkFlag from %1 order by %2").arg(ATable, AKey));
    }
    static QStringList UpdateNames() {
        return Rows(QStringLiteral("select UpdateName from %1 order by UpdateName")
                        .arg(DataTable->GetKX_UpdateInfo()));
    }
    // Gives the partner's rows as "value|flag", joined by commas in flag order, with a null flag
    // shown as 0. No rows give an empty string.
    static QString StartRows(const QString& APartner) {
        return Rows(QStringLiteral(
                        "select Param_Value, coalesce(Flag, 0) from %1 where Param_Name = :p order by 2")
                        .arg(DataTable->GetKX_CONTEXT_PARAM()),
                    {APartner})
            .join(u',');
    }

    QString savedSetUp;
};

TEST_F(UpDataThreadTest, AMatchedClientsEarlierDocumentsAreMarkedNotToUpload) {
    // The start value written by the match is today at midnight, so a document dated tomorrow at
    // 09:00 lies after it and has to stay unmarked.
    const QString tomorrow = QDate::fromString(GetTodayDate(), Qt::ISODate).addDays(1).toString(Qt::ISODate);
    Exec("insert into yw_px (px_id, receipts_class, c_id, input_date) values ('XS01-LATER', 'XS', 'C001', "
         ":d), "
         "('XS01-OTHER', 'XS', 'C002', '2013-03-01 10:00:00')",
         {tomorrow + " 09:00:00"});

    // The blanks around the id are deliberate: the row has to be stored under the trimmed "C001".
    // With a null session the function starts the thread itself, which is why the test waits
    // before reading the marks.
    ASSERT_TRUE(CreateContextParamByMatch(nullptr, QStringLiteral(" C001 "), 2));
    WaitForThreads();

    EXPECT_EQ(StartRows("C001"), GetTodayDate() + " 00:00:00|2");
    EXPECT_EQ(Marks(DataTable->GetKX_PX(), "px_id"), (QStringList{"XS01-H001|3", "XS01-H002|3"}))
        << "the later document and the other client's stay unmarked";
}

TEST_F(UpDataThreadTest, ABlankPartnerIdWritesNothingAndStartsNothing) {
    // An id of blanks is empty once trimmed. The null-session form reports this as false, the
    // session form further down as an empty optional.
    EXPECT_FALSE(CreateContextParamByMatch(nullptr, QStringLiteral("  "), 2));
    EXPECT_EQ(ActiveThreadList.Count(), 0);
    EXPECT_EQ(
        Value(QStringLiteral("select count(*) from %1 where Flag = 2").arg(DataTable->GetKX_CONTEXT_PARAM())),
        "0");
    TPooledConn conn;
    EXPECT_FALSE(CreateContextParamByMatch(conn.Session(), QStringLiteral(" "), 1).has_value());
}

TEST_F(UpDataThreadTest, TheSessionFormJoinsTheCallersTransactionAndLeavesTheStartToIt) {
    {
        // The inner block ends the transaction and gives the connection back before the rows are
        // read again, so the last check sees only what was really committed.
        TPooledConn conn;
        TSessionTransaction transaction(conn.Session());
        const auto maintenance = CreateContextParamByMatch(conn.Session(), QStringLiteral("F001 "), 1);
        ASSERT_TRUE(maintenance.has_value());
        EXPECT_EQ(maintenance->PartnerId, "F001");
        EXPECT_EQ(maintenance->PartnerFlag, 1);
        EXPECT_EQ(ActiveThreadList.Count(), 0) << "nothing starts before the caller commits";
        transaction.Rollback();
    }
    EXPECT_EQ(StartRows("F001"), "") << "the caller's rollback takes the row with it";
}

TEST_F(UpDataThreadTest, RemovingAMappingDeletesItsFlagAndTheUnflaggedRowsOnly) {
    // The four rows cover the flag asked for, another partner flag, zero and null. Removing flag 2
    // takes a, c and d and leaves only b, which belongs to the other flag.
    Exec(QStringLiteral(
             "insert into %1 (Param_Name, Param_Value, Flag) values ('C001', 'a', 2), ('C001', 'b', 1), "
             "('C001', 'c', 0), ('C001', 'd', null)")
             .arg(DataTable->GetKX_CONTEXT_PARAM()));
    DeleteContextParamByMatch(nullptr, QStringLiteral("  "), 2);
    EXPECT_EQ(StartRows("C001"), "c|0,d|0,b|1,a|2") << "a blank id deletes nothing";
    DeleteContextParamByMatch(nullptr, QStringLiteral(" C001"), 2);
    EXPECT_EQ(StartRows("C001"), "b|1");
}

class UpdateMarksTest : public UpDataThreadTest {
protected:
    void SetUp() override {
        UpDataThreadTest::SetUp();
        if (IsSkipped())
            return;
        // Gives the other two source tables one document each, so that all three fills of mode 2
        // have something to mark.
        Exec("insert into yw_jh (jh_id, receipts_class, f_id, input_date) values ('JT01-H001', 'JT', 'F001', "
             "'2013-03-01 00:00:00')");
        Exec(
            "insert into pre_bd (bd_id, receipts_class, f_id, input_date) values ('BD01-H001', 'BD', 'F001', "
            "'2013-03-01 00:00:00')");
    }
};

TEST_F(UpdateMarksTest, TheFirstRunFillsTheThreeTablesAndRecordsTheNames) {
    // One of the two sales documents already has mark 2. The fill has to leave that row alone and
    // add only XS01-H002 with mark 3.
    Exec(QStringLiteral("insert into %1 (px_id, MarkFlag) values ('XS01-H001', 2)")
             .arg(DataTable->GetKX_PX()));
    RunMode(2);
    EXPECT_EQ(Marks(DataTable->GetKX_PX(), "px_id"), (QStringList{"XS01-H001|2", "XS01-H002|3"}))
        << "an uploaded document keeps its mark";
    EXPECT_EQ(Marks(DataTable->GetKX_JH(), "jh_id"), (QStringList{"JT01-H001|3"}));
    EXPECT_EQ(Marks(DataTable->GetKX_Order(), "Order_ID"), (QStringList{"BD01-H001|3"}));
    EXPECT_EQ(UpdateNames(), (QStringList{"UpdateOrderDataBeforeSetUp", "UpdatePxDataBeforeSetUp",
                                          "UpdateTHDataBeforeSetUp"}));

    // This document has no mark yet, so its absence after the second run shows that the recorded
    // name, not a lack of new rows, kept the fill from running.
    Exec("insert into yw_px (px_id, receipts_class, c_id, input_date) values ('XS01-NEW', 'XS', 'C001', "
         "'2013-06-01 00:00:00')");
    RunMode(2);
    EXPECT_EQ(Marks(DataTable->GetKX_PX(), "px_id"), (QStringList{"XS01-H001|2", "XS01-H002|3"}))
        << "a recorded fill never runs again";
    EXPECT_EQ(UpdateNames().size(), 3);
}

TEST_F(UpdateMarksTest, ARecordedNameSkipsItsFillOnly) {
    // Only one of the three names is present beforehand. The run skips that fill, does the other
    // two and adds their names, which makes three again.
    Exec(QStringLiteral("insert into %1 (UpdateName, UpdateValue) values ('UpdateTHDataBeforeSetUp', 1)")
             .arg(DataTable->GetKX_UpdateInfo()));
    RunMode(2);
    EXPECT_TRUE(Marks(DataTable->GetKX_JH(), "jh_id").isEmpty());
    EXPECT_EQ(Marks(DataTable->GetKX_Order(), "Order_ID"), (QStringList{"BD01-H001|3"}));
    EXPECT_EQ(UpdateNames().size(), 3);
}

TEST_F(UpdateMarksTest, AnEmptyConditionFillsAndRecordsNothing) {
    const auto updates = DBAccess->OpenDataSet(
        QStringLiteral("select * from %1").arg(DataTable->GetKX_UpdateInfo()), TSqlParams{});
    // A condition of blanks has to be refused: it returns false and leaves both the marks and the
    // update list empty, so the fill stays open for a later run.
    EXPECT_FALSE(UpdatePxData(*updates, QStringLiteral("  "), true));
    EXPECT_TRUE(Marks(DataTable->GetKX_PX(), "px_id").isEmpty());
    EXPECT_TRUE(UpdateNames().isEmpty());
}

TEST_F(UpdateMarksTest, ARunThatLostTheRaceLeavesNothingOfItself) {
    // The update list was read before another run recorded the name: the insert fails on the key.
    const auto stale = DBAccess->OpenDataSet(
        QStringLiteral("select * from %1").arg(DataTable->GetKX_UpdateInfo()), TSqlParams{});
    Exec(QStringLiteral("insert into %1 (UpdateName, UpdateValue) values ('UpdatePxDataBeforeSetUp', 1)")
             .arg(DataTable->GetKX_UpdateInfo()));
    // The stale list doesn't show the name, so the fill goes ahead and fails only on recording it.
    // The empty table afterwards shows that marks and name are kept or undone together.
    EXPECT_THROW(UpdatePxData(*stale, AnalysisData->GetNOUpPXBySetUp(), true), std::exception);
    EXPECT_TRUE(Marks(DataTable->GetKX_PX(), "px_id").isEmpty());
}

TEST_F(UpDataThreadTest, IsbnModeFillsTheStandardIsbnTable) {
    RunMode(3);
    EXPECT_EQ(Rows(QStringLiteral("select BookID, ISBN from %1 order by BookID")
                       .arg(DataTable->GetKX_StandBookISBN())),
              (QStringList{"B0001|9787020002207", "B0002|9787100124508", "B0003|9787020008551"}));
}

TEST_F(UpDataThreadTest, PartnerModeCopiesClientsThenSuppliers) {
    RunMode(4);
    // Checks only that both company types arrive. The order of the two copies shows in the next
    // test, where the first one fails.
    const QString count =
        QStringLiteral("select count(*) from %1 where company_type = :t").arg(DataTable->GetT_Erp_Company());
    EXPECT_NE(Value(count, {"2"}), "0");
    EXPECT_NE(Value(count, {"1"}), "0");
}

TEST_F(UpDataThreadTest, AFailingClientCopyEndsTheRunBeforeTheSuppliers) {
    // Renaming the table makes the client copy fail while the suppliers' source stays usable, so a
    // count of zero means that the second copy was never reached. The name is put back before the
    // checks.
    Exec("alter table db_clients rename to db_clients_gone");
    RunMode(4);
    Exec("alter table db_clients_gone rename to db_clients");
    EXPECT_EQ(Value(QStringLiteral("select count(*) from %1").arg(DataTable->GetT_Erp_Company())), "0");
    // The log title is the caption of mode 4, so a changed caption changes this entry too.
    EXPECT_EQ(ErrorLog(), (QStringList{"TUpDataThread|正在同步商家信息"}));
}

TEST_F(UpDataThreadTest, EachModeShowsItsCaptionWhileItRuns) {
    const struct {
        int mode;
        const char* caption;
    } cases[] = {{1, "把匹配前的业务单据，更新为不上传"},
                 {2, "正在初始化批销及退货数据"},
                 {3, "正在检查图书ISBN"},
                 {4, "正在同步商家信息"},
                 {5, ""},
                 {0, ""}};
    for (const auto& c : cases) {
        TUpDataThread thread;
        thread.DealType = c.mode;
        EXPECT_EQ(thread.Caption(), "") << "the caption is set when the run starts";
        RunThread(thread);
        // The caption stays on the object after the run, so it can be read once the thread has
        // ended.
        EXPECT_EQ(thread.Caption(), c.caption) << c.mode;
        EXPECT_EQ(TUpDataThread::ModeCaption(c.mode), c.caption);
    }
}

} // namespace
} // namespace tessaro::test
