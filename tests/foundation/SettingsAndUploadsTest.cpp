/*
 * Runs the settings reader, the data uploads and the version check against a test database and a
 * simulated server. Settings tests store rows named after a setting plus the login user, call the
 * reader and compare the process-wide globals it fills. Upload and version tests set the server's
 * reply first, then make the call and examine the recorded request, the result and the log tables.
 * The globals outlive a test, so the fixtures set them at the start and clear them at the end.
 */
#include "Definition.h"
#include "PlatformDBFixture.h"
#include "RecordingDispatcher.h"
#include "business/BaseInfoUtils.h"
#include "database/OtherSetTable.h"
#include "settings/uFunctionUitls_Param.h"
#include "uMsgUtils.h"

#include <QDir>

namespace tessaro::test {
namespace {

// Git-style line feeds in the fixture become CR LF, the line ending of the request it is compared
// with. A fixture saved with CR LF would end up with CR CR LF and no longer match. If the file
// cannot be opened, the failure is recorded but the test goes on with an empty text.
QString FixtureText(const QString& name) {
    QFile file(QStringLiteral(TESSARO_FOUNDATION_FIXTURES_DIR) + "/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll()).replace("\n", "\r\n");
}

const QString kAccepted = QStringLiteral("<message><head successful=\"1\"/><body/></message>");

class SettingsAndUploadsTest : public PlatformDBFixture {
protected:
    // A skip in the base SetUp returns from that function only, so each derived SetUp has to ask
    // IsSkipped itself before it goes on.
    void SetUp() override {
        PlatformDBFixture::SetUp();
        if (IsSkipped())
            return;
        LogInUserName = "u1";
    }
    // GoogleTest also runs this after a skipped SetUp. The globals are reset before the base class
    // takes down its part, so the next test does not inherit the user, database ID or window
    // handle.
    void TearDown() override {
        LogInUserName.clear();
        DBIDValue = QString();
        MainFormHandle = 0;
        PlatformDBFixture::TearDown();
    }
    // The name is stored exactly as given; the tests append the login user themselves, so Stock
    // for user u1 is Stocku1.
    static void Setting(const QString& name, const QString& value) {
        SaveOtherSetValue(name, value, TOtherSetFlag::Identity);
    }
};

/// The adapter's check, which here only answers.
class TestOtherSet : public TOtherSetBase {
public:
    bool DoCheckOtherSet() override { return answer; }
    bool answer = true;
};

TEST_F(SettingsAndUploadsTest, TheLoginUsersSettingsReachTheLinkGlobals) {
    Setting("Stocku1", " S01 ");
    Setting("JHTypeu1", "");
    // The name ends in U1 while the login is u1, and the value still arrives: the user part is
    // matched without regard to letter case.
    Setting("OrderTypeU1", " 1 ");
    Setting("Opratoru1", "O7;王五");
    Setting("AutoAddBooku1", "");
    Setting("CheckAccountu1", "");
    // Rows of a second user, which must not show up in the globals of u1.
    Setting("Stocku2", "S99;别人");
    Setting("Opratoru2", "O9;别人");
    // Old values show which globals are overwritten. " S01 " has no semicolon, so the code becomes
    // S01 and the old name is emptied.
    StockName = "old";
    CheckAccount = "1";
    // No row is stored for this setting, so the global must keep its value.
    OpDepartID = "untouched";
    TestOtherSet().GetOtherSetInfo();
    const std::pair<const char*, QString> expected[] = {{"StockCode", StockCode},
                                                        {"StockName", StockName},
                                                        {"JHType", JHType},
                                                        {"OrderType", OrderType},
                                                        {"OpID", OpID},
                                                        {"OpName", OpName},
                                                        {"AutoAddBook", AutoAddBook},
                                                        {"CheckAccount", CheckAccount},
                                                        {"OpDepartID", OpDepartID}};
    // Joined to the list above by index, so a new entry goes at the same place in both. The
    // defaults differ: an empty JHType or AutoAddBook becomes 0, while an empty CheckAccount stays
    // empty. "O7;王五" is split at the semicolon into OpID and OpName.
    const QString want[] = {"S01", "", "0", "1", "O7", "王五", "0", "", "untouched"};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(expected[i].second, want[i]) << expected[i].first;
}

TEST_F(SettingsAndUploadsTest, MissingSettingsLeaveTheGlobals) {
    StockCode = "keep";
    OpID = "keep";
    JHType = "keep";
    // An empty stock row counts like a missing one and leaves StockCode alone, whereas an empty
    // JHType row would set 0.
    Setting("Stocku1", "");
    TestOtherSet().GetOtherSetInfo();
    EXPECT_EQ(QString(StockCode), "keep");
    EXPECT_EQ(QString(OpID), "keep");
    EXPECT_EQ(QString(JHType), "keep");
}

TEST_F(SettingsAndUploadsTest, TheStationIsTheLoginUsers) {
    TestOtherSet settings;
    Station = "keep";
    // Without a station row for u1 the call returns false and does not touch Station. After the
    // save both the code and the name arrive without their outer spaces.
    EXPECT_FALSE(settings.GetStation());
    EXPECT_EQ(QString(Station), "keep");
    SaveStationInfo("u1", {" ST1 ", " 一站 "});
    EXPECT_TRUE(settings.GetStation());
    EXPECT_EQ(QString(Station), "ST1");
    EXPECT_EQ(QString(StationName), "一站");
}

TEST_F(SettingsAndUploadsTest, TheSettingsCheckTellsTheMainWindowTheStatementSwitch) {
    auto recorder = RecordingDispatcher::Install();
    // The handle becomes the target of the recorded messages.
    MainFormHandle = 42;
    TestOtherSet settings;
    Setting("CheckAccountu1", "1");
    EXPECT_TRUE(settings.CheckOtherSet());
    Setting("CheckAccountu1", "");
    // The second run combines an empty switch with a negative check. The return value follows
    // DoCheckOtherSet, but the message is sent all the same, which is why two entries are
    // expected.
    settings.answer = false;
    EXPECT_FALSE(settings.CheckOtherSet());
    const auto entries = recorder->Entries();
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& e : entries) {
        EXPECT_EQ(e.kind, RecordingDispatcher::Kind::Send);
        EXPECT_EQ(e.target, 42u);
        EXPECT_EQ(e.message.Msg, WM_CHECK_ACCOUNT_MENU);
        EXPECT_EQ(e.message.WParam, 0);
    }
    EXPECT_EQ(entries[0].message.LText, QString("1"));
    // An empty setting is sent as a message without text, not as one with an empty text.
    EXPECT_FALSE(entries[1].message.LText.has_value());
}

// The rows cover an & and angle brackets that XML must escape, a fractional and a whole price, and
// a zero quantity. Callers pass the raw pointer from get() to the upload record, so they must keep
// the returned owner alive until the upload is done.
std::unique_ptr<Dataset> SalesRows() {
    auto rows = std::make_unique<Dataset>(std::vector<FieldDef>{{"h_isbn", FieldType::String},
                                                                {"h_output_price", FieldType::Float},
                                                                {"h_name", FieldType::String},
                                                                {"TempNum", FieldType::Integer},
                                                                {"Memo", FieldType::String}});
    rows->AppendRecord({"9787020002207", 25.5, "红楼梦 & <诗>", 12, "3"});
    rows->AppendRecord({"9787108041531", 38, "围城", 0, "0"});
    return rows;
}

TEST_F(SettingsAndUploadsTest, SalesDataGoAsOneDocumentWithTheAutomaticCallType) {
    sim.setUrlReply("/businessData/report.html", kAccepted);
    DBIDValue = QStringLiteral("DB-77");
    const auto rows = SalesRows();
    TUpArguRecord record;
    record.MainData = rows.get();
    record.MainFields = "h_isbn;h_output_price;h_name;TempNum;Memo";
    TAnalysisDataBase analysis;
    EXPECT_EQ(analysis.UpData(record), kAccepted);
    const auto posts = Calls("/businessData/report.html");
    ASSERT_EQ(posts.size(), 1u);
    // The record names only the data and its fields, so the call type 2 is added by the upload
    // itself.
    EXPECT_EQ(posts[0].RawQuery, "u=trader&callType=2");
    EXPECT_EQ(posts[0].Message, FixtureText("sales-data.xml"));
    // One upload leaves two log rows of the same type, one for the request and one for the reply.
    EXPECT_EQ(
        Column(DataTable->GetT_MSG_LOG(), "MessageTitle", "MESSAGE_Type = 'UpSaleData'", "MessageTitle"),
        (QStringList{"同步商业数据", "同步商业数据返回"}));
}

TEST_F(SettingsAndUploadsTest, ArrivalTimesGoWithoutCallType) {
    sim.setUrlReply("/bookStockTime.html", kAccepted);
    Dataset rows({{"RBook_ID", FieldType::String}, {"input_date", FieldType::String}});
    rows.AppendRecord({"B1", "2024-05-06 07:08:09"});
    TUpArguRecord record;
    record.MainData = &rows;
    record.MainFields = "RBook_ID;input_date";
    EXPECT_EQ(TAnalysisDataBase().UpBookJHTimeBase(record), kAccepted);
    const auto posts = Calls("/bookStockTime.html");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].RawQuery, "u=trader");
    // The column RBook_ID appears in the document as the attribute qmlBookId.
    EXPECT_TRUE(posts[0].Message.contains("<books>\r\n      <book qmlBookId=\"B1\""));
}

TEST_F(SettingsAndUploadsTest, TheLimitedPurchaseFormCarriesItsFieldsInOrder) {
    sim.setUrlReply("/clientOrderLimit.html", kAccepted);
    TAnalysisDataBase analysis;
    EXPECT_TRUE(analysis.DoUpLimitBookData({"CL1", "B1,B2", "ZD9", "20240506070809"}));
    const auto posts = Calls("/clientOrderLimit.html");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].RawQuery, "u=trader&callType=2");
    QList<QPair<QString, QString>> fields;
    for (const auto& [name, data] : posts[0].Parts)
        fields.append({name, QString::fromUtf8(data)});
    // A list of pairs is compared, not a map, so a changed order fails even with the right values.
    // The input comes as client, books, limit number and time; the form sends limit number,
    // client, time and books.
    EXPECT_EQ(fields, (QList<QPair<QString, QString>>{{"orderLimitNo", "ZD9"},
                                                      {"clientId", "CL1"},
                                                      {"createTime", "20240506070809"},
                                                      {"qmlBookIds", "B1,B2"}}));
    // This upload logs its reply only, unlike the sales data with two rows.
    EXPECT_EQ(Column(DataTable->GetT_MSG_LOG(), "MessageTitle", "MESSAGE_Type = 'UpLimitBookData'"),
              QStringList{"上传限购返回"});
}

TEST_F(SettingsAndUploadsTest, EmptyInputsSendNothing) {
    TAnalysisDataBase analysis;
    Dataset empty({{"h_isbn", FieldType::String}});
    TUpArguRecord record;
    // The record has no dataset at all here; the next calls use one with a column but no rows.
    // Both give an empty reply, and an empty book list gives false.
    EXPECT_EQ(analysis.UpData(record), "");
    record.MainData = &empty;
    EXPECT_EQ(analysis.UpData(record), "");
    EXPECT_EQ(analysis.UpBookJHTimeBase(record), "");
    EXPECT_FALSE(analysis.DoUpLimitBookData({"CL1", "", "ZD9", "20240506070809"}));
    EXPECT_FALSE(analysis.UpSaleData(empty));
    EXPECT_FALSE(analysis.UpBookJHTime(empty));
    // The empty results come from checks made before any traffic, not from failed requests.
    EXPECT_EQ(sim.requestCount(), 0);
}

TEST_F(SettingsAndUploadsTest, AFailedUploadGivesNoReplyAndLogsNoReply) {
    sim.injectFault(TFault::Http500, 10);
    const auto rows = SalesRows();
    TUpArguRecord record;
    record.MainData = rows.get();
    record.MainFields = "h_isbn;h_output_price;h_name;TempNum;Memo";
    TAnalysisDataBase analysis;
    EXPECT_EQ(analysis.UpData(record), "");
    EXPECT_FALSE(analysis.DoUpLimitBookData({"CL1", "B1", "ZD9", "t"}));
    // Looks for the reply title only, so it says nothing about whether the request was logged.
    EXPECT_TRUE(Column(DataTable->GetT_MSG_LOG(), "LOG_ID", "MessageTitle = '同步商业数据返回'").isEmpty());
}

// Versions

TEST(CompareVersion, ComparesPartByPartOnlyWithEqualPartCounts) {
    struct Case {
        const char *a, *b;
        int result;
    };
    // Parts are compared as numbers, so 2.10 is above 2.9, and the part "a" counts as equal to 0.
    // Unequal part counts give -1 in both directions: 3.0.1 against 2.9 is -1 although it looks
    // higher. A result of -1 therefore does not prove that the first version is lower.
    const Case cases[] = {{"2.1", "2.1.0", -1},   {"2.10", "2.9", 1}, {"2.a", "2.0", 0}, {"3.0.1", "2.9", -1},
                          {"1.0.1", "1.0.2", -1}, {"1.2", "1.2", 0},  {"", "1.0", -1},   {"1.0", "", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(TUpdateVersionBase::CompareVersion(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

TEST_F(SettingsAndUploadsTest, TheActiveVersionIsTheStoredOneWhenItIsLower) {
    struct Case {
        const char* version;
        const char* stored; // nullptr: no row
        const char* result;
    };
    // The stored 2.9.9 wins over 3.0.1 because both have three parts and it is lower. The stored
    // 2.9 has only two parts, so it cannot be ranked below 3.0.1 and the given version stays. A
    // missing row or a higher stored version also leaves the given one.
    const Case cases[] = {{"3.0.1", "2.9.9", "2.9.9"},
                          {"3.0.1", "2.9", "3.0.1"},
                          {"2.0", nullptr, "2.0"},
                          {"2.0", "2.1", "2.0"}};
    TUpdateVersionBase update;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Clears the row of the previous case; the nullptr case depends on this, as it saves
        // nothing itself.
        DBAccess->ExcSql("DELETE FROM " + DataTable->GetKX_OtherSet() + " WHERE SetName = 'UpdateVersion'",
                         false);
        if (c.stored)
            SaveOtherSetValue(OtherSetKeys::UpdateVersion, c.stored);
        EXPECT_EQ(update.GetActiveVersion(c.version), c.result);
    }
}

// Adds the parameters from which the version query is built, so the tests can set just the
// server's answer.
class UpdateCheckTest : public SettingsAndUploadsTest {
protected:
    void SetUp() override {
        SettingsAndUploadsTest::SetUp();
        if (IsSkipped())
            return;
        WriteParamValues(u"Service", {{"ERPType", " gantry "}, {"ERPVersion", "8.0 SP1"}, {"Version", ""}});
        // The login's type code is 1, while the ERP named in the parameters leads to appType=2 in
        // the query. The two differ so that a test can tell which one was used.
        UserEnvir.ERPTypeCode = "1";
    }
    void TearDown() override {
        UserEnvir.ERPTypeCode.clear();
        SettingsAndUploadsTest::TearDown();
    }
    // The body is inserted as given after an accepting head, so an empty text makes a message with
    // no body element.
    void Answer(const QString& body) {
        sim.setUrlReply("/hasNewVersion.html", "<message><head successful=\"1\"/>" + body + "</message>");
    }
    // Raw bytes are compared, so a rewrite that keeps the values but changes the layout would also
    // be noticed.
    static QByteArray ParamFile() {
        QFile file(ParamFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(UpdateCheckTest, AnAnnouncementWithoutVersionLeavesTheParameterFile) {
    // The plug-in element says hasNew 1 and overrides the versionResult of 0, so the check returns
    // true. Its currVersion is empty, which leaves nothing to store.
    Answer("<body><versionResult>0</versionResult><newAppPlugin hasNew=\"1\" currVersion=\"\"/></body>");
    const QByteArray before = ParamFile();
    EXPECT_TRUE(TUpdateVersionBase().CheckUpdateApplication());
    EXPECT_EQ(ParamFile(), before);
    const auto calls = Calls("/hasNewVersion.html");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].RawQuery, "appType=2&appVer=8.0%20SP1&pluginVer=1.0.1");
    EXPECT_EQ(UserEnvir.ERPTypeCode, "1"); // the login's, not the check's
}

TEST_F(UpdateCheckTest, TheAnswerDecidesAndAnAnnouncedVersionIsStored) {
    struct Case {
        const char* name;
        QString body;
        TUpdateVersionBase::TUpdateAnswer answer;
        QString stored;
    };
    using A = TUpdateVersionBase::TUpdateAnswer;
    // The first answer is trimmed from " 1 " to 1 and its version is stored. In the second, hasNew
    // 0 outweighs versionResult 1, and the version 3.0 is not stored because nothing new is
    // announced.
    const std::vector<Case> cases = {
        {"plain answer with version",
         "<body><versionResult> 1 </versionResult><pluginVersion>2.0.0</pluginVersion></body>", A::Newer,
         "2.0.0"},
        {"the plug-in element replaces the answer",
         "<body><versionResult>1</versionResult><newAppPlugin hasNew=\"0\" currVersion=\"3.0\"/></body>",
         A::None, ""},
        {"no body", "", A::NoAnswer, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the 2.0.0 stored by the first case would still be there in the
        // second, which expects an empty value.
        WriteParamValues(u"Service", {{"UpdateVersion", ""}});
        Answer(c.body);
        EXPECT_EQ(TUpdateVersionBase().CheckUpdateAnswer(), c.answer);
        EXPECT_EQ(ReadParamValue(u"Service", u"UpdateVersion"), c.stored);
    }
}

TEST_F(UpdateCheckTest, AMalformedOrRefusedReplyGivesFalse) {
    sim.setUrlReply("/hasNewVersion.html", "<message><head successful=\"0\" errorCode=\"5\"/></message>");
    EXPECT_FALSE(TUpdateVersionBase().CheckUpdateApplication());
    EXPECT_EQ(TUpdateVersionBase().CheckUpdateAnswer(), TUpdateVersionBase::TUpdateAnswer::NoAnswer);
    sim.injectFault(TFault::MalformedXml, 1, "/hasNewVersion.html");
    EXPECT_FALSE(TUpdateVersionBase().CheckUpdateApplication());
    // Three unsuccessful calls leave just one error row of this type.
    EXPECT_EQ(
        Column(DataTable->GetT_Error_LOG(), "MESSAGE_Type", "MESSAGE_Type = 'CheckUpdateApplication'").size(),
        1);
}

} // namespace
} // namespace tessaro::test
