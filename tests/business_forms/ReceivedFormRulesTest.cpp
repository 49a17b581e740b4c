/*
 * Pins the texts, codes, pictures and captions that the received-document lists take from static
 * rule functions. Each test walks a table of inputs with the expected result per function, so a
 * changed wording or mapping shows up as one failing row. No database, form or shared state is
 * involved, and the order of the tests does not matter. The tables also fix what happens to empty
 * and unknown values, which differs from function to function.
 */
#include "received/ReceivedFormRules.h"

#include "matching/LoadOrderDealRules.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// One row of the text table: the list kind and order type go in, and the remaining fields are the
// expected texts.
struct TextsCase {
    int Kind;
    QString OrderType;
    QString SelectCreate, Question, Success, Nothing, SelectDelete, DeleteQuestion;
};

TEST(ReceivedFormRules, TextsOfEachListAndOrderType) {
    const QString crlf = QStringLiteral("\r\n");
    // For kind 0 the order type picks the noun, and an empty type leaves the noun out, so the
    // question ends right after 本地. Kinds 1 and 2 have nouns of their own. Line breaks and leading
    // spaces are part of the expected texts: in kind 2 even the delete texts start with a line
    // break.
    const TextsCase cases[] = {
        {0, "0", "请选择要处理的报订单！", crlf + "  确认生成本地批销单？", "成功生成 2 笔本地批销单",
         "没有正确单据可生成本地批销单！", "请选择要删除的报订单！", "确定删除所选报订单？"},
        {0, "1", "请选择要处理的报订单！", crlf + "  确认生成本地收订单？", "成功生成 2 笔本地收订单",
         "没有正确单据可生成本地收订单！", "请选择要删除的报订单！", "确定删除所选报订单？"},
        {0, "", "请选择要处理的报订单！", crlf + "  确认生成本地？", "成功生成 2 笔本地",
         "没有正确单据可生成本地！", "请选择要删除的报订单！", "确定删除所选报订单？"},
        {1, "1", "请选择要处理的进货单！", crlf + "  确认生成本地进货单？", "成功生成 2 笔进货单",
         "没有正确单据可生成本地进货单！", "请选择要删除的进货单！", "确定删除当前进货单？"},
        {2, "1", "请选择要处理的退货单！", crlf + "  确认生成本地批销退货单？", "成功生成 2 笔退货单",
         "没有正确单据可生成本地退货单！", crlf + "请选择要删除的退货单！", crlf + "   确定删除所选退货单？"},
    };
    for (const TextsCase& c : cases) {
        // Both traces are needed to identify a failing row, since three rows share kind 0.
        SCOPED_TRACE(c.Kind);
        SCOPED_TRACE(c.OrderType.toStdString());
        EXPECT_EQ(TReceivedFormRules::SelectCreateText(c.Kind), c.SelectCreate);
        EXPECT_EQ(TReceivedFormRules::CreateQuestion(c.Kind, c.OrderType), c.Question);
        // The 2 is the number of created documents and appears inside the text.
        EXPECT_EQ(TReceivedFormRules::SuccessText(c.Kind, 2, c.OrderType), c.Success);
        EXPECT_EQ(TReceivedFormRules::NothingCreatedText(c.Kind, c.OrderType), c.Nothing);
        EXPECT_EQ(TReceivedFormRules::SelectDeleteText(c.Kind), c.SelectDelete);
        EXPECT_EQ(TReceivedFormRules::DeleteQuestion(c.Kind), c.DeleteQuestion);
        EXPECT_EQ(TReceivedFormRules::SelectExportText(), QStringLiteral("请选择要导出的单据！"));
    }
}

TEST(ReceivedFormRules, OrderTypeGivesCodeKindNameAndPicture) {
    struct Case {
        QString OrderType, Code, KindName;
        TImgType Picture, Focused;
    };
    // An empty type gets the code XS like type 0 but no name, while the unknown type x gets
    // neither code nor name. Both fall back to the pictures of type 0.
    const Case cases[] = {{"0", "XS", "批销单", itOrderCreatePX, itOrderCreatePxFocuse},
                          {"1", "SD", "收订单", itOrderCreateSD, itOrderCreateSDFocuse},
                          {"", "XS", "", itOrderCreatePX, itOrderCreatePxFocuse},
                          {"x", "", "", itOrderCreatePX, itOrderCreatePxFocuse}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.OrderType.toStdString());
        EXPECT_EQ(TReceivedFormRules::OrderDocCode(c.OrderType), c.Code);
        EXPECT_EQ(TReceivedFormRules::KindName(c.OrderType), c.KindName);
        // The flag chooses between the plain picture and the focused one.
        EXPECT_EQ(TLoadOrderDealRules::OrderCreatePicture(c.OrderType, false), c.Picture);
        EXPECT_EQ(TLoadOrderDealRules::OrderCreatePicture(c.OrderType, true), c.Focused);
    }
    EXPECT_EQ(TReceivedFormRules::AllotDocCode("1"), "YD");
    EXPECT_EQ(TReceivedFormRules::AllotDocCode(""), "GR");
}

TEST(ReceivedFormRules, StatusCaptionsOfTheThreeLists) {
    struct Case {
        QString Value, Order, Allot, ReturnPDA, Return;
    };
    // A value without a caption is returned unchanged, as 7 is in all lists. Orders alone
    // translate 3, 4 and 5, returns alone translate 20 and 21, and 11 reads the same everywhere.
    const Case cases[] = {{"0", "已报订", "已发货", "已发退货", "已发退货"},
                          {"1", "已接收", "收货中", "未受理", "退货中"},
                          {"2", "已受理", "已收货", "已收货", "已收货"},
                          {"3", "已配货", "3", "3", "3"},
                          {"4", "已配货", "4", "4", "4"},
                          {"5", "已收货", "5", "5", "5"},
                          {"7", "7", "7", "7", "7"},
                          {"11", "已作废", "已作废", "已作废", "已作废"},
                          {"20", "20", "20", "待清点", "待清点"},
                          {"21", "21", "21", "已清点", "已清点"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value.toStdString());
        EXPECT_EQ(TReceivedFormRules::OrderStatusCaption(c.Value), c.Order);
        EXPECT_EQ(TReceivedFormRules::AllotStatusCaption(c.Value), c.Allot);
        // The flag, the handheld right, changes just one caption here: value 1 reads 未受理 with it
        // and 退货中 without it.
        EXPECT_EQ(TReceivedFormRules::ReturnStatusCaption(c.Value, true), c.ReturnPDA);
        EXPECT_EQ(TReceivedFormRules::ReturnStatusCaption(c.Value, false), c.Return);
        // Red and counted never meet in this table: 1 and 20 are red, 2 and 21 are counted, and
        // the other values are neither.
        EXPECT_EQ(TReceivedFormRules::ReturnStatusRed(c.Value), c.Value == "1" || c.Value == "20");
        EXPECT_EQ(TReceivedFormRules::ReturnCounted(c.Value), c.Value == "2" || c.Value == "21");
    }
}

TEST(ReceivedFormRules, CellTexts) {
    // A string and a QDateTime give the same text, with a two-digit year and the seconds cut off:
    // 10:20:30 becomes 10:20.
    EXPECT_EQ(TReceivedFormRules::CreateTimeText(QStringLiteral("2013-06-01 10:20:30")), "13-06-01 10:20");
    EXPECT_EQ(TReceivedFormRules::CreateTimeText(QDateTime(QDate(2013, 6, 1), QTime(10, 20, 30))),
              "13-06-01 10:20");
    // The flag works in reverse: false means matched. The string "false" must count as false too,
    // not as true for being non-empty.
    EXPECT_EQ(TReceivedFormRules::MatchText(QVariant(false)), "已匹配");
    EXPECT_EQ(TReceivedFormRules::MatchText(QVariant(QStringLiteral("false"))), "已匹配");
    EXPECT_EQ(TReceivedFormRules::MatchText(QVariant(true)), "未匹配");
    EXPECT_EQ(TReceivedFormRules::ExportText("0"), "未导出");
    EXPECT_EQ(TReceivedFormRules::ExportText("1"), "已导出");
    // An unknown export state gives an empty text, unlike the status captions, which pass the
    // value through.
    EXPECT_EQ(TReceivedFormRules::ExportText("2"), "");
    // The position in the array is the index of the quick filter; index 2, for example, searches
    // for status 20.
    const QString filters[] = {"", "1", "20", "21"};
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(TReceivedFormRules::QuickFilterValue(index), filters[index]);
}

} // namespace
} // namespace tessaro::test
