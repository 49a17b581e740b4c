/*
 * Checks the steps that turn a book title into a comparable form, first one at a time and finally
 * chained in GetNormalString. The fixture supplies a TDealString and a helper that runs one step
 * over pairs of input and expected text. Several steps return the remaining text, a hyphen and the
 * value they extracted, and the last test shows these values joined for textbooks. Other titles
 * come out as cleaned text without such fields.
 */
#include "TestData.h"
#include "text/uDealStringUtils.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace tessaro {
namespace {

using test::u;

struct TextCase {
    const char* in;
    const char* out;
};

class TitleNormalisation : public ::testing::Test {
protected:
    // Taking a std::function lets the same helper accept static methods by address and lambdas
    // that call a method on deal. The raw input is printed on failure, which identifies the row.
    void expectEach(const std::function<QString(const QString&)>& step,
                    std::initializer_list<TextCase> cases) {
        for (const TextCase& c : cases)
            EXPECT_EQ(step(u(c.in)), u(c.out)) << c.in;
    }
    // GoogleTest builds a new fixture for each test, so changes to this object cannot leak into
    // another test.
    TDealString deal;
};

// The call returns true when the name is free of special characters, the reverse of what its name
// suggests, hence the field name free. An empty name passes, as do a space and a middle dot inside
// a name, while a tab does not.
TEST_F(TitleNormalisation, SpecialCharactersInNames) {
    struct Case {
        const char* name;
        bool free;
    };
    const Case cases[] = {
        {"张三", true},   {"张 三", true},   {"张·三", true},   {"", true},       {"Abc123", true},
        {"张三，", true}, // the full-width comma lies outside the ranges
        {"张三!", false}, {"张三。", false}, {"a-b", false},    {"张三…", false}, {"张三—", false},
        {"张_三", false}, {"张三~", false},  {"张三\t", false}, {"é", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deal.IsHaveSpecialChar(u(c.name)), c.free) << c.name;
}

TEST_F(TitleNormalisation, LineCountAndTextLength) {
    struct Case {
        const char* text;
        int width;
        int lines;
    };
    // Half the width, rounded down, is the number of characters per line, and a started line
    // counts in full. Ten characters at width 8 fill lines of 4, 4 and 2, so 3 lines; width 9 also
    // gives 4 per line.
    const Case cases[] = {
        {"abcdefghij", 8, 3}, {"abcdefgh", 8, 2}, {"abcd", 8, 1}, {"", 8, 0},
        {"书店书店书", 4, 3}, {"abc", 2, 3},      {"abc", 3, 3},  {"abcdefghij", 9, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDealString::GetLineCount(u(c.text), c.width), c.lines) << c.text << " at " << c.width;
    // Widths 1 and 0 halve to zero characters per line, which leaves nothing to divide by, so the
    // call throws.
    EXPECT_THROW(TDealString::GetLineCount(u("abc"), 1), std::invalid_argument);
    EXPECT_THROW(TDealString::GetLineCount(u("abc"), 0), std::invalid_argument);

    EXPECT_EQ(TDealString::GetTextNum(u("书店ab")), 4);
    EXPECT_EQ(TDealString::GetTextNum(QString()), 0);
}

// Keys and values are parallel lists matched by index. Adding or removing an entry in just one of
// them shifts the pairs behind it, so the sizes are compared and a few pairs are looked up through
// indexOf. The fixed counts must be updated along with the lists.
TEST_F(TitleNormalisation, WordListsPairKeysWithValues) {
    EXPECT_EQ(deal.SubjectKeys.size(), 31);
    EXPECT_EQ(deal.SubjectValues.size(), deal.SubjectKeys.size());
    EXPECT_EQ(deal.PublisherKeys.size(), 70);
    EXPECT_EQ(deal.PublisherValues.size(), deal.PublisherKeys.size());
    EXPECT_EQ(deal.RomanValues.size(), deal.RomanNumerals.size());
    EXPECT_EQ(deal.SubjectValues[deal.SubjectKeys.indexOf(u("思德"))], u("思品"));
    EXPECT_EQ(deal.PublisherValues[deal.PublisherKeys.indexOf(u("粤教"))], u("广教"));
    EXPECT_EQ(deal.PublisherValues.last(), u("西师"));
    EXPECT_EQ(deal.VolumeWords.size(), 9);
    EXPECT_EQ(deal.MediaWords.size(), 14);
}

TEST_F(TitleNormalisation, HalfWidthForm) {
    expectEach(&TDealString::SbctoDbc,
               {{"ＡＢＣ１２３", "ABC123"}, {"书　店", "书 店"}, {"（含ＣＤ）", "(含CD)"}, {"书店", "书店"}});
}

TEST_F(TitleNormalisation, LongNumbersAndYears) {
    // The limit is inclusive: a run of four digits stays and a run of five goes. That removes a
    // 13-digit number while keeping the year right behind the text.
    expectEach(
        [](const QString& t) { return TDealString::DelStrThanLen(t, 4); },
        {{"9787107123456语文2012", "语文2012"}, {"a12345b1234", "ab1234"}, {"123", "123"}, {"12345", ""}});
    // Four-digit years lose their first two digits, while runs of three or five digits stay whole.
    expectEach(&TDealString::NormalYear,
               {{"2012版", "12版"}, {"1999年2000年", "99年00年"}, {"123", "123"}, {"12345", "12345"}});
}

TEST_F(TitleNormalisation, LatinLettersAndNumerals) {
    expectEach(&TDealString::NormalEnglishChar,
               {{"ABCxyz", "abcxyz"}, {"⒜⒵", "az"}, {"ⒶⓏ", "az"}, {"ⓑⓩ", "bz"}});
    // Numerals are replaced where they stand, not evaluated as a number: 二十 becomes 2 followed by
    // 10, so "210" and not 20. Roman numerals written in letters are matched as a whole, so "XII"
    // is 12, and they are found inside words too, which turns "mix" into "m9".
    expectEach([this](const QString& t) { return deal.NormalNumber(t); }, {
                                                                              {"三年级", "3年级"},
                                                                              {"mix", "m9"},
                                                                              {"二十", "210"},
                                                                              {"零壹拾", "0110"},
                                                                              {"Ⅻⅳ", "124"},
                                                                              {"①⑳⑴⒇⒈⒛", "120120120"},
                                                                              {"⓵⓾㊀㊉㈠㈩", "110110110"},
                                                                              {"XII", "12"},
                                                                              {"vi", "6"},
                                                                              {"abc", "abc"},
                                                                          });
}

// A bracketed part goes only if it names an attachment, in either letter case; an edition or
// another remark stays. Brackets in reverse order or without a closing one leave the text
// unchanged.
TEST_F(TitleNormalisation, AttachmentsInBrackets) {
    expectEach([this](const QString& t) { return deal.DelAttachItem(t); },
               {
                   {"语文(含cd)(第2版)", "语文(第2版)"},
                   {"语文(含CD)", "语文"},
                   {"a(dvd)b(dvd)", "ab"},
                   {"字典(赠光盘)附(彩图)", "字典附(彩图)"},
                   {"语文)含cd(", "语文)含cd("},
                   {"语文(含cd", "语文(含cd"},
               });
    expectEach(&TDealString::DelSpecialChar, {{"a b-c·d。e…f—g，h", "abcdefg，h"}, {"(第2版)", "第2版"}});
}

TEST_F(TitleNormalisation, RecognisesTextbooks) {
    struct Case {
        const char* text;
        bool textbook;
    };
    // The digit must be a plausible grade: 7年 counts but 17年 does not, and 高2 counts but 高4 does
    // not. Words for school stages, kindergarten classes and exams are enough without a digit.
    const Case cases[] = {
        {"人教版7年级", true}, {"7年", true},  {"17年", false},     {"年", false},
        {"高2", true},         {"高4", false}, {"初中", true},      {"中考", true},
        {"小学", true},        {"小班", true}, {"期末", true},      {"期中", true},
        {"学前", true},        {"大班", true}, {"新华字典", false}, {"大学", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDealString::CheckIsStudyBook(u(c.text)), c.textbook) << c.text;
}

// Grade and term become one running number: 2 × grade − 1 for 上 and 2 × grade for 下, so grade 7
// gives 13 and 14. 初2 counts as grade 8 and gives 15, while 高 starts again at 1, so 高1 with 下
// gives 2. A number before 册 is used directly, but at most its last three digits: 1234 leaves the
// 1 in the text and yields 234. Without a usable number the text stays whole and the value is 0.
TEST_F(TitleNormalisation, VolumeNumber) {
    expectEach(&TDealString::NormalGreatValue, {
                                                   {"人教版7年级上册", "人教版级册-13"},
                                                   {"7年级下册", "级册-14"},
                                                   {"语文第3册练习", "语文第册练习-3"},
                                                   {"语文第3册", "语文第册-3"},
                                                   {"数学12册", "数学册-12"},
                                                   {"第1234册", "第1册-234"},
                                                   {"新华字典", "新华字典-0"},
                                                   {"初2数学上", "数学-15"},
                                                   {"高1英语下", "英语-2"},
                                                   {"中班", "-5"},
                                                   {"学前下", "-2"},
                                                   {"17年", "17年-0"},
                                                   {"第0册", "第0册-0"},
                                               });
}

TEST_F(TitleNormalisation, SubjectAndPublisher) {
    // One subject is taken out and the rest stays in the text, so 数学语文 yields 语文 and keeps 数学. A
    // value of x means that no key was found.
    expectEach([this](const QString& t) { return deal.NormalSubjectValue(t); },
               {{"数学语文", "语文-数学"}, {"思想品德", "-思品"}, {"理科综合", "-理综"}, {"小说", "小说-x"}});
    // A key may match inside a longer name: 江苏教育 contains 苏教, so 江育 is left over. 河北教育 matches as
    // a whole and leaves nothing.
    expectEach([this](const QString& t) { return deal.NormalPublishValue(t); }, {{"人教版", "版-人教"},
                                                                                 {"江苏教育", "江育-苏教"},
                                                                                 {"河北教育", "-冀教"},
                                                                                 {"华东师大版", "版-华师"},
                                                                                 {"无", "无-x"}});
    expectEach([this](const QString& t) { return deal.DelAttachStr(t); }, {{"第3册", "3"}, {"级册", "级册"}});
}

// A textbook gives remaining text, volume, subject and publisher, joined by hyphens; the third row
// has no text left and no subject, hence "-13-x-人教". Step order matters in the row with the long
// number: if the space were removed first, the number and 2012 would form one run of digits, and
// the year would be deleted with it.
TEST_F(TitleNormalisation, NormalisedTitles) {
    expectEach([this](const QString& t) { return deal.GetNormalString(t); },
               {
                   {"", ""},
                   {"   ", "   "},
                   {"人教版7年级上册", "-13-x-人教"},
                   {"人教版 数学 三年级 下册（含光盘）", "-6-数学-人教"},
                   {"新华字典（含CD）（第2版）", "新华字典第2版"},
                   {"数据结构9787302123456 2012版", "数据结构12版"},
                   {"ＡＢＣ　Ⅱ", "abc2"},
                   {"苏教版语文第3册", "苏教版语文第3册"}, // no textbook marker,
               });
}

} // namespace
} // namespace tessaro
