/*
 * Checks the rules for the settings record and how it travels to and from its stores. The first
 * test needs only a record in memory: it applies a table of edits and compares the refusal texts.
 * The others run on a fixture that puts the configuration and application folders in a temporary
 * directory. They store or read a record and then look at the single stores: the parameter file,
 * the global variables, the rows of the settings table and the autostart entry. Missing and
 * malformed values and a file that cannot be written are covered as well.
 */
#include "settings/OtherSettings.h"

#include "LocalDBFixture.h"
#include "QVXmlDocument.h"
#include "database/OtherSetTable.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "platform/uClientComUtils.h"
#include "settings/uFunctionUitls_Param.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace tessaro::test {
namespace {

/// A record that passes the check: the stock upload on with an interval.
TOtherSettings validSettings() {
    TOtherSettings s;
    s.Stock = {true, QStringLiteral("30")};
    return s;
}

// An empty refusal means that the record passed. The order of the checks is tested too: with the
// stock off and LoadOrderNoCreate at "0" the text is that of LoadOrderNoCreate, but with the stock
// off and UpBook at "0" it is that of the stock. A record that breaks several rules gets one text,
// that of the first rule broken.
TEST(OtherSettingsCheck, RefusesIntervalsOfTickedTasksAndAStockUploadSwitchedOff) {
    using Member = TTaskSetting TOtherSettings::*;
    struct Case {
        const char* name;
        // Members to replace in a valid record; with none listed the record is checked as it is.
        std::vector<std::pair<Member, TTaskSetting>> tasks;
        const char* refusal;
    };
    const Case cases[] = {
        {"valid", {}, ""},
        {"zero", {{&TOtherSettings::UpPX, {true, "0"}}}, "自动发送，分钟数必须大于0"},
        {"not a number", {{&TOtherSettings::UpTH, {true, "abc"}}}, "自动发送，分钟数必须大于0"},
        {"above 120", {{&TOtherSettings::UpOrder, {true, "121"}}}, "自动发送，分钟数必须小于120分钟"},
        {"120 passes", {{&TOtherSettings::UpOrder, {true, " 120 "}}}, ""},
        {"a clear task is not checked", {{&TOtherSettings::LoadOrder, {false, "0"}}}, ""},
        {"caption of the row",
         {{&TOtherSettings::LoadTH, {true, ""}}},
         "自动生成本地进货退货单分钟数必须大于0"},
        {"stock off", {{&TOtherSettings::Stock, {false, "30"}}}, "图书库存量自动上传不能取消必须打勾"},
        {"stock empty", {{&TOtherSettings::Stock, {true, " "}}}, "图书库存量自动上传扫描时间必须大于0"},
        {"stock zero", {{&TOtherSettings::Stock, {true, "0"}}}, "图书库存量自动上传扫描时间必须大于0"},
        {"stock has no upper limit", {{&TOtherSettings::Stock, {true, "500"}}}, ""},
        {"the first nine come before the stock",
         {{&TOtherSettings::Stock, {false, ""}}, {&TOtherSettings::LoadOrderNoCreate, {true, "0"}}},
         "自动下载我收到的报订单分钟数必须大于0"},
        {"the stock comes before the last two",
         {{&TOtherSettings::Stock, {false, ""}}, {&TOtherSettings::UpBook, {true, "0"}}},
         "图书库存量自动上传不能取消必须打勾"},
        {"the catalogue",
         {{&TOtherSettings::UpBook, {true, "999"}}},
         "自动发布图书信息分钟数必须小于120分钟"},
        {"the sales data", {{&TOtherSettings::UpSaleData, {true, "-5"}}}, "商业数据自动上报分钟数必须大于0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh valid record for each case, so that the edits listed are the sole reason for a
        // refusal.
        TOtherSettings s = validSettings();
        for (const auto& [member, task] : c.tasks)
            s.*member = task;
        EXPECT_EQ(CheckOtherSettings(s), QString::fromUtf8(c.refusal));
    }
}

/// Real files in a private application folder and the local test database.
class OtherSettingsStoreTest : public LocalDBFixture {
protected:
    void SetUp() override {
        LocalDBFixture::SetUp();
        // TearDown runs even when the base class skips the test. Returning before anything is
        // saved leaves the list empty, so no variable is touched there.
        if (IsSkipped())
            return;
        ASSERT_TRUE(dir.isValid());
        // The old values must be taken before the two variables are redirected below. An unset
        // variable gives a null QByteArray, by which TearDown knows to unset it again instead of
        // leaving it set but empty.
        for (const char* name : {"XDG_CONFIG_HOME", "TESSARO_HOME"})
            saved.emplace_back(name, qgetenv(name));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config"));
        qputenv("TESSARO_HOME", QFile::encodeName(dir.path() + "/app"));
        QDir().mkpath(dir.path() + "/app/Param");
        LogInUserName = "shop01";
        // A known start value lets a test tell a global that was stored from one left alone.
        for (TSharedText* global : {&IsSound, &MsgSound, &AutoLoadTableRemind, &AutoAddBook})
            *global = "0";
    }
    void TearDown() override {
        for (const auto& [name, value] : saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
        LogInUserName.clear();
        LocalDBFixture::TearDown();
    }
    static QString param(const char* section, const char* name) {
        return ReadParamValue(QString(section), QString(name));
    }
    // Anything but exactly one row comes back as a marker such as "<0 rows>". This keeps a missing
    // row apart from a row with an empty value and exposes duplicates; flag is then left
    // unchanged.
    QString row(const QString& setName, int* flag = nullptr) const {
        const auto rows = DBAccess->OpenDataSet(
            "SELECT * FROM " + DataTable->GetKX_OtherSet() + " WHERE SetName = :n", TSqlParams{setName});
        if (rows->RecordCount() != 1)
            return QStringLiteral("<%1 rows>").arg(rows->RecordCount());
        if (flag)
            *flag = rows->FieldByName("Flag").AsInteger();
        return rows->FieldByName("SetValue").AsString();
    }

    QTemporaryDir dir;
    std::vector<std::pair<const char*, QByteArray>> saved;
};

TEST_F(OtherSettingsStoreTest, AStoredRecordReadsBackFromTheFileTheGlobalsTheRowsAndTheAutostart) {
    TOtherSettings s = validSettings();
    s.AutoLogIn = true;
    s.Sound = true;
    s.UpPX = {true, " 20 "};
    s.LoadRation = {false, "7"};
    s.UpSaleData = {true, " 11 "};
    s.AutoScanUpdate = true;
    s.AutoScanUpdateTime = " 60 ";
    s.NoShow = true;
    s.CloseType = 1;
    s.MsgSound = true;
    s.LoadTableRemind = true;
    s.PXPageSize = " 50 ";
    s.AutoAddBook = true;
    s.AutoStart = true;
    s.RegionIds = QStringList{"1", "3"};
    StoreOtherSettings(s);

    // Blanks around an interval are dropped on the way to the file: " 20 " becomes "20".
    // LoadRation is off, yet its 7 is stored, so the interval outlives a cleared task.
    EXPECT_EQ(param("LoadOrUp", "AutoUpPXTime"), "20");
    EXPECT_EQ(param("LoadOrUp", "AutoLoadRation"), "0");
    EXPECT_EQ(param("LoadOrUp", "AutoLoadRationTime"), "7");
    EXPECT_EQ(param("OtherSet", "CloseType"), "1");
    EXPECT_EQ(IsSound.get(), "1");
    EXPECT_EQ(MsgSound.get(), "1");
    EXPECT_EQ(AutoLoadTableRemind.get(), "1");
    EXPECT_EQ(AutoAddBook.get(), "1");
    int flag = 0;
    // The row name ends in the logged-in user set by SetUp, so this setting is kept per user,
    // while DBRegion is not.
    EXPECT_EQ(row("AutoAddBookshop01", &flag), "1");
    EXPECT_EQ(flag, 6);
    EXPECT_EQ(row("DBRegion", &flag), "1,3");
    EXPECT_EQ(flag, 8);
    EXPECT_TRUE(RegCheck(RegRunKey, RegRunValueName));

    TOtherSettings expected = s;
    // The intervals went to the file trimmed, so the expected record is trimmed before the whole
    // records are compared.
    for (const TSettingTask& task : SettingTasks())
        (expected.*task.Member).Interval = (s.*task.Member).Interval.trimmed();
    expected.AutoScanUpdateTime = "60";
    expected.PXPageSize = "50";
    expected.RegionIds.reset(); // the region is read by the dialog with its stores
    EXPECT_EQ(ReadOtherSettings(), expected);

    // Without a region nothing is stored for it; a clear switch removes the autostart.
    s.RegionIds.reset();
    s.AutoStart = false;
    s.AutoAddBook = false;
    StoreOtherSettings(s);
    EXPECT_EQ(row("DBRegion"), "1,3");
    EXPECT_EQ(row("AutoAddBookshop01"), "0");
    EXPECT_FALSE(RegCheck(RegRunKey, RegRunValueName));
    // An empty list is a value, unlike no list: after reset() the row kept "1,3", whereas now it
    // is overwritten with an empty text.
    s.RegionIds = QStringList{};
    StoreOtherSettings(s);
    EXPECT_EQ(row("DBRegion"), "");
}

TEST_F(OtherSettingsStoreTest, TheStockUploadIsStoredOnEvenWhenTheRecordHasItOff) {
    TOtherSettings s = validSettings();
    // CheckOtherSettings refuses such a record, but storing it succeeds and writes the switch as
    // "1" all the same.
    s.Stock.On = false;
    StoreOtherSettings(s);
    EXPECT_EQ(param("LoadOrUp", "AutoLoadOrUpStock"), "1");
}

TEST_F(OtherSettingsStoreTest, MissingAndOddValuesReadAsTheDialogShowsThem) {
    // Nothing has been stored yet, so these are the defaults. CloseType stays without a value,
    // which differs from the 0 that unreadable text gives below.
    TOtherSettings empty = ReadOtherSettings();
    EXPECT_EQ(empty.PXPageSize, "20");
    EXPECT_FALSE(empty.CloseType.has_value());
    EXPECT_FALSE(empty.NoShow);
    EXPECT_FALSE(empty.Stock.On);
    EXPECT_EQ(empty.UpPX.Interval, "");

    ModifyParam([](QVXmlDocument& x) {
        SetParamValue(x, u"OtherSet", u"CloseType", "abc");
        SetParamValue(x, u"OtherSet", u"IsNoShow", "2");
        SetParamValue(x, u"LoadOrUp", u"AutoUpPX", " 1 ");
        SetParamValue(x, u"LoadOrUp", u"AutoUpPXTime", " 5 ");
        SetParamValue(x, u"LoadOrUp", u"AutoUpSaleDataTime", " 11 ");
        SetParamValue(x, u"LoadOrUp", u"AutoUpTH", "yes");
    });
    AutoAddBook = " 1 ";
    const TOtherSettings s = ReadOtherSettings();
    EXPECT_EQ(s.CloseType, 0);
    EXPECT_TRUE(s.NoShow);
    EXPECT_TRUE(s.UpPX.On);
    // UpPX keeps the blanks of its stored interval, while UpSaleData is trimmed on reading: " 5 "
    // stays as it is and " 11 " becomes "11".
    EXPECT_EQ(s.UpPX.Interval, " 5 ");
    EXPECT_EQ(s.UpSaleData.Interval, "11");
    EXPECT_FALSE(s.UpTH.On);
    EXPECT_TRUE(s.AutoAddBook);
}

TEST_F(OtherSettingsStoreTest, AFailedFileWriteChangesNoGlobalAndNoRow) {
    // A folder where the file must be replaced cannot be written, also by the superuser.
    QDir().mkpath(ParamFileName());
    TOtherSettings s = validSettings();
    s.MsgSound = true;
    s.AutoAddBook = true;
    s.RegionIds = QStringList{"1"};
    EXPECT_THROW(StoreOtherSettings(s), std::exception);
    // The file has to be written before the other stores are touched; once it throws, neither
    // globals nor rows may show the new record.
    EXPECT_EQ(MsgSound.get(), "0");
    EXPECT_EQ(AutoAddBook.get(), "0");
    EXPECT_EQ(row("AutoAddBookshop01"), "<0 rows>");
    EXPECT_EQ(row("DBRegion"), "<0 rows>");
}

} // namespace
} // namespace tessaro::test
