/*
 * Checks the text helpers: ISBN conversion, splitting, handheld remark codes, title keys, digests
 * and the reversible scrambler. Most tests are tables of input and expected output, with Chinese
 * text passed through u(). Where a format has a writer and a reader, such as remarks or scrambled
 * text, the output of one is fed to the other. The conversions differ on bad input: ISBN functions
 * hand it back unchanged, while Dec raises.
 */
#include "CommonFunction.h"
#include "ConvertError.h"
#include "GbkCodec.h"
#include "TestData.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

using test::u;

TEST(Isbn, ThirteenToTen) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The 978 prefix and old check digit go, and a new one is computed with weights 10 down to 2.
    // For 711121382 the sum is 151, remainder 8 modulo 11, so the digit is 11 - 8 = 3.
    const Case cases[] = {
        {"9787111213826", "7111213823"},
        {" 9787111213826 ", "7111213823"},
        {"9787040195835", "7040195836"},
        {"9787532734030", "753273403X"}, // remainder 1
        {"9787302000051", "7302000050"}, // remainder 0
        {"978711121382X", "978711121382X"},
        {"9791234567896", "9791234567896"}, // no ISBN-10 exists for 979
        {"7111213823", "7111213823"},
        {"978711121382", "978711121382"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Set13To10(u(c.in)), u(c.out)) << c.in;
}

TEST(Isbn, TenToThirteen) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The first input ends in 6 although its correct check digit is 3, and it still converts: the
    // old check digit is not verified, only replaced. A letter among the first nine characters
    // leaves the text unchanged.
    const Case cases[] = {
        {"7111213826", "9787111213826"}, {"711121382X", "9787111213826"}, {"753273403X", "9787532734030"},
        {"711121382", "711121382"},      {"71112A3826", "71112A3826"},    {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Set10To13(u(c.in)), u(c.out)) << c.in;
    EXPECT_EQ(Set10To13(Set13To10(u("9787302000051"))), u("9787302000051"));
}

TEST(SplitString, CountsPiecesBetweenSeparators) {
    struct Case {
        const char* text;
        const char* sep;
        QStringList pieces;
    };
    // There is always one piece more than there are separators, so three semicolons give four
    // pieces and empty text gives one empty piece. Separators match without regard to case.
    const Case cases[] = {
        {"a;;b;", ";", {"a", "", "b", ""}},
        {"x|SP|y", "|Sp|", {"x", "y"}},
        {"", ";", {""}},
        {"abc", "", {"abc"}},
        {"书;店", ";", {"书", "店"}},
        {"a|sP|b|Sp|c", "|Sp|", {"a", "b", "c"}},
        {";", ";", {"", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitString(u(c.text), u(c.sep)), c.pieces) << c.text;
    // The length counts characters, not GBK bytes: the expected text has three characters but
    // takes five bytes.
    EXPECT_EQ(StrToPas(u("书店abc"), 3), u("书店a"));
    EXPECT_EQ(StrToPas(u("abc"), 0), QString());
}

TEST(HandheldRemarks, ReadableTextFromCodes) {
    struct Case {
        const char* remark;
        const char* text;
    };
    // "|Sp|" separates entries and "|Sp=" separates a code from its value. Only some codes show
    // their value: CS prints its count, PE drops it. An empty code reads the same as NB.
    const Case cases[] = {
        {"CS|Sp=2|Sp|PE|Sp=1", "残损:2本;  价格错误;  "},
        {"PE|Sp=1|Sp|CS|Sp=2", "残损:2本;  价格错误;  "}, // fixed order
        {"|Sp=|Sp|CT|Sp=3", "非我方图书;超退:3本;  "},
        {"YS|Sp=1|Sp|DE|Sp=|Sp|NB|Sp=|Sp|OT|Sp=破损", "样书:1本;  折扣错误;  非我方图书;  其它:破损"},
        {"garbage", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The lists start empty, so GetMemo fills them from the remark. Lists that already have
        // entries are used instead of it.
        QStringList codes, values;
        EXPECT_EQ(GetMemo(codes, values, u(c.remark)), u(c.text)) << c.remark;
    }
}

TEST(HandheldRemarks, FormatAndReadBack) {
    const QStringList codes = {"CS", "PE"};
    const QStringList values = {"2", ""};
    const QString remark = GetFormatMemoByList(codes, values);
    EXPECT_EQ(remark, u("CS|Sp=2|Sp|PE|Sp="));
    QStringList c2, v2;
    EXPECT_EQ(GetMemo(c2, v2, remark), u("残损:2本;  价格错误;  "));
    EXPECT_EQ(c2, codes);
    EXPECT_EQ(GetFormatMemoByList({}, {}), QString());

    QStringList given = {"OT"}, givenValues = {"x"};
    EXPECT_EQ(GetMemo(given, givenValues, u("CS|Sp=2")), u("其它:x")) << "given lists win over the remark";
}

TEST(TitleKeys, FullWidthToHalfWidth) {
    EXPECT_EQ(SbctoDbc(u("ＡＢＣ１２３！")), u("ABC123!"));
    EXPECT_EQ(SbctoDbc(u("书Ｃ店")), u("书C店"));
    EXPECT_EQ(SbctoDbc(u("abc")), u("abc"));
    EXPECT_EQ(SbctoDbc(u("，")), u(","));
    EXPECT_EQ(SbctoDbc(u("。")), u("。")) << "not in the 0xA3 row";
}

TEST(TitleKeys, MatchKeyOfTitles) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Circled and bracketed numbers expand to plain digits, so ㈠㈩ becomes 1 and 10, written "110".
    // Circled and bracketed letters become lower case, while full-width ones keep their case.
    const Case cases[] = {
        {"Ｃ＋＋ 程序设计（第2版）", "C程序设计第2版"},
        {"第①卷", "第1卷"},
        {"，。", "，。"},
        {"⑩⒇⒛⑳", "10202020"},
        {"㈠㈩", "110"},
        {"⒜Ⓐⓩ", "aaz"},
        {"书\u2603", "书\u2603"},
        {"语文　第3册", "语文第3册"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranSpecialUnicode(u(c.in)), u(c.out)) << c.in;
}

TEST(Digests, Md5OfGbkBytesInUpperCase) {
    EXPECT_EQ(DoMD5Deal(u("abc")), u("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(DoMD5Deal(u("")), u("D41D8CD98F00B204E9800998ECF8427E"));
    // This case fixes the encoding: the two characters are four bytes in GBK but six in UTF-8,
    // which would give another digest.
    EXPECT_EQ(DoMD5Deal(u("书店")), u("CB9A2B469D223F071CCA01E6F35427FC"));
}

TEST(Scrambler, RoundTripsAndRejectsBadPairs) {
    EXPECT_EQ(Enc(QString()), QString());
    EXPECT_EQ(Dec(QString()), QString());
    for (const char* text : {"a", "server=.;password=p@ss", "书店 Book-2", "0123456789abcdefghij"}) {
        const QString plain = u(text);
        const QString scrambled = Enc(plain);
        // Each GBK byte becomes two hex digits, so "书店 Book-2" with its 11 bytes gives 22
        // characters.
        EXPECT_EQ(scrambled.size(), Gbk::encode(plain).size() * 2);
        EXPECT_EQ(scrambled, scrambled.toUpper());
        EXPECT_EQ(Dec(scrambled), plain) << text;
        EXPECT_EQ(Dec(scrambled + u("7")), plain) << "odd trailing digit is ignored";
    }
    EXPECT_NE(Enc(u("a")), u("61")) << "the key changes the bytes";
    EXPECT_THROW(Dec(u("ZZ")), EConvertError);
    // One bad digit in any pair rejects the whole text, even though the pair after it is valid.
    EXPECT_THROW(Dec(u("0G12")), EConvertError);
}

} // namespace
} // namespace tessaro
