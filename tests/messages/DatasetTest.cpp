/*
 * Checks a table of typed rows with a cursor, covering conversion of cells, the edit and post
 * cycle, old values, deletion, sorting, searching, filtering, change events and revision numbers.
 * A test builds its own Dataset, fills it with LoadRecord, which makes the loaded values the row's
 * old values, and then works on the current row through the Field that FieldByName returns. Writes
 * need Edit or Append first; they reach the row at Post, at a cursor move or when a filter is set,
 * and Cancel drops them. ColumnValues turns a column of the visible rows into strings, so one
 * comparison checks both content and row order.
 */
#include "Dataset.h"

#include "ConvertError.h"
#include "TestData.h"

#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tessaro;
using tessaro::test::ColumnValues;

namespace {

// The rows stand in load order 3, 1, 2, 4, so that a row number and an ID are not mistaken for
// each other: row 1 holds ID 3. Two names differ in case alone, and one price (1.0) lies below the
// limit of 5 that the filter tests use. Many expected values below depend on this order.
std::unique_ptr<Dataset> books() {
    auto ds = std::make_unique<Dataset>(std::vector<FieldDef>{
        {"ID", FieldType::Integer}, {"Name", FieldType::String, 50}, {"Price", FieldType::Float}});
    ds->LoadRecord({3, "beta", 12.5});
    ds->LoadRecord({1, "Alpha", 8.0});
    ds->LoadRecord({2, "alpha", 30.25});
    ds->LoadRecord({4, "Gamma", 1.0});
    return ds;
}

} // namespace

TEST(DatasetLayout, FieldsAreFoundWithoutRegardToCase) {
    auto ds = books();
    // Index counts from 0, so the second column gives 1.
    EXPECT_EQ(ds->FieldByName("name").Index(), 1);
    // The lookup also ignores blanks around the name, and FieldName returns the spelling of the
    // layout, not that of the request.
    EXPECT_EQ(ds->FieldByName(" PRICE ").FieldName(), "Price");
    // FindField reports an unknown name with a null pointer, while FieldByName throws for it.
    EXPECT_EQ(ds->FindField("missing"), nullptr);
    EXPECT_THROW(ds->FieldByName("missing"), EDatasetError);
    EXPECT_THROW(ds->AddField("id", FieldType::Integer), EDatasetError);
}

TEST(DatasetLayout, EmptyLayoutAndAddedColumns) {
    Dataset ds({{"A", FieldType::String}, {"B", FieldType::Date}});
    EXPECT_TRUE(ds.IsEmpty());
    // Without rows Eof is set at once, which keeps a loop over the rows from running, and RecNo is
    // 0 because row numbers start at 1. A field can still be read and is null.
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.FieldByName("A").IsNull());
    ds.LoadRecord({"x", "2024-02-29"});
    // The column arrives after a row was loaded, so that row has to gain a null cell for it.
    ds.AddField("IsSelect", FieldType::Boolean);
    EXPECT_TRUE(ds.FieldByName("IsSelect").IsNull());
    // The clone takes over the columns, including the one added later, but none of the rows.
    auto copy = ds.CloneLayout();
    EXPECT_EQ(copy->FieldNames(), (QStringList{"A", "B", "IsSelect"}));
    EXPECT_EQ(copy->RecordCount(), 0);
}

// A stored value with the results expected from the typed reads. The numbers of the two date rows
// and the asInteger of the LargeInt row are not compared, so their zeros say nothing about those
// reads.
struct ConversionCase {
    FieldType type;
    QVariant stored;
    QString asString;
    int asInteger;
    double asFloat;
    bool asBoolean;
};

TEST(DatasetField, TypedReadsOfStoredValues) {
    // Loading converts to the column type: the text " 7 " becomes 7, and a Date column drops the
    // time of day. AsInteger rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. A
    // whole float prints without a decimal part, booleans print as True or False, and an empty
    // text reads as 0 and false.
    const ConversionCase cases[] = {
        {FieldType::Integer, "42", "42", 42, 42.0, true},
        {FieldType::Integer, " 7 ", "7", 7, 7.0, true},
        {FieldType::SmallInt, 0, "0", 0, 0.0, false},
        {FieldType::LargeInt, "9000000000", "9000000000", 0, 9e9, true},
        {FieldType::Float, 2.5, "2.5", 3, 2.5, true},
        {FieldType::Float, 3.0, "3", 3, 3.0, true},
        {FieldType::Currency, "-2.5", "-2.5", -3, -2.5, true},
        {FieldType::Boolean, "true", "True", 1, 1.0, true},
        {FieldType::Boolean, 0, "False", 0, 0.0, false},
        {FieldType::String, "12", "12", 12, 12.0, true},
        {FieldType::String, "", "", 0, 0.0, false},
        {FieldType::Date, "2024-02-29 13:14:15", "2024-02-29", 0, 0, false},
        {FieldType::DateTime, "2024-02-29 13:14:15", "2024-02-29 13:14:15", 0, 0, false},
    };
    for (const auto& c : cases) {
        Dataset ds({{"F", c.type}});
        ds.LoadRecord({c.stored});
        const Field& f = ds.FieldByName("F");
        SCOPED_TRACE(c.asString.toStdString());
        EXPECT_EQ(f.AsString(), c.asString);
        // Date and DateTime cells are compared as text alone.
        if (IsNumericType(c.type) || c.type == FieldType::Boolean || c.type == FieldType::String) {
            // 9000000000 is above 2147483647, the largest 32-bit int, so the case is checked as a
            // double, which holds it exactly.
            if (c.type != FieldType::LargeInt) {
                EXPECT_EQ(f.AsInteger(), c.asInteger);
            }
            EXPECT_DOUBLE_EQ(f.AsFloat(), c.asFloat);
            EXPECT_EQ(f.AsBoolean(), c.asBoolean);
        }
    }
}

TEST(DatasetField, DatesNullsAndFailures) {
    Dataset ds({{"D", FieldType::DateTime}, {"N", FieldType::Integer}, {"S", FieldType::String}});
    // An invalid QVariant loads as null. Null reads give a zero date, 0 or an empty text without
    // an exception, whereas the text "abc" cannot be converted and throws.
    ds.LoadRecord({QVariant(), QVariant(), "abc"});
    EXPECT_TRUE(ds.FieldByName("D").IsNull());
    EXPECT_TRUE(ds.FieldByName("D").AsDateTime().isZero());
    EXPECT_EQ(ds.FieldByName("N").AsInteger(), 0);
    EXPECT_EQ(ds.FieldByName("N").AsString(), "");
    EXPECT_THROW(ds.FieldByName("S").AsInteger(), EConvertError);
    EXPECT_THROW(ds.FieldByName("S").AsDateTime(), EConvertError);

    ds.Edit();
    ds.FieldByName("D").SetAsDateTime(TDateTime(QDate(2023, 5, 6), QTime(7, 8, 9)));
    // An empty text written to an integer column makes the cell null rather than 0, as the check
    // after Post shows.
    ds.FieldByName("N").SetAsString("");
    // A rejected write throws but leaves both the edit and the pending value alone: Post still
    // works and N stays null. The second value is an integer too, but 5000000000 does not fit the
    // 32-bit range of the column.
    EXPECT_THROW(ds.FieldByName("N").SetAsString("x1"), EConvertError);
    EXPECT_THROW(ds.FieldByName("N").SetValue(5000000000LL), EConvertError);
    ds.Post();
    EXPECT_EQ(ds.FieldByName("D").AsDateTime(), TDateTime(QDate(2023, 5, 6), QTime(7, 8, 9)));
    EXPECT_TRUE(ds.FieldByName("N").IsNull());
    ds.Edit();
    // A default TDateTime stores null, so a date can be removed through the typed setter as well.
    ds.FieldByName("D").SetAsDateTime(TDateTime());
    ds.Post();
    EXPECT_TRUE(ds.FieldByName("D").IsNull());
}

TEST(DatasetEditing, WritingNeedsEditOrInsert) {
    auto ds = books();
    // Loading leaves the dataset browsing, so a write without Edit or Append has to throw instead
    // of changing the row silently.
    EXPECT_THROW(ds->FieldByName("Name").SetAsString("x"), EDatasetError);
}

TEST(DatasetEditing, OldValuesKeepTheValueAsRead) {
    auto ds = books();
    ds->First();
    ds->Edit();
    ds->FieldByName("Name").SetAsString("changed");
    EXPECT_EQ(ds->FieldByName("Name").AsString(), "changed");
    EXPECT_EQ(ds->FieldByName("Name").OldValue().toString(), "beta");
    ds->Post();
    // The second round shows that Post does not move the old value: the name goes from "beta" to
    // "changed" to "again", and OldValue still gives "beta", the text as loaded.
    ds->Edit();
    ds->FieldByName("Name").SetAsString("again");
    ds->Post();
    EXPECT_EQ(ds->FieldByName("Name").AsString(), "again");
    EXPECT_EQ(ds->FieldByName("Name").OldValue().toString(), "beta");

    // An appended row was not loaded, so it has no old values, and OldValue returns an invalid
    // QVariant even after Post.
    ds->Append();
    ds->FieldByName("ID").SetAsInteger(9);
    ds->Post();
    EXPECT_EQ(ds->RecNo(), 5);
    EXPECT_FALSE(ds->FieldByName("ID").OldValue().isValid());
}

TEST(DatasetEditing, OldValuesSurviveANewColumnAndACancelledEdit) {
    auto ds = books();
    ds->First();
    ds->Edit();
    ds->FieldByName("Name").SetAsString("dropped");
    // The cancelled edit must not leave "dropped" behind as an old value, nor disturb the old
    // value that the later, posted edit relies on.
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("Name").OldValue().toString(), "beta");
    // The column is added between load and edit. Old values must stay matched to their columns,
    // and the new column has no old value to offer.
    ds->AddField("Extra", FieldType::String);
    ds->Edit();
    ds->FieldByName("Extra").SetAsString("x");
    ds->FieldByName("Name").SetAsString("changed");
    ds->Post();
    EXPECT_FALSE(ds->FieldByName("Extra").OldValue().isValid());
    EXPECT_EQ(ds->FieldByName("Name").OldValue().toString(), "beta");
    // The second row was not edited. Its old value equals its current one, and the new column has
    // no old value here either.
    ds->Next();
    EXPECT_FALSE(ds->FieldByName("Extra").OldValue().isValid());
    EXPECT_EQ(ds->FieldByName("Name").OldValue().toString(), ds->FieldByName("Name").AsString());
}

TEST(DatasetEditing, CancelDropsPendingChanges) {
    auto ds = books();
    ds->First();
    ds->Edit();
    ds->FieldByName("Name").SetAsString("changed");
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("Name").AsString(), "beta");
    // Cancelling an append removes the new row, so the count is back at 4, and returns the cursor
    // to the row it stood on before, ID 3.
    ds->Append();
    ds->FieldByName("ID").SetAsInteger(9);
    ds->Cancel();
    EXPECT_EQ(ds->RecordCount(), 4);
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 3);
}

TEST(DatasetEditing, MovingPostsAPendingEdit) {
    auto ds = books();
    ds->First();
    ds->Edit();
    ds->FieldByName("Price").SetAsFloat(99);
    // Moving the cursor posts the pending edit first, so the price of 99 is found again on the way
    // back and the state is Browse.
    ds->Next();
    EXPECT_EQ(ds->State(), DatasetState::Browse);
    ds->First();
    EXPECT_DOUBLE_EQ(ds->FieldByName("Price").AsFloat(), 99);
}

TEST(DatasetEditing, EditOnEmptyDatasetAppends) {
    Dataset ds({{"A", FieldType::String}});
    // There is no row to edit, so Edit starts an insert, and Post then stores the first row.
    ds.Edit();
    EXPECT_EQ(ds.State(), DatasetState::Insert);
    ds.FieldByName("A").SetAsString("x");
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(DatasetEditing, AutoIncrementContinuesAfterLoadedValues) {
    Dataset ds({{"N", FieldType::AutoInc}, {"A", FieldType::String}});
    // A loaded value moves the counter, so the appended rows, which pass null for N, get 8 and 9
    // after the 7.
    ds.LoadRecord({7, "a"});
    ds.AppendRecord({QVariant(), "b"});
    ds.AppendRecord({QVariant(), "c"});
    EXPECT_EQ(ColumnValues(ds, "N"), (QStringList{"7", "8", "9"}));
}

TEST(DatasetCursor, WalkFlags) {
    auto ds = books();
    ds->First();
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->RecNo(), 1);
    ds->Last();
    EXPECT_EQ(ds->RecNo(), 4);
    // Next on the last row sets Eof without leaving the row.
    ds->Next();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 4); // stays on the last row
    // MoveBy returns the signed number of rows really moved: from row 4 it can go back three rows
    // to row 1, hence -3 instead of -10.
    EXPECT_EQ(ds->MoveBy(-10), -3);
    EXPECT_TRUE(ds->Bof());
    ds->SetRecNo(3);
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 2);
    // Row numbers run from 1 to the row count, here 4, and a number outside this range throws.
    EXPECT_THROW(ds->SetRecNo(5), EDatasetError);
}

TEST(DatasetDelete, NextRowBecomesCurrent) {
    auto ds = books();
    // Row 2 is ID 1. After the deletion the following row, ID 2, moves up into row 2 and becomes
    // current, and Eof stays unset because a row followed.
    ds->SetRecNo(2);
    ds->Delete();
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 2);
    EXPECT_FALSE(ds->Eof());
}

TEST(DatasetDelete, LastRowLeavesEofSet) {
    auto ds = books();
    ds->Last();
    // No row follows the deleted one, so the cursor falls back to the new last row, ID 2, and Eof
    // is set. The loop below ends through this flag, after its third deletion.
    ds->Delete();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 2);
    ds->First();
    while (!ds->Eof())
        ds->Delete();
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_THROW(ds->Delete(), EDatasetError);
}

TEST(DatasetDelete, DeleteInLoopByRule) {
    auto ds = books();
    ds->First();
    while (!ds->Eof()) {
        // Delete already makes the next row current, so Next belongs in the other branch alone.
        // "Alpha" and "alpha" stand next to each other, and a Next after the first deletion would
        // skip the second.
        if (ds->FieldByName("Name").AsString().compare("alpha", Qt::CaseInsensitive) == 0)
            ds->Delete();
        else
            ds->Next();
    }
    EXPECT_EQ(ColumnValues(*ds, "Name"), (QStringList{"beta", "Gamma"}));
    // The predicate reads the row under test through the dataset it is given. ID 4 alone is above
    // 3, and the result is the number of rows deleted.
    EXPECT_EQ(ds->DeleteWhere([](const Dataset& d) { return d.FieldByName("ID").AsInteger() > 3; }), 1);
    EXPECT_EQ(ColumnValues(*ds, "Name"), (QStringList{"beta"}));
}

TEST(DatasetOldValues, AcceptedRowsTakeTheirCurrentValuesAsOldOnes) {
    Dataset ds({{"ID", FieldType::Integer}, {"Qty", FieldType::Integer}});
    ds.LoadRecord({1, 4});
    ds.LoadRecord({2, 3});
    // After the loop the quantities are 14 and 13, while the old values are still 4 and 3.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        ds.FieldByName("Qty").SetAsInteger(ds.FieldByName("Qty").AsInteger() + 10);
        ds.Post();
    }
    ds.First();
    // Accepting makes the current quantity of the matching row, 14, its old value and returns the
    // number of rows accepted. The cursor stays on its row, and the row that did not match keeps
    // its old 3.
    EXPECT_EQ(ds.AcceptValuesWhere([](const Dataset& d) { return d.FieldByName("ID").AsInteger() == 1; }), 1);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(ds.FieldByName("Qty").OldValue().toInt(), 14);
    ds.Next();
    EXPECT_EQ(ds.FieldByName("Qty").OldValue().toInt(), 3);
}

TEST(DatasetSort, TextIgnoresCaseAndNumbersCompareNumerically) {
    Dataset ds({{"Name", FieldType::String}, {"Qty", FieldType::Integer}});
    const QVariantList rows[] = {{"b", 10}, {"B", 9}, {"a", 100}, {QVariant(), 5}, {"A", 20}};
    for (const auto& r : rows)
        ds.LoadRecord(r);
    // Keys are separated by semicolons, and the later one breaks ties of the earlier one. "A" and
    // "a" tie, so 20 comes before 100, and likewise 9 before 10; compared as text both pairs would
    // be reversed. The null name sorts first, and the cursor goes to row 1.
    ds.Sort("name;QTY");
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ColumnValues(ds, "Name"), (QStringList{"", "A", "a", "B", "b"}));
    EXPECT_EQ(ColumnValues(ds, "Qty"), (QStringList{"5", "20", "100", "9", "10"}));
    ds.Sort("Qty DESC");
    EXPECT_EQ(ColumnValues(ds, "Qty"), (QStringList{"100", "20", "10", "9", "5"}));
    EXPECT_THROW(ds.Sort("Nope"), EDatasetError);
}

TEST(DatasetSort, SortIsStableAndKeepsOldValues) {
    auto ds = books();
    ds->First();
    ds->Edit();
    // ID 3 now costs 1.0, the same as ID 4. A stable sort keeps 3 before 4, since it stood there
    // before; 8.0 and 30.25 follow. The old price of 12.5 has to travel with its row.
    ds->FieldByName("Price").SetAsFloat(1.0);
    ds->Post();
    ds->Sort("Price");
    EXPECT_EQ(ColumnValues(*ds, "ID"), (QStringList{"3", "4", "1", "2"}));
    ds->First();
    EXPECT_DOUBLE_EQ(ds->FieldByName("Price").OldValue().toDouble(), 12.5);
}

TEST(DatasetLocate, ByOneOrMoreFields) {
    auto ds = books();
    struct Case {
        QString fields;
        QVariantList values;
        LocateOptions options;
        int foundId; // 0: not found
    };
    // Default options ignore case and want the whole text, so "ALPHA" finds ID 1 but "gam" finds
    // nothing. With {false, false} case counts, and with {true, true} the start of a text is
    // enough. "alpha" with 2 needs both fields to match and so passes over ID 1. The text "4"
    // matches the integer 4.
    const Case cases[] = {
        {"Name", {"ALPHA"}, {}, 1}, {"Name", {"ALPHA"}, {false, false}, 0}, {"name;id", {"alpha", 2}, {}, 2},
        {"ID", {"4"}, {}, 4},       {"Name", {"gam"}, {true, true}, 4},     {"Name", {"gam"}, {}, 0},
        {"Price", {30.25}, {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields.toStdString());
        // Starting on ID 3 shows what a failed search does to the cursor: it stays there.
        ds->SetRecNo(1);
        EXPECT_EQ(ds->Locate(c.fields, c.values, c.options), c.foundId != 0);
        EXPECT_EQ(ds->FieldByName("ID").AsInteger(), c.foundId != 0 ? c.foundId : 3);
    }
    // The number of values has to match the number of fields, otherwise the search throws.
    EXPECT_THROW(ds->Locate("Name;ID", {"a"}), EDatasetError);
}

TEST(DatasetFilter, WalksOnlyMatchingRowsAndCanBeSwitchedOff) {
    auto ds = books();
    // Setting a predicate hides nothing until SetFiltered switches it on. The price of ID 4, 1.0,
    // then fails the test, so count, column walk and Locate see three rows.
    ds->SetFilter([](const Dataset& d) { return d.FieldByName("Price").AsFloat() > 5; });
    EXPECT_EQ(ds->RecordCount(), 4); // not yet on
    ds->SetFiltered(true);
    EXPECT_EQ(ColumnValues(*ds, "ID"), (QStringList{"3", "1", "2"}));
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_TRUE(ds->Locate("ID", {1}));
    EXPECT_FALSE(ds->Locate("ID", {4}));

    // An edited row that stops matching leaves the view; the next row becomes current.
    ds->SetRecNo(1);
    ds->Edit();
    ds->FieldByName("Price").SetAsFloat(0);
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 1);

    // The new price of 100 passes the filter, so the row is visible and current. The next one
    // costs 1.0 and is stored but hidden, which leaves the visible count at 3: IDs 1, 2 and 5.
    ds->AppendRecord({5, "new", 100.0});
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 5);
    ds->AppendRecord({6, "cheap", 1.0});
    EXPECT_EQ(ds->RecordCount(), 3);

    // With the filter off the hidden rows reappear in their stored order, including ID 3, whose
    // price was edited to 0.
    ds->SetFiltered(false);
    EXPECT_EQ(ColumnValues(*ds, "ID"), (QStringList{"3", "1", "2", "4", "5", "6"}));
}

// The scope puts back the caller's filter, on or off, however it is left.
TEST(DatasetFilter, AScopeRestoresTheCallersFilterOnEveryWayOut) {
    // The caller's filter passes ID 4 alone, while the predicate shown inside the scope passes ID
    // 1 alone, so a filter left in place by mistake changes the visible column.
    const auto cheap = [](const Dataset& d) { return d.FieldByName("Price").AsFloat() <= 5; };
    const auto first = [](const Dataset& d) { return d.FieldByName("ID").AsInteger() == 1; };
    const struct {
        const char* name;
        bool filtered;
        Dataset::FilterPredicate shown; // nothing: every row
        bool raise;
    } cases[] = {
        {"narrowed, filter on", true, first, false}, {"narrowed, filter off", false, first, false},
        {"every row, filter on", true, {}, false},   {"narrowed, then raised", true, first, true},
        {"every row, then raised", true, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = books();
        ds->SetFilter(cheap);
        ds->SetFiltered(c.filtered);
        // Taken before the scope opens: ID 4 with the filter on, all four rows with it off.
        const QStringList before = ColumnValues(*ds, "ID");
        try {
            TFilterScope scope(*ds);
            // Previous tests true when the filter was switched on. A predicate is set in both
            // situations, so its presence alone does not decide this.
            EXPECT_EQ(static_cast<bool>(scope.Previous()), c.filtered);
            scope.Show(c.shown);
            const QStringList shown = c.shown ? QStringList{"1"} : QStringList{"3", "1", "2", "4"};
            EXPECT_EQ(ColumnValues(*ds, "ID"), shown);
            // The exception leaves the block through the scope's destructor, so the checks after
            // the catch also cover restoring during unwinding.
            if (c.raise)
                throw std::runtime_error("step failed");
        } catch (const std::runtime_error&) {
            EXPECT_TRUE(c.raise);
        }
        // Checked after the scope has ended, for the switch as well as for the rows it lets
        // through.
        EXPECT_EQ(ds->Filtered(), c.filtered);
        EXPECT_EQ(ColumnValues(*ds, "ID"), before);
    }

    // Showing every row of an unfiltered dataset leaves it and its cursor alone.
    auto ds = books();
    ds->SetRecNo(3);
    {
        TFilterScope scope(*ds);
        scope.Show({});
        EXPECT_EQ(ds->RecNo(), 3);
    }
    // The destructor must leave the cursor in place too, not just Show.
    EXPECT_EQ(ds->RecNo(), 3);
}

// A filter set while a row is being edited must store the edit in that row, not in whichever row the new
// view puts first, and must not fail when the new view is empty.
TEST(DatasetFilter, SettingAFilterWhileEditingKeepsTheEditInItsRow) {
    auto ds = books();
    // Filtering is on without a predicate, so all rows stay visible and row 3 is ID 2. The later
    // SetFilter takes effect at once.
    ds->SetFiltered(true);
    ds->SetRecNo(3); // ID 2
    ds->Edit();
    ds->FieldByName("Name").SetAsString("edited");
    // Setting the filter posts the open edit before the view is rebuilt. In the new view row 1 is
    // ID 3, so a later post would write "edited" into the wrong row.
    ds->SetFilter([](const Dataset& d) { return d.FieldByName("Price").AsFloat() > 5; });
    EXPECT_EQ(ds->State(), DatasetState::Browse);
    ds->SetFiltered(false);
    EXPECT_EQ(ColumnValues(*ds, "ID"), (QStringList{"3", "1", "2", "4"}));
    EXPECT_EQ(ColumnValues(*ds, "Name"), (QStringList{"beta", "Alpha", "edited", "Gamma"}));

    ds->SetFiltered(true);
    ds->SetRecNo(1);
    ds->Edit();
    ds->FieldByName("Name").SetAsString("kept");
    // This predicate rejects every row, so after the call there is no current row left to take the
    // edit. The name "kept" must have been stored before that.
    ds->SetFilter([](const Dataset&) { return false; });
    EXPECT_EQ(ds->RecordCount(), 0);
    ds->SetFiltered(false);
    EXPECT_EQ(ColumnValues(*ds, "Name"), (QStringList{"kept", "Alpha", "edited", "Gamma"}));
}

TEST(DatasetViews, NotificationsAndDisabledControls) {
    auto ds = books();
    std::vector<DatasetEvent> events;
    // The returned id is what RemoveListener needs later. The lambda writes to the local vector by
    // reference.
    const int id = ds->AddListener([&](DatasetEvent e, int) { events.push_back(e); });
    // The move reports Scrolled and Post reports RecordChanged. Edit and the write to the field
    // report nothing, so two events are expected from four calls.
    ds->SetRecNo(2);
    ds->Edit();
    ds->FieldByName("Name").SetAsString("x");
    ds->Post();
    EXPECT_EQ(events, (std::vector<DatasetEvent>{DatasetEvent::Scrolled, DatasetEvent::RecordChanged}));

    events.clear();
    // Disabling nests: the first EnableControls still leaves the dataset silent. The second one
    // sends a single DataChanged in place of separate events for the sort and the deletion.
    ds->DisableControls();
    ds->DisableControls();
    EXPECT_TRUE(ds->ControlsDisabled());
    ds->Sort("Name");
    ds->Delete();
    ds->EnableControls();
    EXPECT_TRUE(events.empty());
    ds->EnableControls();
    EXPECT_EQ(events, std::vector<DatasetEvent>{DatasetEvent::DataChanged});

    events.clear();
    ds->RemoveListener(id);
    ds->Last();
    EXPECT_TRUE(events.empty());
}

TEST(DatasetStorage, NullEmptyAndNullTextStayApart) {
    // A way of writing the field and what must be read back. textIsNull tells a null QString from
    // an empty one, a difference that the equality of QString does not show.
    struct Case {
        const char* name;
        std::function<void(Field&)> write;
        bool isNull;
        bool valueValid;
        bool textIsNull;
    };
    // Clear alone makes the field null. A null QString written as text is a valid value, yet it
    // has to come back as a null QString and not as an empty one.
    const Case cases[] = {
        {"cleared", [](Field& f) { f.Clear(); }, true, false, true},
        {"empty text", [](Field& f) { f.SetAsString(""); }, false, true, false},
        {"null text", [](Field& f) { f.SetAsString(QString()); }, false, true, true},
        {"blank value", [](Field& f) { f.SetValue(QString("")); }, false, true, false},
        {"text", [](Field& f) { f.SetAsString("x"); }, false, true, false},
    };
    Dataset ds({{"Name", FieldType::String}});
    for (const Case& c : cases) {
        ds.Append();
        // The cell already holds a text, so the write under test has to replace something.
        ds.FieldByName("Name").SetAsString("before");
        c.write(ds.FieldByName("Name"));
        ds.Post();
    }
    // Written again in place, each row must keep its kind too.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        // RecNo starts at 1 and the array at 0. The rows were appended in the order of the cases.
        cases[ds.RecNo() - 1].write(ds.FieldByName("Name"));
        ds.Post();
    }
    int row = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.name);
        const Field& f = ds.FieldByName("Name");
        EXPECT_EQ(f.IsNull(), c.isNull);
        EXPECT_EQ(f.Value().isValid(), c.valueValid);
        EXPECT_EQ(f.AsString().isNull(), c.textIsNull);
        // ValueAt takes a row index that counts from 0, unlike RecNo.
        EXPECT_EQ(ds.ValueAt(row, 0).isValid(), c.valueValid);
    }
    // An empty text starts with an empty text; a null one does not.
    EXPECT_TRUE(ds.Locate("Name", {""}, {true, true}));
    // Row 1 was cleared and is passed over; row 2 holds the empty text. The cursor was at the end
    // after the loop, so the search also covers rows before it.
    EXPECT_EQ(ds.RecNo(), 2);
}

TEST(DatasetStorage, RowsSharingARepeatedTextChangeAlone) {
    Dataset ds({{"City", FieldType::String}, {"N", FieldType::Integer}});
    for (int i = 0; i < 4; ++i)
        ds.LoadRecord({"北京", i});
    // Four rows hold the same text. Changing the one with N = 1 must leave the other three alone.
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName("City").SetAsString("上海");
    ds.Post();
    // The order by N is now 3, 2, 1, 0, so the changed row stands third, and the appended one
    // follows as the fifth.
    ds.Sort("N DESC");
    ds.Append();
    ds.FieldByName("City").SetAsString("北京");
    ds.Post();
    EXPECT_EQ(ColumnValues(ds, "City"), (QStringList{"北京", "北京", "上海", "北京", "北京"}));
    ds.SetRecNo(3);
    EXPECT_EQ(ds.FieldByName("City").OldValue().toString(), "北京");
}

// Overwritten and deleted texts leave unused characters behind until the column is compacted; the
// compaction must keep every remaining row's text, shared or not, in whatever order the rows stand.
TEST(DatasetStorage, TextsSurviveManyEditsDeletesAndSorts) {
    Dataset ds({{"Key", FieldType::Integer}, {"Text", FieldType::Memo}});
    // Keys with (key / 2) % 3 == 0, such as 0, 1, 6 and 7, share one text in all rounds. The
    // others get their own text per round, with a tail of key % 17 characters: key 2 in round 1
    // gives "2-1-" and two characters. Halving the key first puts even and odd keys in both
    // groups, so both survive the deletion of the odd ones.
    const auto textOf = [](int key, int round) {
        return (key / 2) % 3 == 0
                   ? QStringLiteral("共用")
                   : QStringLiteral("%1-%2-%3").arg(key).arg(round).arg(QString(key % 17, u'字'));
    };
    constexpr int kRows = 3000;
    for (int key = 0; key < kRows; ++key)
        ds.LoadRecord({key, textOf(key, 0)});
    // The descending sort makes the row order differ from the order in which the texts were
    // stored.
    ds.Sort("Key DESC");
    for (int round = 1; round <= 3; ++round)
        for (ds.First(); !ds.Eof(); ds.Next()) {
            ds.Edit();
            ds.FieldByName("Text").SetAsString(textOf(ds.FieldByName("Key").AsInteger(), round));
            ds.Post();
        }
    EXPECT_EQ(ds.DeleteWhere([](const Dataset& d) { return d.FieldByName("Key").AsInteger() % 2 == 1; }),
              kRows / 2);
    // The highest keys come first, so this removes the even keys from 2998 down to 2800 and leaves
    // 1400 rows.
    for (int i = 0; i < 100; ++i) {
        ds.First();
        ds.Delete();
    }
    ds.Sort("Key");
    ASSERT_EQ(ds.RecordCount(), kRows / 2 - 100);
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const int key = ds.FieldByName("Key").AsInteger();
        // The current text is that of the last round, the old one that of the load, so both sets
        // of texts must survive. ASSERT stops at the first bad row instead of reporting up to 1400
        // of them.
        ASSERT_EQ(ds.FieldByName("Text").AsString(), textOf(key, 3)) << key;
        ASSERT_EQ(ds.FieldByName("Text").OldValue().toString(), textOf(key, 0)) << key;
    }
    // The emptied dataset has to accept new texts again.
    ds.EmptyDataSet();
    ds.AppendRecord({1, "again"});
    EXPECT_EQ(ColumnValues(ds, "Text"), QStringList{"again"});
}

TEST(DatasetStorage, TypedCellsReadBackAsWritten) {
    Dataset ds({{"B", FieldType::Boolean},
                {"S", FieldType::SmallInt},
                {"L", FieldType::LargeInt},
                {"C", FieldType::Currency},
                {"D", FieldType::Date},
                {"T", FieldType::DateTime},
                {"A", FieldType::AutoInc}});
    // The milliseconds are there to show that the stored value keeps them although AsString leaves
    // them out.
    const QDateTime moment(QDate(1996, 2, 29), QTime(23, 59, 58, 123), QTimeZone::utc());
    // Values at the edge of their types: -32768 is the lowest 16-bit integer, and 9007199254740993
    // is 2^53 + 1, which a double cannot hold, so a detour through floating point would come back
    // as 9007199254740992.
    ds.LoadRecord({true, -32768, Q_INT64_C(9007199254740993), 0.1, QDate(1, 1, 1), moment, 41});
    // LoadRecord keeps a null in the AutoInc column, as the loop over the columns checks; it does
    // not draw a number.
    ds.LoadRecord({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    ds.First();
    EXPECT_EQ(ds.FieldByName("B").Value(), QVariant(true));
    EXPECT_EQ(ds.FieldByName("S").Value(), QVariant(-32768));
    EXPECT_EQ(ds.FieldByName("L").Value(), QVariant(Q_INT64_C(9007199254740993)));
    EXPECT_EQ(ds.FieldByName("C").Value(), QVariant(0.1));
    EXPECT_EQ(ds.FieldByName("D").Value(), QVariant(QDate(1, 1, 1)));
    EXPECT_EQ(ds.FieldByName("T").Value().toDateTime(), moment);
    EXPECT_EQ(ds.FieldByName("T").AsString(), "1996-02-29 23:59:58");
    EXPECT_EQ(ds.FieldByName("T").OldValue().toDateTime().time().msec(), 123);
    ds.Next();
    for (int c = 0; c < ds.FieldCount(); ++c)
        EXPECT_TRUE(ds.Fields(c).IsNull()) << ds.Fields(c).FieldName().toStdString();
    // A row posted without any write still gets its AutoInc number: 42, following the loaded 41.
    // The null row in between used up none.
    ds.Append();
    ds.Post();
    EXPECT_EQ(ds.FieldByName("A").AsInteger(), 42);
    EXPECT_TRUE(ds.Locate("T", {moment}));
    EXPECT_EQ(ds.RecNo(), 1);
    // Descending order puts the nulls last, so the row with the date comes first and is current
    // after the sort.
    ds.Sort("T DESC");
    EXPECT_EQ(ds.FieldByName("A").AsInteger(), 41);
}

namespace tessaro {
namespace {

TEST(DatasetRevision, EveryChangeOfTheRowsGivesANewOneAndTheCursorNone) {
    Dataset data({{"k", FieldType::String}, {"v", FieldType::Integer}});
    Dataset other({{"k", FieldType::String}});
    EXPECT_NE(data.Revision(), other.Revision()); // unique among datasets
    // The cases run in order on one dataset and build on each other: "post" finishes the edit
    // opened by the case before it, and "delete" removes the one row that the filter still shows.
    // Reordering them changes what they test.
    const struct {
        const char* change;
        std::function<void()> run;
        bool changes;
    } cases[] = {
        {"load",
         [&] {
             data.LoadRecord({"b", 2});
         },
         true},
        {"append",
         [&] {
             data.AppendRecord({"a", 1});
         },
         true},
        {"cursor", [&] { data.First(), data.Next(), data.SetRecNo(1); }, false},
        {"edit without post", [&] { data.Edit(), data.FieldByName("k").SetAsString("z"); }, false},
        {"post", [&] { data.Post(); }, true},
        {"sort", [&] { data.Sort("k"); }, true},
        {"filter",
         [&] {
             data.SetFilter([](const Dataset& d) { return d.FieldByName("v").AsInteger() > 1; }),
                 data.SetFiltered(true);
         },
         true},
        {"delete", [&] { data.First(), data.Delete(); }, true},
        {"column", [&] { data.AddField("w", FieldType::String); }, true},
        {"empty", [&] { data.EmptyDataSet(); }, true},
    };
    for (const auto& c : cases) {
        const quint64 before = data.Revision();
        c.run();
        EXPECT_EQ(data.Revision() != before, c.changes) << c.change;
    }
}

} // namespace
} // namespace tessaro
