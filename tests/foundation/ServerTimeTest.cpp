/*
 * Checks the date ranges used for queries, the text file helpers, the settings kept in the
 * parameter file and the named values kept in a database table. The range and text file tests need
 * neither fixture nor database. The settings tests work on a temporary home and on global
 * connection variables, which they save and put back. The table tests need the local database,
 * since they read its clock and change its rows.
 */
#include "CommonFunction.h"
#include "GbkCodec.h"
#include "LocalDBFixture.h"
#include "TempHomeTest.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "settings/uFunctionUitls_Param.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace tessaro::test {
namespace {

TDateTime Day(int y, int m, int d) {
    return TDateTime(QDate(y, m, d));
}

TEST(DateRangeTest, MonthRangesEndWithTheCurrentMonth) {
    // The count includes the current month, so 3 from January 2014 starts in November 2013, and 13
    // from December 2013 starts in December 2012. Going back from 31 March must give 1 February,
    // although February has no day 31.
    const struct {
        TDateTime today;
        int count;
        TDateTime from, to;
    } cases[] = {
        {Day(2014, 1, 15), 1, Day(2014, 1, 1), Day(2014, 1, 31)},
        {Day(2014, 1, 15), 3, Day(2013, 11, 1), Day(2014, 1, 31)},
        {Day(2012, 3, 31), 2, Day(2012, 2, 1), Day(2012, 3, 31)},
        {TDateTime(QDate(2013, 12, 31), QTime(23, 59, 59)), 13, Day(2012, 12, 1), Day(2013, 12, 31)},
    };
    for (const auto& c : cases) {
        TDateTime from, to;
        GetDataAreaByMonth(c.today, c.count, from, to);
        EXPECT_EQ(from, c.from) << c.count;
        EXPECT_EQ(to, c.to) << c.count;
        // EXPECT_EQ on whole values already covers this, but a separate check names the rule: a
        // range starts at midnight, even if today carries a time.
        EXPECT_EQ(from.time(), QTime(0, 0));
    }
}

TEST(DateRangeTest, WeekRangesRunMondayToSundayAndQueriesEndTheDayAfter) {
    // 2014-01-15 is a Wednesday.
    const struct {
        TDateTime today;
        int count;
        TDateTime from, to;
    } cases[] = {
        {TDateTime(QDate(2014, 1, 15), QTime(10, 20, 30)), 1, Day(2014, 1, 13), Day(2014, 1, 19)},
        {Day(2014, 1, 15), 2, Day(2014, 1, 6), Day(2014, 1, 19)},
        {Day(2014, 1, 13), 1, Day(2014, 1, 13), Day(2014, 1, 19)}, // Monday
        {Day(2014, 1, 19), 1, Day(2014, 1, 13), Day(2014, 1, 19)}, // Sunday
        {Day(2014, 1, 1), 3, Day(2013, 12, 16), Day(2014, 1, 5)},
    };
    // A Sunday still belongs to the week that began six days before. Three weeks from Wednesday 1
    // January 2014 go back from Monday 30 December to 16 December, across the turn of the year.
    for (const auto& c : cases) {
        TDateTime from, to;
        GetDataAreaByWeek(c.today, c.count, from, to);
        EXPECT_EQ(from, c.from) << QVDateTimeToStr(c.today, true).toStdString() << " x" << c.count;
        EXPECT_EQ(to, c.to) << QVDateTimeToStr(c.today, true).toStdString() << " x" << c.count;
    }
    // A row stamped late on Sunday lies inside the range; one at Monday 00:00 does not.
    const TDateTime end = GetDataAreaEnd(Day(2014, 1, 19));
    // The end is exclusive and has to be compared with "less than". Using the last day itself at
    // 00:00 would lose the rows stamped during that Sunday.
    EXPECT_EQ(end, Day(2014, 1, 20));
    EXPECT_LT(TDateTime(QDate(2014, 1, 19), QTime(23, 59, 59, 999)), end);
}

TEST(DateRangeTest, ACountBelowOneLeavesBothDatesAlone) {
    for (int count : {0, -1}) {
        // Recognisable starting values, so that any write to either date is noticed.
        TDateTime from = Day(2000, 1, 1), to = Day(2000, 1, 2);
        GetDataAreaByMonth(Day(2014, 1, 15), count, from, to);
        GetDataAreaByWeek(Day(2014, 1, 15), count, from, to);
        GetDataAreaByMonth(count, from, to); // no database needed: nothing is read
        GetDataAreaByWeek(count, from, to);
        EXPECT_EQ(from, Day(2000, 1, 1));
        EXPECT_EQ(to, Day(2000, 1, 2));
    }
}

TEST(DateRangeTest, MaxDayOfAMonth) {
    // Covers the century rule: 2000 is a leap year because it divides by 400, while 1900 is not.
    const struct {
        int year, month, days;
    } cases[] = {{2012, 2, 29}, {2013, 2, 28}, {2000, 2, 29}, {1900, 2, 28},
                 {2014, 1, 31}, {2014, 4, 30}, {2014, 12, 31}};
    for (const auto& c : cases)
        EXPECT_EQ(GetMaxDay(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(TextFileTest, CreateReplacesAndAppendAddsLinesInGbk) {
    QTemporaryDir dir;
    const QString file = dir.filePath("a.xml");
    CreateText(file, QStringLiteral("第一"));
    // The second call replaces the first text, so only 第二 and the appended line are left in the
    // file.
    CreateText(file, QStringLiteral("第二"));
    AppendText(file, "x");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Both functions end their text with CR LF, and the bytes are compared in GBK, not UTF-8.
    EXPECT_EQ(f.readAll(), Gbk::encode(QStringLiteral("第二\r\nx\r\n")));
    // The group and other users get no read permission on the file.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // Appending does not create a missing file, and creating does not make missing folders. Both
    // throw, so a caller has to prepare the path first.
    EXPECT_THROW(AppendText(dir.filePath("missing.xml"), "x"), std::runtime_error);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.xml")));
    EXPECT_THROW(CreateText(dir.filePath("no/such/folder.xml"), "x"), std::runtime_error);
}

class ParamFileSettingsTest : public test::TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        // The order here must match the indexes in TearDown, or the globals would be restored into
        // each other.
        saved = {ServerName, UserName, Password, DataBaseName, ServerPort};
    }
    void TearDown() override {
        ServerName = saved[0];
        UserName = saved[1];
        Password = saved[2];
        DataBaseName = saved[3];
        ServerPort = saved[4];
        UserEnvir.PluginVersion.clear();
        TempHomeTest::TearDown();
    }
    void write(const QString& xml) const {
        QFile f(ParamFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file holds the encoded form of the XML, so test content has to pass through Enc
        // before it can be read back.
        f.write(Enc(xml).toLatin1());
    }

    QStringList saved;
};

TEST_F(ParamFileSettingsTest, DatabaseSettingsRoundTripTrimmedWithTheirPasswordProtected) {
    // The SqlServer element must already be there. It may be empty, but the next test shows that
    // writing fails without it.
    write("<Root><Param><SqlServer/></Param></Root>");
    // The database name comes second, before the user. All the values are trimmed except where no
    // blank was given, and the password has a quote and non-ASCII characters to prove that both
    // survive.
    SetDataBaseInfo(" db.local ", "ERP01", " sa ", QStringLiteral(" 密码'1 "), "1433", {});
    // Overwritten so that the values compared below can only have come from the file.
    ServerName = UserName = Password = DataBaseName = ServerPort = "old";
    GetDataBaseInfo();
    EXPECT_EQ(ServerName, "db.local");
    EXPECT_EQ(UserName, "sa");
    EXPECT_EQ(Password, QStringLiteral("密码'1"));
    EXPECT_EQ(DataBaseName, "ERP01");
    EXPECT_EQ(ServerPort, "1433");
    QFile f(ParamFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Even after the file as a whole is decoded, the password is not readable in it, so it is
    // encoded separately within the XML.
    EXPECT_FALSE(Dec(QString::fromLatin1(f.readAll()).trimmed()).contains(QStringLiteral("密码")));
}

TEST_F(ParamFileSettingsTest, WithoutSqlServerReadingChangesNothingAndWritingFails) {
    write("<Root><Param><Service><www>http://b2b.example</www></Service></Param></Root>");
    ServerName = "kept";
    // Unlike GetServiceInfo, which empties its results first, this leaves the globals as they were
    // when the element or the file is missing.
    GetDataBaseInfo();
    EXPECT_EQ(ServerName, "kept");
    EXPECT_THROW(SetDataBaseInfo("s", "d", "u", "p", "1", {}), std::runtime_error);
    GetDataBaseInfo(home.filePath("Param/none.xml")); // a missing file reads as empty
    EXPECT_EQ(ServerName, "kept");
}

TEST_F(ParamFileSettingsTest, ServiceInfoClearsThenReadsAddressesAndVersion) {
    write("<Root><Param><Service><www> http://b2b.example "
          "</www><Version>2.1</Version></Service></Param></Root>");
    // Filled beforehand, so the empty second value proves that old content is cleared when the
    // file has no matching element.
    QString wwwValue = "x", other = "y";
    GetServiceInfo(wwwValue, other);
    EXPECT_EQ(wwwValue, "http://b2b.example");
    EXPECT_EQ(other, "");
    EXPECT_EQ(UserEnvir.PluginVersion, "2.1");
}

class ContextParamTest : public LocalDBFixture {
protected:
    // A null pointer is stored as SQL NULL, which differs from an empty string. As this is an
    // UPDATE, it has no effect on a name without a row.
    void setMark(const QString& name, const char* value) {
        DBAccess->ExcSql("UPDATE " + DataTable->GetKX_CONTEXT_PARAM() +
                             " SET Param_Value = :v WHERE Param_Name = :n",
                         {value ? QVariant(QString::fromLatin1(value)) : QVariant(), name});
    }
    int rowCount(const QString& name) {
        const auto rows = DBAccess->OpenDataSet(
            "SELECT * FROM " + DataTable->GetKX_CONTEXT_PARAM() + " WHERE Param_Name = :n", {name});
        return rows->RecordCount();
    }
};

TEST_F(ContextParamTest, ServerTimeTextForms) {
    const QString day = GetTodayDate();
    const QString stamp = GetTodayDateTime();
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}$").match(day).hasMatch()) << day.toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$").match(stamp).hasMatch())
        << stamp.toStdString();
    const TDateTime server = GetServerDate();
    // The database and the test may run on different clocks, so up to two minutes of difference is
    // accepted.
    EXPECT_LT(qAbs(server.toQDateTime().secsTo(TDateTime::now().toQDateTime())), 120);
}

TEST_F(ContextParamTest, DownloadMarksComeBackCompactOthersAsStored) {
    // The RECEIVE names come back as bare digits: "2014-01-15 10:20:30" gives "20140115102030".
    // NULL and blank values give empty text, and text that is no date gives a fixed early time,
    // not an error. The SEND names return what is stored.
    const struct {
        const char* name;
        const char* stored;
        const char* expected;
    } cases[] = {
        {"RECEIVE_ORDER_HW", "2014-01-15 10:20:30", "20140115102030"},
        {"RECEIVE_PurView_HW", "2014-01-15 10:20:30", "20140115102030"},
        {"Receive_Book_Info", "2014-01-15 10:20:30", "20140115102030"},
        {"RECEIVE_ALLOT_HW", "", ""},
        {"RECEIVE_REJECT_HW", "   ", ""},
        {"RECEIVE_BOOK_HW", nullptr, ""},
        {"RECEIVE_CLIENT_HW", "not a date", "19000101110024"},
        {"SEND_BOOK_HW", "2014-01-15 10:20:30", "2014-01-15 10:20:30"},
        {"SEND_BOOK_SaleData", "", ""},
    };
    for (const auto& c : cases) {
        setMark(c.name, c.stored);
        EXPECT_EQ(GetParamValue(QString::fromLatin1(c.name)), QString::fromLatin1(c.expected)) << c.name;
    }
    EXPECT_EQ(GetParamValue("NO_SUCH_MARK"), "");
    // The quotes are part of the name that is looked up, so no row matches and the result is
    // empty.
    EXPECT_EQ(GetParamValue("x' OR '1'='1"), "");
}

TEST_F(ContextParamTest, NamesWithQuotesAreLookedUpWhole) {
    // The doubled quote is SQL notation, and the stored name is O'Brien with a single one.
    DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_CONTEXT_PARAM() +
                         " (Param_Name, Param_Value, Flag) VALUES ('O''Brien', 'v', 0)",
                     false);
    EXPECT_EQ(GetParamValue("O'Brien"), "v");
    UpdateParamValue("O'Brien", "w");
    EXPECT_EQ(GetParamValue("O'Brien"), "w");
}

TEST_F(ContextParamTest, UpdatingAMarkNeverCreatesARow) {
    UpdateParamValue("SEND_BOOK_HW", "2014-01-15 10:20:30");
    EXPECT_EQ(GetParamValue("SEND_BOOK_HW"), "2014-01-15 10:20:30");
    UpdateParamValue("NOT_A_MARK", "2014-01-15 10:20:30");
    // The rows are counted because GetParamValue returns empty text for a missing row, so it could
    // not tell that none was created.
    EXPECT_EQ(rowCount("NOT_A_MARK"), 0);
}

TEST_F(ContextParamTest, PartnerStartDatesAreKeptPerKind) {
    SavePartnerStartDate("P1", TPartnerKind::Supplier, Day(2014, 1, 15));
    // The same id as a client must get a row of its own, not overwrite the supplier's.
    SavePartnerStartDate("P1", TPartnerKind::Client, Day(2014, 2, 1));
    // Saving the same id and kind again updates the client row, so two rows remain. The 09:00 is
    // dropped, and the date is stored as 2014-03-02 00:00:00.
    SavePartnerStartDate("P1", TPartnerKind::Client, TDateTime(QDate(2014, 3, 2), QTime(9, 0)));
    const auto rows =
        DBAccess->OpenDataSet("SELECT Param_Value, Flag FROM " + DataTable->GetKX_CONTEXT_PARAM() +
                                  " WHERE Param_Name = :n ORDER BY Flag",
                              {QStringLiteral("P1")});
    ASSERT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(rows->FieldByName("Param_Value").AsString(), "2014-01-15 00:00:00");
    rows->Next();
    EXPECT_EQ(rows->FieldByName("Param_Value").AsString(), "2014-03-02 00:00:00");

    // A row for the same id without a Flag value, so it is marked as neither supplier nor client.
    DBAccess->ExcSql("INSERT INTO " + DataTable->GetKX_CONTEXT_PARAM() +
                         " (Param_Name, Param_Value) VALUES ('P1', 'old')",
                     false);
    DeletePartnerStartDate("P1", TPartnerKind::Client);
    const auto left = DBAccess->OpenDataSet("SELECT Flag FROM " + DataTable->GetKX_CONTEXT_PARAM() +
                                                " WHERE Param_Name = :n",
                                            {QStringLiteral("P1")});
    // Deleting the client's date also removes the row without a flag. Only the supplier's row,
    // with flag 1, must remain.
    ASSERT_EQ(left->RecordCount(), 1);
    EXPECT_EQ(left->FieldByName("Flag").AsInteger(), 1);
}

} // namespace
} // namespace tessaro::test
