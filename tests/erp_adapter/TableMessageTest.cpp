/*
 * Pins the exact wording of the guidance texts that TTableMessage builds from global settings.
 * Each test walks a table of cases, sets the globals for one row, calls through the base-class
 * reference and compares the whole string, padding and line breaks included. The fixture copies
 * the globals while it is constructed and writes them back in TearDown, so one test's settings do
 * not reach the next.
 */
#include "TableMessage.h"

#include "Definition.h"
#include "platform/uClientComUtils.h"

#include <gtest/gtest.h>

namespace tessaro::erp {
namespace {

// Restores the globals the texts depend on.
class TableMessageTest : public ::testing::Test {
protected:
    void TearDown() override {
        IsLowVersion = m_low;
        JHType = m_jhType;
        OrderType = m_orderType;
        LogInInfo.companyType = m_companyType;
    }

    // Initialised when the fixture object is built, which is before the test body changes
    // anything, so TearDown has the original values to write back.
    const bool m_low = IsLowVersion;
    const QString m_jhType = JHType.get(), m_orderType = OrderType.get(),
                  m_companyType = LogInInfo.companyType;
    std::unique_ptr<TTableMessageBase> m_owned = std::make_unique<TTableMessage>();
    TTableMessageBase& m_messages = *m_owned;
};

// The processing texts are expected with four leading blanks and 140 trailing ones. EXPECT_EQ
// compares the padding too, so a change in either count fails every row of the first test.
QString Boxed(const char* AText) {
    return "    " + QString::fromUtf8(AText) + QString(140, ' ');
}

TEST_F(TableMessageTest, ProcessingTextsFollowTheVersionAndThePurchaseKind) {
    struct Case {
        const char* jhType;
        bool low;
        QString (TTableMessageBase::*text)();
        const char* expected;
    };
    // Both "0" and "" lead to 直接进货, while "1" leads to 预订到货. A low version drops the 配送中心 step and
    // starts at the menu below it. The two return texts are each tried with one purchase kind.
    const Case cases[] = {
        {"0", false, &TTableMessageBase::GetCreateJHMessage,
         "请到《Halvorin》的 配送中心 →到货管理 →直接进货 进行处理。"},
        {"", true, &TTableMessageBase::GetCreateJHMessage,
         "请到《Halvorin》的 到货管理 →直接进货 进行处理。"},
        {"1", false, &TTableMessageBase::GetCreateJHMessage,
         "请到《Halvorin》的 配送中心 →到货管理 →预订到货 进行处理。"},
        {"1", true, &TTableMessageBase::GetCreateJHMessage,
         "请到《Halvorin》的 到货管理 →预订到货 进行处理。"},
        {"1", false, &TTableMessageBase::GetCreatePurchaseThMessage,
         "请到《Halvorin》的 配送中心 →退货管理 →进货退货 进行处理。"},
        {"1", true, &TTableMessageBase::GetCreatePurchaseThMessage,
         "请到《Halvorin》的 退货管理 →进货退货 进行处理。"},
        {"0", false, &TTableMessageBase::GetCreateTHMessage,
         "请到《Halvorin》的 配送中心 →批销管理 →销售退货 进行处理。"},
        {"0", true, &TTableMessageBase::GetCreateTHMessage,
         "请到《Halvorin》的 批销管理 →销售退货 进行处理。"},
    };
    for (const Case& c : cases) {
        JHType = QString(c.jhType);
        IsLowVersion = c.low;
        EXPECT_EQ((m_messages.*c.text)(), Boxed(c.expected)) << c.expected;
    }
}

TEST_F(TableMessageTest, SalesTextIsAssembledFromOrderTypeVersionAndCompanyType) {
    struct Case {
        const char* orderType;
        bool low;
        const char* companyType;
        const char* expected;
    };
    // Company type "1" ends in 批销单 and "2" in 发送的批销单. An empty order type leaves nothing between
    // the arrow and the following text, and company type "3" gives an empty message although the
    // other settings match the first row.
    const Case cases[] = {
        {"1", false, "1",
         "    请到《Halvorin》的 批销中心 →销售订单 进行批销处理\r\n\r\n    处理完成后，通过Tessaro的 批销单 "
         "发送给客户"},
        {"0", true, "2",
         "    请到《Halvorin》的 批销管理 →现货批销 进行批销处理\r\n\r\n"
         "    处理完成后，通过Tessaro的 发送的批销单 发送给客户"},
        {"", false, "2",
         "    请到《Halvorin》的 批销中心 → 进行批销处理\r\n\r\n    处理完成后，通过Tessaro的 发送的批销单 "
         "发送给客户"},
        {"1", false, "3", ""},
    };
    for (const Case& c : cases) {
        OrderType = QString(c.orderType);
        IsLowVersion = c.low;
        LogInInfo.companyType = c.companyType;
        EXPECT_EQ(m_messages.GetCreatePXMessage(), QString::fromUtf8(c.expected))
            << c.orderType << " " << c.low << " " << c.companyType;
    }
}

} // namespace
} // namespace tessaro::erp
