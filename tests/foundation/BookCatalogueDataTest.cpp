/*
 * Checks how book data is chosen and sent to the platform: the defaults of the base class, the
 * table of standard ISBNs, the category upload, the list of unmapped books and the automatic
 * selection of changed books. Much of it turns on time marks kept as parameter rows, which say
 * where the next run starts. The tests set a mark, run one step, then read the mark, the tables,
 * the recorded requests or the recorded hook calls. Failures are provoked by renaming a table,
 * which has to be renamed back within the same test.
 */
#include "BookBusinessFixture.h"
#include "CommonFunction.h"
#include "TestAutoUpLocalBook.h"
#include "TestBookBussiness.h"

namespace tessaro::test {
namespace {

QString ParamRow(const QString& AName) {
    const auto set = DBAccess->OpenDataSet(QStringLiteral("select Param_Value from %1 where Param_Name = :n")
                                               .arg(DataTable->GetKX_CONTEXT_PARAM()),
                                           TSqlParams{AName});
    // An absent parameter comes back as a null string, which compares equal to "", so callers
    // can't tell it from an empty value.
    set->First();
    return set->IsEmpty() ? QString() : set->Fields(0).AsString();
}

TEST(BookBaseTest, WithoutASubclassTheHooksAnswerNothing) {
    TBookCorvell base;
    EXPECT_TRUE(base.CheckHasMatchBookData());
    EXPECT_FALSE(base.DoCheckBookTypeByLoadBook("1", "2", "3", "4"));
    EXPECT_FALSE(base.CheckBookMuliSource("x"));
    EXPECT_FALSE(base.UpBookType());
    QString message, second;
    EXPECT_FALSE(base.AddBookToLocal(TAddBookParam{}, 0, message));
    EXPECT_FALSE(base.AddBookToLocal(TAddBookParam{}, 0, message, second));
    EXPECT_TRUE(message.isEmpty() && second.isEmpty());
    EXPECT_EQ(base.GetYYType(), "");
    EXPECT_EQ(base.SearchUpBookData(TQryUpBookFields{}), "");

    auto given = std::make_unique<Dataset>();
    // The address is kept because the hooks receive the unique_ptr itself and could replace or
    // release the dataset. The comparison at the end shows that none of them did.
    Dataset* const kept = given.get();
    std::unique_ptr<Dataset> second2;
    QString text;
    base.GetBookType(given);
    base.GetConflictBookInfo(given);
    base.GetYYTypeData(given);
    base.GetUplocalBookDataSet(given, second2, "", 1);
    base.GetUplocalBookDataSetByB2C(given, second2, "", 1);
    base.GetAutoUplocalBookDataSet(given, second2, text, nullptr);
    base.GetSelectBookData(*kept, given);
    base.GetSelectBookDataByB2C(*kept, given);
    base.GetMatchBookData(given, "a", "b", "c", "d", "e", 1, 2, 3);
    base.GetHasMatchBookData(given, "1");
    base.GetStandISBNBook(given, "978");
    base.GetStandISBNBookByTime(given, "2013-01-01");
    base.PDAGetBookTypeInfo(given);
    base.PDAGetERPBookInfo(given, "", "", "", "", "", "");
    base.PDAGetAllERPBookInfo(given, "", "", "", "", "", "", "");
    base.PDAGetRejectPlanInfo(given, "", "", "");
    base.PDAGetJhRejectBook(given, "", "", "", "");
    // Starts empty to check the opposite case: the hook must not create a dataset either.
    std::unique_ptr<Dataset> none;
    base.DoStandBookISBN(none, "", "");
    EXPECT_EQ(given.get(), kept);
    EXPECT_FALSE(second2);
    EXPECT_FALSE(none);
    EXPECT_TRUE(text.isEmpty());
}

TEST(BookBaseTest, TheBaseNamesItsOwnColumnsOnly) {
    TBookCorvell base;
    const std::map<int, QString> own = {{2, "LBook_ID"},     {3, "RBook_ID"}, {4, "Company_ID"},
                                        {5, "Ext_ISBN"},     {31, "TempNum"}, {32, "DepAmount"},
                                        {34, "TempUniqueID"}};
    // All 40 positions are compared, so a name at a position outside the map fails as well, for
    // example at 33 between the two named neighbours.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ((*base.UpBookFields)[i], own.count(i) ? own.at(i) : QString()) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE((*base.BookSellTypeFields)[i].isEmpty());
}

class StandardIsbnTest : public BookBusinessFixture {
protected:
    void SetUp() override {
        BookBusinessFixture::SetUp();
        if (IsSkipped())
            return;
        sim.setUrlReply("/comBookCatalog.html", Ok());
    }
    TestBookBussiness book;
};

TEST_F(StandardIsbnTest, NoChangedBookLeavesTheMark) {
    // The mark lies far in the future, so no sample book counts as changed since then.
    UpdateParamValue("Update_Book_ISBN", "2099-01-01 00:00:00");
    EXPECT_EQ(book.StandBookISBN(), "");
    EXPECT_EQ(ParamRow("Update_Book_ISBN"), "2099-01-01 00:00:00");
    EXPECT_EQ(Count(DataTable->GetKX_StandBookISBN()), 0);
}

TEST_F(StandardIsbnTest, ChangedBooksGetThirteenDigitRowsAndTheMarkTakenFirst) {
    // N1 has no ISBN and must be left out. T1 has a ten-digit one and must be converted.
    DBAccess->ExcSql("insert into db_product (h_id, h_name, h_isbn, last_mod_date) values ('N1', '无号', '', "
                     "'2013-01-01'), ('T1', '十位', '7020002201', '2013-02-03 04:05:06')",
                     TSqlParams{});
    const QString before = QVDateTimeToStr(GetServerDate(), false);
    const QString mark = book.StandBookISBN();
    // A text comparison, which orders like time as long as the format is fixed in width and starts
    // with the year.
    EXPECT_GE(mark, before);
    EXPECT_EQ(ParamRow("Update_Book_ISBN"), mark);
    const QString table = DataTable->GetKX_StandBookISBN();
    EXPECT_EQ(Count(table, "BookID = 'N1'"), 0);
    // The check digit of 7020002201 is dropped and 978 put in front, giving 978702000220. Weighted
    // 1 and 3 in turn the digits add up to 73, so the new check digit is 7 and the result
    // 9787020002207.
    EXPECT_EQ(Scalar(QStringLiteral(
                         "select ISBN || '/' || BookName || '/' || LastUpdateDateTime from %1 where BookID "
                         "= 'T1'")
                         .arg(table)),
              "9787020002207/十位/2013-02-03 04:05:06");
    EXPECT_EQ(Count(table, "length(ISBN) <> 13"), 0);
    // Each book with an ISBN has its row, so together with the length check no ISBN is lost or
    // left in the short form.
    EXPECT_EQ(Count(table), Count("db_product", "h_isbn <> ''"));
}

TEST_F(StandardIsbnTest, ADatabaseFailureLeavesTheMark) {
    // With the table renamed the run fails on the database. EXPECT_THROW records a mismatch
    // without leaving the test, so the rename back is still reached.
    Direct("alter table zcd34.kx_standbookisbn rename to kx_standbookisbn_away");
    EXPECT_THROW(book.StandBookISBN(), EDBError);
    Direct("alter table zcd34.kx_standbookisbn_away rename to kx_standbookisbn");
    EXPECT_EQ(ParamRow("Update_Book_ISBN"), "");
}

TEST_F(StandardIsbnTest, TheCategoryTreeGoesUpAndItsMarkMovesOnlyOnSuccess) {
    EXPECT_TRUE(book.UpBookType());
    const auto sent = RequestsTo("/comBookCatalog.html");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].Target.endsWith("&compress=1&callType=2")) << sent[0].Target.toStdString();
    EXPECT_TRUE(sent[0].Message.contains("<bookCatalogs>"));
    // A top-level category is sent with ROOT as its parent code.
    EXPECT_TRUE(sent[0].Message.contains(
        "<catalog pcode=\"ROOT\" code=\"01\" name=\"文学\" isRoot=\"0\" orderNo=\"01\" />"))
        << sent[0].Message.toStdString();
    const QString mark = ParamRow("SEND_BOOK_TYPE");
    EXPECT_FALSE(mark.isEmpty());

    // A known old value makes it visible if the refused upload moves the mark.
    UpdateParamValue("SEND_BOOK_TYPE", "2000-01-01 00:00:00");
    sim.setUrlReply("/comBookCatalog.html", Refused("101"));
    EXPECT_FALSE(book.UpBookType());
    EXPECT_EQ(ParamRow("SEND_BOOK_TYPE"), "2000-01-01 00:00:00");
}

TEST_F(StandardIsbnTest, BooksWithoutMappingAreListedOnce) {
    auto rows = std::make_unique<Dataset>(std::vector<FieldDef>{{"h_id", FieldType::String}});
    rows->AppendRecord({"B1"});
    rows->AppendRecord({"B1"});
    QStringList ids;
    book.SaveLocalBookToList(*rows, &ids, nullptr);
    // The caller's list keeps both entries, whereas the table holds a single row for the repeated
    // id.
    EXPECT_EQ(ids, (QStringList{"B1", "B1"}));
    EXPECT_EQ(Count(DataTable->GetKX_BOOK_NOMAPPING()), 1);

    Direct("alter table zcd34.kx_book_nomapping rename to kx_book_nomapping_away");
    try {
        book.SaveLocalBookToList(*rows, &ids, nullptr);
        // ADD_FAILURE does not leave the test, so the table gets its name back on this path too.
        ADD_FAILURE() << "no failure raised";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "上传或匹配失败!");
    }
    Direct("alter table zcd34.kx_book_nomapping_away rename to kx_book_nomapping");
    // The list still held two ids from the first call, and the failed call must empty it.
    EXPECT_TRUE(ids.isEmpty());
}

class AutoUpLocalBookTest : public BookBusinessFixture {
protected:
    // Gives the numbers of the recorded hooks in call order. In the tests below, 2 is the first
    // upload by stock, 5 and 3 are the windows for book data and stock, 6 and 4 their window-free
    // forms, and 7 the selection by id.
    std::vector<int> Slots() const {
        std::vector<int> seen;
        for (const auto& call : selection.Calls)
            seen.push_back(call.Slot);
        return seen;
    }
    TestAutoUpLocalBook selection;
    std::unique_ptr<Dataset> books, second;
    QString now;
};

TEST_F(AutoUpLocalBookTest, TheFirstUploadTakesEveryBookWithStock) {
    // SEND_BOOK_HW is not set here. The stock mark alone does not stop the run from counting as
    // the first upload, so the stock pass goes to slot 2 and not to the window in slot 3.
    UpdateParamValue("SEND_BOOK_INVENTORY_HW", "2013-01-01 00:00:00");
    EXPECT_TRUE(selection.CheckFirstAutoUpBook());
    selection.GetLocalBookByStock(books, second, now);
    EXPECT_EQ(Slots(), std::vector<int>{2});
    EXPECT_FALSE(now.isEmpty());
    ASSERT_TRUE(books);
    EXPECT_EQ(books->RecordCount(), 1);
}

TEST_F(AutoUpLocalBookTest, WithoutDriftAnEmptyMarkSelectsNothing) {
    UpdateParamValue("SEND_BOOK_HW", "");
    selection.GetLocalBookByBookInfo(books, second, now);
    EXPECT_TRUE(selection.Calls.empty());
    EXPECT_FALSE(books);
    QString local, net;
    selection.GetLastBookUpTime(local, net);
    EXPECT_FALSE(local.isEmpty());
    // Although nothing was selected, the pass has stored a pair of times. The platform half is the
    // simulator's fixed clock.
    EXPECT_EQ(net, "2013-12-01 12:00:00");

    // With a book mark present this is no longer a first upload. The stock pass then finds no mark
    // of its own, calls no hook and still stores its times.
    UpdateParamValue("SEND_BOOK_HW", "2013-11-01 00:00:00");
    selection.GetLocalBookByStock(books, second, now);
    EXPECT_TRUE(selection.Calls.empty()) << "no stock mark";
    selection.GetLastStockUpTime(local, net);
    EXPECT_EQ(net, "2013-12-01 12:00:00");
}

TEST_F(AutoUpLocalBookTest, MarksGiveWindowsAndDriftTheWindowFreeRule) {
    UpdateParamValue("SEND_BOOK_HW", "2013-11-01 00:00:00");
    UpdateParamValue("SEND_BOOK_INVENTORY_HW", "2013-11-02 00:00:00");
    // Each pass reads the clock itself, so the two may fall in different seconds.
    QString bookNow, stockNow;
    selection.GetLocalBookByBookInfo(books, second, bookNow);
    selection.GetLocalBookByStock(books, second, stockNow);
    ASSERT_EQ(Slots(), (std::vector<int>{5, 3}));
    // The window is handed over with its end first, the time the pass reported, and then the
    // stored mark as its start.
    EXPECT_EQ(selection.Calls[0].Arguments, (QStringList{bookNow, "2013-11-01 00:00:00"}));
    EXPECT_EQ(selection.Calls[1].Arguments, (QStringList{stockNow, "2013-11-02 00:00:00"}));

    // The server's clock ran years while the platform's ran an hour.
    selection.WriteCurrBookUpTime("2000-01-01 00:00:00", "2013-12-01 11:00:00");
    selection.WriteCurrStockUpTime("2000-01-01 00:00:00", "2013-12-01 11:00:00");
    // The calls of the first two passes are dropped, so the next check sees the drifted passes
    // alone.
    selection.Calls.clear();
    selection.GetLocalBookByBookInfo(books, second, now);
    selection.GetLocalBookByStock(books, second, now);
    // The platform moved from 11:00 to 12:00, but the local clock moved from the year 2000 to now.
    // The two spans disagree, so the marks are not used as a window and slots 6 and 4 replace 5
    // and 3.
    EXPECT_EQ(Slots(), (std::vector<int>{6, 4}));
    QString local, net;
    selection.GetLastStockUpTime(local, net);
    // The drifted pass stores a new pair, so the next run measures from here and not from the old
    // times.
    EXPECT_NE(local, "2000-01-01 00:00:00");
    EXPECT_EQ(net, "2013-12-01 12:00:00");
}

TEST_F(AutoUpLocalBookTest, IdsGoToTheHookInChunksOfAThousand) {
    QStringList ids;
    for (int i = 0; i < 2500; ++i)
        ids << QStringLiteral("B%1").arg(i);
    selection.GetBookInfoByBookID(ids.join(u','), books, second);
    ASSERT_EQ(Slots(), (std::vector<int>{7, 7, 7}));
    // 2500 ids make chunks of 1000, 1000 and 500. The last id of the last chunk shows that the
    // tail is not cut off.
    EXPECT_EQ(selection.Calls[0].Arguments[0].split(u',').size(), 1000);
    EXPECT_EQ(selection.Calls[2].Arguments[0].split(u',').size(), 500);
    EXPECT_EQ(selection.Calls[2].Arguments[0].section(u',', -1), "B2499");
    EXPECT_EQ(books->RecordCount(), 3) << "every chunk adds to the same dataset";

    selection.Calls.clear();
    // An empty list must not reach the hook as a chunk with one blank id.
    selection.GetBookInfoByBookID("", books, second);
    EXPECT_TRUE(selection.Calls.empty());
}

TEST(AutoUpLocalBookSplitTest, CommasAndBlanksSplitAndQuotesKeepAPartWhole) {
    // The double blank before the quote yields no empty part, and the quotes are removed while the
    // blank inside "D 4" stays.
    EXPECT_EQ(TAutoUpLocalBookBase::SplitBookIDs(R"(A1,B2 C3  "D 4",E5)"),
              (QStringList{"A1", "B2", "C3", "D 4", "E5"}));
    EXPECT_TRUE(TAutoUpLocalBookBase::SplitBookIDs(" , ").isEmpty());
}

} // namespace
} // namespace tessaro::test
