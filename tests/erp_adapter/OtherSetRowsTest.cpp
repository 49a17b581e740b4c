#include "OtherSetRows.h"

#include "ErpDBFixture.h"

#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

class OtherSetRowsTest : public ErpDBFixture {
protected:
    /// The first column of the rows, sorted: the station and store lists carry no order of their own.
    static QStringList Ids(TOtherSetPick APick, const QString& AStation) {
        const std::unique_ptr<Dataset> rows = OtherSetPickRows(APick, AStation);
        QStringList ids;
        for (rows->First(); !rows->Eof(); rows->Next())
            ids << rows->Fields(0).AsString();
        ids.sort();
        return ids;
    }
};

TEST_F(OtherSetRowsTest, PickListsFollowTheTrimmedStation) {
    const struct {
        TOtherSetPick pick;
        const char* station;
        QStringList ids;
    } cases[] = {
        {TOtherSetPick::Station, "", {"01", "02"}},
        {TOtherSetPick::Station, "02", {"01", "02"}}, // the station list is never limited
        {TOtherSetPick::Operator, "", {"0002", "0003"}},
        {TOtherSetPick::Operator, " 01 ", {"0002"}},
        {TOtherSetPick::Storage, "", {"0101", "0102", "0201"}},
        {TOtherSetPick::Storage, "02", {"0201"}},
        {TOtherSetPick::Storage, "01' or '1'='1", {}}, // a value, never SQL
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.station);
        EXPECT_EQ(Ids(c.pick, QString::fromUtf8(c.station)), c.ids);
    }
}

TEST_F(OtherSetRowsTest, StorageItemsJoinIdAndName) {
    QStringList items = OtherSetStorageItems();
    items.sort();
    EXPECT_EQ(items, QStringList({"0101/总店仓库", "0102/总店逻辑库", "0201/城东仓库"}));
}

} // namespace
} // namespace tessaro::test
