/*
 * Pins the fixed texts, captions, discounts and send filters that TOutgoingFormRules yields for
 * the list kinds 0, 1 and 2. The first three tests pass plain values to its static functions and
 * compare the returned strings exactly. The last one builds a three-row Dataset in memory and runs
 * the returned predicates over it as row filters. No form or database is needed.
 */
#include "outgoing/OutgoingFormRules.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

TEST(OutgoingFormRules, SendTextsOfTheThreeLists) {
    struct Case {
        int Kind;
        QString Success, Failure, FailureNote, SuccessNote, Others;
    };
    const QString crlf = "\r\n";
    // The spacing differs on purpose of the comparison: kind 0 has "其中2笔" where kinds 1 and 2 have
    // "其中 2笔", and kind 1 alone has no space before the 3. Tidying one of these strings makes its
    // case fail.
    const Case cases[] = {
        {0, "成功发送 3 笔批销单", "本次发送批销单0笔失败。", crlf + "没有此客户(甲)请重新建立匹配关系。",
         crlf + "该商家不是您的商业伙伴或者该商家已不存在(甲)请重新建立匹配关系。",
         "其中2笔其它用户已发送：" + crlf + "   "},
        {1, "成功发送3 笔报订单", "本次发送报订单0笔失败。", crlf + "没有此供应商(甲)请重新建立匹配关系。",
         crlf + "该商家不是您的商业伙伴或者该商家已不存在(甲)请重新建立匹配关系。",
         "其中 2笔其它用户已发送：" + crlf + "   "},
        {2, "成功发送 3 笔进货退货单", "本次发送进货退货单0笔失败。",
         crlf + "没有此供应商(甲)请重新建立匹配关系。",
         crlf + "该商家不是您的商业伙伴或者该商家已不存在(甲)请重新建立匹配关系。",
         "其中 2笔其它用户已发送：" + crlf + "   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind);
        EXPECT_EQ(TOutgoingFormRules::SuccessText(c.Kind, 3), c.Success);
        EXPECT_EQ(TOutgoingFormRules::FailureText(c.Kind, "0"), c.Failure);
        EXPECT_EQ(TOutgoingFormRules::UnmatchedNote(c.Kind, "甲", false), c.FailureNote);
        EXPECT_EQ(TOutgoingFormRules::UnmatchedNote(c.Kind, "甲", true), c.SuccessNote);
        // With no unmatched names the note is empty, not a sentence around empty brackets.
        EXPECT_EQ(TOutgoingFormRules::UnmatchedNote(c.Kind, "", true), "");
        EXPECT_EQ(TOutgoingFormRules::OthersSentText(c.Kind, 2), c.Others);
    }
    EXPECT_EQ(TOutgoingFormRules::Kind(2).CancelTitle, "取消发送本地退货单");
    EXPECT_EQ(TOutgoingFormRules::Kind(2).SelectCancel, "请选择要取消发送的退货单!");
    EXPECT_EQ(TOutgoingFormRules::Kind(0).HighWaterRow, "SEND_ALLOT_HW");
    EXPECT_EQ(TOutgoingFormRules::Kind(1).HighWaterRow, "");
    EXPECT_EQ(TOutgoingFormRules::Kind(2).HighWaterRow, "SEND_REJECT_HW");
}

TEST(OutgoingFormRules, MarkFlagAndStateCaptions) {
    struct Case {
        QString Value, Mark, Allot, Order, Return;
    };
    // The same state value reads differently by kind: "2" is received for allots, still in
    // progress for orders and a received return for kind 2. A value without a caption comes back
    // unchanged, such as "3" for allots.
    const Case cases[] = {{"", "未发送", "", "", ""},
                          {"0", "未发送", "未处理", "未处理", "未处理"},
                          {"1", "未发送", "处理中", "处理中", "处理中"},
                          {"2", "已发送", "已收货", "处理中", "已收退货"},
                          {"3", "3", "3", "已配货", "3"},
                          {"4", "不发送", "4", "已配货", "4"},
                          {"5", "5", "5", "已配货", "5"},
                          {"11", "11", "不作处理", "不作处理", "不作处理"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value.toStdString());
        EXPECT_EQ(TOutgoingFormRules::MarkFlagCaption(c.Value), c.Mark);
        EXPECT_EQ(TOutgoingFormRules::StatusCaption(0, c.Value), c.Allot);
        EXPECT_EQ(TOutgoingFormRules::StatusCaption(1, c.Value), c.Order);
        EXPECT_EQ(TOutgoingFormRules::StatusCaption(2, c.Value), c.Return);
    }
}

TEST(OutgoingFormRules, DiscountsOfAllotsAndOfOrdersAndReturns) {
    EXPECT_EQ(TOutgoingFormRules::DiscountText(0, 0.75), "75%");
    EXPECT_EQ(TOutgoingFormRules::DiscountText(0, QVariant()), "");
    // 0.66666 times 100 is 66.666, shown with two decimals as 66.67%; 0.75 above shows no
    // decimals.
    EXPECT_EQ(TOutgoingFormRules::DiscountText(1, "0.66666"), "66.67%");
    // Text that is no number counts as the full price, while a null or empty value gives an empty
    // text.
    EXPECT_EQ(TOutgoingFormRules::DiscountText(2, "abc"), "100%");
    EXPECT_EQ(TOutgoingFormRules::DiscountText(1, ""), "");
}

TEST(OutgoingFormRules, SendFiltersTakeOnlyMatchedPartners) {
    // A is ticked and matched, B ticked but unmatched, C matched but not ticked, so each row can
    // fail a different condition.
    Dataset rows(
        {{"px_id", FieldType::String}, {"IsSelect", FieldType::Boolean}, {"IsClient", FieldType::Boolean}});
    rows.AppendRecord({"A", true, true});
    rows.AppendRecord({"B", true, false});
    rows.AppendRecord({"C", false, true});
    const auto keys = [&rows](const Dataset::FilterPredicate& AFilter) {
        rows.SetFilter(AFilter);
        rows.SetFiltered(true);
        QStringList ids;
        for (rows.First(); !rows.Eof(); rows.Next())
            ids << rows.FieldByName("px_id").AsString();
        // Switched off again so that the next predicate starts from all three rows.
        rows.SetFiltered(false);
        return ids;
    };
    EXPECT_EQ(keys(TOutgoingFormRules::TickedSendable()), QStringList{"A"});
    // The key is found despite blanks and lower case, and C is taken although it is not ticked.
    EXPECT_EQ(keys(TOutgoingFormRules::OneSendable("px_id", " c ")), QStringList{"C"});
    EXPECT_EQ(keys(TOutgoingFormRules::OneSendable("px_id", "B")), QStringList{});
    // A key that looks like a filter is only a key.
    EXPECT_EQ(keys(TOutgoingFormRules::OneSendable("px_id", "A' or '1'='1")), QStringList{});
}

} // namespace
} // namespace tessaro::test
