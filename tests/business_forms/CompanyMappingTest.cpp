#include "partners/CompanyMapping.h"

#include "BaseInfo.h"
#include "CommonFunction.h"
#include "ErpDBFixture.h"
#include "RecordingDispatcher.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "threads/BaseThread.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"
#include "uThreadUtils_UpData.h"

#include <gtest/gtest.h>
#include <mutex>

namespace tessaro::test {
namespace {

/// The mapping, start-date and download tables with helpers to seed and read them; every settling run
/// is recorded with whether its start row was committed when it was launched.
class CompanyMappingTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        if (IsSkipped())
            return;
        AnalysisData = std::make_unique<erp::TAnalysisData>();
        Exec("delete from " + DataTable->GetT_COMPANY_MAPPING());
        Exec("delete from " + DataTable->GetKX_CONTEXT_PARAM() + " where Flag in (1, 2) or Flag is null");
        ActiveThreadList.SetLaunchHook([this](TBaseThread& AThread) {
            if (const auto* run = dynamic_cast<const TUpDataThread*>(&AThread)) {
                // Another connection sees the start row only once it is committed.
                const std::string committed =
                    Scalar("select count(*) from " + DataTable->GetKX_CONTEXT_PARAM().toStdString() +
                           " where Param_Name = '" + run->PartnerId.toStdString() + "'");
                const std::lock_guard lock(FMutex);
                FRuns << QString("%1:%2:%3")
                             .arg(run->PartnerId)
                             .arg(run->PartnerKind)
                             .arg(committed != "0" ? "committed" : "open");
            }
        });
    }
    void TearDown() override {
        for (const auto& thread : ActiveThreadList.Snapshot())
            EXPECT_TRUE(thread->wait(60000));
        ActiveThreadList.Purge();
        ActiveThreadList.SetLaunchHook({});
        AnalysisData.reset();
        ErpDBFixture::TearDown();
    }
    static void Map(const QString& ARemote, const QString& ALocal, int AType, const QVariant& AUpSale = 0) {
        Exec("insert into " + DataTable->GetT_COMPANY_MAPPING() +
                 " (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name, IsUpSaleData) values (:r, :l, :t, 'old', :u)",
             {ARemote, ALocal, AType, AUpSale});
    }
    static void StartRow(const QString& AId, const QVariant& AFlag,
                         const QString& AValue = "2012-01-01 00:00:00") {
        Exec("insert into " + DataTable->GetKX_CONTEXT_PARAM() +
                 " (Param_Name, Param_Value, Flag) values (:n, :v, :f)",
             {AId, AValue, AFlag});
    }
    /// "RCOM/LCOM/type/name/upSale" ordered; NULL shows as "-".
    static QString Mappings() {
        const auto set = DBAccess->OpenDataSet(
            "select RCOM_ID, LCOM_ID, COM_TYPE, coalesce(RCompany_Name, ''), coalesce(cast(IsUpSaleData as "
            "varchar(5)), '-') from " +
            DataTable->GetT_COMPANY_MAPPING() + " order by RCOM_ID, COM_TYPE, LCOM_ID");
        QStringList rows;
        for (set->First(); !set->Eof(); set->Next())
            rows << QString("%1/%2/%3/%4/%5")
                        .arg(set->Fields(0).AsString(), set->Fields(1).AsString(), set->Fields(2).AsString(),
                             set->Fields(3).AsString(), set->Fields(4).AsString());
        return rows.join(" ");
    }
    /// "name:flag=value" of the partner start rows (flags 1, 2 and none), ordered.
    static QString StartRows() {
        const auto set = DBAccess->OpenDataSet(
            "select Param_Name, coalesce(cast(Flag as varchar(5)), '-'), Param_Value from " +
            DataTable->GetKX_CONTEXT_PARAM() +
            " where Flag in (1, 2) or Flag is null order by Param_Name, Flag");
        QStringList rows;
        for (set->First(); !set->Eof(); set->Next())
            rows << set->Fields(0).AsString() + ":" + set->Fields(1).AsString() + "=" +
                        set->Fields(2).AsString();
        return rows.join(" ");
    }
    static QString Today() { return QVDateTimeToStr(GetServerDate(), true) + " 00:00:00"; }
    static void Doc(const QString& ATable, const QString& AIdField, const QString& AId,
                    const QString& APartner, const QString& ANet, const QVariant& AState,
                    const QString& APrefix) {
        Exec(QString("insert into %1 (%2, %3_ID, %3_NAME, Net%3_ID, Net%3_Name, IsClient, State) values "
                     "(:id, :p, 'local name', :n, 'net name', 0, :s)")
                 .arg(ATable, AIdField, APrefix),
             {AId, APartner, ANet, AState});
    }
    /// "id:partner/isclient" of a download table, ordered.
    static QString Docs(const QString& ATable, const QString& AIdField, const QString& APrefix) {
        const auto set =
            DBAccess->OpenDataSet(QString("select %2, %3_ID, %3_NAME, IsClient from %1 order by %2")
                                      .arg(ATable, AIdField, APrefix));
        QStringList rows;
        for (set->First(); !set->Eof(); set->Next())
            rows << set->Fields(0).AsString() + ":" + set->Fields(1).AsString() + "/" +
                        set->Fields(2).AsString() + "/" + set->Fields(3).AsString();
        return rows.join(" ");
    }
    QStringList Runs() {
        const std::lock_guard lock(FMutex);
        return FRuns;
    }

private:
    std::mutex FMutex;
    QStringList FRuns;
};

TEST_F(CompanyMappingTest, AClientMatchedAgainKeepsOneRowAndStartsItsNewStartDateAfterCommit) {
    EXPECT_EQ(TCompanyMapping::MatchClient("C1", "P1", "一号", ""), TMappingResult::Done);
    EXPECT_EQ(TCompanyMapping::MatchClient("C1", "P2", "二号", "P1"), TMappingResult::Done);
    EXPECT_EQ(Mappings(), "P2/C1/2/二号/-");
    EXPECT_EQ(StartRows(), "C1:2=" + Today());
    EXPECT_EQ(Runs(), QStringList({"C1:2:committed", "C1:2:committed"}));

    // The same platform client again writes no new start date.
    Exec("update " + DataTable->GetKX_CONTEXT_PARAM() + " set Param_Value = 'kept' where Param_Name = 'C1'");
    Exec("delete from " + DataTable->GetT_COMPANY_MAPPING());
    EXPECT_EQ(TCompanyMapping::MatchClient("C1", "P2", "二号", "p2"), TMappingResult::Done);
    EXPECT_EQ(StartRows(), "C1:2=kept");
}

TEST_F(CompanyMappingTest, APickerMatchOfACompanyThatGotARowMeanwhileIsRefusedAndWritesNothing) {
    Map("P1", "C7", 2);
    Map("F1", "S7", 1);
    EXPECT_EQ(TCompanyMapping::MatchClient("C1", "P1", "一号", ""), TMappingResult::AlreadyMatched);
    EXPECT_EQ(TCompanyMapping::MatchSupplier("S1", "F1", "甲", ""), TMappingResult::AlreadyMatched);
    EXPECT_EQ(Mappings(), "F1/S7/1/old/0 P1/C7/2/old/0");
    EXPECT_EQ(StartRows(), "");
    EXPECT_TRUE(Runs().isEmpty());
}

TEST_F(CompanyMappingTest, AHandMatchedSupplierHasNoReportingPermissionAndStandsBesideItsOtherRow) {
    Map("F1", "S1", 1, 1);
    EXPECT_EQ(TCompanyMapping::MatchSupplier("S1", "F2", "乙", "F1"), TMappingResult::Done);
    EXPECT_EQ(Mappings(), "F1/S1/1/old/1 F2/S1/1/乙/-");
    EXPECT_EQ(Value("select count(*) from " + DataTable->GetT_COMPANY_MAPPING() +
                    " where RCOM_ID = 'F2' and IsUpSaleData = 1"),
              "0");
    EXPECT_EQ(StartRows(), "S1:1=" + Today());
}

TEST_F(CompanyMappingTest, AnInviteJoinWritesAllFiveColumnsRenewsTheStartDateAndResetsTheRemovedPair) {
    Map("F1", "S9", 1);
    StartRow("S1", 1);
    const QString allots = DataTable->GetKX_RECEIVE_ALLOT();
    Doc(allots, "ALLOT_ID", "A1", "S9", "F1", 0, "SUPPLIER");
    Doc(allots, "ALLOT_ID", "A2", "S9", "F8", 0, "SUPPLIER");
    TCompanyMapping::JoinSupplier("S1", "F1", "甲");
    EXPECT_EQ(Mappings(), "F1/S1/1/甲/1");
    EXPECT_EQ(StartRows(), "S1:1=" + Today());
    // S9's documents from F1 go back to the analysis; those from another supplier stay.
    EXPECT_EQ(Docs(allots, "ALLOT_ID", "SUPPLIER"), "A1:F1/net name/1 A2:S9/local name/0");
}

TEST_F(CompanyMappingTest, AnAcceptedApplicationReplacesTheApplicantsAndTheClientsRowsWithAStartDate) {
    Map("P1", "C8", 2);
    Map("P9", "C1", 2);
    TCompanyMapping::AcceptClient("P1", "一号", "C1");
    EXPECT_EQ(Mappings(), "P1/C1/2/一号/0");
    EXPECT_EQ(StartRows(), "C1:2=" + Today());
    EXPECT_EQ(Runs(), QStringList({"C1:2:committed"}));
}

TEST_F(CompanyMappingTest, PermissionChangesOnlySupplierRowsInChunks) {
    Map("F1", "S1", 1, 0);
    Map("F1", "C1", 2, 0);
    Map("F2", "S2", 1, QVariant());
    QStringList many{"F1", " F2 ", ""};
    for (int i = 0; i < 3000; ++i)
        many << QString("X%1").arg(i);
    TCompanyMapping::SetUpSaleData(many, true);
    EXPECT_EQ(Mappings(), "F1/S1/1/old/1 F1/C1/2/old/0 F2/S2/1/old/1");
    TCompanyMapping::SetUpSaleData({"F2"}, false);
    EXPECT_EQ(Mappings(), "F1/S1/1/old/1 F1/C1/2/old/0 F2/S2/1/old/0");
}

TEST_F(CompanyMappingTest, AFailingInsertKeepsTheOldRowAndStartDate) {
    Map("P1", "C1", 2);
    StartRow("C1", 2);
    Exec("create function fail_mapping() returns trigger language plpgsql as $$ begin "
         "if new.RCOM_ID = 'BAD' then raise exception 'no'; end if; return new; end $$");
    Exec("create trigger fail_mapping before insert on " + DataTable->GetT_COMPANY_MAPPING() +
         " for each row execute function fail_mapping()");
    EXPECT_THROW(TCompanyMapping::MatchClient("C1", "BAD", "坏", "P1"), std::exception);
    EXPECT_THROW(TCompanyMapping::JoinSupplier("C1", "BAD", "坏"), std::exception);
    EXPECT_THROW(TCompanyMapping::AcceptClient("BAD", "坏", "C1"), std::exception);
    EXPECT_EQ(Mappings(), "P1/C1/2/old/0");
    EXPECT_EQ(StartRows(), "C1:2=2012-01-01 00:00:00");
    EXPECT_TRUE(Runs().isEmpty());
}

TEST_F(CompanyMappingTest, CancellingAClientResetsItsUnprocessedDownloadsThenRefreshesAndRecounts) {
    auto dispatcher = RecordingDispatcher::Install();
    MainFormInfo.Handle = 77;
    Map("P1", "C1", 2);
    Map("P1", "C2", 2);
    Map("P1", "S1", 1);
    StartRow("C1", 2);
    StartRow("C1", QVariant());
    StartRow("C1", 1);
    StartRow("C2", 2);
    const QString orders = DataTable->GetKX_RECEIVE_ORDER();
    const QString returns = DataTable->GetKX_RECEIVE_REJECT();
    Doc(orders, "ORDER_ID", "O1", "C1", "P1", 0, "CLIENT");
    Doc(orders, "ORDER_ID", "O2", "C1", "P1", QVariant(), "CLIENT");
    Doc(orders, "ORDER_ID", "O3", "C1", "P1", 1, "CLIENT");
    Doc(orders, "ORDER_ID", "O4", "C1", "P1", 2, "CLIENT");
    Doc(orders, "ORDER_ID", "O5", "C3", "P3", 0, "CLIENT");
    Doc(orders, "ORDER_ID", "O6", "C2", "P1", 0, "CLIENT");
    Doc(returns, "REJECT_ID", "R1", "C1", "P1", 0, "CLIENT");
    Doc(returns, "REJECT_ID", "R2", "C1", "P1", 2, "CLIENT");

    TCompanyMapping::CancelClient("C1", "P1");

    EXPECT_EQ(Mappings(), "P1/S1/1/old/0");
    EXPECT_EQ(StartRows(), "C1:1=2012-01-01 00:00:00");
    EXPECT_EQ(Docs(orders, "ORDER_ID", "CLIENT"),
              "O1:P1/net name/1 O2:P1/net name/1 O3:C1/local name/0 O4:C1/local name/0 O5:C3/local name/0 "
              "O6:P1/net name/1");
    EXPECT_EQ(Docs(returns, "REJECT_ID", "CLIENT"), "R1:P1/net name/1 R2:C1/local name/0");
    QStringList sent;
    for (const auto& e : dispatcher->Entries())
        sent << QString("%1:%2").arg(e.formName).arg(e.message.Msg - WM_APP);
    EXPECT_EQ(sent, QStringList({"frmLoadOrder:249", "frmLoadTH:249", ":224"}));
    MainFormInfo.Handle = 0;
}

TEST_F(CompanyMappingTest, CancellingASupplierResetsItsUnprocessedAllotsThenRefreshesAndRecounts) {
    auto dispatcher = RecordingDispatcher::Install();
    MainFormInfo.Handle = 77;
    Map("F1", "S1", 1);
    Map("F1", "C1", 2);
    StartRow("S1", 1);
    StartRow("S1", 2);
    const QString allots = DataTable->GetKX_RECEIVE_ALLOT();
    Doc(allots, "ALLOT_ID", "A1", "S1", "F1", 0, "SUPPLIER");
    Doc(allots, "ALLOT_ID", "A2", "S1", "F1", 20000, "SUPPLIER");
    TCompanyMapping::CancelSupplier("S1", "F1");
    EXPECT_EQ(Mappings(), "F1/C1/2/old/0");
    EXPECT_EQ(StartRows(), "S1:2=2012-01-01 00:00:00");
    EXPECT_EQ(Docs(allots, "ALLOT_ID", "SUPPLIER"), "A1:F1/net name/1 A2:S1/local name/0");
    QStringList sent;
    for (const auto& e : dispatcher->Entries())
        sent << QString("%1:%2").arg(e.formName).arg(e.message.Msg - WM_APP);
    EXPECT_EQ(sent, QStringList({"frmLoadRation:249", ":225"}));
    MainFormInfo.Handle = 0;
}

TEST_F(CompanyMappingTest, ADownloadPartnerKeepsOneRowPerKindAndAFailedInsertKeepsTheOldOne) {
    TCompanyMapping::MatchDownloadPartner("C9", "九号书店", "L1", 2);
    TCompanyMapping::MatchDownloadPartner("C9", "九号书店", "L2", 2);
    TCompanyMapping::MatchDownloadPartner("C9", "九号书社", "F1", 1);
    // A quote in a name is a value, not SQL.
    TCompanyMapping::MatchDownloadPartner("C8", "O'Neil", "L8", 2);
    EXPECT_EQ(Mappings(), "C8/L8/2/O'Neil/0 C9/F1/1/九号书社/1 C9/L2/2/九号书店/0");

    Exec("create function refuse_mapping() returns trigger language plpgsql as $$ begin raise "
         "exception 'refused'; end $$");
    Exec("create trigger refuse before insert on " + DataTable->GetT_COMPANY_MAPPING() +
         " for each row execute function refuse_mapping()");
    EXPECT_ANY_THROW(TCompanyMapping::MatchDownloadPartner("C9", "九号书店", "L3", 2));
    EXPECT_EQ(Mappings(), "C8/L8/2/O'Neil/0 C9/F1/1/九号书社/1 C9/L2/2/九号书店/0");
}

} // namespace
} // namespace tessaro::test
