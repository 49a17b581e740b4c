/*
 * Checks the start values of process-wide globals, a parameter holder that keeps either one text
 * or a list of pairs, and a string shared between threads. The first test reads the globals
 * without setting them, so it needs a process in which nothing has changed them yet.
 */
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"

#include <gtest/gtest.h>
#include <thread>

using namespace tessaro;

TEST(SessionGlobals, HoldTheirInitialValuesAtLoad) {
    EXPECT_EQ(XMLVersion, "1");
    EXPECT_EQ(ErpCompanyIDConst, "ErpCompanyID");
    EXPECT_EQ(SetUpTempFileName, "OrdwickSetUp");
    EXPECT_TRUE(FInternetState.load());
    EXPECT_FALSE(IsStopAllThread.load());
    EXPECT_EQ(ClientERPType, TClientERPType::None);
    EXPECT_EQ(static_cast<int>(TClientERPType::GANTRY70), 13);
    EXPECT_EQ(FormColor, 0xFEF1E3u);
    EXPECT_TRUE(SessionIDParam.get().isEmpty());
    EXPECT_FALSE(OnGetStrRemoteEventEx); // bound only by the composition root
}

TEST(RouterParams, KeepTextOrPairsAsGiven) {
    const TRouterParams text = "pageNo=1;pageSize=20";
    EXPECT_FALSE(text.IsList());
    EXPECT_EQ(text.Text(), "pageNo=1;pageSize=20");

    // The value holds both separators, ; and =, and must come back unsplit.
    const TRouterParams pairs{{"keyword", "a;b=c"}, {"pageNo", "1"}};
    ASSERT_TRUE(pairs.IsList());
    EXPECT_EQ(pairs.Items().size(), 2);
    EXPECT_EQ(pairs.Items()[0].second, "a;b=c");

    TRouterParams built = QStringLiteral("dropped=1");
    // Add turns the text form into a list. The text dropped=1 is discarded, not parsed into a
    // pair, so two items remain.
    built.Add("title", QStringLiteral("书")).Add("pageNo", "2");
    EXPECT_TRUE(built.IsList());
    EXPECT_TRUE(built.Text().isEmpty());
    EXPECT_EQ(built.Items().size(), 2);
}

TEST(SharedText, ConcurrentWritersAndReadersSeeWholeValues) {
    TSharedText text;
    // One repeated letter per value: a half-copied mix would equal neither.
    const QString a(1000, 'a'), b(1000, 'b');
    std::atomic<bool> torn{false};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            text = (i % 2 ? a : b);
    });
    std::thread reader([&] {
        for (int i = 0; i < 2000; ++i) {
            const QString seen = text;
            if (!seen.isEmpty() && seen != a && seen != b)
                torn = true;
        }
    });
    writer.join();
    reader.join();
    EXPECT_FALSE(torn.load());
    // The last write has i = 1999, an odd number, so the text ends as a.
    EXPECT_EQ(QString("x") + text, "x" + a);
}
