/*
 * Runs UpOrderDataEx on in-memory heads and lines against a simulated platform. A head stands for
 * one supplier and order type, and its lines are matched to it by those values. Each test checks
 * three results together: the returned code, the requests the simulator recorded, and the lines
 * still selected afterwards. Refused suppliers can also be read back through UpTableRet, and their
 * mapping rows in the database change too, so the fixture needs a working database as well as the
 * simulator.
 */
#include "BookBusinessFixture.h"
#include "TestQuickOrder.h"

namespace tessaro::test {
namespace {

class QuickOrderTest : public BookBusinessFixture {
protected:
    void SetUp() override {
        BookBusinessFixture::SetUp();
        // A skip raised in the base set-up only returns from that call, so without this check the
        // code below would still run on a fixture that is not ready.
        if (IsSkipped())
            return;
        // The platform refuses supplier S1 as no longer a partner and accepts the others.
        sim.setUrlResponder("/orderBook.html", [](const TRecordedRequest& r) {
            // The attribute is matched with its quotes, so an id such as S10 would not be taken
            // for S1.
            return r.Message.contains("supplierId=\"S1\"") ? Refused("990") : Ok();
        });
    }
    // Values in a row are positional and must follow the field order declared here.
    static std::unique_ptr<Dataset> Heads(const std::vector<QVariantList>& ARows) {
        auto heads = std::make_unique<Dataset>(std::vector<FieldDef>{{"RCOM_ID", FieldType::String},
                                                                     {"OrderType", FieldType::String},
                                                                     {"StockID", FieldType::String},
                                                                     {"OpID", FieldType::String},
                                                                     {"SupplierName", FieldType::String}});
        for (const QVariantList& row : ARows)
            heads->AppendRecord(row);
        return heads;
    }
    // Lines: supplier, order type, book, selected, quantity (null when invalid).
    static std::unique_ptr<Dataset> Lines(const std::vector<QVariantList>& ARows) {
        // A test row has five values and the record eight. For example {"S2", "1", "B1", true, 1}
        // is stored as S2, 1, S01, OP, 供应商S2, B1, true, 1, so the stock and operator are the same
        // on all lines.
        auto lines = std::make_unique<Dataset>(std::vector<FieldDef>{{"RCOM_ID", FieldType::String},
                                                                     {"OrderType", FieldType::String},
                                                                     {"StockID", FieldType::String},
                                                                     {"OpID", FieldType::String},
                                                                     {"SupplierName", FieldType::String},
                                                                     {"h_id", FieldType::String},
                                                                     {"IsSelect", FieldType::Boolean},
                                                                     {"TempNum", FieldType::Float}});
        for (const QVariantList& row : ARows)
            lines->AppendRecord({row[0], row[1], "S01", "OP", QStringLiteral("供应商") + row[0].toString(),
                                 row[2], row[3], row[4]});
        return lines;
    }
    // Moves the cursor of the dataset to its end, and lists the books in record order.
    static QStringList Selected(Dataset& ALines) {
        QStringList books;
        for (ALines.First(); !ALines.Eof(); ALines.Next())
            if (ALines.FieldByName("IsSelect").AsBoolean())
                books << ALines.FieldByName("h_id").AsString();
        return books;
    }

    TestQuickOrder order;
};

TEST_F(QuickOrderTest, ChecksRefuseTheSelectionBeforeAnythingIsSent) {
    const auto heads = Heads({{"S2", "1", "S01", "OP", "乙"}});
    std::vector<QVariantList> many;
    // The 501 lines are otherwise valid, so their number alone can bring about code 3.
    for (int i = 0; i < 501; ++i)
        many.push_back({"S2", "1", QStringLiteral("B%1").arg(i), true, 1});
    // In the cases with a missing or zero quantity the bad line comes after a good one, so a check
    // that stopped at the first line would miss it.
    const struct {
        const char* name;
        std::vector<QVariantList> lines;
        const char* code;
    } cases[] = {
        {"nothing selected", {{"S2", "1", "B1", false, 1}}, "2"},
        {"501 selected", many, "3"},
        {"a quantity missing", {{"S2", "1", "B1", true, 2}, {"S2", "1", "B2", true, QVariant()}}, "4"},
        {"a quantity of 0", {{"S2", "1", "B1", true, 2}, {"S2", "1", "B2", true, 0}}, "5"},
        {"a negative quantity", {{"S2", "1", "B1", true, -1}}, "5"},
    };
    for (const auto& c : cases) {
        const auto lines = Lines(c.lines);
        EXPECT_EQ(order.UpOrderDataEx(*heads, *lines), c.code) << c.name;
        // Filtered stays on but no filter function is left, so no row is hidden and the count
        // equals what the case put in.
        EXPECT_TRUE(lines->Filtered() && !lines->Filter()) << c.name;
        EXPECT_EQ(lines->RecordCount(), static_cast<int>(c.lines.size())) << c.name;
    }
    // Checked once after the loop, so it covers all the refusals: one request from any case would
    // fail it.
    EXPECT_EQ(sim.requestCount(), 0);
}

TEST_F(QuickOrderTest, HeadsOfOneSupplierGoAsGroupsWithTheirOwnLines) {
    // Same supplier, two order types: the type alone must keep the lines of the two heads apart.
    const auto heads = Heads({{"S2", "1", "S01", "OP", "乙"}, {"S2", "2", "S01", "OP", "乙"}});
    const auto lines = Lines({{"S2", "1", "B1", true, 1},
                              {"S2", "2", "B2", true, 2},
                              {"S2", "1", "B3", true, 3},
                              {"S2", "2", "B4", false, 4}});
    EXPECT_EQ(order.UpOrderDataEx(*heads, *lines), "1");
    const auto sent = RequestsTo("/orderBook.html");
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].Message.contains("bookId=\"B1\"") && sent[0].Message.contains("bookId=\"B3\""));
    EXPECT_FALSE(sent[0].Message.contains("bookId=\"B2\""));
    EXPECT_TRUE(sent[1].Message.contains("bookId=\"B2\""));
    EXPECT_FALSE(sent[1].Message.contains("bookId=\"B1\"") || sent[1].Message.contains("bookId=\"B4\""));
    // B1 to B3 lose their mark once accepted, and B4 was never marked, so nothing remains
    // selected.
    EXPECT_TRUE(Selected(*lines).isEmpty());
    EXPECT_TRUE(lines->Filtered() && !lines->Filter());
}

TEST_F(QuickOrderTest, ARefusedSupplierIsSkippedAndKeepsItsSelection) {
    const QString joints = DataTable->GetT_COMPANY_MAPPING();
    // S1 gets one mapping row of each COM_TYPE, so that the checks below can tell which of them a
    // refusal removes.
    DBAccess->ExcSql(
        QStringLiteral("insert into %1 (RCOM_ID, LCOM_ID, COM_TYPE) values ('S1', 'F1', 1), ('S1', "
                       "'C1', 2)")
            .arg(joints),
        TSqlParams{});
    const auto heads = Heads(
        {{"S1", "1", "S01", "OP", "甲"}, {"S1", "2", "S01", "OP", "甲"}, {"S2", "1", "S01", "OP", "乙"}});
    // This filter lets all three heads through. It is here to prove that the caller's own filter
    // survives the call.
    heads->SetFilter([](const Dataset& d) { return d.FieldByName("OpID").AsString() == "OP"; });
    heads->SetFiltered(true);
    const auto lines =
        Lines({{"S1", "1", "B1", true, 1}, {"S1", "2", "B2", true, 1}, {"S2", "1", "B3", true, 1}});

    EXPECT_EQ(order.UpOrderDataEx(*heads, *lines), "1");
    const auto sent = RequestsTo("/orderBook.html");
    // Three heads give two requests: after the refusal of S1's first head its second one is not
    // sent, and the run goes on with S2.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].Message.contains("supplierId=\"S1\""));
    EXPECT_TRUE(sent[1].Message.contains("supplierId=\"S2\""));
    EXPECT_EQ(Selected(*lines), (QStringList{"B1", "B2"}));
    const TUpTableRet result = order.UpTableRet();
    EXPECT_EQ(result.NoMatchRComIds, "S1");
    EXPECT_EQ(result.NoMatchRComNames, "甲");
    // The supplier is named once above, yet the count is 2, since S1 has two heads with one
    // selected line each.
    EXPECT_EQ(result.NoMatchCount, "2");
    // The refusal deletes the row with COM_TYPE 1 and leaves the one with COM_TYPE 2.
    EXPECT_EQ(Count(joints, "RCOM_ID = 'S1' and COM_TYPE = 1"), 0);
    EXPECT_EQ(Count(joints, "RCOM_ID = 'S1' and COM_TYPE = 2"), 1);
    EXPECT_TRUE(heads->Filtered() && heads->Filter());
    EXPECT_EQ(heads->RecordCount(), 3);
}

TEST_F(QuickOrderTest, NothingAcceptedGivesZeroAndKeepsEverySelection) {
    const auto heads = Heads({{"S1", "1", "S01", "OP", "甲"}});
    const auto lines = Lines({{"S1", "1", "B1", true, 1}});
    // One accepted group is enough for "1", as the test above shows. "0" means that none was.
    EXPECT_EQ(order.UpOrderDataEx(*heads, *lines), "0");
    EXPECT_EQ(Selected(*lines), QStringList{"B1"});
    EXPECT_TRUE(lines->Filtered() && !lines->Filter());
}

} // namespace
} // namespace tessaro::test
