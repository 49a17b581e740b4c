/*
 * Follows a quick order from search to dispatch. SearchData lists books to reorder from stock,
 * receipts and sales, the IsSelect column of that list marks the wanted ones, and UpOrderData
 * posts them to the platform as one XML document grouped by supplier. The result string tells the
 * outcome: 1 for sent, 0 for refused or no search before, 2 for nothing ticked and 3 for too many
 * ticks. The fixture supplies the receipts, answers the order page through a simulator and records
 * browser calls in place of opening pages.
 */
#include "QuickOrder.h"

#include "ErpHookFixture.h"
#include "OrderBusiness.h"
#include "QVXmlDocument.h"
#include "TestData.h"
#include "platform/BusinessParamUtils.h"

#include <gtest/gtest.h>

namespace tessaro::erp::test {
namespace {

class QuickOrderTest : public ErpHookFixture {
protected:
    void SetUp() override {
        ErpHookFixture::SetUp();
        if (IsSkipped())
            return;
        // JHType lives outside the fixture and would carry over into other tests, so its value is
        // kept here and written back in TearDown.
        m_jhType = JHType.get();
        JHType = QStringLiteral("0");
        // F002 does have a mapping, but of client type 2. A search that ignored COM_TYPE would
        // take it for a platform supplier.
        Exec(QStringLiteral("insert into %1 (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name) values "
                            "('R1', 'F001', 1, '人文社'), ('C9', 'F002', 2, '不是供应商')")
                 .arg(DataTable->GetT_COMPANY_MAPPING()));
        // The newest receipt of B0002 comes from F002, which the platform does not know as a
        // supplier. The book must still be listed, under F001 from the older receipt. B0003 has
        // nothing but a YD document, and no search in these tests lists it.
        Exec("insert into yw_jh (jh_id, receipts_class, f_id, input_date) values "
             "('GR01-H003', 'GR', 'F001', localtimestamp - interval '3 days'), "
             "('GR01-H009', 'GR', 'F002', localtimestamp - interval '1 days'), "
             "('YD01-H001', 'YD', 'F001', '2013-01-01 00:00:00')");
        Exec("insert into yw_jh_item (jh_id, h_id, h_amount) values ('GR01-H003', 'B0002', 5), "
             "('GR01-H009', 'B0002', 5), ('YD01-H001', 'B0003', 1)");
        // B0001 gets a platform id and B0002 does not, so the order document shows both a filled
        // and an empty bookId.
        Map("B0001", "PB1", "R1");
        sim.setUrlReply("/orderBook.html", Ok());
        order.OpenBrowser = [this](const QString& AUrl) { opened << AUrl; };
    }
    void TearDown() override {
        JHType = m_jhType;
        ErpHookFixture::TearDown();
    }
    // Builds a query from position and text pairs; positions not named keep their default.
    // Position 0 is the stock limit, 1 the days since the purchase, 2 the supplier, 3 the days of
    // cover, 4 the sales window in days, 5 the title, and 6 and 7 the first and last purchase
    // date.
    static TQryQuickOrderFields Query(std::initializer_list<std::pair<int, const char*>> AValues) {
        TQryQuickOrderFields query;
        for (const auto& [index, value] : AValues)
            query[index] = QString::fromUtf8(value);
        return query;
    }
    // Ticks rows from the top and stops at the end of the list if ACount is larger. The cursor
    // goes back to the first row, which callers may rely on; earlier ticks are left as they are.
    static void Tick(Dataset& AList, int ACount) {
        int ticked = 0;
        for (AList.First(); !AList.Eof() && ticked < ACount; AList.Next(), ++ticked) {
            AList.Edit();
            AList.FieldByName("IsSelect").SetAsBoolean(true);
            AList.Post();
        }
        AList.First();
    }
    // Leaves the cursor at the end of the list, so a caller that goes on reading has to position
    // it again.
    static int TickCount(Dataset& AList) {
        int count = 0;
        for (AList.First(); !AList.Eof(); AList.Next())
            count += AList.FieldByName("IsSelect").AsBoolean() ? 1 : 0;
        return count;
    }
    /// Books with a recent receipt from the platform supplier and no stock.
    static void ManyBooks(int ACount) {
        // Padding to five digits gives ids such as M00007 and keeps them equally long. No stock
        // rows are added, so a search for stock below 1 finds these books and not B0001 or B0002.
        Exec(QStringLiteral("insert into db_product (h_id, h_name, h_isbn, h_output_price) select 'M' || "
                            "lpad(g::text, 5, '0'), '书' || g, '978' || g, 10 from generate_series(1, %1) g")
                 .arg(ACount));
        // Hanging the books on GR01-H003 gives them the supplier F001 and a receipt date three
        // days back.
        Exec(QStringLiteral("insert into yw_jh_item (jh_id, h_id, h_amount) select 'GR01-H003', 'M' || "
                            "lpad(g::text, 5, '0'), 1 from generate_series(1, %1) g")
                 .arg(ACount));
    }

    TQuickOrder order;
    QStringList opened;
    QString m_jhType;
};

TEST_F(QuickOrderTest, ColumnNamesArePositional) {
    // The loop below runs to the record's own Count, so this array needs an entry for each
    // position; a shorter one would be read past its end. The message adds 1 because it counts
    // positions from one.
    const char* const expected[] = {"",
                                    "IsSelect",
                                    "h_id",
                                    "h_isbn",
                                    "h_name",
                                    "h_output_price",
                                    "h_amount",
                                    "pub_id",
                                    "h_publish_date",
                                    "h_writer",
                                    "pub_name",
                                    "f_id",
                                    "f_contact_man",
                                    "f_tel",
                                    "f_department",
                                    "input_date",
                                    "RCOM_ID",
                                    "RBOOK_ID",
                                    "TempNum"};
    for (std::size_t i = 0; i < tessaro::TQuickOrder::Count; ++i)
        EXPECT_EQ((*order.QuickOrderFields)[i], QString::fromUtf8(expected[i])) << "position " << i + 1;
}

// With 28 pieces of B0001 in stock, a limit of 20 leaves B0002 and a limit of 100 takes both,
// lowest stock first. Seven days keep B0002, received three days ago, and drop B0001, last bought
// on 2013-04-01. The same day as first and last date covers that whole day.
TEST_F(QuickOrderTest, CriteriaChooseTheBooksOfThePlatformSuppliers) {
    const struct {
        const char* name;
        TQryQuickOrderFields query;
        QStringList books;
    } cases[] = {
        {"stock below 20", Query({{0, "20"}}), {"B0002"}},
        {"stock below 100, lowest first", Query({{0, "100"}}), {"B0002", "B0001"}},
        {"bought within 7 days", Query({{0, "100"}, {1, "7"}}), {"B0002"}},
        {"title", Query({{5, "红楼"}}), {"B0001"}},
        {"supplier", Query({{2, "人民文学"}}), {"B0002", "B0001"}},
        {"supplier unknown to the platform", Query({{2, "商务"}}), {}},
        {"last purchase on one day", Query({{6, "2013-04-01"}, {7, "2013-04-01"}}), {"B0001"}},
        {"typed wildcard", Query({{5, "%"}}), {}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Dataset> list;
        order.SearchData(list, c.query);
        // A search without a hit still opens an empty dataset. A null pointer is kept for a query
        // without a main criterion.
        ASSERT_TRUE(list) << c.name;
        EXPECT_EQ(ColumnValues(*list, "H_ID"), c.books) << c.name;
    }
    std::unique_ptr<Dataset> list;
    order.SearchData(list, Query({{0, "100"}}));
    ASSERT_EQ(list->RecordCount(), 2);
    // The list runs from the lowest stock upwards, so the last row is B0001.
    list->Last();
    EXPECT_EQ(list->FieldByName("f_id").AsString(), "F001");
    EXPECT_EQ(list->FieldByName("RCOM_ID").AsString(), "R1");
    EXPECT_EQ(list->FieldByName("RBOOK_ID").AsString(), "PB1");
    EXPECT_EQ(list->FieldByName("input_date").AsString().left(10), "2013-04-01");
    EXPECT_EQ(list->FieldByName("h_amount").AsFloat(), 28);
}

// The purchase days, the last purchase date and the sales window only narrow a search. Given alone
// they do not start one, and the caller's pointer stays null.
TEST_F(QuickOrderTest, WithoutAMainCriterionNothingIsOpened) {
    for (const auto& query : {Query({}), Query({{1, "7"}}), Query({{7, "2013-04-01"}}), Query({{4, "30"}})}) {
        std::unique_ptr<Dataset> list;
        order.SearchData(list, query);
        EXPECT_FALSE(list);
    }
    std::unique_ptr<Dataset> list;
    // The stock limit must be a number; other text raises an exception and does not reach the
    // query.
    EXPECT_THROW(order.SearchData(list, Query({{0, "1; drop table db_product"}})), std::invalid_argument);
}

TEST_F(QuickOrderTest, CoverCountsSalesAndRetailOfTheWindow) {
    // The XT document must not count as a sale. With its 500 pieces B0001 would have less than two
    // days of cover and would show up in the case of 28 days.
    Exec("insert into yw_px (px_id, receipts_class, input_date) values "
         "('XS01-N001', 'XS', localtimestamp - interval '2 days'), ('XT01-N001', 'XT', localtimestamp)");
    Exec("insert into yw_px_item (px_id, h_id, h_amount) values ('XS01-N001', 'B0001', 30), "
         "('XT01-N001', 'B0001', 500)");
    // 28 in stock, 30 sold in 30 days: 28 days of cover; B0002 has no sales (0.1): 3600 days.
    const struct {
        const char* cover;
        bool retail;
        // The limit is exclusive: 28 days of cover are listed below 30 but not below 28. Retail
        // adds another 30 pieces, so 60 in 30 days make two a day and 28 in stock last 14 days,
        // which is below 20 but not below 10.
        QStringList books;
    } cases[] = {{"30", false, {"B0001"}}, {"28", false, {}}, {"20", true, {"B0001"}}, {"10", true, {}}};
    for (const auto& c : cases) {
        if (c.retail) {
            Exec("insert into db_ls (ls_id, ls_datetime) values ('LS1', localtimestamp) on conflict do "
                 "nothing");
            // The retail cases run this block twice. Without the delete the second run would count
            // 60 retail pieces, cover would fall to about 9 days and the case of 10 would wrongly
            // list B0001.
            Exec("delete from db_ls_item");
            Exec("insert into db_ls_item (ls_id, h_id, h_amount) values ('LS1', 'B0001', 30)");
        }
        std::unique_ptr<Dataset> list;
        order.SearchData(list, Query({{3, c.cover}, {4, "30"}}));
        ASSERT_TRUE(list) << c.cover;
        EXPECT_EQ(ColumnValues(*list, "H_ID"), c.books) << c.cover;
    }
}

// 1600 books qualify, 100 more than the cap, so the count proves that the list is cut.
TEST_F(QuickOrderTest, TheListStopsAt1500Rows) {
    ManyBooks(1600);
    std::unique_ptr<Dataset> list;
    order.SearchData(list, Query({{0, "1"}}));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->RecordCount(), TQuickOrder::kMaxRows);
}

TEST_F(QuickOrderTest, TicksDecideWhatIsSent) {
    ManyBooks(600);
    QString result;
    std::unique_ptr<Dataset> list;
    // The dataset has just the tick column and no rows, enough to call UpOrderData on an object
    // that has not searched yet. The temporary lives until the call has returned.
    order.UpOrderData(*std::make_unique<Dataset>(std::vector<FieldDef>{{"IsSelect", FieldType::Boolean}}),
                      result);
    EXPECT_EQ(result, "0") << "no search before";

    order.SearchData(list, Query({{0, "1"}}));
    ASSERT_TRUE(list);
    order.UpOrderData(*list, result);
    EXPECT_EQ(result, "2");
    // One tick above the limit. After one is removed below, the remaining 500 go through, so 500
    // itself is allowed.
    Tick(*list, 501);
    order.UpOrderData(*list, result);
    EXPECT_EQ(result, "3");
    // Results 2 and 3 are decided before anything is posted.
    EXPECT_TRUE(RequestsTo("/orderBook.html").empty());

    list->First();
    list->Edit();
    list->FieldByName("IsSelect").SetAsBoolean(false);
    list->Post();
    order.UpOrderData(*list, result);
    EXPECT_EQ(result, "1");
    ASSERT_EQ(RequestsTo("/orderBook.html").size(), 1u);
    // A successful order clears the ticks in the caller's own list, so a second call does not
    // repeat it.
    EXPECT_EQ(TickCount(*list), 0);
}

TEST_F(QuickOrderTest, TheOrderDocumentGroupsBooksBySupplier) {
    std::unique_ptr<Dataset> list;
    order.SearchData(list, Query({{0, "100"}}));
    ASSERT_EQ(list->RecordCount(), 2);
    Tick(*list, 2);
    // Cuts the order element out of the last post, so the surrounding envelope does not matter.
    // The raw body is used where no Message was recorded, and 13 is the length of the closing tag.
    // If the element is missing, the whole message comes back and shows up in the failed
    // comparison.
    const auto documentOf = [this](const std::vector<TRecordedRequest>& APosts) {
        const QString message =
            APosts.back().Message.isEmpty() ? QString::fromUtf8(APosts.back().Body) : APosts.back().Message;
        const qsizetype from = message.indexOf("<orderBooks");
        const qsizetype to = message.indexOf("</orderBooks>");
        return from >= 0 && to > from ? message.mid(from, to - from + 13) : message;
    };
    QString result;
    order.UpOrderData(*list, result);
    ASSERT_EQ(result, "1");
    auto posts = RequestsTo("/orderBook.html");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].RawQuery, "userName=trader&password=x&compress=1");
    // Both books share R1 and so sit in one supplier element, in list order. noSupplier is written
    // even when empty, and B0002 has an empty bookId because it has no platform id.
    const char* const confirmed =
        "<orderBooks>\r\n      <noSupplier />\r\n      <confirmedSupplier supplierId=\"R1\" "
        "supplierName=\"人民文学出版社发行部\" linkman=\"钱七\" telephone=\"010-65252222\">\r\n        <book "
        "bookId=\"\" isbn=\"9787100124508\" bookName=\"现代汉语词典\" price=\"10990\" "
        "publishDate=\"20160901000000\" codePublishCom=\"P002\" publishCom=\"商务印书馆\" "
        "author=\"中国社会科学院语言研究所\" />\r\n        <book bookId=\"PB1\" isbn=\"9787020002207\" "
        "bookName=\"红楼梦\" price=\"5970\" publishDate=\"19961201000000\" codePublishCom=\"P001\" "
        "publishCom=\"人民文学\" author=\"曹雪芹\" />\r\n      </confirmedSupplier>\r\n    </orderBooks>";
    EXPECT_EQ(documentOf(posts).toStdString(), confirmed);
    EXPECT_EQ(opened, (QStringList{www + "/logonWaitOrder.html?userName=trader&password=x"}));
    for (const QString& table : {DataTable->GetT_MSG_LOG(), DataTable->GetT_Error_LOG()})
        EXPECT_EQ(
            Value(QStringLiteral("select count(*) from %1 where MESSAGE like '%password=x%'").arg(table)),
            "0")
            << "the login reaches no log";

    // A book without supplier, and a supplier the platform does not know.
    Tick(*list, 2);
    // The first row, B0002, loses its local supplier and moves to noSupplier. The second, B0001,
    // keeps F001 but loses the platform id, so its supplier becomes a hintSupplier with name and
    // contact but no supplierId.
    list->First();
    list->Edit();
    list->FieldByName("f_id").SetAsString("");
    list->Post();
    list->Next();
    list->Edit();
    list->FieldByName("RCOM_ID").SetAsString("");
    list->Post();
    order.UpOrderData(*list, result);
    ASSERT_EQ(result, "1");
    posts = RequestsTo("/orderBook.html");
    const char* const hinted =
        "<orderBooks>\r\n      <noSupplier>\r\n        <book bookId=\"\" isbn=\"9787100124508\" "
        "bookName=\"现代汉语词典\" price=\"10990\" publishDate=\"20160901000000\" codePublishCom=\"P002\" "
        "publishCom=\"商务印书馆\" author=\"中国社会科学院语言研究所\" />\r\n      </noSupplier>\r\n      "
        "<hintSupplier supplierName=\"人民文学出版社发行部\" linkman=\"钱七\" "
        "telephone=\"010-65252222\">\r\n "
        "       <book bookId=\"PB1\" isbn=\"9787020002207\" bookName=\"红楼梦\" price=\"5970\" "
        "publishDate=\"19961201000000\" codePublishCom=\"P001\" publishCom=\"人民文学\" author=\"曹雪芹\" "
        "/>\r\n      </hintSupplier>\r\n    </orderBooks>";
    EXPECT_EQ(documentOf(posts).toStdString(), hinted);
}

// The ticks stay after a refusal, so the same selection can be sent again, and the page of waiting
// orders is not opened.
TEST_F(QuickOrderTest, ARefusalKeepsTheTicksAndOpensNothing) {
    sim.setUrlReply("/orderBook.html", Refused("E01"));
    std::unique_ptr<Dataset> list;
    order.SearchData(list, Query({{0, "100"}}));
    Tick(*list, 1);
    QString result;
    order.UpOrderData(*list, result);
    EXPECT_EQ(result, "0");
    EXPECT_EQ(TickCount(*list), 1);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(QuickOrderTest, TheWaitingOrderPageLeavesOutThePort8080) {
    // The post handler and the base address are shared outside this test, so both are saved before
    // they are replaced.
    const TPostStrRemoteEvent saved = OnPostStrRemoteEvent;
    const QString savedWww = www;
    QString posted;
    OnPostStrRemoteEvent = [&](const QString& AUrl, const QString&, QString& AReply, bool& AOk, bool) {
        posted = AUrl;
        AReply = Ok();
        AOk = true;
    };
    www = "http://platform.example:8080";
    std::unique_ptr<Dataset> list;
    order.SearchData(list, Query({{0, "100"}}));
    Tick(*list, 1);
    QString result;
    order.UpOrderData(*list, result);
    // Restored before the checks and with no ASSERT in between, since an early return would leave
    // a handler that refers to local variables which no longer exist.
    OnPostStrRemoteEvent = saved;
    www = savedWww;
    EXPECT_EQ(result, "1");
    // The port is dropped just for the browser page; the order itself still goes to port 8080.
    EXPECT_EQ(posted, "http://platform.example:8080/orderBook.html?userName=trader&password=x&compress=1");
    EXPECT_EQ(opened,
              (QStringList{"http://platform.example/logonWaitOrder.html?userName=trader&password=x"}));
}

// Takes the place of the purchase-order upload and keeps a copy of the arguments. The calls go
// into a vector owned by the test, because the upload object itself belongs to the order path and
// may be gone when the test looks at them.
class RecordingUpload : public TBusinessBase {
public:
    explicit RecordingUpload(std::vector<TUpArguRecord>& ACalls) : m_calls(ACalls) {}
    QString UpData(TUpArguRecord& AUpArgu) override {
        m_calls.push_back(AUpArgu);
        return QStringLiteral("reply");
    }

private:
    std::vector<TUpArguRecord>& m_calls;
};

TEST_F(QuickOrderTest, TheOrderPathHandsBothDatasetsToThePurchaseOrderUpload) {
    // Unless a caller replaces it, the order path sends through the adapter's own purchase-order upload.
    ASSERT_TRUE(order.CreateOrderUpload);
    EXPECT_NE(dynamic_cast<TOrderBusiness*>(order.CreateOrderUpload().get()), nullptr);
    Dataset main, detail;
    std::vector<TUpArguRecord> calls;
    order.CreateOrderUpload = [&calls] { return std::make_unique<RecordingUpload>(calls); };
    EXPECT_EQ(order.DoUpOrderDataEx(main, detail), "reply");
    ASSERT_EQ(calls.size(), 1u);
    const TUpArguRecord& argu = calls[0];
    // The addresses are compared, so the upload must get the caller's datasets themselves and not
    // copies.
    EXPECT_EQ(argu.MainData, &main);
    EXPECT_EQ(argu.DetailData, &detail);
    // The field lists are compared as whole strings. Their order, the repeated Memo and the two
    // semicolons that end the detail list all count.
    EXPECT_EQ(argu.MainFields, "Memo;RCOM_ID;input_date;RCompany_Name;Memo");
    EXPECT_EQ(argu.DetailFields,
              "RBOOK_ID;TempNum;h_isbn;h_name;h_output_price;h_discount;h_id;h_writer;pub_id;h_type;"
              "h_publish_date;zz_id;kb_id;h_banci;pagecount;pub_name;input_date;inside_id;h_package_ammount;"
              "Memo;;");
    EXPECT_EQ(argu.LogName, "QuickOrder");
    EXPECT_EQ(argu.MainKeyField, "RCOM_ID");
    EXPECT_EQ(argu.DetailKeyField, "RCOM_ID");
    EXPECT_EQ(argu.CallTypeValue, "1");
}

} // namespace
} // namespace tessaro::erp::test
