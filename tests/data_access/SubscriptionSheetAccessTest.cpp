/*
 * Drives TZDAccess against a simulated platform and checks the fields it sends, the rows it fills
 * and the values it returns. A test registers a reply under a method name, makes the call and then
 * reads the last request, so the reply must be in place first. SetUp lays out the sheet dataset
 * that the searches fill and a search condition that they also write to, because the total found
 * comes back in it.
 */
#include "AccessTestSupport.h"
#include "Fixtures.h"
#include "TestData.h"
#include "subscription/ZDAccessUtils.h"

namespace tessaro::test {
namespace {

// The total is fixed at 9 however many suppliers are given, so a test can tell it from the row
// count. Ids count from 1 and the status runs through i % 3: five suppliers get 0, 1, 2, 0, 1.
QString receivedPage(const QStringList& suppliers) {
    QString xml = "<receiveAforderQueryResponse totalResult=\"9\"><aforders>";
    for (int i = 0; i < suppliers.size(); ++i)
        xml +=
            QString("<aforder aforderId=\"A%1\" aforderNo=\"ZD%1\" supplierId=\"%2\" supplierName=\"社%1\" "
                    "status=\"%3\" createTime=\"20240916000000\"/>")
                .arg(i + 1)
                .arg(suppliers[i])
                .arg(i % 3);
    return xml + "</aforders></receiveAforderQueryResponse>";
}

class SubscriptionSheetAccessTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        // After a skip in the base class the members below must stay untouched.
        if (IsSkipped())
            return;
        // Creates the dataset behind the pointer. The searches take it by reference, so this has
        // to come before any of them.
        access.IniData(sheets);
        search.PageNo = "1";
        search.PageSize = "17";
        // Stands for any status; a received search then sends the field empty.
        search.State = -1;
    }
    // Stores a partner whose QQ value the received search can look up by COMPANY_ID.
    void addCompany(const QString& id, const QString& qq) const {
        DBAccess->ExcSql("INSERT INTO " + DataTable->GetT_COMPANY() +
                             " (COMPANY_ID, COMPANY_NAME, QQ) VALUES (:i, :n, :q)",
                         {id, "社" + id, qq});
    }

    TZDAccess access;
    std::unique_ptr<Dataset> sheets;
    TTableSearchCondition search;
};

TEST_F(SubscriptionSheetAccessTest, TheReceivedStatusIsSentEmptyForAnyAndAsANumberOtherwise) {
    sim().sim.setRouterReply("receiveaforder.query", receivedPage({}));
    access.SearchReceiveZDData(*sheets, search);
    TRecordedRequest request = sim().sim.lastRequest();
    // Presence is checked apart from the value, so that a field left out isn't taken for one sent
    // empty.
    EXPECT_TRUE(request.has("status"));
    EXPECT_EQ(request.value("status"), "");
    search.State = 1;
    search.PartnerId = "S1";
    access.SearchReceiveZDData(*sheets, search);
    request = sim().sim.lastRequest();
    EXPECT_EQ(request.value("status"), "1");
    EXPECT_EQ(request.value("supplierId"), "S1");
    // The page has no rows, so the 9 can only come from the reply's total.
    EXPECT_EQ(search.TotalCount, 9);
}

TEST_F(SubscriptionSheetAccessTest, KnownSuppliersGetTheirQQWhateverTheOrderOfThePage) {
    addCompany("S1", "111");
    addCompany("S3", "333");
    // Stored in lower case while the page says S5, so the lookup must ignore case. S4 has no
    // partner and stays empty, and S3 is filled on both of its rows.
    addCompany("s5", "555");
    sim().sim.setRouterReply("receiveaforder.query", receivedPage({"S5", "S3", "S4", "S1", "S3"}));
    access.SearchReceiveZDData(*sheets, search);
    EXPECT_EQ(ColumnValues(*sheets, "QQ"), QStringList({"555", "333", "", "111", "333"}));
    EXPECT_EQ(ColumnValues(*sheets, "company_id"), QStringList({"S5", "S3", "S4", "S1", "S3"}));
    EXPECT_EQ(ColumnValues(*sheets, "total_status"), QStringList({"0", "1", "2", "0", "1"}));
    EXPECT_EQ(sheets->FieldByName("company_name").AsString(), "社1");
    // The search must leave the cursor on the first row.
    EXPECT_EQ(sheets->RecNo(), 1);
    EXPECT_TRUE(sim().traces().contains("SearchReceiveZDData"));
}

TEST_F(SubscriptionSheetAccessTest, SentSheetsLeaveTheSupplierColumnsEmpty) {
    sim().sim.setRouterReply("sendaforder.query", readFixture("aforders-sent.xml"));
    search.Title = "春季";
    access.SearchZDData(*sheets, search);
    const TRecordedRequest request = sim().sim.lastRequest();
    EXPECT_EQ(request.value("aforderTitle"), "春季");
    EXPECT_TRUE(request.has("aforderNo"));
    // Three found but one row on this page: the count is the platform's total, not the number of
    // rows.
    EXPECT_EQ(search.TotalCount, 3);
    ASSERT_EQ(sheets->RecordCount(), 1);
    for (const char* name : {"company_id", "company_name", "client_type", "total_status", "QQ"})
        EXPECT_EQ(sheets->FieldByName(name).AsString(), "") << name;
    EXPECT_EQ(sheets->FieldByName("aforder_no").AsString(), "ZD0001");
}

TEST_F(SubscriptionSheetAccessTest, ASheetSentBringsItsLinesAndAddressees) {
    std::unique_ptr<Dataset> lines;
    access.IniItemData(lines);
    sim().sim.setRouterReply("sendaforder.get", readFixture("aforder-items.xml"));
    TSendZDItemClientInfo clients;
    access.GetZDItemData(*lines, "A1", clients);
    EXPECT_EQ(sim().sim.lastRequest().value("aforderId"), "A1");
    EXPECT_EQ(ColumnValues(*lines, "item_id"), QStringList({"I1", "I2"}));
    EXPECT_EQ(ColumnValues(*lines, "Code"), QStringList({"15", "0"}));
    EXPECT_EQ(clients.ClientType, "2");
    EXPECT_EQ(clients.ClientIds, "P1,P2");

    // A sheet that names no addressees falls back to client type "1".
    sim().sim.setRouterReply("sendaforder.get",
                             "<aforderGetResponse><aforder><aforderItems/></aforder></aforderGetResponse>");
    TSendZDItemClientInfo none;
    access.GetZDItemData(*lines, "A2", none);
    EXPECT_EQ(none.ClientType, "1");
}

TEST_F(SubscriptionSheetAccessTest, PublishingSendsEachMemberWhole) {
    sim().sim.setRouterReply("aforder.no.generate", readFixture("aforder-no.xml"));
    const QString number = access.GetZDTableNo();
    EXPECT_EQ(number, "ZD20240001");
    sim().sim.setRouterReply("aforder.upload", "<aforderUploadResponse/>");
    // The title and the postscript contain ";" and "=", which would break them apart if the
    // members were packed into one delimited text. Each has to arrive unchanged in its own field.
    EXPECT_TRUE(access.SendZD({number, "B1,B2", "秋季;clientType=1", "附言=好", "4", "P1,P2"}));
    const TRecordedRequest request = sim().sim.lastRequest();
    EXPECT_EQ(request.Problem, "");
    EXPECT_EQ(request.value("aforderTitle"), "秋季;clientType=1");
    EXPECT_EQ(request.value("postscript"), "附言=好");
    EXPECT_EQ(request.value("clientType"), "4");
    EXPECT_EQ(request.value("clients"), "P1,P2");

    sim().sim.setRouterReply("aforder.upload", PlatformSimulator::errorDocument("40", "失败"));
    EXPECT_FALSE(access.SendZD({number, "B1", "t", "", "1", ""}));
}

TEST_F(SubscriptionSheetAccessTest, DeletesNeedIdsWhileTheStatusUpdateAlwaysCalls) {
    // Empty ids are refused before any request goes out, as the count of 0 shows. The status
    // update has no such check and sends its request even without ids.
    EXPECT_FALSE(access.DelSendZD(""));
    EXPECT_FALSE(access.DelReceiveZD(""));
    EXPECT_EQ(sim().sim.requestCount(), 0);
    sim().sim.setRouterReply("receiveaforder.status.update", "<response successful=\"true\"/>");
    EXPECT_TRUE(access.UpdateReceiveStatus("", "1"));
    EXPECT_EQ(sim().sim.requestCount(), 1);
    sim().sim.setRouterReply("sendaforder.delete", "<response successful=\"true\"/>");
    // A reply that arrives but says false must count as a failed delete.
    sim().sim.setRouterReply("receiveaforder.delete", "<response successful=\"false\"/>");
    EXPECT_TRUE(access.DelSendZD("A1,A2"));
    EXPECT_EQ(sim().sim.lastRequest().value("aforderIds"), "A1,A2");
    EXPECT_FALSE(access.DelReceiveZD("A3"));
}

TEST_F(SubscriptionSheetAccessTest, OfflineThereIsNoNumberAndNoRow) {
    // With this flag off, the calls below must return on their own: an empty number, no rows and
    // no request.
    FInternetState = false;
    EXPECT_EQ(access.GetZDTableNo(), "");
    access.SearchZDData(*sheets, search);
    access.SearchReceiveZDData(*sheets, search);
    EXPECT_TRUE(sheets->IsEmpty());
    EXPECT_EQ(sim().sim.requestCount(), 0);
}

} // namespace
} // namespace tessaro::test
