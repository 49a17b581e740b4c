/*
 * Checks the catalogue's rules with plain values, without a form or simulator: how typed prices
 * and dates become query values, which sort key and picture follow a click, which badges a book
 * gets, and how popups and flowed items are placed. Mostly tables of input and expected output,
 * with the boundary cases among them. The category cascade is the exception: it keeps state, so
 * its steps build on one another.
 */
#include "catalogue/BookQueryRules.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// A bound is cleared only if something was typed and nothing usable came of it: "abc" and "0" set
// the flag, an empty box does not.
TEST(CatalogueRulesTest, PriceBoundsAboveZeroTravelWithTwoPlacesAndEverythingElseIsCleared) {
    const struct {
        const char* Typed;
        const char* Sent;
    } cases[] = {{"12.5", "12.50"}, {"0", ""}, {"0.00", ""}, {"-5", ""},
                 {"abc", ""},       {"", ""},  {"7", "7.00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TBookQueryRules::PriceBound(c.Typed), c.Sent) << c.Typed;
        TBookQueryInputs inputs;
        inputs.BeginPrice = c.Typed;
        bool cleared[2] = {false, false};
        const TBookQueryCondRecord record = TBookQueryRules::Fill(inputs, "1", "1", cleared);
        EXPECT_EQ(record.BeginPrice, c.Sent);
        EXPECT_EQ(cleared[0], QString(c.Sent).isEmpty() && !QString(c.Typed).isEmpty()) << c.Typed;
    }
}

// Unpadded parts are accepted and padded, an impossible date becomes blank. Equal dates are not
// reversed, nor is a pair with one end open, and today itself is not after today.
TEST(CatalogueRulesTest, DatesTravelAsEightDigitsAndAReversedPairIsRefused) {
    EXPECT_EQ(TBookQueryRules::DateBound("2024-01-05"), "20240105");
    EXPECT_EQ(TBookQueryRules::DateBound("2024-1-5"), "20240105");
    EXPECT_EQ(TBookQueryRules::DateBound("20240105"), "20240105");
    EXPECT_EQ(TBookQueryRules::DateBound(""), "");
    EXPECT_EQ(TBookQueryRules::DateBound("2024-13-40"), "");
    EXPECT_TRUE(TBookQueryRules::Reversed("2024-02-01", "2024-01-31"));
    EXPECT_FALSE(TBookQueryRules::Reversed("2024-01-31", "2024-01-31"));
    EXPECT_FALSE(TBookQueryRules::Reversed("2024-02-01", ""));
    EXPECT_TRUE(TBookQueryRules::AfterToday(QDate::currentDate().addDays(1).toString("yyyy-MM-dd")));
    EXPECT_FALSE(TBookQueryRules::AfterToday(QDate::currentDate().toString("yyyy-MM-dd")));
}

// Only the button's own ascending key leads to descending; an empty key, its descending key or
// another button's key all give ascending.
TEST(CatalogueRulesTest, ASortButtonTogglesFromItsAscendingKeyAndStartsAscendingFromAnyOther) {
    using K = TBookSortKeys;
    EXPECT_EQ(K::Next(K::sbPrice, ""), "price");
    EXPECT_EQ(K::Next(K::sbPrice, "price"), "priceDesc");
    EXPECT_EQ(K::Next(K::sbPrice, "priceDesc"), "price");
    EXPECT_EQ(K::Next(K::sbPrice, "erpCreateTimeDesc"), "price");
    EXPECT_EQ(K::PictureOf(K::sbPrice, "price"), itPriceF);
    EXPECT_EQ(K::PictureOf(K::sbPrice, "priceDesc"), itPricedescF);
    EXPECT_EQ(K::PictureOf(K::sbPrice, "stockTime"), itPricedesc);
    EXPECT_EQ(K::PictureOf(K::sbCreateTime, "erpCreateTimeDesc"), itCreateTimedescF);
    EXPECT_EQ(K::Next(K::sbStoreTime, "stockTime"), "stockTimeDesc");
}

// The limit lies between 284 and 285 pixels below the cursor: 600 - 316 = 284 opens above, 600 -
// 315 = 285 opens below.
TEST(CatalogueRulesTest, ThePopupOpensAboveTheCursorWhenItWouldPassTheBottomPanel) {
    const struct {
        int PanelBottom, CursorY;
        bool Above;
    } cases[] = {{600, 400, true},  {600, 316, true}, {600, 315, false},
                 {600, 200, false}, {400, 0, false},  {20, 0, true}};
    for (const auto& c : cases)
        EXPECT_EQ(PopupOpensAbove(c.PanelBottom, c.CursorY), c.Above) << c.PanelBottom << ' ' << c.CursorY;
}

// Badges come in a fixed order whatever the order of the types, and blanks are ignored. All types
// other than 0 and 14 share one badge, so "3,5" gives a single Recommend.png with 140.
TEST(CatalogueRulesTest, BadgesTellTheOnlyTypeTheNewTypeAndAnyOtherApart) {
    const struct {
        const char* Types;
        std::vector<std::pair<QString, QString>> Badges;
    } cases[] = {
        {"0,14,3", {{"Only.png", "0"}, {"New.png", "14"}, {"Recommend.png", "140"}}},
        {"14", {{"New.png", "14"}}},
        {"3,5", {{"Recommend.png", "140"}}},
        {"0", {{"Only.png", "0"}}},
        {"", {}},
        {" 14 , 0 ", {{"Only.png", "0"}, {"New.png", "14"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BookBadges(c.Types), c.Badges) << c.Types;
}

// The loader records each parent code it is asked for. The code " A01 " is trimmed before it is
// used, and choosing index 0 clears the code without asking the loader, so four requests are
// expected in all.
TEST(CatalogueRulesTest, TheCascadeAsksEachLevelForTheChosenCodesChildrenAndClearsFromAnyLevel) {
    QStringList asked;
    TCategoryCascade cascade([&asked](const QString& AParent, QStringList& ANames, QStringList& ACodes) {
        asked << AParent;
        if (AParent.isEmpty()) {
            ANames = {"文学", "少儿"};
            ACodes = {" A01 ", "B02"};
        } else if (AParent == "A01") {
            ANames = {"古典"};
            ACodes = {"A01001"};
        }
        return !ANames.isEmpty();
    });
    cascade.Load(0, "");
    EXPECT_EQ(cascade.Items(0), QStringList({"-请选择-", "文学", "少儿"}));
    cascade.Choose(0, 1);
    EXPECT_EQ(cascade.Code(), "A01");
    EXPECT_TRUE(cascade.Visible(1));
    cascade.Choose(1, 1);
    EXPECT_EQ(cascade.Code(), "A01001");
    EXPECT_FALSE(cascade.Visible(2)); // a level without children stays hidden
    cascade.Choose(1, 0);
    EXPECT_EQ(cascade.Code(), ""); // no fall-back to the parent's code
    cascade.Choose(0, 2);
    EXPECT_EQ(cascade.Code(), "B02");
    EXPECT_FALSE(cascade.Visible(1));
    cascade.Choose(0, 0);
    EXPECT_EQ(cascade.Code(), "");
    EXPECT_EQ(asked, QStringList({"", "A01", "A01001", "B02"}));
    EXPECT_FALSE(cascade.ChooseName(0, "科技"));
    // Choosing by name has the same effect as choosing by index; an unknown name is refused.
    EXPECT_TRUE(cascade.ChooseName(0, "文学"));
    EXPECT_EQ(cascade.Code(), "A01");
}

TEST(CatalogueRulesTest, FlowedItemsStartANewRowWhenTheNextWouldPassTheWidth) {
    // Start 100, gap 20, width 400: the third item would end at 440 with its gap and starts row 2.
    const TFlowPlacement placement = FlowItems({80, 100, 100, 50, 300}, 100, 5, 22, 20, 400);
    // Row 1 sits at y 6, the later ones at 5 + 22 = 27 and 5 + 44 = 49. The last item, 300 wide,
    // would pass 400 even from the start of a row, yet it takes row 3 and no further row is
    // opened.
    ASSERT_EQ(placement.Positions.size(), 5u);
    EXPECT_EQ(placement.Positions[0], QPoint(100, 6));
    EXPECT_EQ(placement.Positions[1], QPoint(200, 6));
    EXPECT_EQ(placement.Positions[2], QPoint(100, 27));
    EXPECT_EQ(placement.Positions[3], QPoint(220, 27));
    EXPECT_EQ(placement.Positions[4], QPoint(100, 49));
    EXPECT_EQ(placement.Rows, 3);
}

} // namespace
} // namespace tessaro
