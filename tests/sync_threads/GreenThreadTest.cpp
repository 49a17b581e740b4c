/*
 * Runs the thread that creates ERP books for unmatched allot lines and checks the lines, the new
 * products with their mappings and the refresh message. SetUp puts allots of two suppliers in
 * different states beside three products that exist already. A run takes one supplier, adds a
 * product and a mapping for each unmatched line of its pending allots and writes the book back
 * into the line. The order of Lines matters, as tests address the first two rows by index.
 */
#include "ThreadFixture.h"
#include "uMsgUtils.h"
#include "uThreadUtils_Green.h"

namespace tessaro::test {
namespace {

class GreenThreadTest : public ThreadFixture {
protected:
    void SetUp() override {
        ThreadFixture::SetUp();
        if (IsSkipped())
            return;
        // Pending A1 of PS1 with two unmatched lines and a matched one; processed, deleted and another
        // supplier's allots beside it.
        Allot("A1", "PS1", 0);
        // The apostrophe would break a statement that pasted the name into its text.
        Line("A1", "1", "RB1", "书'一", 2);
        Line("A1", "2", "RB2", "书二", std::nullopt);
        Line("A1", "3", "RB3", "书三", 1);
        Allot("A2", "PS1", 2);
        Line("A2", "1", "RB4", "已处理", 2);
        Allot("A3", "PS1", 1);
        Line("A3", "1", "RB5", "已删除", 3);
        Allot("A4", "PS2", 0);
        Line("A4", "1", "RB6", "别家", 2);
    }
    // State 0 is pending, 1 deleted and 2 processed.
    static void Allot(const QString& AId, const QString& ASupplier, int AState) {
        Exec(QStringLiteral(
                 "insert into %1 (ALLOT_ID, NetSupplier_ID, IsBook, IsClient, State) values (:a, :s, 1, "
                 "0, :st)")
                 .arg(DataTable->GetKX_RECEIVE_ALLOT()),
             {AId, ASupplier, AState});
    }
    // An AProblem without a value is stored as NULL, which must count as unmatched just like 2.
    // All lines share one ISBN, so the books are told apart by RBookID.
    static void Line(const QString& AAllot, const QString& AItem, const QString& ARBook, const QString& AName,
                     std::optional<int> AProblem) {
        Exec(QStringLiteral(
                 "insert into %1 (ALLOT_ID, ALLOT_ITEM_ID, RBookID, RBookName, ISBN, StandISBN, PRICE, "
                 "Author, IsProblem) values (:a, :i, :r, :n, '9787300000001', '9787300000001', 12.5, "
                 "'作者', :p)")
                 .arg(DataTable->GetKX_RECEIVE_ALLOT_ITEM()),
             {AAllot, AItem, ARBook, AName, AProblem ? QVariant(*AProblem) : QVariant()});
    }
    static QStringList Lines() {
        return Rows(
            QStringLiteral("select ALLOT_ID, ALLOT_ITEM_ID, coalesce(IsProblem, 0), BOOK_ID, BOOK_Name from "
                           "%1 order by ALLOT_ID, ALLOT_ITEM_ID")
                .arg(DataTable->GetKX_RECEIVE_ALLOT_ITEM()));
    }
    // Lists mapped products besides the three existing ones; a product added without a mapping
    // would not appear because of the inner join.
    static QStringList NewBooks() {
        return Rows(
            QStringLiteral("select P.h_name, M.RBOOK_ID, M.Company_ID, M.Flag from db_product P inner join "
                           "%1 M on M.LBOOK_ID = P.h_id where P.h_id not in ('B0001', 'B0002', 'B0003') "
                           "order by M.RBOOK_ID")
                .arg(DataTable->GetKX_BOOK_MAPPING()));
    }
    // The id of a new book is not known beforehand, so tests look it up through the mapping.
    static QString BookOf(const QString& ARBook) {
        return Value(QStringLiteral("select LBOOK_ID from %1 where RBOOK_ID = :r")
                         .arg(DataTable->GetKX_BOOK_MAPPING()),
                     {ARBook});
    }
    int Refreshes() const {
        int count = 0;
        for (const auto& entry : Messages(WM_REFRESH_DATA))
            if (entry.kind == RecordingDispatcher::Kind::SendToForm && entry.formName == "frmLoadRation" &&
                entry.message.WParam == 0 && entry.message.LText == QStringLiteral("0"))
                ++count;
        return count;
    }
    static void Run(const QString& ASupplier) {
        TBookMatchByGreenThread thread;
        thread.SupplierId = ASupplier;
        RunThread(thread);
    }
};

TEST_F(GreenThreadTest, UnmatchedLinesOfPendingAllotsGetNewErpBooks) {
    const QStringList before = Lines();
    Run(" PS1 ");
    EXPECT_EQ(NewBooks(), (QStringList{"书'一|RB1|PS1|22", "书二|RB2|PS1|22"}));
    const QString first = BookOf("RB1");
    const QString second = BookOf("RB2");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // Everything but the first two rows has to equal the state before the run; those two change to
    // IsProblem 1 and get the book's id and name.
    QStringList expected = before;
    expected[0] = "A1|1|1|" + first + "|书'一";
    expected[1] = "A1|2|1|" + second + "|书二";
    EXPECT_EQ(Lines(), expected) << "the matched line, the processed, deleted and other allots stay";
    EXPECT_EQ(Refreshes(), 1);
}

TEST_F(GreenThreadTest, ASupplierWithNothingPendingAddsAndRefreshesNothing) {
    for (const char* supplier : {"PS9", "  "}) {
        Run(supplier);
        EXPECT_TRUE(NewBooks().isEmpty()) << supplier;
        EXPECT_EQ(Refreshes(), 0) << supplier;
    }
}

TEST_F(GreenThreadTest, TwoRunsForOneSupplierAddEachBookOnce) {
    for (int i = 0; i < 2; ++i) {
        auto thread = std::make_unique<TBookMatchByGreenThread>();
        thread->SupplierId = "PS1";
        ActiveThreadList.LaunchUnguarded(std::move(thread));
    }
    WaitForThreads();
    EXPECT_EQ(NewBooks(), (QStringList{"书'一|RB1|PS1|22", "书二|RB2|PS1|22"}));
    // Three existing products plus RB1 and RB2 give 5; this also catches a product without a
    // mapping, which NewBooks would miss.
    EXPECT_EQ(Value("select count(*) from db_product"), "5");
}

TEST_F(GreenThreadTest, ALineWhoseAddFailsStaysAndIsOfferedAgain) {
    // RB1 is mapped to an ERP book already, so the add refuses it.
    Exec(QStringLiteral(
             "insert into %1 (LBOOK_ID, RBOOK_ID, Company_ID, Flag) values ('B0001', 'RB1', 'PS1', '22')")
             .arg(DataTable->GetKX_BOOK_MAPPING()));
    Run("PS1");
    // The refused line keeps IsProblem 2 and no book, and the run still handles the second line.
    EXPECT_EQ(Lines().first(), "A1|1|2||");
    EXPECT_TRUE(Lines()[1].startsWith("A1|2|1|"));
    EXPECT_EQ(Refreshes(), 1);

    // With the mapping gone the add can succeed; the second line is already matched, so only RB1
    // is left for this run.
    Exec(QStringLiteral("delete from %1 where RBOOK_ID = 'RB1'").arg(DataTable->GetKX_BOOK_MAPPING()));
    Run("PS1");
    EXPECT_EQ(Lines().first(), "A1|1|1|" + BookOf("RB1") + "|书'一");
    EXPECT_EQ(Refreshes(), 2);
}

} // namespace
} // namespace tessaro::test
