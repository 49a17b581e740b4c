/*
 * Pins down definitions shared across the program: the starting values of globals, the order of
 * the login members, a table of short codes, the sizes of the field name records and the company
 * type rules. The first test reads the globals as they are, so it needs a process in which nothing
 * has set them before.
 */
#include "Definition.h"

#include "CommonFunction.h"
#include "WorkFuncFieldUtils.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(SharedDefinitions, StartEmptyBeforeAnyLogin) {
    const TLogInInfo info = LogInInfo;
    // The pointers refer to the members of the local copy, so one loop can test them all.
    for (const QString* member : {&info.companyId, &info.sessionId, &info.companyType, &info.companyName,
                                  &info.userId, &info.isAdmin, &info.isP2P})
        EXPECT_TRUE(member->isEmpty());
    EXPECT_EQ(MainFormHandle.load(), 0u);
    EXPECT_EQ(LogInFormHandle.load(), 0u);
    EXPECT_FALSE(IsISBNTo10.load());
    EXPECT_FALSE(IsLowVersion);
    EXPECT_EQ(DisPointCount, 10000000);
}

TEST(SharedDefinitions, LogInInfoHoldsItsSevenMembersInOrder) {
    // Aggregate initialisation follows declaration order, so this pins the member order.
    const TLogInInfo info{QStringLiteral("C1"), QStringLiteral("S1"), QStringLiteral("3"),
                          QStringLiteral("N"),  QStringLiteral("U"),  QStringLiteral("1"),
                          QStringLiteral("0")};
    EXPECT_EQ(info.companyId, QStringLiteral("C1"));
    EXPECT_EQ(info.sessionId, QStringLiteral("S1"));
    EXPECT_EQ(info.companyType, QStringLiteral("3"));
    EXPECT_EQ(info.companyName, QStringLiteral("N"));
    EXPECT_EQ(info.userId, QStringLiteral("U"));
    EXPECT_EQ(info.isAdmin, QStringLiteral("1"));
    EXPECT_EQ(info.isP2P, QStringLiteral("0"));
    // Aggregate initialisation would accept an eighth member and leave it empty; the size check
    // makes that fail at compile time.
    static_assert(sizeof(TLogInInfo) == 7 * sizeof(QString));
}

TEST(SharedDefinitions, HandheldRemarkCodes) {
    const QStringList expected = {QString(), "CS", "CT", "YS", "PE", "DE", "NB", "OT"};
    // The size is asserted first because the loop indexes both lists up to 7.
    ASSERT_EQ(PDAMemo.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(PDAMemo[i], expected[i]) << "member " << i;
}

TEST(SharedDefinitions, FieldNameRecordsHaveTheirSizes) {
    static_assert(TUpStock::Count == 13 && TUpBook::Count == 40 && TUpPXMain::Count == 20);
    static_assert(TUpPXDetail::Count == 24 && TUpTHMain::Count == 13 && TUpTHDetail::Count == 23);
    static_assert(TUpOrderMain::Count == 13 && TUpOrderDetail::Count == 22 && TQuickOrder::Count == 19);
    static_assert(TNoMatchClient::Count == 20 && TFactoryinfo::Count == 13 && TMatchBookFields::Count == 5);
    TUpPXMain main;
    // Indexing the record writes straight into Names. With a Count of 20 the valid indexes are 0
    // to 19, so 20 throws.
    main[12] = QStringLiteral("Order_ID");
    EXPECT_EQ(main.Names[12], QStringLiteral("Order_ID"));
    EXPECT_THROW(main[20], std::out_of_range);
}

TEST(SharedDefinitions, CompanyTypeRules) {
    const struct {
        const char* type;
        bool publisher, wholesaler, retail;
    } cases[] = {
        {"1", true, false, false},   {"2", false, true, false}, {"3", false, false, true},
        {" 3 ", false, false, true}, {"", false, false, false}, {"4", false, false, false},
        {"13", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QString type = QString::fromLatin1(c.type);
        EXPECT_EQ(IsPublisher(type), c.publisher);
        EXPECT_EQ(IsWholesaler(type), c.wholesaler);
        EXPECT_EQ(IsRetailStore(type), c.retail);
    }
}

} // namespace
} // namespace tessaro
