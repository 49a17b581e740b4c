/*
 * Tests the handheld user calls: adding, listing, deleting, resetting passwords and renaming.
 * Users are created through the access object and then read back directly from the table, because
 * the list hides the password digest and the deleted users. The calls that change several users
 * take a string of ids in single quotes, separated by commas. The last test forces a database
 * error to see what the raised message and the error log reveal.
 */
#include "AccessTestSupport.h"
#include "CommonFunction.h"
#include "TestData.h"
#include "handheld/PDAUserAccessUtils.h"

#include <QRegularExpression>

namespace tessaro::test {
namespace {

class HandheldUserAccessTest : public AccessTest {
protected:
    // Sorts by name, so the expected lists do not depend on the order in which the database
    // returns rows.
    QStringList activeNames(const QString& filter = {}) const {
        std::unique_ptr<Dataset> data;
        access.PDAGetUserManage(data, filter, "ignored");
        data->Sort("user_name");
        return ColumnValues(*data, "user_name");
    }
    // Reads one column of one user straight from the table. The column name is pasted into the
    // SQL, so it must be a literal from the test, while the user name is a parameter and may hold
    // a quote. The alias gives the result a fixed field name.
    QString stored(const QString& name, const QString& column) const {
        auto data = DBAccess->OpenDataSet("SELECT " + column + " AS r FROM " + DataTable->GetKX_PDA_User() +
                                              " WHERE user_name = :n",
                                          {name});
        return data->FieldByName("r").AsString();
    }
    QString idOf(const QString& name) const { return stored(name, "user_id"); }

    TPDAUserAccess access;
};

TEST_F(HandheldUserAccessTest, AddingStoresTheUpperCaseDigestAnActiveStatusAndServerValues) {
    access.PDAAddUserInfo("张三", "secret_1", "O1");
    const QString digest = stored("张三", "password");
    EXPECT_EQ(digest, DoMD5Deal("secret_1"));
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(digest).hasMatch()) << digest.toStdString();
    EXPECT_NE(digest, "secret_1");
    EXPECT_EQ(stored("张三", "user_status"), "1");
    EXPECT_EQ(stored("张三", "real_user_name"), "张三");
    EXPECT_EQ(stored("张三", "erp_user_id"), "O1");
    // A GUID written with hyphens has 32 digits and 4 hyphens, which makes 36 characters.
    EXPECT_EQ(idOf("张三").size(), 36);
    EXPECT_FALSE(stored("张三", "create_time").isEmpty());
}

TEST_F(HandheldUserAccessTest, TheListShowsActiveUsersWithoutTheirDigest) {
    access.PDAAddUserInfo("a1", "secret_1", "O1");
    access.PDAAddUserInfo("b2", "secret_2", "O2");
    access.PDAAddUserInfo("O'Neil", "secret_3", "O3");
    // Deleting keeps the row and sets its status to 2, which is why the next line can still read
    // it.
    EXPECT_TRUE(access.PDADeleteUserInfo("'" + idOf("b2") + "'"));
    EXPECT_EQ(stored("b2", "user_status"), "2");

    std::unique_ptr<Dataset> data;
    access.PDAGetUserManage(data, {}, {});
    // The column is present but blank. There are two entries because b2 is no longer active.
    EXPECT_EQ(ColumnValues(*data, "password"), QStringList({"", ""}));
    for (const char* name : {"IsSelect", "SelfMatch", "user_id", "erp_real_user_name", "user_status"})
        EXPECT_NE(data->FindField(name), nullptr) << name;
    EXPECT_EQ(activeNames(), QStringList({"a1", "O'Neil"}));
    // The only name containing b belongs to the deleted user. In the next two checks the quote is
    // ordinary text: 'N is found inside O'Neil, and the longer string is found in no name.
    EXPECT_EQ(activeNames("b"), QStringList{});
    EXPECT_EQ(activeNames("'N"), QStringList{"O'Neil"});
    EXPECT_EQ(activeNames("' OR '1'='1"), QStringList{});
}

TEST_F(HandheldUserAccessTest, APasswordResetWritesTheSameDigestIntoEverySelectedUser) {
    access.PDAAddUserInfo("a1", "secret_1", "O1");
    access.PDAAddUserInfo("b2", "secret_2", "O2");
    access.PDAAddUserInfo("c3", "secret_3", "O3");
    // Two of the three users are selected, so b2 has to keep its old digest.
    EXPECT_TRUE(access.PDAUpdateUserPassWord("'" + idOf("a1") + "','" + idOf("c3") + "'", "new_pass9"));
    EXPECT_EQ(stored("a1", "password"), DoMD5Deal("new_pass9"));
    EXPECT_EQ(stored("c3", "password"), DoMD5Deal("new_pass9"));
    EXPECT_EQ(stored("b2", "password"), DoMD5Deal("secret_2"));

    // The row is looked up under the new name afterwards, which shows that the user name and the
    // real name change together.
    EXPECT_TRUE(access.PDAUpdateUserInfo(idOf("b2"), "O9", "b2x"));
    EXPECT_EQ(stored("b2x", "real_user_name"), "b2x");
    EXPECT_EQ(stored("b2x", "erp_user_id"), "O9");
}

// A CHECK constraint that refuses this one digest makes the database fail on a row containing it.
// The raised text must still name the constraint, so the cause can be found, but show *** where
// the digest would be. The search ignores case, so a lower-case copy would be noticed as well.
TEST_F(HandheldUserAccessTest, AFailureOnARowCarryingTheDigestRaisesAndLogsItMasked) {
    const QString digest = DoMD5Deal("secret_1");
    Direct(("ALTER TABLE " + DataTable->GetKX_PDA_User() +
            " ADD CONSTRAINT refuse_digest CHECK (password <> '" + digest + "')")
               .toStdString());
    QString raised;
    try {
        access.PDAAddUserInfo("a1", "secret_1", "O1");
    } catch (const EDBError& e) {
        raised = e.Message();
    }
    EXPECT_TRUE(raised.contains("refuse_digest")) << raised.toStdString();
    EXPECT_TRUE(raised.contains("***")) << raised.toStdString();
    EXPECT_FALSE(raised.contains(digest, Qt::CaseInsensitive));
    const QString log = errorLog();
    EXPECT_TRUE(log.contains("PDAAddUserInfo"));
    EXPECT_FALSE(log.contains(digest, Qt::CaseInsensitive));

    // This user has another digest, so the insert passes the constraint. The reset to secret_1
    // then runs into it, which covers the update path too.
    access.PDAAddUserInfo("b2", "secret_2", "O2");
    EXPECT_THROW(access.PDAUpdateUserPassWord(idOf("b2"), "secret_1"), EDBError);
    EXPECT_FALSE(errorLog().contains(digest, Qt::CaseInsensitive));
}

} // namespace
} // namespace tessaro::test
