/*
 * Checks how return acknowledgements are read from the platform and how stored returns are deleted
 * locally. For the platform calls a test gives the simulator a reply for one method name, calls
 * TPDAReturnAccess, and then looks at the recorded request, the dataset, the totals and the logs.
 * The dataset pointer is handed in already filled, so a test can see whether a read replaced it or
 * cleared it. The deletion of stored returns works on the local tables instead, and the last test
 * looks at the empty layouts.
 */
#include "AccessTestSupport.h"
#include "Fixtures.h"
#include "TestData.h"
#include "handheld/PDAReturnAccessUtils.h"

namespace tessaro::test {
namespace {

// The lines confirm 2, 1 and 0 copies. The line with 0 must not be lost, since a refused line is
// still part of the acknowledgement.
const QString kThreeLines =
    QStringLiteral("<receiveRejectAckGetResponse><rejectAck ackId=\"K7\" totalSy=\"900\" errorSy=\"-5\" "
                   "logisticsFee=\"100\" "
                   "otherFee=\"0\"><rejectAckItems>"
                   "<rejectAckItem bookId=\"L1\" qmlBookId=\"B1\" price=\"1000\" rejectDiscount=\"6000000\" "
                   "confirmDiscount=\"6000000\" rejectAmount=\"3\" confirmAmount=\"2\" orderNo=\"1\"/>"
                   "<rejectAckItem bookId=\"L2\" qmlBookId=\"B2\" price=\"1000\" rejectDiscount=\"6000000\" "
                   "confirmDiscount=\"6000000\" rejectAmount=\"1\" confirmAmount=\"1\" orderNo=\"2\"/>"
                   "<rejectAckItem bookId=\"L3\" qmlBookId=\"B3\" price=\"1000\" rejectDiscount=\"6000000\" "
                   "confirmDiscount=\"6000000\" rejectAmount=\"5\" confirmAmount=\"0\" orderNo=\"3\"/>"
                   "</rejectAckItems></rejectAck></receiveRejectAckGetResponse>");

class AcknowledgementAccessTest : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        // When the base fixture skips the test, the rest of the preparation is left out.
        if (IsSkipped())
            return;
        search.PageNo = "1";
        search.PageSize = "17";
        stale = std::make_unique<Dataset>();
    }
    void addReturn(const QString& id, int lines) const {
        DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_RECEIVE_REJECT() + " (REJECT_ID) VALUES (:i)",
                         {id});
        for (int i = 0; i < lines; ++i)
            DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_RECEIVE_REJECT_ITEM() +
                                 " (REJECT_ID, ITEM_ID) VALUES (:r, :i)",
                             {id, QString::number(i)});
    }
    // Gives one entry per row, not per return: a return with three lines appears three times when
    // the item table is read.
    static QStringList stored(const QString& table) {
        auto data =
            DBAccess->OpenDataSet("SELECT REJECT_ID FROM " + table + " ORDER BY REJECT_ID", TSqlParams{});
        return ColumnValues(*data, "REJECT_ID");
    }

    TPDAReturnAccess access;
    THGSearchCond search;
    std::unique_ptr<Dataset> stale; // what the caller held before a read
};

// The begin date loses its dashes, from 2024-05-01 to 20240501. The end date was never set, but
// its parameter is still sent with an empty value.
TEST_F(AcknowledgementAccessTest, ASearchSendsItsDatesAsEightDigitsAndAnEmptyDateEmpty) {
    sim().sim.setRouterReply("sendreject.ack.query", readFixture("sent-ack-query.xml"));
    search.BeginCreateTime = "2024-05-01";
    search.UserId = "U1";
    access.DoQueryHGInfo(search, stale);
    const TRecordedRequest request = sim().sim.lastRequest();
    EXPECT_EQ(request.value("beginCreateTime"), "20240501");
    // Checked apart from the value, because an empty text alone might not tell an empty parameter
    // from one that was not sent.
    EXPECT_TRUE(request.has("endCreateTime"));
    EXPECT_EQ(request.value("endCreateTime"), "");
    EXPECT_EQ(request.value("userId"), "U1");
    ASSERT_TRUE(stale);
    // The search condition is also an output: the total from the reply is written back into it for
    // the caller's paging.
    EXPECT_EQ(search.TotalCount, 2);
    EXPECT_EQ(ColumnValues(*stale, "TempUniqueID"), QStringList({"K1", "K2"}));
    // The second acknowledgement has no partner. Its id and name come back blank, and the row
    // keeps its place in the list.
    EXPECT_EQ(ColumnValues(*stale, "netclient_id"), QStringList({"C9", ""}));
    EXPECT_EQ(ColumnValues(*stale, "netclient_name"), QStringList({"新华书店", ""}));
    EXPECT_EQ(ColumnValues(*stale, "Code"), QStringList({"HG-1", "HG-2"}));
}

TEST_F(AcknowledgementAccessTest, TheReceivedListNamesTheSupplier) {
    sim().sim.setRouterReply("receivereject.ack.query", readFixture("received-ack-query.xml"));
    // The semicolon and the pageSize text belong to the name. They must arrive inside supplierName
    // and not be split off as a parameter of their own.
    search.PartnerName = "人民;pageSize=1";
    access.DoQueryReceiveRejectInfo(search, stale);
    const TRecordedRequest request = sim().sim.lastRequest();
    EXPECT_EQ(request.value("supplierName"), "人民;pageSize=1");
    EXPECT_FALSE(request.has("userId"));
    ASSERT_TRUE(stale);
    EXPECT_EQ(ColumnValues(*stale, "netclient_id"), QStringList{"S1"});
    EXPECT_EQ(ColumnValues(*stale, "netclient_name"), QStringList{"人民文学出版社"});
    EXPECT_EQ(ColumnValues(*stale, "clientErpRejectId"), QStringList{"S-TH-3"});
    EXPECT_TRUE(messageLog().contains("DoQueryAckReceiveReject"));
}

TEST_F(AcknowledgementAccessTest, AnAcknowledgementBringsEachLineAndItsMoneyTotals) {
    sim().sim.setRouterReply("receivereject.ack.get", kThreeLines);
    TReturnMoneyInfo money;
    access.DoGetReceiverRejectDetailInfo(stale, money, "K7");
    // Compared as standard strings so that a failure prints the logged text, which tells why the
    // reply could not be read.
    EXPECT_EQ(errorLog().toStdString(), "");
    EXPECT_EQ(sim().sim.lastRequest().value("ackId"), "K7");
    ASSERT_TRUE(stale);
    // The platform's book id, qmlBookId in the reply, lands in rbookid. The other id, L1 to L3, is
    // not the one expected here.
    EXPECT_EQ(ColumnValues(*stale, "rbookid"), QStringList({"B1", "B2", "B3"}));
    EXPECT_EQ(ColumnValues(*stale, "confirm_amount"), QStringList({"2", "1", "0"}));
    EXPECT_FALSE(money.totalSy.isEmpty());
    EXPECT_FALSE(money.logisticsFee.isEmpty());

    sim().sim.setRouterReply("sendreject.ack.get", readFixture("ack-get.xml"));
    access.DoGetReturnDetailInfo(stale, money, "K1");
    ASSERT_TRUE(stale);
    // The dataset held three lines from the read before, so two lines show that a read replaces
    // the old rows and does not add to them.
    EXPECT_EQ(stale->RecordCount(), 2);
}

TEST_F(AcknowledgementAccessTest, AListWithoutATotalStillYieldsItsRowsAndLogsTheFault) {
    sim().sim.setRouterReply("sendreject.ack.query",
                             "<sendRejectAckQueryResponse><rejectAcks><rejectAck ackId=\"K1\"/></rejectAcks>"
                             "</sendRejectAckQueryResponse>");
    // A value the reply cannot supply. It has to be still there afterwards, since a missing total
    // must neither reset the count nor cost the caller the rows that did arrive.
    search.TotalCount = 7;
    access.DoQueryHGInfo(search, stale);
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->RecordCount(), 1);
    EXPECT_EQ(search.TotalCount, 7);
    EXPECT_TRUE(errorLog().contains("DoQueryAckSendReject"));
}

// After a failed read the pointer is null, so the caller cannot mistake the rows of an earlier
// search for the new result. This holds for an error reply and for all four reads while
// FInternetState is false.
TEST_F(AcknowledgementAccessTest, AFailedReadLeavesTheCallerWithoutADataset) {
    sim().sim.setRouterReply("sendreject.ack.query", PlatformSimulator::errorDocument("40", "失败"));
    access.DoQueryHGInfo(search, stale);
    EXPECT_FALSE(stale);

    FInternetState = false;
    TReturnMoneyInfo money;
    for (const auto& read : std::vector<std::function<void()>>{
             [&] { access.DoQueryHGInfo(search, stale); },
             [&] { access.DoQueryReceiveRejectInfo(search, stale); },
             [&] { access.DoGetReturnDetailInfo(stale, money, "K1"); },
             [&] { access.DoGetReceiverRejectDetailInfo(stale, money, "K1"); }}) {
        // Every read gets a new dataset, because the pointer is already null after the one before
        // and the check would then prove nothing.
        stale = std::make_unique<Dataset>();
        read();
        EXPECT_FALSE(stale);
    }
    EXPECT_FALSE(access.DoDeleteHGInfo("K1"));
}

TEST_F(AcknowledgementAccessTest, DeletingSentAcknowledgementsReadsTheConfirmation) {
    sim().sim.setRouterReply("sendreject.ack.delete", "<response successful=\"true\"/>");
    // The ids go to the platform as a plain comma list without quotes. The result follows the
    // successful attribute of the reply, so a well-formed answer can still mean false.
    EXPECT_TRUE(access.DoDeleteHGInfo("K1,K2"));
    EXPECT_EQ(sim().sim.lastRequest().value("ackIds"), "K1,K2");
    EXPECT_TRUE(sim().traces().contains("DoDeleteSendReject"));
    sim().sim.setRouterReply("sendreject.ack.delete", "<response successful=\"false\"/>");
    EXPECT_FALSE(access.DoDeleteHGInfo("K1"));
}

TEST_F(AcknowledgementAccessTest, StoredReturnsAreDeletedWithTheirLines) {
    addReturn("R1", 2);
    addReturn("R2", 1);
    addReturn("R3", 3);
    // Here the ids must come already quoted, as for an SQL list, unlike the plain list for the
    // platform. R1 and R3 go with their five lines, and R2 keeps its header and its single line.
    access.DoDeleteReturnInfo("'R1','R3'");
    EXPECT_EQ(stored(DataTable->GetKX_RECEIVE_REJECT()), QStringList{"R2"});
    EXPECT_EQ(stored(DataTable->GetKX_RECEIVE_REJECT_ITEM()), QStringList{"R2"});
}

// A screen can bind to these datasets before anything has been read. The names are looked up one
// by one so that a failure tells which column is absent.
TEST_F(AcknowledgementAccessTest, TheEmptyLayoutsHaveTheScreenColumns) {
    std::unique_ptr<Dataset> list, lines;
    access.DoInitReturnInfo(list);
    access.DoInitReturnDetailInfo(lines);
    for (const char* name :
         {"reject_id", "netclient_name", "detailmemo", "TempUniqueID", "IsSelect", "SelfMatch", "Code"})
        EXPECT_NE(list->FindField(name), nullptr) << name;
    for (const char* name : {"book_id", "confirm_discount", "item_id", "TempNum", "Code"})
        EXPECT_NE(lines->FindField(name), nullptr) << name;
    EXPECT_TRUE(list->IsEmpty());
}

} // namespace
} // namespace tessaro::test
