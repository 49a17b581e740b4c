/*
 * Checks the conversion of GBK text into a spelling code made of letters and digits. Most tests
 * pass Unicode text to MakeSpellCode; spellBytes feeds raw GBK bytes to GetSpellCode to reach
 * pairs that ordinary text does not contain. The flags add up: 1 writes whole syllables instead of
 * first letters, 2 writes ? for unknown characters, and 4 keeps characters such as the hyphen and
 * the space. The last tests walk whole byte ranges, so gaps in the reading table show up.
 */
#include "TestData.h"
#include "text/uFirstCharactersHanzi.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

namespace tessaro {
namespace {

using test::u;

// GetSpellCode over raw bytes, as a std::string (the result may hold bytes that are not UTF-8).
std::string spellBytes(const std::string& gbk, int flags, int maxLength = 255) {
    // The temporary owner returned by GetSpellCode lives until the end of this expression, so the
    // bytes are copied before they are freed.
    return std::string(GetSpellCode(gbk.c_str(), flags, maxLength).get());
}

// The casts are required, since an int variable inside braces would be a narrowing error for char.
std::string cell(int lead, int trail) {
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

TEST(SpellCode, MixedTexts) {
    struct Case {
        const char* text;
        int flags;
        int maxLength;
        const char* code;
    };
    // The length limit counts characters of the result, so with flag 1 and limit 5 SHUDIAN is cut
    // to SHUDI in the middle of a syllable. A limit of zero or below gives an empty code, and so
    // do flags of -1. Numeral symbols become digits with or without flags: Ⅻ gives 12, ③ gives 3.
    const Case cases[] = {
        {"书店Book-2", 4, 255, "SDBOOK-2"},
        {"书店Book-2", 0, 255, "SDBOOK2"},
        {"书店Book-2", 1, 255, "SHUDIANBOOK2"},
        {"书店Book-2", 5, 255, "SHUDIANBOOK-2"},
        {"a-b c", 4, 255, "A-B C"},
        {"a-b c", 0, 255, "ABC"},
        {"Ａ", 0, 255, "A"}, // full-width letters keep their case
        {"ａ", 0, 255, "a"},
        {"－", 0, 255, ""},
        {"－", 4, 255, "-"},
        {"③", 0, 255, "3"},
        {"③", 7, 255, "3"},
        {"Ⅻ", 0, 255, "12"},
        {"ⅲ", 0, 255, "3"},
        {"⒇", 0, 255, "20"},
        {"㈩", 0, 255, "10"},
        {"α", 0, 255, "A"},
        {"Θ", 0, 255, "TH"},
        {"ψ", 0, 255, "PS"},
        {"ω", 0, 255, "O"},
        {"·", 0, 255, ""},
        {"·", 2, 255, "?"},
        {"书·店", 3, 255, "SHU?DIAN"},
        {"ABC", 0, 2, "AB"},
        {"书店", 1, 5, "SHUDI"},
        {"ABC", 0, 0, ""},
        {"ABC", 0, -1, ""},
        {"ABC", -1, 255, ""},
        {"", 7, 255, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeSpellCode(u(c.text), c.flags, c.maxLength), u(c.code))
            << c.text << " flags " << c.flags;
}

TEST(SpellCode, ByteLevelCharacters) {
    struct Case {
        std::string gbk;
        int flags;
        std::string code;
    };
    // "\x81" and "1" are separate literals because a hex escape would swallow the digit that
    // follows. In the 0xA3 row the trail byte less 0x80 is the half-width character: 0xC1 gives
    // 0x41, the letter A, and 0xAD gives 0x2D, the hyphen. 0x80 would give 0, which would end a C
    // string early.
    const Case cases[] = {
        {"A\x81", 0, "A"}, // a lone lead byte at the end is a single-byte character
        {"A\x81", 4, "A\x81"},
        {"\x81"
         "1",
         0, "1"}, // a lead byte followed by a byte below 0x40
        {"\x81"
         "1",
         4,
         "\x81"
         "1"},
        {cell(0xA2, 0xDB), 0, "3"},
        {cell(0xA2, 0xFC), 0, "12"},
        {cell(0xA2, 0xAB), 2, ""}, // empty symbol entries are not unknown characters
        {cell(0xA2, 0x80), 2, "?"},
        {cell(0xA3, 0xC1), 0, "A"},
        {cell(0xA3, 0xAD), 0, ""},
        {cell(0xA3, 0xAD), 4, "-"},
        {cell(0xA3, 0x80), 4, ""}, // no control character or zero byte from the half-width form
        {cell(0xA3, 0x80), 6, "?"},
        {cell(0xA6, 0xB9), 2, "?"},
        {cell(0xA6, 0xB8), 0, "O"},
        {cell(0xA1, 0xA4), 0, ""},
        {cell(0xA1, 0xA4), 2, "?"},
        {cell(0x81, 0x7F), 2, "?"},
        {cell(0x81, 0xFF), 2, "?"}, // outside the character index
        {cell(0xFF, 0x40), 2, "?"},
        {cell(0x81, 0x40), 1, "YU"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spellBytes(c.gbk, c.flags), c.code) << "flags " << c.flags;
    EXPECT_EQ(spellBytes("", 0), "");
    // A null text gives an empty string; EXPECT_STREQ would fail on a null pointer.
    EXPECT_STREQ(GetSpellCode(nullptr, 0, 10).get(), "");
}

TEST(SpellCode, FixedReadingsOfCharactersWithSeveral) {
    const char* const readings[][2] = {{"书", "SHU"},   {"店", "DIAN"}, {"行", "HANG"}, {"长", "ZHANG"},
                                       {"重", "ZHONG"}, {"乐", "LE"},   {"啊", "A"},    {"丂", "YU"}};
    // Characters such as 行 and 长 have several readings in the language, but the code must settle
    // on one. The short form is the first letter of that same reading: ZHANG and Z for 长.
    for (const auto& [character, syllable] : readings) {
        EXPECT_EQ(MakeSpellCode(u(character), 1, 255), u(syllable)) << character;
        EXPECT_EQ(MakeSpellCode(u(character), 0, 255), u(syllable).left(1)) << character;
    }
}

// Readings written down independently of the generated table.
TEST(SpellCode, CommonCharactersHaveTheirStandardReading) {
    // Each item is one character followed by its syllable, with v standing for ü as in 绿lv.
    const QString list =
        QString::fromUtf8("人ren 国guo 年nian 我wo 他ta 你ni 们men 来lai 是shi 在zai 有you 这zhe 上shang "
                          "个ge 到dao 时shi 就jiu 出chu 可ke 也ye "
                          "学xue 生sheng 工gong 作zuo 家jia 天tian 山shan 水shui 火huo 木mu 金jin 土tu 日ri "
                          "月yue 星xing 风feng 雨yu 雪xue 花hua 草cao "
                          "树shu 鸟niao 鱼yu 马ma 牛niu 羊yang 狗gou 猫mao 字zi 文wen 语yu 词ci 英ying 历li "
                          "史shi 物wu 理li 化hua 科ke 技ji "
                          "电dian 脑nao 网wang 络luo 手shou 机ji 船chuan 飞fei 路lu 门men 窗chuang 桌zhuo "
                          "椅yi 床chuang 灯deng 钱qian 买mai 卖mai 吃chi 喝he "
                          "睡shui 走zou 跑pao 跳tiao 看kan 听ting 写xie 读du 想xiang 爱ai 笑xiao 哭ku 问wen "
                          "答da 开kai 关guan 进jin 去qu 回hui 快kuai "
                          "慢man 高gao 低di 新xin 旧jiu 多duo 少shao 小xiao 美mei 丑chou 红hong 黄huang "
                          "蓝lan 绿lv 白bai 黑hei 东dong 西xi 南nan 北bei "
                          "春chun 夏xia 秋qiu 冬dong 父fu 母mu 兄xiong 弟di 姐jie 妹mei 儿er 女nv 男nan "
                          "老lao 师shi 朋peng 友you 城cheng 市shi 村cun "
                          "河he 海hai 江jiang 湖hu 石shi 林lin 森sen 米mi 面mian 饭fan 菜cai 茶cha 酒jiu "
                          "肉rou 蛋dan 奶nai 糖tang 盐yan 刀dao 纸zhi "
                          "笔bi 墨mo 画hua 歌ge 舞wu 琴qin 球qiu 赛sai 胜sheng 败bai 病bing 医yi 药yao "
                          "院yuan 党dang 政zheng 法fa 律lv 军jun 兵bing "
                          "战zhan 争zheng 平ping 安an 全quan 危wei 险xian 光guang 明ming 暗an 声sheng 音yin "
                          "香xiang 热re 冷leng 温wen 凉liang 雷lei 云yun 冰bing "
                          "波bo 浪lang 岛dao 桥qiao 塔ta 宫gong 庙miao 双shuang 装zhuang 穷qiong 熊xiong "
                          "略lve 虐nve 怎zen 嘴zui 揣chuai 刷shua 抓zhua 耍shua 嫩nen ");
    const QStringList items = list.split(u' ', Qt::SkipEmptyParts);
    // Guards against a list that was split wrongly; with no items the loop would pass without
    // testing anything.
    ASSERT_GE(items.size(), 200);
    for (const QString& item : items) {
        // One UTF-16 unit is a whole character here; a character outside the basic plane would be
        // cut in half.
        const QString character = item.left(1);
        const QString syllable = item.mid(1).toUpper();
        EXPECT_EQ(MakeSpellCode(character, 1, 255), syllable) << item.toStdString();
        EXPECT_EQ(MakeSpellCode(character, 0, 255), syllable.left(1)) << item.toStdString();
    }
}

TEST(SpellCode, EveryFirstLevelCharacterHasAReading) {
    for (int lead = 0xB0; lead <= 0xD7; ++lead) {
        // The last row of the first level ends at 0xF9, so 39 rows of 94 and one of 89 make 3755
        // characters.
        const int lastTrail = lead == 0xD7 ? 0xF9 : 0xFE;
        for (int trail = 0xA1; trail <= lastTrail; ++trail) {
            const std::string code = spellBytes(cell(lead, trail), 2);
            // Must stop the test on failure, since the next line reads code[0]. A missing reading
            // gives ?, which has the right length and is caught by the letter check.
            ASSERT_EQ(code.size(), 1u) << std::hex << lead << trail;
            EXPECT_TRUE(code[0] >= 'A' && code[0] <= 'Z') << std::hex << lead << trail;
        }
    }
}

TEST(SpellCode, SymbolRowsAndLastLeadHaveNoReadings) {
    // Rows 0xA2, 0xA3 and 0xA6 are left out because their numerals, full-width forms and Greek
    // letters do have codes.
    for (int lead : {0xA1, 0xA4, 0xA5, 0xA7, 0xA8, 0xA9, 0xFE}) {
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            EXPECT_EQ(spellBytes(cell(lead, trail), 2), "?") << std::hex << lead << trail;
    }
}

} // namespace
} // namespace tessaro
