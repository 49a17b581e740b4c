/*
 * Checks the database the other adapter tests run against: first the splitter that cuts an SQL
 * script into statements, then the procedures, functions and sample rows in it. The splitter test
 * works on plain text, while the others go through the fixture, where Direct runs a statement for
 * its effect and Scalar hands back one value as text. Several answers depend on the edition set by
 * UseEdition, which has to come before the call under test. Many queries join several columns into
 * one text or put brackets around a value, so that a blank answer can be told from a missing one.
 */
#include "ErpDBFixture.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <sstream>

namespace tessaro::test {
namespace {

TEST(SqlFileSplitTest, DollarQuotedBodiesAndQuotedTextsStayWhole) {
    // Five statements with semicolons in places that must not end one: in the comment, in the
    // quoted 'x;', inside both dollar-quoted bodies and in a quoted text that runs over three
    // lines.
    std::istringstream text(R"(-- a comment line; ignored
create table t (a text);
create function f() returns integer
language plpgsql as $$
begin
    insert into t values ('x;');
    return 1;
end;
$$;
create function g() returns text language sql as $body$
    select 'it''s $$ not the end;';
$body$;
insert into t values ('two
lines;
');
select $1;
)");
    const auto statements = TestDatabase::splitSqlStatements(text);
    // ASSERT and not EXPECT, because the checks below index the vector and would read past its end
    // if the split came out shorter.
    ASSERT_EQ(statements.size(), 5u);
    // The comment line is gone although it holds a semicolon, and the statement keeps its own
    // semicolon and line end.
    EXPECT_EQ(statements[0], "create table t (a text);\n");
    EXPECT_NE(statements[1].find("return 1;\nend;\n$$;"), std::string::npos) << statements[1];
    // The $$ inside g() stands in a body opened with $body$, so only the same tag closes it.
    EXPECT_NE(statements[2].find("not the end;';\n$body$;"), std::string::npos) << statements[2];
    EXPECT_NE(statements[3].find("lines;\n');"), std::string::npos) << statements[3];
    // $1 is a parameter and opens no dollar quote, since a tag cannot begin with a digit.
    EXPECT_EQ(statements[4], "select $1;\n");

    // The $$ body is still open when the text ends, which has to raise instead of yielding half a
    // statement.
    std::istringstream open("create function h() returns integer language sql as $$\n    select 1;\n");
    EXPECT_THROW(TestDatabase::splitSqlStatements(open), std::runtime_error);
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class ErpTestDatabaseTest : public ErpDBFixture {};

TEST_F(ErpTestDatabaseTest, SerialProcedureHandsOutNumbersPeeksAndRefusesUnknownStations) {
    // A number is the class, the station and six digits: XS, 01, 000001. The 0 after the bar is
    // the return value of a call that worked.
    EXPECT_EQ(
        Scalar("select code || '|' || return_value from up_createcustomcodeserial(receipts_class => 'XS', "
               "as_station_id => '01', code => '')"),
        "XS01000001|0");
    // Anything but "1" in as_update only tells what comes next.
    EXPECT_EQ(
        Scalar("select code from up_createcustomcodeserial(receipts_class => 'XS', as_station_id => '01', "
               "as_update => '0')"),
        "XS01000002");
    // The same number as the peek before it, which shows that peeking did not move the counter.
    EXPECT_EQ(
        Scalar("select code from up_createcustomcodeserial(receipts_class => 'XS', as_station_id => '01')"),
        "XS01000002");
    // An unknown station raises nothing: the row comes back with a blank code and return value 1,
    // so a caller has to look at both.
    EXPECT_EQ(
        Scalar("select code || '|' || return_value from up_createcustomcodeserial(receipts_class => 'XS', "
               "as_station_id => '77')"),
        "|1");
    // With a token the number goes to the token's table only.
    const std::string token = "0F8FDFA4-5B4B-4C7B-9E6A-3D2C1B0A9F8E";
    // The brackets prove that a row came back with a blank code; without them a blank and no row
    // could look alike.
    EXPECT_EQ(Scalar("select '[' || code || ']' from up_createcustomcodeserial(receipts_class => 'GR', "
                     "as_station_id => '02', token => '" +
                     token + "')"),
              "[]");
    // The token is the table's name, and its capitals and hyphens need the double quotes. value_2
    // is null here, and without coalesce the null would swallow the whole text.
    EXPECT_EQ(Scalar("select value_1 || coalesce(value_2, '-') from tempdb.\"" + token + "\""),
              "GR02000001-");
}

TEST_F(ErpTestDatabaseTest, PlainProcedureSharesTheCountersAndRefusesUnknownStations) {
    EXPECT_EQ(Scalar("select code from up_createcustomcode(receipts_class => 'XT', station_id => '01')"),
              "XT01000001");
    // The plain procedure took 000001, so 000002 here shows that both procedures draw on one
    // counter per class and station.
    EXPECT_EQ(
        Scalar("select code from up_createcustomcodeserial(receipts_class => 'XT', as_station_id => '01')"),
        "XT01000002");
    EXPECT_EQ(Scalar("select code || '|' || return_value from up_createcustomcode(receipts_class => 'XT', "
                     "station_id => '')"),
              "|1");
}

TEST_F(ErpTestDatabaseTest, DiscountRoadsAnswerApartAndBlankWithoutARow) {
    // Editions other than "X": the rows behind uf_Select_SysSpOutput().
    UseEdition(ErpEditions::U);
    // C001 has a discount for B0001 but none for B0002, so T1 gets a value and T2 a row with a
    // blank one.
    Direct("select * from up_getclientspxdiscount(Station_id => '01', c_id => 'C001', h_id => 'B0001', "
           "token => 'T1', o_id => '0002')");
    Direct("select * from up_getclientspxdiscount(c_id => 'C001', h_id => 'B0002', token => 'T2')");
    EXPECT_EQ(Scalar("select value_1 from dbo.uf_Select_SysSpOutput() where token = 'T1'"), "0.6800");
    EXPECT_EQ(Scalar("select '[' || value_1 || ']' from dbo.uf_Select_SysSpOutput() where token = 'T2'"),
              "[]");

    // Edition "X": the token's table.
    UseEdition(ErpEditions::X);
    const std::string token = "1A2B3C4D-0000-4000-8000-00000000ABCD";
    Direct("select * from up_getclientspxdiscount(c_id => 'C001', h_id => 'B0001', token => '" + token +
           "')");
    EXPECT_EQ(Scalar("select value_1 from tempdb.\"" + token + "\""), "0.6800");
    // Still the two rows of T1 and T2: under "X" the call wrote to the token's table and added
    // nothing here.
    EXPECT_EQ(Scalar("select count(*) from dbo.sys_sp_output"), "2");

    // The three-argument form answers 0.6600, the five-argument form 0.6700 and the procedure
    // 0.6800 for the same client and book, so a result tells which road it came by.
    EXPECT_EQ(Scalar("select dbo.uf_GetClientPxDiscount('01', 'C001', 'B0001') from db_owner"), "0.6600");
    EXPECT_EQ(Scalar("select dbo.uf_GetClientPxDiscount('01', 'C001', 'B0001', '3', '59.70') from db_owner"),
              "0.6700");
    // The missing discount is blank and not null; a null would have made the whole text null,
    // brackets included.
    EXPECT_EQ(Scalar("select '[' || dbo.uf_GetClientPxDiscount('01', 'C001', 'B0002') || ']' from db_owner"),
              "[]");
}

TEST_F(ErpTestDatabaseTest, DroppedThreeArgumentDiscountLeavesTheFiveArgumentForm) {
    // The argument types pick out the one overload to drop; the five-argument form has the same
    // name and must stay.
    Direct("drop function dbo.uf_GetClientPxDiscount(citext, citext, citext)");
    EXPECT_THROW(Direct("select dbo.uf_GetClientPxDiscount('01', 'C001', 'B0001') from db_owner"),
                 std::exception);
    EXPECT_EQ(Scalar("select dbo.uf_GetClientPxDiscount('01', 'C001', 'B0001', '1', '59.70') from db_owner"),
              "0.6700");
}

TEST_F(ErpTestDatabaseTest, ExclusiveCodesCountFromASequence) {
    const std::string first = Scalar("select dbo.uf_GetExclusiveCode(1279) from db_mysql");
    const std::string second = Scalar("select dbo.uf_GetExclusiveCode(1743) from db_mysql");
    // rfind with position 0 is a starts-with test: it can match only at the very beginning. The
    // code starts with the number passed in.
    EXPECT_EQ(first.rfind("1279", 0), 0u) << first;
    EXPECT_EQ(second.rfind("1743", 0), 0u) << second;
    // Past the four-digit prefix the rest must differ, otherwise two calls with different numbers
    // could still share a count.
    EXPECT_NE(first.substr(4), second.substr(4));
}

TEST_F(ErpTestDatabaseTest, StorageFunctionsGiveAStoreUnknownAndBlank) {
    // One call and the store it must answer. B0001 has a store, B0002 gives "未知" and B0003 a
    // blank, so callers can be tested on all three answers.
    struct Case {
        const char* call;
        const char* expected;
    };
    // uf_GetInStock exists with three and with two arguments, and for B0001 they answer different
    // stores, 0102 and 0101, which shows which form was called.
    const Case cases[] = {
        {"dbo.uf_GetHistoryStock('01', 'B0001', 1, '0', '0')", "0101"},
        {"dbo.uf_GetHistoryStock('01', 'B0002', 1, '0', '0')", "未知"},
        {"dbo.uf_GetHistoryStock('01', 'B0003', 1, '0', '0')", ""},
        {"dbo.uf_GetHistoryStock('02', 'B0001', 1, '0', '0')", ""},
        {"dbo.uf_GetInStock('01', '0002', 'B0001')", "0102"},
        {"dbo.uf_GetInStock('01', '0002', 'B0002')", "未知"},
        {"dbo.uf_GetInStock('01', '0002', 'B0003')", ""},
        {"dbo.uf_GetInStock('01', 'B0001')", "0101"},
        {"dbo.uf_GetInStock('01', 'B0002')", "未知"},
        {"dbo.uf_GetInStock('01', 'B0003')", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scalar(std::string("select '[' || ") + c.call + " || ']' from db_owner limit 1"),
                  std::string("[") + c.expected + "]")
            << c.call;
}

TEST_F(ErpTestDatabaseTest, SampleRowsGiveEveryCaseTheCreatorsMeet) {
    struct Case {
        const char* what;
        const char* query;
        const char* expected;
    };
    // Each query pins a property of the sample rows that other tests can lean on. A change to
    // those rows that breaks one fails here under the name in "what". "2/2", for example, means
    // two discounts on two dates, so the newer sale can be told from the older.
    const Case cases[] = {
        {"client whose salesperson has a department",
         "select o.d_id from db_clients c join db_operators o on o.o_id = c.o_id where c.c_id = 'C001'",
         "01"},
        {"client without a salesperson", "select coalesce(o_id, '-') from db_clients where c_id = 'C003'",
         "-"},
        {"two sales of one client and book at different discounts",
         "select count(distinct i.h_discount) || '/' || count(distinct p.input_date) from yw_px p "
         "join yw_px_item i on i.px_id = p.px_id where p.receipts_class = 'XS' and p.c_id = 'C001' "
         "and i.h_id = 'B0001'",
         "2/2"},
        {"books whose newest history entry is a purchase with a positive net price",
         "select string_agg(a.h_id, ',' order by a.h_id) from yw_jhpxth_history a "
         "where a.receipts_class in ('GR', 'QY', 'YD') and a.h_discount * a.h_price > 0 and not exists "
         "(select 1 from yw_jhpxth_history b where b.h_id = a.h_id and b.input_date > a.input_date)",
         "B0001"},
        {"verified purchases of one supplier and book",
         "select count(*) || ':' || string_agg(distinct b.f_id, ',') from yw_jh_item a left join yw_jh b on "
         "b.jh_id = a.jh_id where b.is_verify = 1 and b.is_destroy = 0 and b.stock_arrear = 1 and "
         "b.receipts_class <> 'JT' and a.h_id = 'B0001'",
         "2:F001"},
        {"a supplier without purchases", "select count(*) from yw_jh where f_id = 'F002'", "0"},
        {"stations with a logical store",
         "select string_agg(t.station_id, ',' order by t.station_id) || ' of ' || "
         "(select count(*) from db_station_total) from db_station_total t where exists (select 1 from "
         "db_stocks s "
         "where s.station_id = t.station_id and s.s_attribute = '逻辑')",
         "01 of 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scalar(c.query), c.expected) << c.what;
}

TEST_F(ErpTestDatabaseTest, EditionSwitchLeavesOneRow) {
    // The second switch must replace the first. A leftover row would make the count 2, and max()
    // would then pick "X.8.0" over "A.3.1".
    m_db->setErpEdition("X.8.0", "8.0");
    m_db->setErpEdition("A.3.1", "3.1.0");
    EXPECT_EQ(
        Scalar("select count(*) || ':' || max(internal_edition) || '/' || max(edition_no) from db_edition"),
        "1:A.3.1/3.1.0");
}

TEST_F(ErpTestDatabaseTest, OneSalesDocumentPerDownloadedOrder) {
    // The second insert differs only in the document number, so it is the repeated order O1 that
    // gets refused.
    Direct("insert into zcd34.kx_order_pxd (order_id, pxd_id) values ('O1', 'XS01000001')");
    EXPECT_THROW(Direct("insert into zcd34.kx_order_pxd (order_id, pxd_id) values ('O1', 'XS01000002')"),
                 std::exception);
}

} // namespace
} // namespace tessaro::test
