/*
 * Checks the shared data access layer at two levels. The first tests need no database: they run
 * the id list builders over in-memory rows, compare rendered SQL and its parameters with expected
 * text, and build platform addresses from two global strings. The AccessBaseDB tests then send the
 * same kinds of filters and assignments through TAccessBase to a real local schema and read the
 * rows back. Throughout, values travel as bound parameters while column names go into the SQL
 * text, which is why names are checked and values are not.
 */
#include "LocalDBFixture.h"
#include "base/AccessBaseUtils.h"
#include "database/SqlDialect.h"
#include "platform/uClientComUtils.h"
#include "platform/uURLUtils.h"

#include <QRegularExpression>
#include <functional>

namespace tessaro::test {
namespace {

// In-memory grid rows of (IsSelect, ID).
std::unique_ptr<Dataset> grid(const QList<std::pair<bool, QString>>& rows) {
    auto data = std::make_unique<Dataset>(
        std::vector<FieldDef>{{"IsSelect", FieldType::Boolean}, {"ID", FieldType::String, 20}});
    for (const auto& [selected, id] : rows)
        data->AppendRecord({selected, id});
    return data;
}

// One run of a list builder: the grid it walks, the builder wrapped to a common signature, the
// text it must return and where it must leave the cursor.
struct ListCase {
    const char* name;
    QList<std::pair<bool, QString>> rows;
    std::function<QString(const TAccessBase&, Dataset&)> build;
    QString expected;
    int recNoAfter; // -1: after the last row
};

// GetSelectID joins the raw ids, GetSelectIDStr quotes them untrimmed, and GetIDStr ignores the
// selection, trims and quotes. So ' x ' keeps its blanks in the first two and becomes 'x' in the
// third, and O'Neil gets its quote doubled in both quoted forms.
TEST(AccessBaseLists, BuildersQuoteTrimAndPlaceTheCursorAsTheirCallersExpect) {
    const TAccessBase access;
    const auto selectID = [](const TAccessBase& a, Dataset& d) { return a.GetSelectID(d, "IsSelect", "ID"); };
    const auto selectIDStr = [](const TAccessBase& a, Dataset& d) {
        return a.GetSelectIDStr(d, "IsSelect", "ID");
    };
    const auto idStr = [](const TAccessBase& a, Dataset& d) { return a.GetIDStr(d, "ID"); };
    const std::vector<ListCase> cases = {
        {"empty GetSelectID", {}, selectID, "", 0},
        {"empty GetSelectIDStr", {}, selectIDStr, "", 0},
        {"empty GetIDStr", {}, idStr, "", 0},
        {"selected ids", {{true, "a"}, {false, "b"}, {true, "c"}}, selectID, "a,c", 1},
        {"selected ids kept as they are", {{true, " x "}, {true, "O'Neil"}}, selectID, " x ,O'Neil", 1},
        {"selected ids quoted",
         {{true, " x "}, {false, "b"}, {true, "O'Neil"}},
         selectIDStr,
         "' x ','O''Neil'",
         1},
        {"nothing selected", {{false, "a"}, {false, "b"}}, selectIDStr, "", 1},
        {"every id trimmed and quoted", {{false, " x "}, {true, "O'Neil"}}, idStr, "'x','O''Neil'", -1},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = grid(c.rows);
        // Starting on the last row shows that a builder finds its own way to the first one. It
        // also makes the expected record number 1 meaningful, since the filled grids have two or
        // three rows.
        data->Last();
        EXPECT_EQ(c.build(access, *data), c.expected);
        // The two selection builders return to the first row, while GetIDStr stays past the end.
        // An empty grid has no row to stand on, so its record number is not compared.
        if (c.recNoAfter < 0) {
            EXPECT_TRUE(data->Eof());
        } else if (!c.rows.isEmpty()) {
            EXPECT_EQ(data->RecNo(), c.recNoAfter);
        }
        EXPECT_FALSE(data->ControlsDisabled());
    }
}

// The unknown field makes the builder throw in the middle of its work. Controls that stayed
// disabled after that would leave a bound grid frozen, so they must be enabled again on the error
// path too.
TEST(AccessBaseLists, AFailingWalkLeavesTheControlsOn) {
    const TAccessBase access;
    auto data = grid({{true, "a"}});
    EXPECT_THROW(access.GetSelectID(*data, "IsSelect", "NoSuchField"), EDatasetError);
    EXPECT_FALSE(data->ControlsDisabled());
    EXPECT_THROW(access.GetIDStr(*data, "NoSuchField"), EDatasetError);
    EXPECT_FALSE(data->ControlsDisabled());
}

TEST(AccessBaseStatements, SqlServerRendersTheRowLimitAndCutsLongIdListsIntoChunks) {
    const auto mssql = makeSqlDialect("mssql");
    // The last argument is the row limit, which this dialect writes as TOP in front of the
    // columns. The table name passes through with its database prefix.
    const auto top = TAccessBase::SelectStatements(*mssql, "ZCD34..KX_BOOK_MAPPING", "*",
                                                   TSqlFilter::Equal("RBOOK_ID", "B1"), 1);
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(top[0].Sql, "SELECT TOP 1 * FROM ZCD34..KX_BOOK_MAPPING WHERE RBOOK_ID = :p1");
    EXPECT_EQ(top[0].Params, TSqlParams{"B1"});

    QStringList ids;
    for (int i = 0; i < 5000; ++i)
        ids << QString::number(i);
    // NullAs binds its replacement value as well as the compared one, so the State term takes two
    // parameters before the first id. That is why the ids start at :p3.
    const TSqlFilter filter =
        TSqlFilter::Equal(TSqlColumn::NullAs("State", 0), 0) && TSqlFilter::In("ITEM_ID", ids);
    const auto chunks = TAccessBase::SelectStatements(*mssql, "T", "*", filter);
    // At most 2,098 ids fit beside the State term, so two statements would hold 4,196 and 5,000
    // ids need a third.
    ASSERT_EQ(chunks.size(), 3); // 2,100 parameters at most, two of them for the State term
    int bound = 0;
    for (const TSqlBatchItem& chunk : chunks) {
        EXPECT_LE(chunk.Params.size(), mssql->maxBoundParameters());
        EXPECT_TRUE(
            chunk.Sql.startsWith("SELECT * FROM T WHERE (COALESCE(State, :p1) = :p2 AND ITEM_ID IN (:p3"));
        // Every chunk is a complete statement: it repeats the State term, numbers its markers from
        // :p1 again and carries exactly as many values as markers.
        EXPECT_EQ(chunk.Sql.count(QRegularExpression(":p\\d+")), chunk.Params.size());
        bound += static_cast<int>(chunk.Params.size()) - 2;
    }
    // Taking the two State values off each chunk leaves the ids. Their sum shows that no id was
    // dropped or sent twice at a chunk border.
    EXPECT_EQ(bound, 5000);

    // An OR cannot be cut: the caller hears of it instead of losing rows.
    EXPECT_THROW(TAccessBase::SelectStatements(*mssql, "T", "*",
                                               TSqlFilter::In("ITEM_ID", ids) || TSqlFilter::Equal("A", 1)),
                 std::length_error);
}

TEST(AccessBaseStatements, MarkersInsideQuotedLiteralsAreNotParameters) {
    // Purview conditions carry quoted company ids, which may hold any character.
    const TSqlFilter filter =
        TSqlFilter::Text("NetClient_ID in ('A?B','O''?')") && TSqlFilter::Equal("State", 0);
    // Both question marks lie inside literals. In 'O''?' the doubled quote does not end the
    // literal, so a scanner that stopped there would take the mark for a parameter and shift the
    // numbering of the State term.
    const auto statements = TAccessBase::SelectStatements(*makeSqlDialect("postgresql"), "T", "*", filter);
    ASSERT_EQ(statements.size(), 1);
    EXPECT_EQ(statements[0].Sql, "SELECT * FROM T WHERE ((NetClient_ID in ('A?B','O''?')) AND State = :p1)");
}

// The address is the host, the page, the login query as it stands and then the encoded values.
// Without a login query the first value is introduced by ? instead of &. Encoding works on UTF-8
// bytes, so 中 becomes %E4%B8%AD, and the separators & and = inside a value become %26 and %3D.
TEST(AccessBaseAddress, QueryValuesArePercentEncodedBehindTheLoginQuery) {
    www = "http://host:8080";
    struct Case {
        const char* login;
        TUrlQuery query;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"?userName=u&password=d",
         {{"fellowType", "2"}},
         "http://host:8080/company.html?userName=u&password=d&fellowType=2"},
        {"?userName=u",
         {{"q", "a&b=c 中;/"}},
         "http://host:8080/company.html?userName=u&q=a%26b%3Dc%20%E4%B8%AD%3B%2F"},
        {"", {{"a", "1"}, {"b", "2"}}, "http://host:8080/company.html?a=1&b=2"},
        {"?userName=u", {}, "http://host:8080/company.html?userName=u"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        wwwLogInUserOrPass = QString::fromUtf8(c.login);
        EXPECT_EQ(PlatformUrl("/company.html", c.query), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(UrlEncoded("a/b c"), "a%2Fb%20c");
    // Both strings are globals that outlive this test, so they are emptied for whatever runs next
    // in the same process.
    wwwLogInUserOrPass = QString();
    www.clear();
}

// A column name cannot be bound as a parameter, so it is checked as soon as a filter or an
// assignment is built, before any SQL exists. One qualifier is accepted, as in c.COMPANY_ID, but
// two dots, blanks, quotes and an empty name are not.
TEST(AccessBaseStatements, NamesThatAreNotPlainColumnsAreRefused) {
    for (const char* name : {"a; DROP TABLE T", "x'", "a b", "a.b.c", ""}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(TSqlFilter::Equal(name, 1), EInvalidSqlName);
        EXPECT_THROW(TSqlAssignments().Set(name, 1), EInvalidSqlName);
    }
    EXPECT_NO_THROW(TSqlFilter::Equal("c.COMPANY_ID", 1));
}

TEST(AccessBaseAbstract, TheEmptyBodiesLeaveEveryOutputUntouched) {
    std::vector<std::unique_ptr<Dataset>> outputs(7);
    // Plain addresses, not owners. Comparing them at the end shows that no call replaced or reset
    // a dataset the caller already held.
    std::vector<Dataset*> before;
    for (auto& out : outputs) {
        out = std::make_unique<Dataset>();
        before.push_back(out.get());
    }
    auto& o = outputs;
    TPXAccessBase px;
    px.GetLoadRationData(o[0], o[1], o[2], o[3], nullptr);
    px.GetLoadRationDataEx(o[0], o[1], o[2], o[3], o[4], o[5], o[6], nullptr);
    TTHAccessBase th;
    th.GetRejectData(o[0], o[1], o[2], o[3], o[4], TTableSearchCondition{});
    TOrderAccessBase order;
    order.GetLoadOrderDataEx(o[0], o[1], o[2], o[3], o[4], o[5]);
    order.GetOrderItemData(o[0], TSqlFilter::NoRow());
    TBaseAccessBase base;
    base.GetBookInfo(o[0], o[1], {}, nullptr);
    for (size_t i = 0; i < outputs.size(); ++i)
        EXPECT_EQ(outputs[i].get(), before[i]) << i;
}

// The generic operations on the local schema.
class AccessBaseDB : public LocalDBFixture {
protected:
    void SetUp() override {
        LocalDBFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // lines below would run on a fixture that was not set up.
        if (IsSkipped())
            return;
        orders = DataTable->GetKX_RECEIVE_ORDER();
        mapping = DataTable->GetT_COMPANY_MAPPING();
    }
    // Headers: id, State (null for none), local partner, platform partner.
    void addOrder(const QString& id, const QVariant& state, const QString& client, const QString& net) const {
        // The names are derived from the ids, as in "local L1" and "net N1", so a test can tell
        // from a name alone which side it was copied from.
        access.InsertData(
            orders,
            {"ORDER_ID", "State", "CLIENT_ID", "CLIENT_NAME", "NetClient_ID", "NetClient_Name", "IsClient"},
            {id, state, client, "local " + client, net, "net " + net, 0});
    }
    // Starts from a null pointer, so the rows can only come from this read. The default filter is
    // empty and reads the whole table.
    std::unique_ptr<Dataset> read(const QString& table, const TSqlFilter& filter = {}) const {
        std::unique_ptr<Dataset> data;
        access.GetData(data, table, filter);
        return data;
    }

    TAccessBase access;
    QString orders;
    QString mapping;
};

TEST_F(AccessBaseDB, GetDataReadsEveryRowOrTheFilteredOnes) {
    addOrder("O1", 0, "L1", "N1");
    addOrder("O2", 1, "L1", "N1");
    addOrder("O3", QVariant(), "L2", "N2");
    EXPECT_EQ(read(orders)->RecordCount(), 3);
    auto some = read(orders, TSqlFilter::Equal("CLIENT_ID", "L1") && TSqlFilter::NotEqual("ORDER_ID", "O2"));
    ASSERT_EQ(some->RecordCount(), 1);
    EXPECT_EQ(some->FieldByName("ORDER_ID").AsString(), "O1");
    EXPECT_EQ(read(orders, TSqlFilter::In("ORDER_ID", QStringList{"O2", "O3"}))->RecordCount(), 2);
    EXPECT_EQ(read(orders, TSqlFilter::Equal("ORDER_ID", "O9") || TSqlFilter::Equal("CLIENT_ID", "L2"))
                  ->RecordCount(),
              1);
    // Only O3 has a null State. In SQL a comparison with = NULL matches nothing, so finding it
    // shows that a null value is turned into a null test.
    EXPECT_EQ(read(orders, TSqlFilter::Equal("State", QVariant()))->RecordCount(), 1);
}

// Pasted into the statement, this value would close its literal and add a condition that is true
// for every row. The read would then find two rows and the delete would leave none. Bound as a
// parameter, it matches just the row that holds this text.
TEST_F(AccessBaseDB, ValuesShapedLikeSqlAreStoredAndComparedLiterally) {
    const QString attack = "x' or '1'='1";
    access.InsertData(mapping, {"RCOM_ID", "LCOM_ID", "COM_TYPE", "RCompany_Name"}, {attack, "L1", 2, "n"});
    access.InsertData(mapping, {"RCOM_ID", "LCOM_ID", "COM_TYPE", "RCompany_Name"}, {"R2", "L2", 2, "n"});
    auto found = read(mapping, TSqlFilter::Equal("RCOM_ID", attack));
    ASSERT_EQ(found->RecordCount(), 1);
    EXPECT_EQ(found->FieldByName("LCOM_ID").AsString(), "L1");

    access.UpdateData(mapping, TSqlAssignments().Set("RCompany_Name", attack),
                      TSqlFilter::Equal("RCOM_ID", "R2"));
    EXPECT_EQ(read(mapping, TSqlFilter::Equal("RCompany_Name", attack))->RecordCount(), 1);
    access.DeleteData(mapping, TSqlFilter::Equal("RCOM_ID", attack));
    auto left = read(mapping);
    ASSERT_EQ(left->RecordCount(), 1);
    EXPECT_EQ(left->FieldByName("RCompany_Name").AsString(), attack);
}

// Each search text holds a character that LIKE may treat specially. With a live wildcard, "0%"
// would also find "500 off" and "_" would find every name. The last case shows that letter case is
// ignored: "X" finds three names with a small x.
TEST_F(AccessBaseDB, AContainsTermTakesTheWildcardsOfItsTextLiterally) {
    for (const char* name : {"50% off", "500 off", "a_b", "axb", "[x]", "x", "a!b"})
        access.InsertData(mapping, {"RCOM_ID", "LCOM_ID", "COM_TYPE", "RCompany_Name"},
                          {QString::fromUtf8(name), "L", 2, QString::fromUtf8(name)});
    const struct {
        const char* text;
        QStringList found;
    } cases[] = {
        {"0%", {"50% off"}}, {"_", {"a_b"}}, {"[x", {"[x]"}}, {"!", {"a!b"}}, {"X", {"[x]", "axb", "x"}}};
    for (const auto& c : cases) {
        auto rows = read(mapping, TSqlFilter::Contains("RCompany_Name", QString::fromUtf8(c.text)));
        QStringList names;
        for (rows->First(); !rows->Eof(); rows->Next())
            names << rows->FieldByName("RCompany_Name").AsString();
        // The read asks for no order, so the names are sorted to match the expected lists, in
        // which "[" comes before the letters.
        names.sort();
        EXPECT_EQ(names, c.found) << c.text;
    }
}

TEST_F(AccessBaseDB, APartnerResetCopiesThePlatformColumnsOnItsNewDocumentsOnly) {
    addOrder("O1", 0, "L1", "N1");
    addOrder("O2", QVariant(), "L1", "N1"); // null State counts as new
    addOrder("O3", 2, "L1", "N1");          // processed: kept
    addOrder("O4", 0, "L2", "N2");          // another partner
    // CLIENT_ID is both overwritten and tested in the condition. This works because SQL evaluates
    // the condition and the copied columns on the row as it was before the update.
    access.UpdateData(orders,
                      TSqlAssignments()
                          .Set("IsClient", 1)
                          .SetColumn("CLIENT_ID", "NetClient_ID")
                          .SetColumn("CLIENT_NAME", "NetClient_Name"),
                      TSqlFilter::Equal(TSqlColumn::NullAs("State", 0), 0) &&
                          TSqlFilter::Equal("CLIENT_ID", "L1"));
    auto rows = read(orders);
    rows->Sort("ORDER_ID");
    // Each entry is order id, partner id, partner name and IsClient. O3 fails on its State and O4
    // on its partner, so both keep their local values and 0.
    const QStringList expected = {"O1 N1 net N1 1", "O2 N1 net N1 1", "O3 L1 local L1 0", "O4 L2 local L2 0"};
    QStringList actual;
    for (rows->First(); !rows->Eof(); rows->Next())
        actual << QStringList{rows->FieldByName("ORDER_ID").AsString(),
                              rows->FieldByName("CLIENT_ID").AsString(),
                              rows->FieldByName("CLIENT_NAME").AsString(),
                              QString::number(rows->FieldByName("IsClient").AsInteger())}
                      .join(' ');
    EXPECT_EQ(actual, expected);
}

TEST_F(AccessBaseDB, CountsReadANullStateAsNew) {
    addOrder("O1", 0, "L1", "N1");
    addOrder("O2", QVariant(), "L1", "N1");
    addOrder("O3", 1, "L1", "N1");
    std::unique_ptr<Dataset> count;
    access.GetDataEx(count, orders, "Count(*)", TSqlFilter::Equal(TSqlColumn::NullAs("State", 0), 0));
    ASSERT_EQ(count->RecordCount(), 1);
    // O1 with State 0 and O2 with null are counted, O3 with 1 is not. The column is read by
    // position because the count has no name given here.
    EXPECT_EQ(count->Fields(0).AsInteger(), 2);

    std::unique_ptr<Dataset> first;
    // Three orders match the partner, so a single record shows that the final argument limits the
    // rows.
    access.GetDataEx(first, orders, "*", TSqlFilter::Equal("CLIENT_ID", "L1"), nullptr, 1);
    EXPECT_EQ(first->RecordCount(), 1);
}

TEST_F(AccessBaseDB, TheNoRowConditionGivesTheColumnsAndNoRows) {
    addOrder("O1", 0, "L1", "N1");
    auto layout = read(orders, TSqlFilter::NoRow());
    EXPECT_EQ(layout->RecordCount(), 0);
    EXPECT_GE(layout->FieldIndex("NetClient_ID"), 0);
    std::unique_ptr<Dataset> records;
    // An empty id list must match no row. It could not be written as IN (), which is not valid
    // SQL, and dropping the term would return the whole table.
    access.GetRecordData(records, orders, TSqlFilter::In("ORDER_ID", QStringList{}));
    EXPECT_EQ(records->RecordCount(), 0);
    EXPECT_GE(records->FieldIndex("ORDER_ID"), 0);
}

TEST_F(AccessBaseDB, AnIdListOfFiveThousandDeletesFiveThousandRows) {
    const QString items = DataTable->GetKX_RECEIVE_ORDER_ITEM();
    // The series includes both ends and so inserts 5,001 lines, I0 to I5000. The ids below stop at
    // I4999, and the one line left over shows that the delete kept to its list.
    Direct(("INSERT INTO " + items +
            " (ORDER_ID, ITEM_ID) SELECT 'O1', 'I' || g FROM generate_series(0, 5000) g")
               .toStdString());
    QStringList ids;
    for (int i = 0; i < 5000; ++i)
        ids << QStringLiteral("I%1").arg(i);
    access.DeleteData(items, TSqlFilter::Equal("ORDER_ID", "O1") && TSqlFilter::In("ITEM_ID", ids));
    auto left = read(items);
    ASSERT_EQ(left->RecordCount(), 1);
    EXPECT_EQ(left->FieldByName("ITEM_ID").AsString(), "I5000");
}

TEST_F(AccessBaseDB, AnIdListBeyondTheParameterLimitIsUpdatedAndDeletedInChunks) {
    const QString items = DataTable->GetKX_RECEIVE_ORDER_ITEM();
    // Ten more ids than one statement can bind, whatever the limit of the current dialect, so the
    // work has to be split. The table gets one row more than there are ids, as a row that must
    // survive.
    const int count = CurrentSqlDialect().maxBoundParameters() + 10;
    Direct(("INSERT INTO " + items + " (ORDER_ID, ITEM_ID) SELECT 'O1', 'I' || g FROM generate_series(0, " +
            QString::number(count) + ") g")
               .toStdString());
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << QStringLiteral("I%1").arg(i);
    access.UpdateData(items, TSqlAssignments().Set("DetailState", 1), TSqlFilter::In("ITEM_ID", ids));
    std::unique_ptr<Dataset> marked;
    access.GetDataEx(marked, items, "Count(*)", TSqlFilter::Equal("DetailState", 1));
    // The exact number shows that each chunk of the update ran and that the extra row was not
    // marked.
    EXPECT_EQ(marked->Fields(0).AsInteger(), count);
    access.DeleteData(items, TSqlFilter::In("ITEM_ID", ids));
    EXPECT_EQ(read(items)->RecordCount(), 1);
}

// An empty filter stands for every row, so a delete must not accept one, nor a text of blanks. An
// OR with an empty side is refused as well, because it would also cover every row although its
// other side names one order.
TEST_F(AccessBaseDB, ADeleteWithoutAConditionIsRefused) {
    addOrder("O1", 0, "L1", "N1");
    EXPECT_THROW(access.DeleteData(orders, {}), std::invalid_argument);
    EXPECT_THROW(access.DeleteData(orders, TSqlFilter::Text("  ")), std::invalid_argument);
    EXPECT_THROW(access.DeleteData(orders, TSqlFilter() || TSqlFilter::Equal("ORDER_ID", "O1")),
                 std::invalid_argument);
    EXPECT_EQ(read(orders)->RecordCount(), 1);
}

TEST_F(AccessBaseDB, AFailingStatementRaisesTheDatabaseError) {
    // The unknown column is noticed by the database and comes back as its error. The two calls
    // below are refused as invalid arguments: two columns with one value, and an update that sets
    // nothing.
    EXPECT_THROW(access.InsertData(orders, {"NoSuchColumn"}, {1}), EDBError);
    EXPECT_THROW(access.InsertData(orders, {"ORDER_ID", "State"}, {"O1"}), std::invalid_argument);
    EXPECT_THROW(access.UpdateData(orders, TSqlAssignments(), TSqlFilter::NoRow()), std::invalid_argument);
}

} // namespace
} // namespace tessaro::test
