/*
 * Exercises the helpers that delete, match, copy, merge and look up rows in in-memory Datasets,
 * and the rounding functions next to them. Small tables are built from a layout and rows of
 * values, a helper is run on them, and what remains is compared as a list of one column's texts.
 * Several helpers depend on or change the current row, so the order of calls inside a test
 * matters. The rounding tests are tables of values and expected results and need no Dataset.
 */
#include "TestData.h"
#include "database/uDBUtils_Dataset.h"

#include <gtest/gtest.h>

using namespace tessaro;
using tessaro::test::ColumnValues;

namespace {

// Rows are loaded in the order given. That order is part of many cases, since matching and lookup
// rely on sorted rows.
std::unique_ptr<Dataset> table(const std::vector<FieldDef>& layout, const std::vector<QVariantList>& rows) {
    auto ds = std::make_unique<Dataset>(layout);
    for (const auto& r : rows)
        ds->LoadRecord(r);
    return ds;
}

std::unique_ptr<Dataset> keys(const std::vector<QVariantList>& rows) {
    return table({{"Id", FieldType::Integer}, {"Name", FieldType::String}}, rows);
}

} // namespace

TEST(DeleteADODataSet, ByCountListAndValue) {
    auto ds = keys({{1, "a"}, {2, "B"}, {3, " b "}, {4, "c"}});
    // An integer deletes that many rows from the front, here only Id 1.
    DeleteADODataSet(*ds, 1);
    EXPECT_EQ(ColumnValues(*ds, "Id"), (QStringList{"2", "3", "4"}));
    // Text is compared trimmed and without regard to case, so "b" removes both "B" and " b ".
    DeleteADODataSet(*ds, "Name", QString("b"));
    EXPECT_EQ(ColumnValues(*ds, "Id"), (QStringList{"4"}));
    // A blank value deletes nothing rather than the rows with a blank name.
    DeleteADODataSet(*ds, "Name", QString("  "));
    EXPECT_EQ(ds->RecordCount(), 1);

    auto two = keys({{1, "a"}, {2, "b"}});
    // A count above the number of rows just empties the dataset.
    DeleteADODataSet(*two, 3);
    EXPECT_TRUE(two->IsEmpty());

    auto listed = keys({{1, "x"}, {2, " Y"}, {3, "z"}});
    // Field names ignore case as well, and the list entry "y" matches the stored " Y".
    DeleteADODataSet(*listed, "name", QStringList{"X", "y"});
    EXPECT_EQ(ColumnValues(*listed, "Id"), (QStringList{"3"}));
    // An empty list matches no row; only the call without any criterion, further down, deletes
    // everything.
    DeleteADODataSet(*listed, "name", QStringList{});
    EXPECT_EQ(listed->RecordCount(), 1);
    EXPECT_THROW(DeleteADODataSet(*listed, "nope", QStringList{"a"}), EDatasetError);
    // The unknown field raised in the middle of the work, yet the controls must not stay disabled.
    EXPECT_FALSE(listed->ControlsDisabled()) << "views are released after a failure";

    DeleteADODataSet(*listed);
    EXPECT_TRUE(listed->IsEmpty());
}

TEST(DeleteADODataSet, MasterWithItsDetailRows) {
    auto master = keys({{2, "m2"}, {1, "m1"}});
    auto detail = keys({{1, "d1"}, {3, "orphan"}, {2, "d2"}, {1, "d1b"}});
    // For each master row the detail rows with the same Id go too: d2 for key 2, d1 and d1b for
    // key 1. Key 3 has no master row, so "orphan" stays. The detail rows are deliberately
    // unsorted.
    DeleteADODataSet(*master, *detail, "Id");
    EXPECT_TRUE(master->IsEmpty());
    EXPECT_EQ(ColumnValues(*detail, "Name"), (QStringList{"orphan"}));
}

TEST(MoveDetail, WalksForwardOnly) {
    auto master = keys({{5, ""}, {4, ""}});
    auto detail = keys({{3, ""}, {5, ""}, {7, ""}});
    master->First();
    // An empty detail key list means the master's field names are used on both sides.
    EXPECT_TRUE(MoveDetail(*master, *detail, "Id", ""));
    EXPECT_EQ(detail->RecNo(), 2);

    auto detail2 = keys({{3, ""}, {5, ""}, {7, ""}});
    master->Next(); // key 4
    // The walk passes 3 and stops at 5, the first key not below 4. Stopping there instead of
    // running to the end leaves the row ready for a later, larger master key, which only works
    // when the detail rows are sorted by key.
    EXPECT_FALSE(MoveDetail(*master, *detail2, "Id", "Id"));
    EXPECT_EQ(detail2->RecNo(), 2);
    master->First(); // key 5 again: goes on from the second row
    EXPECT_TRUE(MoveDetail(*master, *detail2, "Id", "Id"));
    EXPECT_EQ(detail2->RecNo(), 2);

    auto master9 = keys({{9, ""}});
    // 9 is above every detail key, so the walk uses up the rows and ends at Eof.
    EXPECT_FALSE(MoveDetail(*master9, *detail2, "Id", "Id"));
    EXPECT_TRUE(detail2->Eof());
    EXPECT_FALSE(MoveDetail(*master, *detail2, "", "")) << "an empty key list never matches";
}

TEST(MoveDetail, SeveralKeysCommaOrSemicolon) {
    const std::vector<FieldDef> layout{{"Doc", FieldType::String}, {"Line", FieldType::Float}};
    auto master = table(layout, {{"a", 2.2}});
    for (const QString& list : {QString("Doc;Line"), QString("Doc,Line"), QString(" Doc , Line ")}) {
        SCOPED_TRACE(list.toStdString());
        // The master key is "a" with 2.2, which rounds to 2. The row " A", 1 equals it in the text
        // but is lower in the number, so the walk goes on to "a ", 2 and stops there.
        auto detail = table({{"DocNo", FieldType::String}, {"LineNo", FieldType::Integer}},
                            {{" A", 1}, {"a ", 2}, {"b", 1}});
        EXPECT_TRUE(MoveDetail(*master, *detail, list, "DocNo;LineNo"));
        EXPECT_EQ(detail->RecNo(), 2) << "text trimmed and case-insensitive, floats rounded";
    }
}

TEST(MoveDetail, DatesCompareByCalendarDay) {
    auto master = table({{"D", FieldType::Date}}, {{"2024-03-02"}});
    // 23:00 on the first is still an earlier day, while 08:30 on the second equals the master's
    // date although the time differs.
    auto detail = table({{"D", FieldType::DateTime}}, {{"2024-03-01 23:00:00"}, {"2024-03-02 08:30:00"}});
    EXPECT_TRUE(MoveDetail(*master, *detail, "D", "D"));
    EXPECT_EQ(detail->RecNo(), 2);
}

TEST(CopyDataSet, ByPositionAndBothBackOnFirstRows) {
    auto source = keys({{1, "a"}, {2, "b"}});
    // Column names differ on purpose: without a mapping Id lands in Code and Name in Label, by
    // position, and the integer is turned into text.
    Dataset target(
        {{"Code", FieldType::String}, {"Label", FieldType::String}, {"Extra", FieldType::Integer}});
    target.LoadRecord({"0", "old"});
    // The copy must take all the rows even when the source starts out on its last one.
    source->Last();
    CopyDataSet(*source, target);
    EXPECT_EQ(ColumnValues(target, "Code"), (QStringList{"0", "1", "2"}));
    target.First();
    source->First();
    EXPECT_EQ(target.RecNo(), 1);
    EXPECT_EQ(source->RecNo(), 1);
    target.Last();
    EXPECT_TRUE(target.FieldByName("Extra").IsNull()) << "a target column beyond the source stays empty";
}

TEST(CopyDataSet, SkipsRowsWhoseCleanedKeyRepeats) {
    // "ABC-1" and "abc1" become the same key once the hyphen and the case are disregarded, so t2
    // counts as a repeat. Empty keys are not compared, so t4 and t5 both stay.
    auto source = table({{"ISBN", FieldType::String}, {"Title", FieldType::String}},
                        {{"ABC-1", "t1"}, {"abc1", "t2"}, {"XYZ", "t3"}, {"", "t4"}, {"", "t5"}});
    Dataset target({{"ISBN", FieldType::String}, {"Title", FieldType::String}});
    QStringList copied;
    // The list receives the keys as they stand in the source, not in cleaned form, with one entry
    // per copied row, blanks included.
    CopyDataSet(*source, target, 100, "", "", "ISBN", &copied, true);
    EXPECT_EQ(ColumnValues(target, "Title"), (QStringList{"t1", "t3", "t4", "t5"}));
    EXPECT_EQ(copied, (QStringList{"ABC-1", "XYZ", "", ""}));

    Dataset unskipped({{"ISBN", FieldType::String}, {"Title", FieldType::String}});
    // With the last argument false the key field skips nothing.
    CopyDataSet(*source, unskipped, 100, "", "", "ISBN", nullptr, false);
    EXPECT_EQ(unskipped.RecordCount(), 5);
}

TEST(CopyDataSet, MaximumCountsSkippedRowsAndNamesMapColumns) {
    auto source =
        table({{"Id", FieldType::Integer}, {"Name", FieldType::String}, {"Price", FieldType::Float}},
              {{1, "a", 1.5}, {2, "a", 2.5}, {3, "b", 3.5}, {4, "c", 4.5}});
    Dataset target(
        {{"Id", FieldType::Integer}, {"BookName", FieldType::String}, {"Price", FieldType::Float}});
    // The maximum of 3 covers rows 1 to 3. Row 2 repeats the name "a" and is skipped but still
    // counted, so Ids 1 and 3 arrive and row 4 is not reached. Name goes to BookName through the
    // two lists, whose entries may be quoted.
    CopyDataSet(*source, target, 3, "\"Name\"", "BookName", "Name", nullptr, true);
    EXPECT_EQ(ColumnValues(target, "Id"), (QStringList{"1", "3"}));
    EXPECT_EQ(ColumnValues(target, "BookName"), (QStringList{"a", "b"}));
    EXPECT_EQ(ColumnValues(target, "Price"), (QStringList{"1.5", "3.5"}));

    Dataset none({{"Id", FieldType::Integer}});
    // A maximum of 0 means no rows, not an unlimited number.
    CopyDataSet(*source, none, 0, "", "", "", nullptr, false);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(MergeDataSet, ConditionsJoinedByAndOrOr) {
    const std::vector<FieldDef> layout{
        {"Id", FieldType::Integer}, {"State", FieldType::Integer}, {"Flag", FieldType::Integer}};
    const std::vector<QVariantList> rows{{1, 0, 0}, {2, 0, 1}, {3, 1, 0}, {4, 1, 1}};
    // With State=0;Flag<>1 the first condition holds for Ids 1 and 2, the second for 1 and 3. And
    // leaves 1, Or gives 1, 2 and 3, and without a joining word the second result replaces the
    // first, leaving 1 and 3. No condition at all lets every row through.
    const struct {
        QString conditions, logic;
        QStringList ids;
    } cases[] = {
        {"State=0;Flag<>1", "And", {"1"}},
        {"State=0;Flag<>1", " OR ", {"1", "2", "3"}},
        {"State=0;Flag<>1", "", {"1", "3"}}, // the last condition alone decides
        {"", "And", {"1", "2", "3", "4"}},
        {"Id>=3", "And", {"3", "4"}},
        {"Id<=2;State > 0", "or", {"1", "2", "3", "4"}},
        {"Id>2;Id<4", "and", {"3"}},
        {"junk;State=1", "And", {"3", "4"}},         // a part without an operator is ignored
        {"State = True;Flag = False", "And", {"3"}}, // numeric flags asked as True and False
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.conditions + " / " + c.logic).toStdString());
        auto source = table(layout, rows);
        Dataset target({{"Id", FieldType::Integer}, {"Note", FieldType::String}});
        MergeDataSet(target, source.get(), nullptr, c.conditions, "", c.logic, "", "Id");
        EXPECT_EQ(ColumnValues(target, "Id"), c.ids);
        // The source must be back on its first row after being walked through.
        EXPECT_EQ(source->RecNo(), 1);
    }
}

TEST(MergeDataSet, TwoSourcesAppendBehindExistingRows) {
    const std::vector<FieldDef> layout{
        {"IsSelect", FieldType::Boolean}, {"RCOM_ID", FieldType::String}, {"Name", FieldType::String}};
    auto first = table(layout, {{true, "", "a"}, {true, "P1", "b"}, {false, "", "c"}});
    auto second = table(layout, {{true, "P2", "d"}, {false, "", "e"}});
    Dataset target({{"Name", FieldType::String}, {"RCOM_ID", FieldType::String}});
    // The single value fills Name only, which leaves RCOM_ID empty in the kept row.
    target.LoadRecord({"kept"});
    // Each source has its own conditions and joining word. "RCOM_ID=" asks for an empty value, so
    // of the first source only "a" passes: "b" has P1 and "c" is not selected. The second source
    // adds "d".
    MergeDataSet(target, first.get(), second.get(), "IsSelect=True;RCOM_ID=", "IsSelect=true", "And", "And",
                 "Name;RCOM_ID");
    EXPECT_EQ(ColumnValues(target, "Name"), (QStringList{"kept", "a", "d"}));
    EXPECT_EQ(ColumnValues(target, "RCOM_ID"), (QStringList{"", "", "P2"}));

    MergeDataSet(target, first.get(), second.get(), "", "", "", "", " ");
    EXPECT_EQ(target.RecordCount(), 3) << "a blank field list gathers nothing";
}

TEST(MergeDataSet, DatesCompareAsDates) {
    auto source = table({{"Id", FieldType::Integer}, {"Made", FieldType::DateTime}},
                        {{1, "2024-01-01 10:00:00"}, {2, "2024-02-01 00:00:00"}});
    Dataset target({{"Id", FieldType::Integer}});
    // The condition gives a date without a time, yet it is compared with a date and time column: 1
    // January is before the 15th, 1 February after it.
    MergeDataSet(target, source.get(), nullptr, "Made>2024-01-15", "", "And", "", "Id");
    EXPECT_EQ(ColumnValues(target, "Id"), (QStringList{"2"}));
}

TEST(CheckMapping, TwoKeysInASortedDataset) {
    // Sorted by A, then B, with "p1" and "P1" counting as the same key.
    auto ds = table({{"A", FieldType::String},
                     {"B", FieldType::String},
                     {"R", FieldType::String},
                     {"S", FieldType::Integer}},
                    {{"p1", "x", " r1 ", 1}, {"P1", "y", "r2", 2}, {"p2", "a", "r3", 3}});
    // The searched values are trimmed and compared without case. The result fields come back
    // trimmed and joined by a semicolon, so " r1 " and 1 give "r1;1". "p0" lies before and "p3"
    // after the stored keys.
    const struct {
        QString values;
        bool found;
        QString result;
    } cases[] = {
        {"p1;X", true, "r1;1"}, {" P1 ; y ", true, "r2;2"}, {"p1;z", false, ""},
        {"p0;a", false, ""},    {"p2;a", true, "r3;3"},     {"p3;a", false, ""},
    };
    for (const auto& c : cases) {
        // A failed lookup must clear the old text, or a caller could take it for an answer.
        QString result = "stale";
        EXPECT_EQ(CheckMapping(*ds, "A;B", c.values, "R;S", result), c.found) << c.values.toStdString();
        EXPECT_EQ(result, c.result);
    }
    QString result;
    // A blank key list quietly finds nothing, whereas a list with a single key raises.
    EXPECT_FALSE(CheckMapping(*ds, " ", "p1;x", "R", result));
    EXPECT_THROW(CheckMapping(*ds, "A", "p1", "R", result), EDatasetError);
}

TEST(CheckPublish, MappedIdOrCollectsTheName) {
    auto ds = table({{"RPUBLISH_COM_CODE", FieldType::String}, {"LPUBLISH_COM_ID", FieldType::String}},
                    {{"P01", "L7"}, {"P02", "L8"}});
    QStringList missing;
    // A code that is found gives its partner id, ignoring case, and leaves the list alone.
    EXPECT_EQ(CheckPublish(*ds, "p02", "Second", &missing), "L8");
    EXPECT_EQ(CheckPublish(*ds, "P09", "New Press", &missing), "");
    // The code differs but the name is already listed apart from its case, so it is not added
    // twice. Blank names are not collected, and a null list is allowed.
    EXPECT_EQ(CheckPublish(*ds, "P10", "new press", &missing), "");
    EXPECT_EQ(CheckPublish(*ds, "P11", "  ", &missing), "");
    EXPECT_EQ(CheckPublish(*ds, "P12", "Other", nullptr), "");
    EXPECT_EQ(missing, QStringList{"New Press"});
}

TEST(Rounding, FixedDecimalsHalvesAwayFromZero) {
    // The text is right-aligned to 12 characters and grows when the number needs more, as
    // 1234567890.50 does with 13. Zero or negative decimals give an empty text. A negative value
    // that rounds to zero loses its sign.
    const struct {
        double value;
        int decimals;
        QString text;
    } cases[] = {
        {2.125, 2, "        2.13"},
        {2.5, 0, ""},
        {2.5, -1, ""},
        {-2.125, 2, "       -2.13"},
        {0.999, 2, "        1.00"},
        {1e-5, 2, "        0.00"},
        {-0.001, 2, "        0.00"},
        {12.5, 3, "      12.500"},
        {1234567890.5, 2, "1234567890.50"},
        {0.05, 1, "         0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundPoint(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
    EXPECT_DOUBLE_EQ(RoundPointEx(2.125, 2), 2.13);
    // Where RoundPoint gives an empty text for no decimals, the numeric form gives 0, not 8.
    EXPECT_DOUBLE_EQ(RoundPointEx(7.7, 0), 0);
}

// Values that are halves or whole cents in decimal but not in binary.
TEST(Rounding, TheDecimalFormIsRoundedNotTheBinaryOne) {
    // 1.005 is stored as about 1.00499999999999989, so rounding the stored value would give 1.00
    // instead of 1.01. The sign must not change the outcome, hence the negative twins.
    const struct {
        double value;
        QString text;
    } cases[] = {
        {38.805, "       38.81"}, {59.7 * 0.65, "       38.81"}, {1.005, "        1.01"},
        {2.675, "        2.68"},  {8.345, "        8.35"},       {-38.805, "      -38.81"},
        {-1.005, "       -1.01"}, {271.635, "      271.64"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundPoint(c.value, 2), c.text) << c.value;
    EXPECT_DOUBLE_EQ(RoundPointEx(2.675, 2), 2.68);
    EXPECT_EQ(RoundEx(0.7 * 45), 32); // 31.499999999999996 in binary
    // 0.29 * 100 is 28.999999999999996 in binary, so cutting that product would give 0.28.
    EXPECT_EQ(GetPoint(0.29), "0.29");
    EXPECT_EQ(GetPoint(1.13), "1.13");
    EXPECT_EQ(GetPoint(-1.13), "-1.13");
}

TEST(Rounding, IntegerAndTwoDecimalForms) {
    // RoundEx behaves like adding 0.5 and cutting toward zero: 2.5 gives 3, but -2.7 becomes -2.2
    // and then -2. RoundExx goes up to the next whole number, so 2.0001 gives 3 and -2.7 gives -2.
    const struct {
        double value;
        qint64 roundEx, roundExx;
    } cases[] = {{2.5, 3, 3},    {2.49, 2, 3},   {2.0, 2, 2}, {2.0001, 2, 3},
                 {-2.7, -2, -2}, {-2.5, -2, -2}, {0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundEx(c.value), c.roundEx) << c.value;
        EXPECT_EQ(RoundExx(c.value), c.roundExx) << c.value;
    }
    // GetPoint cuts after two decimals instead of rounding: 12.345 gives 12.34.
    const struct {
        double value;
        QString text;
    } points[] = {{3.5, "3.50"}, {3.0, "3.00"}, {12.345, "12.34"}, {-0.5, "-0.50"}};
    for (const auto& p : points)
        EXPECT_EQ(GetPoint(p.value), p.text) << p.value;
}
