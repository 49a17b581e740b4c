/*
 * Checks how the semicolon-separated text of a matched book is cut into id, name and price, and
 * that joining and cutting again gives the same parts. The name is what lies between the first and
 * the last semicolon, so it may contain semicolons itself.
 */
#include "matching/BookMatchValues.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

struct DoneValueCase {
    const char* text;
    const char* id;
    const char* name;
    const char* price;
};

TEST(DoneValueTest, SplitsAtFirstAndLastSemicolon) {
    const DoneValueCase cases[] = {
        {"B1;语文;12.5", "B1", "语文", "12.5"},
        {"B2;A;B;C;8", "B2", "A;B;C", "8"},
        {"B3;;0", "B3", "", "0"},
        {"B4;7", "B4", "", "7"},
        {"B5", "B5", "", ""},
    };
    // With a single semicolon the first and the last coincide, so "B4;7" gives an empty name and
    // price 7.
    for (const auto& c : cases) {
        const TDoneValue v = SplitDoneValue(QString::fromUtf8(c.text));
        EXPECT_EQ(v.BookId, QString::fromUtf8(c.id)) << c.text;
        EXPECT_EQ(v.BookName, QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(v.Price, QString::fromUtf8(c.price)) << c.text;
    }
}

TEST(DoneValueTest, JoinRoundTripsTitleWithSemicolon) {
    const TDoneValue v{QStringLiteral("B9"), QStringLiteral("x;y"), QStringLiteral("3.00")};
    const TDoneValue back = SplitDoneValue(JoinDoneValue(v));
    EXPECT_EQ(back.BookId, v.BookId);
    EXPECT_EQ(back.BookName, v.BookName);
    EXPECT_EQ(back.Price, v.Price);
}

} // namespace
} // namespace tessaro
