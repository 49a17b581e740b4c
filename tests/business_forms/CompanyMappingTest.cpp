/*
 * Runs the mapping operations against a PostgreSQL test database and compares whole tables as
 * text. Seeding helpers write mappings, start dates and received documents; the reading helpers
 * turn them back into short strings after the call. A mapping reads partner/local
 * company/kind/name/reporting flag, with a dash for null, where kind 1 is a supplier and kind 2 a
 * client. Changes to the rows must succeed or fail together, and follow-up work recorded by Runs
 * may start only after the commit.
 */
#include "partners/CompanyMapping.h"

#include "PartnerFormFixture.h"

namespace tessaro::test {
namespace {

using CompanyMappingTest = PartnerFormFixture;

TEST_F(CompanyMappingTest, AClientMatchedAgainKeepsOneRowAndStartsItsNewStartDateAfterCommit) {
    EXPECT_EQ(TCompanyMapping::MatchClient("C1", "P1", "一号", ""), TMappingResult::Done);
    // The last argument is the partner matched before. P2 replaces P1, so one row remains and a
    // second run starts.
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
    // An empty former partner means the company was unmatched when the picker opened. P1 has since
    // been given to C7, so the match is refused instead of taking it away.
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
    // The new row's flag is null, not 0; the count makes sure that it is not read as a granted
    // permission.
    EXPECT_EQ(Value("select count(*) from " + DataTable->GetT_COMPANY_MAPPING() +
                    " where RCOM_ID = 'F2' and IsUpSaleData = 1"),
              "0");
    EXPECT_EQ(StartRows(), "S1:1=" + Today());
}

TEST_F(CompanyMappingTest, AnInviteJoinWritesAllFiveColumnsRenewsTheStartDateAndResetsTheRemovedPair) {
    Map("F1", "S9", 1);
    // Seeded with a date in 2012, so the renewal to today can be seen.
    StartRow("S1", 1);
    const QString allots = DataTable->GetKX_RECEIVE_ALLOT();
    Doc(allots, "ALLOT_ID", "A1", "S9", "F1", 0, "SUPPLIER");
    Doc(allots, "ALLOT_ID", "A2", "S9", "F8", 0, "SUPPLIER");
    TCompanyMapping::JoinSupplier("S1", "F1", "甲");
    // F1 leaves S9 for S1, and unlike a match by hand the join sets the reporting flag to 1.
    EXPECT_EQ(Mappings(), "F1/S1/1/甲/1");
    EXPECT_EQ(StartRows(), "S1:1=" + Today());
    // S9's documents from F1 go back to the analysis; those from another supplier stay.
    EXPECT_EQ(Docs(allots, "ALLOT_ID", "SUPPLIER"), "A1:F1/net name/1 A2:S9/local name/0");
}

TEST_F(CompanyMappingTest, AnAcceptedApplicationReplacesTheApplicantsAndTheClientsRowsWithAStartDate) {
    // One row holds the applicant P1 under another client, the other holds client C1 under another
    // partner. Both must go for the new pair to stand alone.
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
    // More than 3000 ids force several chunks. The padded F2 must still match, and the empty entry
    // must do no harm.
    QStringList many{"F1", " F2 ", ""};
    for (int i = 0; i < 3000; ++i)
        many << QString("X%1").arg(i);
    TCompanyMapping::SetUpSaleData(many, true);
    // F1 also has a client row, which keeps its 0. F2 starts with a null flag and still gets the
    // 1.
    EXPECT_EQ(Mappings(), "F1/S1/1/old/1 F1/C1/2/old/0 F2/S2/1/old/1");
    TCompanyMapping::SetUpSaleData({"F2"}, false);
    EXPECT_EQ(Mappings(), "F1/S1/1/old/1 F1/C1/2/old/0 F2/S2/1/old/0");
}

TEST_F(CompanyMappingTest, AFailingInsertKeepsTheOldRowAndStartDate) {
    Map("P1", "C1", 2);
    StartRow("C1", 2);
    // The trigger fails only the insert of BAD, by which time the old row may already be deleted.
    // The old mapping and start date survive only if the whole change is rolled back, and no run
    // may start.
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
    // A start row without a kind goes together with the client's row; the one of kind 1 belongs to
    // the supplier side and stays.
    StartRow("C1", QVariant());
    StartRow("C1", 1);
    StartRow("C2", 2);
    const QString orders = DataTable->GetKX_RECEIVE_ORDER();
    const QString returns = DataTable->GetKX_RECEIVE_REJECT();
    Doc(orders, "ORDER_ID", "O1", "C1", "P1", 0, "CLIENT");
    // A null state counts as unprocessed, just like 0, so O2 is reset with O1, while O3 and O4
    // with states 1 and 2 are left alone.
    Doc(orders, "ORDER_ID", "O2", "C1", "P1", QVariant(), "CLIENT");
    Doc(orders, "ORDER_ID", "O3", "C1", "P1", 1, "CLIENT");
    Doc(orders, "ORDER_ID", "O4", "C1", "P1", 2, "CLIENT");
    Doc(orders, "ORDER_ID", "O5", "C3", "P3", 0, "CLIENT");
    // O6 belongs to C2, but its partner is P1 too. Cancelling works by partner, so C2 loses its
    // mapping and start row and O6 is reset as well, although only C1 was named.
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
    // The order is part of the check: both document lists are refreshed before the message for the
    // recount, which names no form.
    EXPECT_EQ(Sent(*dispatcher), QStringList({"frmLoadOrder:249", "frmLoadTH:249", ":224"}));
    // The handle is global, so it is cleared for the tests that follow.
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
    // Any state other than 0 or null keeps the document as it is, including a large one like this.
    Doc(allots, "ALLOT_ID", "A2", "S1", "F1", 20000, "SUPPLIER");
    TCompanyMapping::CancelSupplier("S1", "F1");
    EXPECT_EQ(Mappings(), "F1/C1/2/old/0");
    EXPECT_EQ(StartRows(), "S1:2=2012-01-01 00:00:00");
    EXPECT_EQ(Docs(allots, "ALLOT_ID", "SUPPLIER"), "A1:F1/net name/1 A2:S1/local name/0");
    EXPECT_EQ(Sent(*dispatcher), QStringList({"frmLoadRation:249", ":225"}));
    MainFormInfo.Handle = 0;
}

TEST_F(CompanyMappingTest, ADownloadPartnerKeepsOneRowPerKindAndAFailedInsertKeepsTheOldOne) {
    TCompanyMapping::MatchDownloadPartner("C9", "九号书店", "L1", 2);
    // L2 replaces L1 because partner and kind are the same. The next call uses kind 1, so it adds
    // a row beside it, with the reporting flag 1 where clients get 0.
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
    // The insert for L3 was refused, and L2 is still there: removing the old row and adding the
    // new one are undone together.
    EXPECT_EQ(Mappings(), "C8/L8/2/O'Neil/0 C9/F1/1/九号书社/1 C9/L2/2/九号书店/0");
}

} // namespace
} // namespace tessaro::test
