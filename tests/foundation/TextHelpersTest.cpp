/*
 * Checks the free text helpers for random numbers, GUIDs, trimming, counting, matching, SQL
 * quoting and input checks. Several tests loop over a table of inputs and expected results and
 * print the input when a row fails. GetMatchValue also writes into the table it is given, so its
 * test reads the rows back after the call.
 */
#include "text/uFunctionUitls_Text.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unordered_set>

using namespace tessaro;

// A bound of 1 selects a separate mode that yields ids below 1000000000 instead of numbers below
// 1. Independent random draws would not pass: 200000 draws from that range give about 20 repeats
// on average, so the ids must be kept distinct.
TEST(GetRandomCount, LogIdsStayInRangeAndNeverRepeat) {
    std::unordered_set<qint64> seen;
    for (int i = 0; i < 200000; ++i) {
        const qint64 id = GetRandomCount(1);
        ASSERT_GE(id, 0);
        ASSERT_LT(id, 1000000000);
        ASSERT_TRUE(seen.insert(id).second) << "repeated after " << i << " calls";
    }
}

TEST(GetRandomCount, OtherBounds) {
    bool hit[10] = {};
    for (int i = 0; i < 2000; ++i) {
        const qint64 n = GetRandomCount(10);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 10);
        hit[n] = true;
    }
    EXPECT_TRUE(std::all_of(std::begin(hit), std::end(hit), [](bool b) { return b; }));
    // A zero or negative bound has no valid range and gives 0.
    EXPECT_EQ(GetRandomCount(0), 0);
    EXPECT_EQ(GetRandomCount(-5), 0);
}

TEST(GetStrGuid, UpperCaseWithoutBraces) {
    static const QRegularExpression form("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    const QString a = GetStrGuid();
    EXPECT_EQ(a.size(), 36);
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, GetStrGuid());
}

// The text is trimmed before counting, so the leading spaces use up none of the count. A count
// beyond the end returns the whole trimmed text, and zero or less returns an empty one. The last
// row needs care with QString, where the first character takes two UTF-16 units: the two
// characters returned are three units long.
TEST(GetSubStr, CountsCharactersNotBytes) {
    const struct {
        QString text;
        int count;
        QString expected;
    } cases[] = {
        {"  中文abc  ", 3, "中文a"},
        {"  中文abc  ", 10, "中文abc"},
        {"  中文abc  ", 5, "中文abc"},
        {"abc", 0, ""},
        {"abc", -1, ""},
        {"", 0, ""},
        {"𠀀字x", 2, "𠀀字"}, // a character beyond the basic plane is one character too
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSubStr(c.text, c.count), c.expected) << c.text.toStdString() << " " << c.count;
}

// The search resumes behind each match, so "aaaa" holds "aa" twice, not three times. An empty
// pattern counts as 0.
TEST(GetSameStrCount, NonOverlappingOccurrences) {
    const struct {
        QString text, pattern;
        int expected;
    } cases[] = {{"aaaa", "aa", 2}, {"aaa", "aa", 1}, {"abcabc", "bc", 2}, {"abc", "", 0}, {"abc", "x", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetSameStrCount(c.text, c.pattern), c.expected) << c.text.toStdString();
}

TEST(DeleSpecialStr, RemovesPunctuationAndFullWidthSigns) {
    const struct {
        QString text, expected;
    } cases[] = {
        {"A-B_C（1）", "ABC1"},   {"a b.中文★", "ab中文"}, {"《书名》：第一卷，“上”", "书名第一卷上"},
        {"x+y=z|\\", "x+y=z|\\"}, // signs outside the list stay
        {"978-7-111", "9787111"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeleSpecialStr(c.text), c.expected) << c.text.toStdString();
}

TEST(GetMatchValue, FirstRowToReachTheBestScoreWins) {
    TStringListArray table = {{"k1", "xab", ""}, {"k2", "ba", ""}};
    // Characters of the search text are taken in turn; a hit removes that character from the row's
    // second column and adds 1 to its third. "xab" loses a and b and scores 2, which beats the 1
    // of the second row.
    EXPECT_EQ(GetMatchValue("ab", table), "k1");
    EXPECT_EQ(table[0], (QStringList{"k1", "x", "2"}));
    EXPECT_EQ(table[1], (QStringList{"k2", "b", "1"})); // "b" would have emptied it

    // Scores add to what the third column already holds, and case is ignored: the second row
    // starts at 1 and gains 1 each for a and D, giving 3. The blanks around the search text earn
    // nothing.
    TStringListArray mixedCase = {{"k1", "ABC", "x"}, {"k2", "Abcd", "1"}};
    EXPECT_EQ(GetMatchValue(" aD ", mixedCase), "k2");
    EXPECT_EQ(mixedCase[0][2], "1"); // a non-numeric score counts as 0
    EXPECT_EQ(mixedCase[1][2], "3");

    TStringListArray none = {{"k1", "xyz", ""}};
    EXPECT_EQ(GetMatchValue("ab", none), "");
}

// With no records the result is empty, without the dummy entry. Otherwise values are trimmed,
// inner quotes are doubled, and the field is found whatever the case of its name.
TEST(GetSqlStr, QuotedValuesBehindADummyEntry) {
    Dataset ds({{"Name", FieldType::String}});
    EXPECT_EQ(GetSqlStr(ds, "Name"), "");
    ds.LoadRecord({" O'Brien "});
    ds.LoadRecord({"书"});
    EXPECT_EQ(GetSqlStr(ds, "name"), "'TempFieldValue','O''Brien','书'");
}

TEST(InputChecks, EmailAddresses) {
    const struct {
        QString text;
        bool ok;
    } cases[] = {{"a@b.cc", true}, {"@b.cc", false}, {"a@b.c", false},       {"a@.cc", true},
                 {"ab.cc", false}, {"a@bcc", false}, {"x.y@host.com", true}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CheckEmailIsOk(c.text), c.ok) << c.text.toStdString();
}

// A number needs exactly 11 ASCII digits starting with 1; the last row has the right length but
// contains a full-width digit.
TEST(InputChecks, MobileNumbers) {
    const struct {
        QString text;
        bool ok;
    } cases[] = {{"13812345678", true},   {"23812345678", false}, {"1381234567", false},
                 {"138123456789", false}, {"1381234a678", false}, {"1３812345678", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CheckMobileNumIsOk(c.text), c.ok) << c.text.toStdString();
}
