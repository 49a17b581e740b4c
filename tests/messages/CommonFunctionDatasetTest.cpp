#include "CommonFunctionDataset.h"

#include <gtest/gtest.h>

using namespace tessaro;

namespace {

// Sorted ascending by Code, as the look-ups require.
std::unique_ptr<Dataset> publishers() {
    auto ds = std::make_unique<Dataset>(std::vector<FieldDef>{
        {"Code", FieldType::String}, {"Id", FieldType::Integer}, {"Name", FieldType::String}});
    ds->LoadRecord({"B10", 1, "North"});
    ds->LoadRecord({"b20", 2, "South"});
    ds->LoadRecord({"C30", 3, "East"});
    return ds;
}

} // namespace

TEST(CheckHasValue, FindsKeysIgnoringCaseAndBlanks) {
    const struct {
        QString sought;
        bool found;
        int recNo; // where the walk stops
    } cases[] = {
        {"B20", true, 2},  {" c30 ", true, 3}, {"A00", false, 1}, // smaller than the first key
        {"B15", false, 2},                                        // stops at the first greater key
        {"Z99", false, 3},                                        // runs to the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sought.toStdString());
        auto ds = publishers();
        EXPECT_EQ(CheckHasValue(*ds, "code", c.sought, true), c.found);
        EXPECT_EQ(ds->RecNo(), c.recNo);
    }
}

TEST(CheckHasValue, AscendingLookUpsContinueFromTheCurrentRow) {
    auto ds = publishers();
    ASSERT_TRUE(CheckHasValue(*ds, "Code", "b20", true));
    EXPECT_TRUE(CheckHasValue(*ds, "Code", "C30", false));
    // Without AFromFirst an earlier key is not found any more: the walk never goes back.
    EXPECT_FALSE(CheckHasValue(*ds, "Code", "B10", false));
    EXPECT_TRUE(CheckHasValue(*ds, "Code", "B10", true));
    Dataset empty({{"Code", FieldType::String}});
    EXPECT_FALSE(CheckHasValue(empty, "Code", "B10", true));
}

TEST(CheckHasValue, ResultFieldsAreJoinedBySemicolons) {
    auto ds = publishers();
    QString result = "stale";
    EXPECT_TRUE(CheckHasValue(*ds, "Code", "b20", true, "Id;Name", result));
    EXPECT_EQ(result, "2;South");

    result = "stale";
    EXPECT_FALSE(CheckHasValue(*ds, "Code", "B15", true, "Id;Name", result));
    EXPECT_EQ(result, "");

    // An empty sought value gives false at once, although a blank key would compare equal to it.
    ds->AppendRecord({"", 9, "Blank"});
    ds->Sort("Code");
    result = "stale";
    EXPECT_FALSE(CheckHasValue(*ds, "Code", "  ", true, "Id", result));
    EXPECT_EQ(result, "");
    EXPECT_TRUE(CheckHasValue(*ds, "Code", "", true));
}
