/*
 * Tests the threads that send the catalogue, arrival times, business data and order limits to the
 * platform. They select rows by a stored time mark, send them in one or more requests and then
 * move the mark. Each test seeds rows around a mark, runs a thread to its end, and compares the
 * requests recorded by the simulator with the mark left behind. The rule under test is that a
 * failed upload or a missing connection leaves the mark alone, and that a change made during an
 * upload is still found by the next run.
 */
#include "ThreadFixture.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "uThreadUtils_AutoUpOrLoad.h"
#include "uThreadUtils_Upload.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QThread>
#include <functional>

namespace tessaro::test {
namespace {

class UploadThreadsTest : public ThreadFixture {
protected:
    void SetUp() override {
        ThreadFixture::SetUp();
        if (IsSkipped())
            return;
        // Success is the default for the paths used here, so a test only has to add its own faults
        // or responders.
        sim.setUrlReply("/comBookCatalog.html", Ok());
        // The reply repeats the book id of the request and derives the platform id from it: B0001
        // comes back as QB0001. A fixed reply could not answer for several books.
        sim.setRouterResponder("combook.upload", [](const TRecordedRequest& r) {
            return QStringLiteral(
                       "<combookUploadResponse erpBookId=\"%1\" resultCode=\"1\" qmlBookId=\"Q%1\"/>")
                .arg(r.value("erpBookId"));
        });
        sim.setUrlReply("/bookStockTime.html", Ok());
        sim.setUrlReply("/businessData/report.html", Ok());
        sim.setUrlReply("/clientOrderLimit.html", Ok());
    }
    static void MapBook(const QString& ABook, const QString& APlatform) {
        Exec(QStringLiteral(
                 "insert into %1 (LBOOK_ID, RBOOK_ID, Company_ID, Flag, UpdateDateTime) values (:l, :r, "
                 "'', '6', '2013-01-01 00:00:00')")
                 .arg(DataTable->GetKX_BOOK_MAPPING()),
             {ABook, APlatform});
    }
    // The statement names the platform id first, so the values are passed in that order, the
    // reverse of this method's first two parameters.
    static void MapPartner(const QString& AErpId, const QString& APlatformId, int AComType, int AUpSale) {
        Exec(QStringLiteral("insert into %1 (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name, IsUpSaleData, "
                            "UpdateDateTime) values (:r, :l, :t, :n, :u, '2013-01-01 00:00:00')")
                 .arg(DataTable->GetT_COMPANY_MAPPING()),
             {APlatformId, AErpId, AComType, APlatformId + "名", AUpSale});
    }
    /// The books of each request to the path, counted from its message.
    std::vector<int> BatchSizes(const QString& APath,
                                const QString& AElement = QStringLiteral("<book ")) const {
        std::vector<int> sizes;
        // Failed attempts are recorded as well, so a batch that is retried appears once per
        // attempt. The blank in "<book " keeps longer element names from being counted.
        for (const TRecordedRequest& r : RequestsTo(APath))
            sizes.push_back(static_cast<int>(r.Message.count(AElement)));
        return sizes;
    }
    QStringList BooksSent() const {
        QStringList ids;
        for (const TRecordedRequest& r : RequestsTo("combook.upload"))
            ids << r.value("erpBookId");
        return ids;
    }
    /// A verified purchase receipt of F001 with `ACount` lines of the mapped book B0001.
    static void ArrivalRows(int ACount) {
        MapBook("B0001", "R1");
        Exec("insert into yw_jh (jh_id, receipts_class, f_id, is_verify, stock_arrear, input_date, "
             "last_mod_date) "
             "values ('GR02-H001', 'GR', 'F001', 1, 1, '2013-06-01 00:00:00', '2013-06-01 00:00:00')");
        // All lines carry the same book and differ only in the amount, 1 to n. The batches are
        // counted in lines, so 250 lines of one book still make 250 entries.
        Exec("insert into yw_jh_item (jh_id, h_id, h_amount) select 'GR02-H001', 'B0001', g from "
             "generate_series(1, :n) g",
             {ACount});
    }
    template <typename T> static void Run() {
        T thread;
        RunThread(thread);
    }
};

// ---- catalogue

TEST_F(UploadThreadsTest, TheFirstRunSendsCategoriesAndStockedBooksAndStoresTheMark) {
    // Dates in this format sort as text in time order, so the stored mark can be compared with
    // this string directly.
    const QString before = GetTodayDateTime();
    Run<TAutoUpBookThread>();
    EXPECT_FALSE(RequestsTo("/comBookCatalog.html").empty());
    EXPECT_EQ(BooksSent(), (QStringList{"B0001", "B0002"}));
    EXPECT_GE(Mark("SEND_BOOK_HW"), before);
}

TEST_F(UploadThreadsTest, BooksChangedSinceTheLastRunGoUpAfterTheStockUpload) {
    SetMark("SEND_BOOK_HW", "2013-05-01 12:00:00");
    SetMark("SEND_BOOK_INVENTORY_HW", "2013-05-01 12:00:00");
    // Moves B0002's stock change before the mark of 2013-05-01. The stock selection then takes
    // only B0001, and B0002 can go up only through its changed book data.
    Exec("update db_stocks_amount set last_mod_date = '2013-01-01 00:00:00' where h_id = 'B0002'");
    // The stock selection's book answers slowly: the later selection's time is well after the first one's.
    sim.injectFault(TFault::Delay, 1, "combook.upload", 1500);
    const QDateTime before = QDateTime::fromString(GetTodayDateTime(), "yyyy-MM-dd HH:mm:ss");
    Run<TAutoUpBookThread>();
    EXPECT_EQ(BooksSent(), (QStringList{"B0001", "B0002"})) << "stock-changed B0001, then data-changed B0002";
    const QDateTime mark = QDateTime::fromString(Mark("SEND_BOOK_HW"), "yyyy-MM-dd HH:mm:ss");
    EXPECT_GE(mark, before);
    // One second is allowed because both times are in whole seconds and the clock may tick between
    // reading it here and the thread's first selection.
    EXPECT_LE(mark, before.addSecs(1)) << "the mark holds the time of the stock selection";
}

TEST_F(UploadThreadsTest, AFailedDataChangedUploadKeepsTheMarkAndTheNextRunSendsTheBook) {
    SetMark("SEND_BOOK_HW", "2013-05-01 12:00:00");
    SetMark("SEND_BOOK_INVENTORY_HW", "2013-05-01 12:00:00");
    Exec("update db_stocks_amount set last_mod_date = '2013-01-01 00:00:00' where h_id = 'B0002'");
    // Faults are used up in the order they are added. The delay is spent on the first book's
    // request, so the three errors fall on the three attempts for B0002, and the stock part before
    // it succeeds.
    sim.injectFault(TFault::Delay, 1, "combook.upload");
    sim.injectFault(TFault::Http500, 3, "combook.upload");
    Run<TAutoUpBookThread>();
    EXPECT_EQ(Mark("SEND_BOOK_HW"), "2013-05-01 12:00:00");
    EXPECT_TRUE(BooksSent().contains("B0002"));

    // Without this, the requests of the failed run would satisfy the check for the second one.
    sim.clearRequests();
    Run<TAutoUpBookThread>();
    EXPECT_TRUE(BooksSent().contains("B0002"));
    EXPECT_NE(Mark("SEND_BOOK_HW"), "2013-05-01 12:00:00");
}

// ---- arrival times

TEST_F(UploadThreadsTest, ArrivalTimesGoInBatchesOfAHundred) {
    // 250 lines split into two full batches of 100 and a rest of 50. The order of the sizes is
    // also the order of sending.
    ArrivalRows(250);
    Run<TUpUpdateBookThread>();
    EXPECT_EQ(BatchSizes("/bookStockTime.html"), (std::vector<int>{100, 100, 50}));
    EXPECT_FALSE(Mark("Send_Update_Book").isEmpty());
}

TEST_F(UploadThreadsTest, AFailedArrivalBatchStopsTheRunAndKeepsTheMark) {
    ArrivalRows(250);
    // The delay takes the first batch, which still succeeds. The three errors then use up every
    // attempt of the second batch.
    sim.injectFault(TFault::Delay, 1, "/bookStockTime.html");
    sim.injectFault(TFault::Http500, 3, "/bookStockTime.html");
    Run<TUpUpdateBookThread>();
    std::vector<int> sizes = BatchSizes("/bookStockTime.html");
    EXPECT_EQ(sizes.front(), 100);
    // Only the third batch would hold 50 books, so a count of 50 would show that the run went on
    // after the failure.
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 50), 0) << "the third batch is never asked";
    // One request for the first batch and three for the second make four.
    EXPECT_EQ(RequestsTo("/bookStockTime.html").size(), 4u)
        << "the first batch and the attempts of the second";
    EXPECT_EQ(Mark("Send_Update_Book"), "");
}

// ---- business data

class SaleDataTest : public UploadThreadsTest {
protected:
    void SetUp() override {
        UploadThreadsTest::SetUp();
        if (IsSkipped())
            return;
        // The rows from SaleRows are bought from F001, so this supplier is mapped with
        // IsUpSaleData set to 1.
        MapPartner("F001", "PF001", 1, 1);
    }
    /// AStocked books besides B0001, each with stock n and purchases 2n, bought from F001.
    static void SaleRows(int AStocked) {
        // Book number g gets stock g and, in the next statement, purchases of 2g: g = 7 gives
        // S000007 with 7 in stock and 14 bought. The fixed ratio lets a test recognise one book by
        // its amounts.
        Exec("insert into db_stocks_amount (h_id, s_id, h_amount, last_mod_date) select 'S' || lpad(g::text, "
             "6, "
             "'0'), '0101', g, '2013-06-01 00:00:00' from generate_series(1, :n) g",
             {AStocked});
        Exec("insert into yw_jh_item (jh_id, h_id, h_amount) select 'GR01-H001', 'S' || lpad(g::text, 6, "
             "'0'), "
             "2 * g from generate_series(1, :n) g",
             {AStocked});
        // Refreshes the planner's statistics after the bulk insert, so that the selection is
        // planned for the real number of rows.
        Exec("analyze");
    }
    static QString RecordedDay() {
        return Value(QStringLiteral("select SetValue from %1 where SetName = 'UpSaleData'")
                         .arg(DataTable->GetKX_OtherSet()));
    }
};

TEST_F(SaleDataTest, BusinessDataGoesInBatchesWithTheAmountsCarriedAsTempNumAndMemo) {
    // 11999 books plus B0001 make 12000, which gives two batches of 5000 and one of 2000.
    SaleRows(11999);
    Run<TUpSaleDataThread>();
    EXPECT_EQ(BatchSizes("/businessData/report.html"), (std::vector<int>{5000, 5000, 2000}));
    // Looks for the seventh generated book, stock 7 and purchases 14. The optional zeros accept a
    // value such as 7.000, and [^>]* keeps both attributes inside the same element.
    const QRegularExpression book(R"(<book [^>]*inventAmount="7(\.0*)?"[^>]*stockAmount="14(\.0*)?")");
    bool found = false;
    for (const TRecordedRequest& r : RequestsTo("/businessData/report.html"))
        found = found || book.match(r.Message).hasMatch();
    EXPECT_TRUE(found) << RequestsTo("/businessData/report.html").front().Message.left(600).toStdString();
    EXPECT_FALSE(Mark("SEND_BOOK_SaleData").isEmpty());
    EXPECT_TRUE(RecordedDay().startsWith(QDate::currentDate().toString(Qt::ISODate)));
}

TEST_F(SaleDataTest, AFailureOrAnEmptySelectionMovesNothing) {
    // 5999 books plus B0001 make 6000, so there is a second batch of 1000. It fails on all three
    // attempts, and although the first batch went through, neither the mark nor the recorded day
    // may be written.
    SaleRows(5999);
    sim.injectFault(TFault::Delay, 1, "/businessData/report.html");
    sim.injectFault(TFault::Http500, 3, "/businessData/report.html");
    Run<TUpSaleDataThread>();
    EXPECT_EQ(Mark("SEND_BOOK_SaleData"), "");
    EXPECT_EQ(RecordedDay(), "");

    // The generated stock rows are dated 2013-06-01, before this mark, so the second run selects
    // nothing. It must then send nothing and leave both the mark and the day as they are.
    SetMark("SEND_BOOK_SaleData", "2014-01-01 00:00:00");
    sim.clearRequests();
    Run<TUpSaleDataThread>();
    EXPECT_EQ(sim.requestCount(), 0);
    EXPECT_EQ(Mark("SEND_BOOK_SaleData"), "2014-01-01 00:00:00");
    EXPECT_EQ(RecordedDay(), "");
}

// ---- limited books

TEST_F(UploadThreadsTest, TheLimitListGoesInOneRequestAndAnEmptyOneSendsNothing) {
    // Nothing is mapped yet, so the list is empty. The run has to end without a request and
    // without a mark.
    Run<TUpLimitBookThread>();
    EXPECT_TRUE(RequestsTo("/clientOrderLimit.html").empty());
    EXPECT_EQ(Mark("Send_Limit_Book"), "");

    // From here the client, the book and a verified document exist, and the same thread now has
    // one entry to send.
    MapPartner("C001", "PC001", 2, 0);
    MapBook("B0001", "R1");
    Exec("insert into pre_zd (zd_id, c_id, input_date, receipts_class, is_destroy, is_verify, last_mod_date) "
         "values ('ZD01', 'C001', '2013-07-01 08:00:00', 'ZD', 0, 1, '2013-07-01 08:00:00')");
    Exec("insert into pre_zd_item (zd_id, h_id) values ('ZD01', 'B0001')");
    Run<TUpLimitBookThread>();
    EXPECT_EQ(RequestsTo("/clientOrderLimit.html").size(), 1u);
    EXPECT_FALSE(Mark("Send_Limit_Book").isEmpty());
}

// ---- all of them

TEST_F(SaleDataTest, OfflineNoThreadAsksOrMovesAMark) {
    // Rows are seeded before the connection flag goes down, so the silence comes from the flag and
    // not from an empty selection.
    SaleRows(10);
    ArrivalRows(10);
    FInternetState = false;
    Run<TAutoUpBookThread>();
    Run<TUpUpdateBookThread>();
    Run<TUpSaleDataThread>();
    Run<TUpLimitBookThread>();
    EXPECT_EQ(sim.requestCount(), 0);
    for (const char* mark : {"SEND_BOOK_HW", "Send_Update_Book", "SEND_BOOK_SaleData", "Send_Limit_Book"})
        EXPECT_EQ(Mark(mark), "") << mark;
}

// ---- marks and changes made while an upload runs

TEST_F(SaleDataTest, AChangeCommittedWhileTheUploadRunsGoesWithTheNextRun) {
    SaleRows(3);
    ArrivalRows(2);
    MapPartner("C001", "PC001", 2, 0);
    Exec("insert into pre_zd (zd_id, c_id, input_date, receipts_class, is_destroy, is_verify, last_mod_date) "
         "values ('ZD01', 'C001', '2013-07-01 08:00:00', 'ZD', 0, 1, '2013-07-01 08:00:00')");
    Exec("insert into pre_zd_item (zd_id, h_id) values ('ZD01', 'B0001')");
    MapBook("B0002", "R2");
    // Puts all stock changes after the mark set on the next line, so the first stock run has rows
    // to send and its responder is reached.
    Exec("update db_stocks_amount set last_mod_date = '2013-06-01 00:00:00'");
    SetMark("SEND_BOOK_INVENTORY_HW", "2013-05-01 00:00:00");
    const struct {
        const char* name;
        const char* path;
        std::function<void()> run;
        // Committed by the platform while it takes the first run's upload; the server stamps it.
        const char* change;
    } cases[] = {
        {"stock", "/stock.html",
         [] {
             // UpStockInfo is called directly on the object, so this case runs in the test's own
             // thread instead of starting another one.
             TAutoUpOrLoadThread job;
             job.UpStockInfo();
         },
         "update db_stocks_amount set last_mod_date = now() where h_id = 'B0002'"},
        {"arrival times", "/bookStockTime.html", [] { Run<TUpUpdateBookThread>(); },
         "update yw_jh set last_mod_date = now() where jh_id = 'GR02-H001'"},
        {"business data", "/businessData/report.html", [] { Run<TUpSaleDataThread>(); },
         "update db_stocks_amount set last_mod_date = now() where h_id = 'S000001'"},
        {"limited books", "/clientOrderLimit.html", [] { Run<TUpLimitBookThread>(); },
         "update pre_zd set last_mod_date = now() where zd_id = 'ZD01'"},
    };
    for (const auto& c : cases) {
        const QString change = QString::fromUtf8(c.change);
        // The flag belongs to the responder and is kept between its calls, so the change is made
        // once per case, during the first request. By then the rows have been selected, but the
        // reply is still to come.
        sim.setUrlResponder(c.path, [change, done = false](const TRecordedRequest&) mutable {
            if (!done) {
                Exec(change);
                // A mark read after the upload would stand a whole second after the change.
                QThread::msleep(1100);
            }
            done = true;
            return Ok();
        });
        c.run();
        EXPECT_FALSE(RequestsTo(c.path).empty()) << c.name;
    }
    // Only requests of the second runs may count below.
    sim.clearRequests();
    for (const auto& c : cases) {
        // Replaces the responder, so no further change is made. What the second run sends can come
        // only from the change of the first: a mark taken after the upload would already lie past
        // that change and the path would get no request.
        sim.setUrlReply(c.path, Ok());
        c.run();
        EXPECT_FALSE(RequestsTo(c.path).empty())
            << c.name << ": the change made during the upload was skipped";
    }
}

TEST_F(UploadThreadsTest, AFailingMarkWriteIsLoggedUnderTheThreadsNames) {
    // The selections work; writing the mark fails.
    ArrivalRows(3);
    MapPartner("F001", "PF001", 1, 1);
    MapPartner("C001", "PC001", 2, 0);
    Exec("insert into pre_zd (zd_id, c_id, input_date, receipts_class, is_destroy, is_verify, last_mod_date) "
         "values ('ZD01', 'C001', '2013-07-01 08:00:00', 'ZD', 0, 1, '2013-07-01 08:00:00')");
    Exec("insert into pre_zd_item (zd_id, h_id) values ('ZD01', 'B0001')");
    // The trigger refuses updates of the parameter table, so reading a mark still works while
    // writing one raises an error. It has to be created after the seed rows and before the first
    // run.
    Exec(QStringLiteral(
        "create or replace function zcd34.refuse_mark() returns trigger language plpgsql as $$ "
        "begin raise exception 'mark refused'; end $$"));
    Exec(QStringLiteral("create trigger refuse_mark before update on %1 for each row execute function "
                        "zcd34.refuse_mark()")
             .arg(DataTable->GetKX_CONTEXT_PARAM()));
    Run<TAutoUpBookThread>();
    Run<TUpUpdateBookThread>();
    Run<TUpSaleDataThread>();
    Run<TUpLimitBookThread>();
    // The name in the log is not always the class name: TAutoUpBookThread logs as UpLocalBook, and
    // the last two add ".Run" to their type. Each list must hold exactly one entry, so a failure
    // logged twice would fail too.
    EXPECT_EQ(ErrorLog("UpLocalBook"), (QStringList{"UpLocalBook|自动上传本地图书"}));
    EXPECT_EQ(ErrorLog("UpUpdateBookThread"), (QStringList{"UpUpdateBookThread|图书到货时间上传"}));
    EXPECT_EQ(ErrorLog("TUpSaleDataThread"), (QStringList{"TUpSaleDataThread.Run|自动同步商业数据"}));
    EXPECT_EQ(ErrorLog("TUpLimitBookThread"), (QStringList{"TUpLimitBookThread.Run|上传限购图书"}));
}

} // namespace
} // namespace tessaro::test
