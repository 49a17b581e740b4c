/*
 * Checks the rules behind the account statement screens without a form or a database: plain
 * functions for reports, conditions, periods, filters and captions, plus one small pager object.
 * Most tests walk a table of cases and stream the inputs into the failure message, so a broken row
 * can be told from its neighbours. Only the pager keeps state between calls, so the order of its
 * steps matters.
 */
#include "statements/uCheckAccountUtils.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// The result text is read as sent;failed. Nothing sent means failure whatever the second number
// says, so "0;1" and ";3" give the plain failure text, while "2" without a second part counts as
// no failures.
TEST(CheckAccountRules, SendReportSaysHowManyWentAndWhy) {
    const QString failed = QStringLiteral("发送失败，请检查商家匹配关系是否正确！");
    const struct {
        QString result;
        // The last two rows differ only in this flag, and their texts only in the comma after 失败:
        // full-width without it, ASCII with it. The comparison is exact, so unifying the
        // punctuation breaks a row.
        bool list;
        bool sent;
        QString text;
    } cases[] = {
        {"", false, false, failed},
        {"0;1", false, false, failed},
        {";3", true, false, failed},
        {"2;0", false, true, "成功发送 2 笔对帐单。"},
        {"2", false, true, "成功发送 2 笔对帐单。"},
        {"2;1", false, true, "成功发送 2 笔对帐单。 其中 1 笔发送失败，请检查商家匹配关系是否正确！"},
        {"2;1", true, true, "成功发送 2 笔对帐单。 其中 1 笔发送失败,请检查商家匹配关系是否正确！"},
    };
    for (const auto& c : cases) {
        const TSendReport report = SendReport(c.result, c.list);
        EXPECT_EQ(report.Sent, c.sent) << c.result.toStdString();
        EXPECT_EQ(report.Text, c.text) << c.result.toStdString();
    }
}

// The first failing check decides the message: client, then missing dates, then date format. A
// lone space counts as missing, and 2014-02-30 and the unpadded 2014-1-1 both fail as dates. An
// empty message means the conditions pass.
TEST(CheckAccountRules, BuilderChecksInOrder) {
    const struct {
        int chosen;
        QString begin, end, message;
    } cases[] = {
        {0, "", "", "客户不能为空！"},
        {0, "2014-01-01", "x", "客户不能为空！"},
        {1, "", "2014-01-31", "对帐时段不能为空！"},
        {1, "2014-01-01", " ", "对帐时段不能为空！"},
        {1, "2014-01-01", "2014-02-30", "日期格式不对，请重新输入！"},
        {1, "2014-01-01", "31/01/2014", "日期格式不对，请重新输入！"},
        {1, "2014-1-1", "2014-01-31", "日期格式不对，请重新输入！"},
        {2, "2014-01-01", "2014-01-31", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckBuildCondition(c.chosen, c.begin, c.end), c.message)
            << c.chosen << ' ' << c.begin.toStdString() << ' ' << c.end.toStdString();
}

// The day within the month has no influence: 31 May gives 1 to 30 April, and 1 March 2012 ends on
// the leap day.
TEST(CheckAccountRules, DefaultPeriodIsThePreviousMonth) {
    const struct {
        QDate today, first, last;
    } cases[] = {
        {{2014, 1, 15}, {2013, 12, 1}, {2013, 12, 31}},
        {{2012, 3, 1}, {2012, 2, 1}, {2012, 2, 29}},
        {{2014, 5, 31}, {2014, 4, 1}, {2014, 4, 30}},
    };
    for (const auto& c : cases) {
        const auto [first, last] = DefaultAccountPeriod(c.today);
        EXPECT_EQ(first, c.first) << c.today.toString().toStdString();
        EXPECT_EQ(last, c.last) << c.today.toString().toStdString();
    }
}

TEST(CheckAccountRules, NameFilterTakesTypedTextAsPlainText) {
    const struct {
        QString name, text;
        bool match;
    } cases[] = {
        {"新华书店", "", true},   {"新华书店", "华书", true},     {"Book Store", "book s", true},
        {"新华书店", "%", false}, {"50%书店", "%", true},         {"新华书店", "新_", false},
        {"O'Neil", "o'n", true},  {"新华书店", "'or 1=1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PartnerNameMatches(c.name, c.text), c.match)
            << c.name.toStdString() << '/' << c.text.toStdString();
}

TEST(CheckAccountRules, ChosenPartnersJoinInListOrder) {
    const QStringList ids = {"L01", "L02", "L03"};
    const QStringList names = {"甲书店", "乙书店", "丙书店"};
    QString idText, nameText;
    // The order comes from the first argument, and a name missing from the list is dropped.
    JoinChosenPartners({"丙书店", "无此店", "甲书店"}, ids, names, idText, nameText);
    EXPECT_EQ(idText, "L03,L01");
    EXPECT_EQ(nameText, "丙书店,甲书店");
    // The output strings still hold the earlier result here, so an empty choice has to clear them.
    JoinChosenPartners({}, ids, names, idText, nameText);
    EXPECT_EQ(idText, "");
}

TEST(CheckAccountRules, PagerWalksUntilAnEmptyPage) {
    TAccountPager pager;
    EXPECT_EQ(pager.Page(), 0);
    EXPECT_FALSE(pager.PriorEnabled() || pager.NextEnabled());
    pager.FirstLoaded(0);
    EXPECT_EQ(pager.Page(), 1);
    EXPECT_FALSE(pager.NextEnabled());

    pager.FirstLoaded(20);
    EXPECT_TRUE(pager.NextEnabled());
    EXPECT_FALSE(pager.PriorEnabled());
    pager.NextLoaded(7); // a short page still offers the next one
    EXPECT_EQ(pager.Page(), 2);
    EXPECT_TRUE(pager.PriorEnabled() && pager.NextEnabled());
    pager.NextLoaded(0); // the empty page ends the walk and shows its number
    EXPECT_EQ(pager.Page(), 3);
    EXPECT_FALSE(pager.NextEnabled());
    pager.PriorLoaded();
    EXPECT_EQ(pager.Page(), 2);
    EXPECT_TRUE(pager.NextEnabled() && pager.PriorEnabled());
    pager.PriorLoaded();
    EXPECT_EQ(pager.Page(), 1);
    EXPECT_FALSE(pager.PriorEnabled());
    // Page one is sent as an empty argument; later pages send their number.
    EXPECT_EQ(TAccountPager::PageArgument(1), "");
    EXPECT_EQ(TAccountPager::PageArgument(3), "3");
}

TEST(CheckAccountRules, CaptionsFollowThePartnerKind) {
    EXPECT_EQ(AmountCaptions("2").Receivable, "应收款");
    EXPECT_EQ(AmountCaptions("").Advance, "预收款");
    const TAmountCaptions supplier = AmountCaptions(" 1 ");
    EXPECT_EQ(supplier.Receivable + supplier.Received + supplier.Open + supplier.Advance,
              "应付款已付款未付款预付款");
}

} // namespace
} // namespace tessaro::test
