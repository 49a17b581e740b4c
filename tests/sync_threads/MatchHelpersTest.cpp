/*
 * Calls the matching and upload helpers directly and checks what they leave in the dataset, in the
 * tables and in the requests to the platform. The order tests insert rows with AddOrder, open them
 * through Orders and read the table again, because the open dataset and the table can differ.
 * Other tests build their datasets in memory, so they decide row order and field values
 * themselves.
 */
#include "ThreadFixture.h"
#include "fmUpOrLoadFunction.h"

namespace tessaro::test {
namespace {

class MatchHelpersTest : public ThreadFixture {
protected:
    // New orders start with IsClient and IsBook at 1, which the helpers set to 0 once partner or
    // books are matched.
    static void AddOrder(const QString& AId, const QString& ANetClient, int AIsSelect = 1) {
        Exec(QStringLiteral(
                 "insert into %1 (ORDER_ID, NetClient_ID, NetClient_Name, IsClient, IsBook, IsSelect, "
                 "State) values (:i, :n, :nn, 1, 1, :s, 0)")
                 .arg(DataTable->GetKX_RECEIVE_ORDER()),
             {AId, ANetClient, ANetClient + "书店", AIsSelect});
    }
    static std::unique_ptr<Dataset> Orders() {
        return DBAccess->OpenDataSetEx(
            QStringLiteral("select * from %1 order by ORDER_ID").arg(DataTable->GetKX_RECEIVE_ORDER()));
    }
    static QStringList OrderRows() {
        return Rows(
            QStringLiteral("select ORDER_ID, IsClient, coalesce(CLIENT_ID, ''), coalesce(CLIENT_NAME, ''), "
                           "State from %1 order by ORDER_ID")
                .arg(DataTable->GetKX_RECEIVE_ORDER()));
    }
};

// ---- partner mapping carried over

TEST_F(MatchHelpersTest, AMappingReachesEveryDocumentOfThePartnerButLeavesProcessedOnesAlone) {
    AddOrder("O1", "C9");
    AddOrder("O2", "C9", 0);
    // The space and the small letter must not keep O3 from being found as C9.
    AddOrder("O3", " c9");
    AddOrder("O4", "C7");
    // Opened before the update below, so the dataset still holds O2 with State 0.
    const auto orders = Orders();
    // The job creates O2 while the wizard is open.
    Exec(QStringLiteral("update %1 set State = 2 where ORDER_ID = 'O2'")
             .arg(DataTable->GetKX_RECEIVE_ORDER()));
    orders->Locate("ORDER_ID", {"O1"});

    // The dataset stands on O1 while the call names O3; all orders of partner C9 are to change in
    // memory, whichever is current.
    SetOtherClient(*orders, 0, "O3", "C9", "L1", "本地书店");

    QStringList inMemory;
    for (orders->First(); !orders->Eof(); orders->Next())
        inMemory << orders->FieldByName("ORDER_ID").AsString() + "|" +
                        QString::number(orders->FieldByName("IsClient").AsInteger()) + "|" +
                        orders->FieldByName("CLIENT_ID").AsString();
    EXPECT_EQ(inMemory, (QStringList{"O1|0|L1", "O2|0|L1", "O3|0|L1", "O4|1|"}));
    // O2 is changed in memory but not in the table, where its State is 2 by now: the stored row
    // decides, not the dataset's older copy.
    EXPECT_EQ(OrderRows(), (QStringList{"O1|0|L1|本地书店|0", "O2|1|||2", "O3|0|L1|本地书店|0", "O4|1|||0"}));
    // The loop ended behind the last row, so the position on O3 comes from this second call.
    SetOtherClient(*orders, 0, "O3", "C9", "L1", "本地书店");
    EXPECT_EQ(orders->FieldByName("ORDER_ID").AsString(), "O3");
}

TEST_F(MatchHelpersTest, AnUnknownPartnerChangesNothing) {
    AddOrder("O1", "C9");
    const auto orders = Orders();
    SetOtherClient(*orders, 0, "O1", "C8", "L1", "本地书店");
    EXPECT_EQ(OrderRows(), (QStringList{"O1|1|||0"}));
}

// ---- book completeness

TEST_F(MatchHelpersTest, ADocumentBecomesBookCompleteOnlyWhenNoLineNeedsTheDialog) {
    struct Case {
        int otherLine;
        int isBook;
    };
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{4, 1}}) {
        Exec(QStringLiteral("delete from %1").arg(DataTable->GetKX_RECEIVE_ORDER()));
        AddOrder("O1", "C9");
        const auto orders = Orders();
        Dataset lines({{"Order_ID", FieldType::String, 20},
                       {"ITEM_ID", FieldType::String, 20},
                       {"IsProblem", FieldType::Integer, 0}});
        lines.AppendRecord({"O1", "1", 1});
        // This open line belongs to O2 and must not hold back O1, while the next one, with its
        // small o and trailing space, does count for O1.
        lines.AppendRecord({"O2", "2", 2});
        lines.AppendRecord({"o1 ", "3", c.otherLine});
        lines.First();
        CheckDetailComplete(*orders, lines, 0, true);
        EXPECT_EQ(orders->FieldByName("IsBook").AsInteger(), c.isBook) << c.otherLine;
        EXPECT_EQ(Value(QStringLiteral("select IsBook from %1").arg(DataTable->GetKX_RECEIVE_ORDER())),
                  QString::number(c.isBook))
            << c.otherLine;
    }
}

TEST_F(MatchHelpersTest, TheSortedSearchStopsAtTheFirstGreaterValue) {
    Dataset books({{"ID", FieldType::String, 20}});
    // The rows ascend when case is ignored, as a search that stops early needs: for b1 it can stop
    // at B2, and for d it reaches the end.
    for (const char* id : {"a1", "B2", "c3"})
        books.AppendRecord({id});
    EXPECT_TRUE(CheckHasBookMap(books, "b2", "ID"));
    EXPECT_FALSE(CheckHasBookMap(books, "b1", "ID"));
    EXPECT_FALSE(CheckHasBookMap(books, "d", "ID"));
    Dataset none({{"ID", FieldType::String, 20}});
    EXPECT_FALSE(CheckHasBookMap(none, "a1", "ID"));
}

// ---- stock-report permission

TEST_F(MatchHelpersTest, ThePermissionUploadSendsTheIdsInTheFieldOfItsMode) {
    sim.setUrlReply("/businessData/allowReport.html", Ok());
    struct Case {
        int mode;
        QByteArray allow;
        QByteArray disallow;
    };
    // Mode 1 fills the allow field, mode 2 the disallow field, and mode 3 sends both empty and
    // still succeeds.
    for (const Case& c : {Case{1, "F1,F2", ""}, Case{2, "", "F1,F2"}, Case{3, "", ""}}) {
        sim.clearRequests();
        EXPECT_TRUE(UpAllowOrStopFactoryer(nullptr, "F1,F2", c.mode));
        const auto sent = RequestsTo("/businessData/allowReport.html");
        ASSERT_EQ(sent.size(), 1u);
        // Looking up a missing field gives an empty array too, so an empty expectation does not
        // tell the two apart.
        QHash<QString, QByteArray> fields;
        for (const auto& [name, data] : sent.front().Parts)
            fields.insert(name, data);
        EXPECT_EQ(fields.value("allowSupplierIds"), c.allow) << c.mode;
        EXPECT_EQ(fields.value("disallowSupplierIds"), c.disallow) << c.mode;
        EXPECT_EQ(sent.front().value("userName"), "trader");
    }
    sim.clearRequests();
    EXPECT_FALSE(UpAllowOrStopFactoryer(nullptr, "", 1));
    EXPECT_TRUE(RequestsTo("/businessData/allowReport.html").empty());
}

TEST_F(MatchHelpersTest, ThePermissionUploadReportsEveryFailureAsFalse) {
    sim.setUrlReply("/businessData/allowReport.html",
                    "<message><head successful=\"0\" errorCode=\"1\"/><body/></message>");
    EXPECT_FALSE(UpAllowOrStopFactoryer(nullptr, "F1", 1));
    // The accepting reply is put back so that the next false can only come from the HTTP fault.
    sim.setUrlReply("/businessData/allowReport.html", Ok());
    sim.injectFault(TFault::Http500, 5, "/businessData/allowReport.html");
    EXPECT_FALSE(UpAllowOrStopFactoryer(nullptr, "F1", 1));
    FInternetState = false;
    EXPECT_FALSE(UpAllowOrStopFactoryer(nullptr, "F1", 1));
}

// ---- start-date rows

TEST_F(MatchHelpersTest, RemovingAMappingDeletesRowsOfItsFlagAndWithoutOne) {
    const QString table = DataTable->GetKX_CONTEXT_PARAM();
    for (const QVariant& flag : {QVariant(1), QVariant(2), QVariant(0), QVariant()})
        Exec(QStringLiteral("insert into %1 (Param_Name, Param_Value, Flag) values ('L9', 'x', :f)")
                 .arg(table),
             {flag});
    // Flag 2 removes the rows with 2, 0 and NULL and leaves the one with 1; the spaces around L9
    // are ignored.
    DeleteContextParamByMatch(nullptr, " L9 ", 2);
    EXPECT_EQ(Rows(QStringLiteral("select Flag from %1 where Param_Name = 'L9'").arg(table)),
              QStringList{"1"});
}

// ---- book list discounts

TEST_F(MatchHelpersTest, BooksWithoutADiscountTakeTheirEarliestSalesDiscount) {
    // B1 has two XS receipts: X1 with 0.7 in February and X2 with 0.65 in January, so the earlier
    // 0.65 is used. B2 appears only in a JH receipt, which does not count, and falls back to 1.00.
    Exec("insert into yw_px (px_id, receipts_class, input_date) values ('X1', 'XS', '2013-02-01'), "
         "('X2', 'XS', '2013-01-01'), ('J1', 'JH', '2012-01-01')");
    Exec("insert into yw_px_item (px_id, h_id, h_discount) values ('X1', 'B1', 0.7), ('X2', 'B1', 0.65), "
         "('J1', 'B2', 0.5)");
    Dataset books({{"H_ID", FieldType::String, 20},
                   {"h_output_discount", FieldType::String, 20},
                   {"LBOOK_ID", FieldType::String, 20},
                   {"NoMappingLcomID", FieldType::String, 20},
                   {"UpState", FieldType::String, 20},
                   {"IsSelect", FieldType::String, 20}});
    books.AppendRecord({"B2", "", "", "", "", "True"});
    // A discount of 0 counts as none, like the empty one of B2, while 0.8 is kept. The filled
    // LBOOK_ID gives B1 the uploaded state.
    books.AppendRecord({"B1", "0", "L1", "", "", "True"});
    books.AppendRecord({"B3", "0.8", "", "", "", "True"});
    EXPECT_TRUE(UpBookDiscount(books, false));
    QStringList got;
    for (books.First(); !books.Eof(); books.Next())
        got << QStringList{books.FieldByName("H_ID").AsString(),
                           books.FieldByName("h_output_discount").AsString(),
                           books.FieldByName("UpState").AsString(), books.FieldByName("IsSelect").AsString()}
                   .join(u'|');
    // The rows went in as B2, B1, B3 and come out by H_ID, and IsSelect is False in each.
    EXPECT_EQ(got, (QStringList{"B1|0.65|已上传|False", "B2|1.00|未上传|False", "B3|0.8|未上传|False"}));
}

TEST_F(MatchHelpersTest, ThePublishStateCountsListedBooksAsPublished) {
    Dataset books({{"H_ID", FieldType::String, 20},
                   {"LBOOK_ID", FieldType::String, 20},
                   {"NoMappingLcomID", FieldType::String, 20},
                   {"UpState", FieldType::String, 20},
                   {"IsSelect", FieldType::String, 20}});
    books.AppendRecord({"B2", "", "", "", "True"});
    books.AppendRecord({"B1", "", "C1", "", "True"});
    books.AppendRecord({"B3", "", "", "", "True"});
    // B3 has no NoMappingLcomID and counts as published only through this list; B1 counts through
    // its field, and B2 has neither.
    const QStringList listed{"B3"};
    EXPECT_TRUE(UpBookDiscountEX(books, &listed, false));
    QStringList got;
    for (books.First(); !books.Eof(); books.Next())
        got << books.FieldByName("H_ID").AsString() + "|" + books.FieldByName("UpState").AsString();
    EXPECT_EQ(got, (QStringList{"B1|已发布", "B2|未发布", "B3|已发布"}));
}

} // namespace
} // namespace tessaro::test
