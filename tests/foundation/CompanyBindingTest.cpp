/*
 * Checks how the program settles which ERP product it serves and which company the local
 * installation is bound to. The company comes from the login, the parameter file and the
 * ErpCompanyID row of the settings table; CheckUserInfo compares them, and CheckHasUserName
 * replaces the binding once the operator is known to the ERP. Replacing it also reports the old
 * company to the simulated platform. The code under test works through globals such as UserEnvir
 * and OldCompanyID, so the tests set these before a call and read them afterwards.
 */
#include "Definition.h"
#include "PlatformDBFixture.h"
#include "business/VersionUtils.h"
#include "database/OtherSetTable.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "settings/uFunctionUitls_Param.h"

#include <optional>

namespace tessaro::test {
namespace {

// Stands in for the adapter of one ERP product and counts how often its serial is asked for.
class TestVersion : public TVersionBase {
public:
    QString GetERPVerisionSerial() override {
        ++serialCalls;
        return "U";
    }
    int serialCalls = 0;
};

/// The ERP knows one operator.
class TestUserInfo : public TUserInfoBase {
public:
    // Trims the name first, so " wang " is accepted; the comparison is otherwise exact.
    bool DoCheckHasUserName(const QString& AUserName) override { return AUserName.trimmed() == "wang"; }
};

class CompanyBindingTest : public PlatformDBFixture {
protected:
    void SetUp() override {
        PlatformDBFixture::SetUp();
        if (IsSkipped())
            return;
        // Copied after the base SetUp, so that TearDown brings back the state the base fixture
        // prepared.
        saved = UserEnvir;
        // The company of the current login, against which the file value and the stored row are
        // compared in the tests below.
        LogInInfo.companyId = "BBCD34";
        sim.setUrlReply("/exceptionLogon.html", "<message><head successful=\"1\"/><body/></message>");
    }
    void TearDown() override {
        UserEnvir = saved;
        OldCompanyID.clear();
        PlatformDBFixture::TearDown();
    }
    // Keeps a missing row (nullopt) apart from a row with an empty value, since a missing row is
    // what allows a first binding.
    static std::optional<QString> BoundRow() {
        const QStringList values =
            Column(DataTable->GetKX_OtherSet(), "SetValue", "SetName = 'ErpCompanyID'");
        return values.isEmpty() ? std::nullopt : std::optional<QString>(values.first());
    }
    static void SetBoundRow(const QString& AValue) { SaveOtherSetValue(OtherSetKeys::ErpCompanyID, AValue); }
    std::vector<TRecordedRequest> ExceptionPosts() const { return Calls("/exceptionLogon.html"); }

    TUserEnvir saved;
    TestUserInfo info;
};

TEST_F(CompanyBindingTest, TheProductKeySelectsTypeAndNames) {
    struct Case {
        QString key, code, name;
    };
    // Case and outer blanks of the key do not matter. An unknown or empty key changes nothing and
    // returns the type code already set, here "7".
    const Case cases[] = {{" gantry ", "2", "Gantry80"},
                          {"GANTRY70", "3", "Gantry70"},
                          {"yr", "1", "Yarrow"},
                          {"ABC", "7", "before"},
                          {"", "7", "before"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        // Set again for each case, or an unknown key would show the names left by the case before
        // it.
        UserEnvir.ERPTypeCode = "7";
        UserEnvir.ERPName = UserEnvir.PluginName = "before";
        EXPECT_EQ(DoGetErpAppType(c.key), c.code);
        EXPECT_EQ(UserEnvir.ERPName, c.name);
        EXPECT_EQ(UserEnvir.PluginName, c.name);
    }
}

TEST_F(CompanyBindingTest, ErpInfoTakesTheProductOfTheParameterFileAndAsksTheAdapter) {
    // Gantry in the file must lead to type 2, the same as the key " gantry " above.
    WriteParamValues(u"Service", {{"ERPType", "Gantry"}});
    TestVersion version;
    version.GetErpInfo();
    EXPECT_EQ(ErpAppType, "2");
    EXPECT_EQ(version.serialCalls, 1);
    EXPECT_FALSE(TVersionBase().GetIsbnTo10());
}

// A company named in the file decides alone, ignoring case; the stored row counts when the file
// value is blank. A row is written if the check succeeds and none exists yet; an existing row
// keeps its text, even " bbcd34 " with its blanks.
TEST_F(CompanyBindingTest, CheckUserInfoBindsOnlyWhatMayBeBound) {
    struct Case {
        const char* name;
        QString paramCompany;
        std::optional<QString> row;
        bool result;
        std::optional<QString> rowAfter;
    };
    const std::vector<Case> cases = {
        {"nothing recorded binds the company", "", std::nullopt, true, "BBCD34"},
        {"the file names the company, whatever the row", "bbcd34", "AACD34", true, "AACD34"},
        {"the file names the company, the row is written", "BBCD34", std::nullopt, true, "BBCD34"},
        {"the file names another company", "AACD34", std::nullopt, false, std::nullopt},
        {"no file company, the row names another", "", "AACD34", false, "AACD34"},
        {"no file company, the row names it", " ", " bbcd34 ", true, " bbcd34 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one table, so the row of the case before has to go before this one's is
        // set.
        DBAccess->ExcSql("DELETE FROM " + DataTable->GetKX_OtherSet() + " WHERE SetName = 'ErpCompanyID'",
                         false);
        if (c.row)
            SetBoundRow(*c.row);
        WriteParamValues(u"LogIn", {{"CompanyID", c.paramCompany}});
        EXPECT_EQ(info.CheckUserInfo(), c.result);
        // The trimmed file value is kept in OldCompanyID whether or not the check succeeds, so " "
        // leaves it empty.
        EXPECT_EQ(OldCompanyID, c.paramCompany.trimmed());
        EXPECT_EQ(BoundRow(), c.rowAfter);
    }
    EXPECT_EQ(Column(DataTable->GetKX_OtherSet(), "Flag", "SetName = 'ErpCompanyID'"), QStringList{"3"});
    EXPECT_EQ(sim.requestCount(), 0);
}

TEST_F(CompanyBindingTest, AnUnknownOperatorChangesNothing) {
    SetBoundRow("AACD34");
    // A recognisable value, so that an unwanted reset of this parameter would show.
    UpdateParamValue("RECEIVE_PurView_HW", "20200101000000");
    EXPECT_FALSE(info.CheckHasUserName("li"));
    EXPECT_EQ(BoundRow(), "AACD34");
    EXPECT_EQ(Column(DataTable->GetKX_CONTEXT_PARAM(), "Param_Value", "Param_Name = 'RECEIVE_PurView_HW'"),
              QStringList{"20200101000000"});
    EXPECT_EQ(sim.requestCount(), 0);
}

TEST_F(CompanyBindingTest, AKnownOperatorRebindsAndTellsThePlatformOnce) {
    // The new binding has to work both by changing an existing row and by adding a missing one.
    for (const bool rowMissing : {false, true}) {
        SCOPED_TRACE(rowMissing ? "row missing" : "row present");
        DBAccess->ExcSql("DELETE FROM " + DataTable->GetKX_OtherSet() + " WHERE SetName = 'ErpCompanyID'",
                         false);
        if (!rowMissing)
            SetBoundRow("AACD34");
        UpdateParamValue("RECEIVE_PurView_HW", "20200101000000");
        // Drops the requests of the pass before, so that the size of 1 below holds for each pass.
        sim.clearRequests();
        // The & and = would split the form if the value were sent unencoded: oldCompanyId would
        // arrive as COMP, with a separate field A. The checks below rule out both.
        OldCompanyID = "COMP&A=1";
        EXPECT_TRUE(info.CheckHasUserName(" wang "));
        EXPECT_EQ(BoundRow(), "BBCD34");
        // The parameter row stays but its value is emptied; a deleted row would give an empty list
        // instead.
        EXPECT_EQ(
            Column(DataTable->GetKX_CONTEXT_PARAM(), "Param_Value", "Param_Name = 'RECEIVE_PurView_HW'"),
            QStringList{""});
        const auto posts = ExceptionPosts();
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0].value("u"), "trader");
        EXPECT_EQ(posts[0].value("oldCompanyId"), "COMP&A=1");
        EXPECT_FALSE(posts[0].has("A"));
    }
    // The log is not cleared between the passes, so it holds one entry from each.
    EXPECT_EQ(Column(DataTable->GetT_MSG_LOG(), "MessageTitle", "MESSAGE_Type = 'UpExceptUserInfo'"),
              (QStringList{"切换用户返回", "切换用户返回"}));
}

// A report that fails goes to the error log and leaves no entry in the message log, and the caller
// sees no exception.
TEST_F(CompanyBindingTest, AFailedReportIsLoggedAndRaisesNothing) {
    sim.injectFault(TFault::Http500, 5, "/exceptionLogon.html");
    EXPECT_NO_THROW(info.UpExceptUserInfo("AACD34"));
    EXPECT_EQ(Column(DataTable->GetT_Error_LOG(), "MessageTitle", "MESSAGE_Type = 'UpExceptUserInfo'"),
              QStringList{"登录用效用户检查"});
    EXPECT_TRUE(Column(DataTable->GetT_MSG_LOG(), "LOG_ID", "MESSAGE_Type = 'UpExceptUserInfo'").isEmpty());
}

TEST_F(CompanyBindingTest, TheErpTypeAndDatabaseNameAreRecordedWhenKnown) {
    // TearDown restores UserEnvir but not DataBaseName, so the old name is kept here and put back
    // at the end.
    const QString saved = DataBaseName;
    const auto setting = [](const char* name) {
        return Column(DataTable->GetKX_OtherSet(), "SetValue || '/' || Flag",
                      QString("SetName = '%1'").arg(name));
    };
    // Unknown values must leave no row at all, not a row with an empty value.
    UserEnvir.ERPTypeCode.clear();
    DataBaseName.clear();
    info.SetUserEnviInfo();
    EXPECT_TRUE(setting("ERPType").isEmpty());
    EXPECT_TRUE(setting("ERPDataBaseName").isEmpty());

    UserEnvir.ERPTypeCode = "3";
    DataBaseName = "erpdb";
    info.SetUserEnviInfo();
    // Recording the type again must replace the first row: the list below has a single entry, for
    // type 2.
    UserEnvir.ERPTypeCode = "2";
    info.SetErpTypeInfo();
    // The 3 after the slash is the Flag column and has nothing to do with the type code "3" set
    // earlier.
    EXPECT_EQ(setting("ERPType"), QStringList{"GT80/3"});
    EXPECT_EQ(setting("ERPDataBaseName"), QStringList{"erpdb/3"});
    DataBaseName = saved;
}

} // namespace
} // namespace tessaro::test
