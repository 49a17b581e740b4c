/*
 * Checks how ids are collected from the ticked rows of a dataset and how id lists are written and
 * read as text. A small dataset with a tick column and an id column feeds TickedIds, whose result
 * is compared for different tick types, filters and missing columns. The list tests then cover
 * quoting, parsing and the round trip between the two, which must return the same ids.
 */
#include "TickedRows.h"

#include <gtest/gtest.h>

using namespace tessaro;

namespace {

// The tick column as the grids and the readers leave it: a Boolean, a number or a text.
std::unique_ptr<Dataset> list(FieldType ATickType, const QVariantList& ATicks) {
    // The tick type varies by test, while the ids are always text.
    auto data =
        std::make_unique<Dataset>(std::vector<FieldDef>{{"IsSelect", ATickType}, {"ID", FieldType::String}});
    // Ids are numbered from 1 and padded with a blank on both sides, so a test can tell trimmed
    // ids from stored ones.
    int n = 0;
    for (const QVariant& tick : ATicks)
        data->LoadRecord({tick, QStringLiteral(" id%1 ").arg(++n)});
    return data;
}

} // namespace

TEST(TickedIds, TakesTheRowsWhoseTickReadsTrue) {
    // A null tick counts as not ticked. Any of the non-zero numbers here counts, including -1;
    // among the texts "True" and "1" count, but "x" and the empty text do not.
    const struct {
        const char* name;
        FieldType type;
        QVariantList ticks;
        QStringList ids;
    } cases[] = {
        {"booleans", FieldType::Boolean, {true, false, true}, {"id1", "id3"}},
        {"null ticks", FieldType::Boolean, {QVariant(), true}, {"id2"}},
        {"numbers", FieldType::Integer, {0, 1, -1, QVariant()}, {"id2", "id3"}},
        {"texts", FieldType::String, {"True", "false", "1", "0", "", "x"}, {"id1", "id3"}},
        {"none ticked", FieldType::Boolean, {false, false}, {}},
        {"no rows", FieldType::Boolean, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Asks for "id" although the column is "ID", so names must match without regard to case.
        EXPECT_EQ(TickedIds(*list(c.type, c.ticks), "id"), c.ids);
    }
}

TEST(TickedIds, KeepsTheCursorAndCanKeepTheStoredText) {
    auto data = list(FieldType::Boolean, {true, true, false});
    // Starts on the unticked last row, so a scan that fails to restore the position would show.
    data->SetRecNo(3);
    EXPECT_EQ(TickedIds(*data, "ID", "IsSelect", TIdText::AsStored), (QStringList{" id1 ", " id2 "}));
    EXPECT_EQ(data->RecNo(), 3);
}

TEST(TickedIds, MissingColumnsGiveNoIds) {
    auto data = list(FieldType::Boolean, {true});
    EXPECT_TRUE(TickedIds(*data, "NoSuchId").isEmpty());
    EXPECT_TRUE(TickedIds(*data, "ID", "NoSuchTick").isEmpty());
}

TEST(TickedIds, FollowTheFilter) {
    auto data = list(FieldType::Boolean, {true, true, true});
    // Trims before comparing because the stored id is " id2 ".
    data->SetFilter([](const Dataset& d) { return d.FieldByName("ID").AsString().trimmed() != "id2"; });
    data->SetFiltered(true);
    EXPECT_EQ(TickedIds(*data, "ID"), (QStringList{"id1", "id3"}));
}

TEST(QuotedIdList, QuotesEachIdAndDoublesInnerQuotes) {
    // Doubling the inner quote keeps it from ending the id early: O'1 becomes 'O''1'.
    EXPECT_EQ(QuotedIdList({"B0001", "O'1"}), "'B0001','O''1'");
    EXPECT_EQ(QuotedIdList({}), "");
}

// The id lists the screens, the platform and QuotedIdList write, read back by the one parser.
TEST(ParseIdList, ReadsBareAndQuotedIdsOfEveryWriter) {
    // Bare ids are trimmed and blank ones dropped, whereas quoted ids keep their blanks and may
    // even be empty. Text between a closing quote and the next comma is ignored, and an unclosed
    // quote runs to the end.
    const struct {
        const char* text;
        QStringList ids;
    } cases[] = {
        {"", {}},
        {" , ,", {}},
        {"R1,R2", {"R1", "R2"}},
        {" R1 , x y ,", {"R1", "x y"}},
        {"'a','b''c'", {"a", "b'c"}},
        {"'a' , ' b '", {"a", " b "}},
        {"''", {""}},
        {"\"O\"\"1\",R2", {"O\"1", "R2"}},
        {"'a'junk,b", {"a", "b"}},
        {"'open", {"open"}},
        {"'''A'''", {"'A'"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIdList(c.text), c.ids) << c.text;
    // Includes an empty id and one with a comma; both survive only because the writer quotes each
    // id.
    const QStringList written = {"B0001", "O'1", "", "a,b"};
    EXPECT_EQ(ParseIdList(QuotedIdList(written), TIdListForm::Quoted), written);
    EXPECT_EQ(ParseIdList(QuotedIdList(written)), written);
}
