/*
 * Runs the thread that fetches queued partner messages against a simulated router and a database.
 * A test seeds mapping and start rows, registers a reply for mq.get through Fetch, lets the thread
 * and the workers it starts finish, and then reads back the tables, the confirmed message ids and
 * the upload runs. Upload runs are noted by a launch hook that may be called from another thread,
 * so FRuns is guarded by a mutex.
 */
#include "SyncComposition.h"

#include <gtest/gtest.h>
#include <mutex>

namespace tessaro::test {
namespace {

// AMessage goes in as markup without escaping. An empty one gives an entry with an id and a code
// but no message element, as m4 in the first test.
QString Mq(const QString& AId, const QString& ACode, const QString& AMessage) {
    return "<mq><mqId>" + AId + "</mqId><mqCode>" + ACode + "</mqCode>" + AMessage + "</mq>";
}
QString Joint(const QString& AClient, const QString& AErpClient) {
    return "<message><clientId>" + AClient + "</clientId><erpClientId>" + AErpClient +
           "</erpClientId></message>";
}
QString Removal(const QString& AKind, const QString& ACompany) {
    return "<message><fellowType>" + AKind + "</fellowType><fellowCompanyId>" + ACompany +
           "</fellowCompanyId></message>";
}
QString Reply(const QStringList& AMqs) {
    return "<mqGetResponse><mqs>" + AMqs.join("") + "</mqs></mqGetResponse>";
}

class PuttJointThreadTest : public SyncRoadFixture {
protected:
    void SetUp() override {
        SyncRoadFixture::SetUp();
        if (IsSkipped())
            return;
        ActiveThreadList.SetLaunchHook([this](TBaseThread& AThread) {
            // Threads of other types fail the cast and go unrecorded. A recorded run reads
            // DealType:PartnerId:PartnerKind, such as 1:EC01:2.
            if (const auto* run = dynamic_cast<const TUpDataThread*>(&AThread)) {
                const std::lock_guard lock(FMutex);
                FRuns << QString("%1:%2:%3").arg(run->DealType).arg(run->PartnerId).arg(run->PartnerKind);
            }
        });
        Exec("delete from " + DataTable->GetT_COMPANY_MAPPING());
        Exec("delete from " + DataTable->GetKX_CONTEXT_PARAM());
    }
    void TearDown() override {
        // The hook captures this, so the workers must have ended before it is removed and the
        // fixture goes away.
        WaitForWorkers();
        ActiveThreadList.SetLaunchHook({});
        SyncRoadFixture::TearDown();
    }
    void Fetch(const QString& AReply) {
        sim().setRouterReply("mq.get", AReply);
        RunThread();
    }
    void RunThread() {
        TLoadPuttJointInfo thread;
        thread.Start();
        ASSERT_TRUE(thread.wait(30000));
        WaitForWorkers();
    }
    static void StartRow(const QString& AId, int AFlag) {
        Exec("insert into " + DataTable->GetKX_CONTEXT_PARAM() +
                 " (Param_Name, Param_Value, Flag) values (:n, '2012-01-01 00:00:00', :f)",
             {AId, AFlag});
    }
    static void Mapping(const QString& ARemote, const QString& ALocal, int AType,
                        const QString& AName = "old") {
        // The name 'old' and the flag '1' mark a seeded row: one left alone ends in /old/1, while
        // one rewritten by the thread ends in //2.
        Exec("insert into " + DataTable->GetT_COMPANY_MAPPING() +
                 " (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name, IsUpSaleData) values (:r, :l, :t, :n, '1')",
             {ARemote, ALocal, AType, AName});
    }
    /// The mapping rows as "RCOM/LCOM/type/name/upSale", ordered.
    static QString Mappings() {
        const auto set = DBAccess->OpenDataSet(
            "select RCOM_ID, LCOM_ID, COM_TYPE, coalesce(RCompany_Name, ''), IsUpSaleData from " +
            DataTable->GetT_COMPANY_MAPPING() + " order by RCOM_ID, COM_TYPE");
        QStringList rows;
        for (set->First(); !set->Eof(); set->Next())
            rows << QString("%1/%2/%3/%4/%5")
                        .arg(set->Fields(0).AsString(), set->Fields(1).AsString(), set->Fields(2).AsString(),
                             set->Fields(3).AsString(), set->Fields(4).AsString());
        return rows.join(" ");
    }
    static QString StartRows() {
        const auto set =
            DBAccess->OpenDataSet("select Param_Name, Flag from " + DataTable->GetKX_CONTEXT_PARAM() +
                                  " order by Param_Name, Flag");
        QStringList rows;
        for (set->First(); !set->Eof(); set->Next())
            rows << set->Fields(0).AsString() + ":" + set->Fields(1).AsString();
        return rows.join(" ");
    }
    // Holds one entry per mq.ack request, so m1 and m2 as two entries mean two separate
    // confirmations.
    QStringList Acked() {
        QStringList ids;
        for (const auto& r : RequestsTo("mq.ack"))
            ids << r.value("mqIds");
        return ids;
    }
    QStringList Runs() {
        const std::lock_guard lock(FMutex);
        return FRuns;
    }

private:
    std::mutex FMutex;
    QStringList FRuns;
};

TEST_F(PuttJointThreadTest, JointsAndRemovalsAreAppliedAndOnlyTheAppliedOnesConfirmed) {
    Mapping("PC1", "OLD01", 2);
    Mapping("PF9", "EF09", 1);
    Mapping("PF9", "EC09", 2);
    StartRow("EF09", 1);
    StartRow("EF09", 2);
    StartRow("EC09", 2);
    Fetch(Reply({Mq("m1", "1", Joint("PC1", "EC01")), Mq("m2", "2", Removal("1", "PF9")),
                 Mq("m3", "3", Joint("PC2", "EC02")), Mq("m4", "1", "")}));
    // The client mapping replaced; only the supplier row of the removed company deleted; the start row of
    // the partner found first deleted under the removed kind.
    EXPECT_EQ(Mappings(), "PC1/EC01/2//2 PF9/EC09/2/old/1");
    // m1 moves PC1 to EC01 and adds the start row EC01:2. m2 takes away EF09:1, while EF09:2 and
    // EC09:2 survive. m3 with code 3 and m4 without a body change nothing and stay unconfirmed.
    EXPECT_EQ(StartRows(), "EC01:2 EC09:2 EF09:2");
    EXPECT_EQ(Runs(), QStringList{"1:EC01:2"});
    EXPECT_EQ(Acked(), (QStringList{"m1", "m2"}));
}

TEST_F(PuttJointThreadTest, EscapedPartnerTextIsReadAsText) {
    // The inner document is escaped once and the values in it twice, so the angle brackets of the
    // client id appear only after a second decoding. The quote in E'1 would end an SQL literal if
    // the id were pasted into a statement.
    Fetch("<mqGetResponse>&lt;mqs&gt;&lt;mq&gt;&lt;mqId&gt;m&amp;amp;1&lt;/mqId&gt;&lt;mqCode&gt;1&lt;/"
          "mqCode&gt;"
          "&lt;message&gt;&lt;clientId&gt;P&amp;lt;1&amp;gt;&lt;/clientId&gt;&lt;erpClientId&gt;E'1&lt;/"
          "erpClientId&gt;&lt;/message&gt;&lt;/mq&gt;&lt;/mqs&gt;</mqGetResponse>");
    EXPECT_EQ(Mappings(), "P<1>/E'1/2//2");
    EXPECT_EQ(Acked(), QStringList{"m&1"});
}

TEST_F(PuttJointThreadTest, AFailedOrUnreadableFetchChangesNothing) {
    Mapping("PC1", "OLD01", 2);
    const QString before = Mappings();
    sim().injectFault(TFault::Http500, 3, "mq.get");
    Fetch(Reply({Mq("m1", "1", Joint("PC1", "EC01"))}));
    Fetch(PlatformSimulator::errorDocument("1", "no queue"));
    // Emptied here so that the single entry counted below comes from the unreadable reply and not
    // from the two fetches before it.
    Exec("delete from " + DataTable->GetT_Error_LOG());
    Fetch("<mqGetResponse><mqs><mq>");
    EXPECT_EQ(Mappings(), before);
    EXPECT_TRUE(Acked().isEmpty());
    EXPECT_EQ(Value("select count(*) from " + DataTable->GetT_Error_LOG() +
                    " where MESSAGE_Type = 'TLoadPuttJointInfo.Run'"),
              "1");
}

TEST_F(PuttJointThreadTest, AJointThatCannotBeStoredKeepsTheOldMappingAndStaysQueued) {
    Mapping("PC1", "OLD01", 2);
    StartRow("OLD01", 2);
    // Three joints that cannot be stored: no ERP id, no client id, and an ERP id of 101
    // characters. The old mapping and its start row must survive together.
    Fetch(Reply({Mq("m1", "1", Joint("PC1", "")), Mq("m2", "1", Joint("", "EC01")),
                 Mq("m3", "1", Joint("PC1", QString(101, 'E')))}));
    EXPECT_EQ(Mappings(), "PC1/OLD01/2/old/1");
    EXPECT_EQ(StartRows(), "OLD01:2");
    EXPECT_TRUE(Acked().isEmpty());
    EXPECT_TRUE(Runs().isEmpty());
}

TEST_F(PuttJointThreadTest, TheSameReplyAgainAfterALostConfirmationLeavesTheSameRows) {
    Mapping("PF9", "EF09", 1);
    const QString reply = Reply({Mq("m1", "1", Joint("PC1", "EC01")), Mq("m2", "2", Removal("1", "PF9"))});
    // The first pass applies both messages but cannot confirm them. The second pass then meets PC1
    // already mapped to EC01 and the PF9 row already gone, and must end in the same rows.
    sim().injectFault(TFault::Http500, 3, "mq.ack");
    Fetch(reply);
    const QString mappings = Mappings();
    const QString starts = StartRows();
    Fetch(reply);
    EXPECT_EQ(Mappings(), mappings);
    EXPECT_EQ(StartRows(), starts);
    // Two passes that both did nothing would also agree with each other, so the expected row is
    // checked as well.
    EXPECT_EQ(Mappings(), "PC1/EC01/2//2");
}

} // namespace
} // namespace tessaro::test
