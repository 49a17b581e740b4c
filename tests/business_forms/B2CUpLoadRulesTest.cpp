/*
 * Checks the rules behind assigning shop categories to books and uploading them, on datasets held
 * in memory. Recent() builds the empty list of recently used categories and Books() builds four
 * books covering the id and ISBN cases, so tests share no state. The tests call the static rules
 * directly, then compare a whole column through ColumnValues or look at the returned text, number
 * or point. The dataset's current record matters in places: some rules act on it, others go by the
 * IsSelect mark.
 */
#include "catalogue/B2CUpLoadRules.h"

#include "Dataset.h"
#include "TestData.h"

#include <gtest/gtest.h>

namespace tessaro {
using test::ColumnValues;

namespace {

std::unique_ptr<Dataset> Recent() {
    return std::make_unique<Dataset>(std::vector<FieldDef>{{"TempUniqueID"}, {"NetClient"}, {"ExpireTime"}});
}

// B1 is in the shop, B2 is outside it with a ten-digit ISBN, B3 has blanks around its shop id, and
// B4 has neither shop id nor ISBN. B2 and B3 are selected.
std::unique_ptr<Dataset> Books() {
    auto books = std::make_unique<Dataset>(std::vector<FieldDef>{{"h_id"},
                                                                 {"RBook_ID"},
                                                                 {"H_ISBN"},
                                                                 {"IsSelect", FieldType::Boolean},
                                                                 {"TempUniqueID"},
                                                                 {"type_name"},
                                                                 {"UpState"}});
    books->AppendRecord({"B1", "G1", "9787020002207", false, "", "", ""});
    books->AppendRecord({"B2", "", "7020002201", true, "", "", ""});
    books->AppendRecord({"B3", " G3 ", "9787100000000", true, "", "", ""});
    books->AppendRecord({"B4", "", "", false, "", "", ""});
    return books;
}

TEST(B2CUpLoadRulesTest, TheRecentListKeepsTenDistinctCategoriesAndDropsTheOldest) {
    auto recent = Recent();
    // The seconds are padded to two digits, 10:00:01 to 10:00:10, so the order of the texts is
    // also the order of the times. Id 101 is therefore the oldest.
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(TB2CUpLoadRules::Remember(*recent, QString::number(100 + i), "类" + QString::number(i),
                                              QString("2024-01-01 10:00:%1").arg(i, 2, 10, QChar('0'))));
    EXPECT_TRUE(TB2CUpLoadRules::Remember(*recent, "111", "类11", "2024-01-02 10:00:00"));
    const QStringList ids = ColumnValues(*recent, "TempUniqueID");
    EXPECT_EQ(ids.size(), 10);
    EXPECT_FALSE(ids.contains("101"));
    EXPECT_TRUE(ids.contains("111"));
    // The list ends on its first row after an addition, even one that had to drop a row.
    EXPECT_EQ(recent->RecNo(), 1);
}

TEST(B2CUpLoadRulesTest, AnEqualIdIsRememberedOnceWithItsFirstTimeAndAPrefixIsADifferentId) {
    auto recent = Recent();
    TB2CUpLoadRules::Remember(*recent, "123", "文学", "2024-01-01 10:00:00");
    TB2CUpLoadRules::Remember(*recent, "A7", "少儿", "2024-01-01 10:00:01");
    EXPECT_FALSE(TB2CUpLoadRules::Remember(*recent, "123", "文学", "2024-05-05 10:00:00"));
    // Ids are compared without regard to case, so "a7" finds "A7" and is not added.
    EXPECT_FALSE(TB2CUpLoadRules::Remember(*recent, "a7", "少儿", "2024-05-05 10:00:00"));
    // "12" begins the stored "123", so a partial match would wrongly refuse it.
    EXPECT_TRUE(TB2CUpLoadRules::Remember(*recent, "12", "社科", "2024-05-05 10:00:00"));
    EXPECT_EQ(ColumnValues(*recent, "TempUniqueID"), (QStringList{"123", "A7", "12"}));
    EXPECT_EQ(ColumnValues(*recent, "ExpireTime"),
              (QStringList{"2024-01-01 10:00:00", "2024-01-01 10:00:01", "2024-05-05 10:00:00"}));
}

TEST(B2CUpLoadRulesTest, AFullListSortedNewestFirstStillLosesItsOldestChoice) {
    auto recent = Recent();
    for (int i = 1; i <= 10; ++i)
        TB2CUpLoadRules::Remember(*recent, QString::number(i), "类",
                                  QString("2024-01-%1 10:00:00").arg(i, 2, 10, QChar('0')));
    // Sorted this way, the oldest choice is the last row. Dropping the first row instead would
    // lose id 10, the newest of the ten.
    recent->Sort("ExpireTime DESC");
    TB2CUpLoadRules::Remember(*recent, "11", "类", "2024-02-01 10:00:00");
    const QStringList ids = ColumnValues(*recent, "TempUniqueID");
    EXPECT_FALSE(ids.contains("1"));
    EXPECT_TRUE(ids.contains("10"));
}

TEST(B2CUpLoadRulesTest, TheLookupSendsEmptyForBooksOutsideTheShopAndIsbnsInThirteenDigits) {
    auto books = Books();
    const TB2CLookupLists lists = TB2CUpLoadRules::LookupLists(*books);
    // Both lists keep one entry per book in row order, so a position in one matches the same
    // position in the other. The blanks around G3 are cut off.
    EXPECT_EQ(lists.BookIds, "G1,EMPTY,G3,EMPTY");
    // B2's 7020002201 gets the prefix 978 and a new check digit, giving 9787020002207. B4 has no
    // ISBN and leaves an empty entry after the last comma.
    EXPECT_EQ(lists.Isbns, "9787020002207,9787020002207,9787100000000,");
}

TEST(B2CUpLoadRulesTest, AReplyFillsByShopBookIdElseByIsbnAndLeavesHandChosenRows) {
    auto books = Books();
    TB2CBookCatelogByIdList byId;
    TB2CBookCatelogByIsbnList byIsbn;
    const auto add = [&](const char* ABookId, const char* AIsbn, const char* AId, const char* AName) {
        // byId owns the info and byIsbn refers to the same object, so the raw pointer has to be
        // taken before the move empties info.
        auto info =
            std::make_unique<TB2CBookCatelogByIdInfo>(TB2CBookCatelogByIdInfo{AId, AName, AIsbn, ABookId});
        byIsbn.emplace_back(AIsbn, info.get());
        byId.emplace_back(ABookId, std::move(info));
    };
    // B1 also carries the ISBN of the X9 entry below. It gets 10 and not 11 because the shop id is
    // tried first.
    add("G1", "9780000000001", "10", "图书");
    add("X9", "9787020002207", "11", "音像"); // B2's ISBN after widening to 13 digits
    add("X8", "9787100000000", "12", "文具"); // B3 is in the shop under G3: its ISBN still counts
    // B4 receives its category by hand, and its local id is passed in the last argument of
    // ApplyCategories to protect it.
    books->SetRecNo(4);
    books->Edit();
    books->FieldByName("TempUniqueID").SetAsString("77");
    books->FieldByName("type_name").SetAsString("手选");
    books->Post();
    EXPECT_TRUE(TB2CUpLoadRules::ApplyCategories(*books, byId, byIsbn, {"B4"}));
    EXPECT_EQ(ColumnValues(*books, "TempUniqueID"), (QStringList{"10", "11", "12", "77"}));
    EXPECT_EQ(ColumnValues(*books, "type_name"), (QStringList{"图书", "音像", "文具", "手选"}));

    TB2CBookCatelogByIdList none;
    TB2CBookCatelogByIsbnList noIsbn;
    // A reply without categories changes nothing and returns false, and the values already filled
    // in stay.
    EXPECT_FALSE(TB2CUpLoadRules::ApplyCategories(*books, none, noIsbn, {}));
    EXPECT_EQ(ColumnValues(*books, "TempUniqueID"), (QStringList{"10", "11", "12", "77"}));
}

TEST(B2CUpLoadRulesTest, ACategoryGoesToTheSelectedRowsAndOneSelectedRowWithoutItBlocksTheUpload) {
    auto books = Books();
    // The current record is B3, yet B2 is filled as well: the selection decides, not the cursor.
    books->SetRecNo(3);
    QSet<QString> hand;
    EXPECT_TRUE(TB2CUpLoadRules::MissingCategory(*books));
    TB2CUpLoadRules::ApplyToSelected(*books, "20", "教辅", hand);
    EXPECT_EQ(ColumnValues(*books, "TempUniqueID"), (QStringList{"", "20", "20", ""}));
    EXPECT_EQ(hand, (QSet<QString>{"B2", "B3"}));
    // B1 and B4 still have no category, but they are not selected and so do not block.
    EXPECT_FALSE(TB2CUpLoadRules::MissingCategory(*books));
    books->SetRecNo(2);
    // A category id of blanks counts as none, so the selected B2 blocks the upload again.
    TB2CUpLoadRules::ApplyToCurrent(*books, " ", "空", hand);
    EXPECT_TRUE(TB2CUpLoadRules::MissingCategory(*books));
}

TEST(B2CUpLoadRulesTest, TheTextsOfTheUpload) {
    EXPECT_EQ(TB2CUpLoadRules::SuccessText(5), "\n\r  成功同步5本图书。");
    EXPECT_EQ(TB2CUpLoadRules::UploadQuestion("3"), "是否把本地图书与同步图书建立匹配关系？");
    EXPECT_EQ(TB2CUpLoadRules::UploadQuestion("1"), "\n\r  是否同步已选图书？");
}

TEST(B2CUpLoadRulesTest, ThePopUpGrowsToEightRowsThenScrollsAndOpensBesideThePointer) {
    // The height is 15 plus 25 for each row up to eight: 3 * 25 + 15 = 90 and 8 * 25 + 15 = 215.
    // With ten rows it stays at 215 and adds the 22 passed in.
    const std::pair<int, int> heights[] = {{0, 15}, {3, 90}, {8, 215}, {10, 215 + 22}};
    for (const auto& [rows, height] : heights)
        EXPECT_EQ(TB2CUpLoadRules::PopupGridHeight(rows, 22), height) << rows;

    // The left edge is the pointer less the width, 500 - 180 = 320. At y 100 the popup opens 5
    // below the pointer. At y 400 it opens 260 above, at 140, and batch mode lifts it by the 30
    // passed in, to 110.
    const struct {
        QPoint Pointer;
        bool Batch;
        QPoint At;
    } cases[] = {
        {{500, 100}, false, {320, 105}}, {{500, 400}, false, {320, 140}}, {{500, 400}, true, {320, 110}}};
    for (const auto& c : cases)
        EXPECT_EQ(TB2CUpLoadRules::PopupPos(c.Pointer, 180, c.Batch, 30, 600), c.At)
            << c.Pointer.y() << c.Batch;
}

} // namespace
} // namespace tessaro
