/*
 * Checks the management of handheld users, first the password and refusal rules as plain
 * functions, then the dialogs against the ERP test database. The database tests work through
 * global access objects that the fixture creates before each test and drops after it. Users are
 * added through the real dialog, and the stored rows are then read back with SQL. Modal dialogs
 * are answered by callbacks registered beforehand, and message boxes are recorded by an object
 * that must exist before the click that opens them.
 */
#include "../dialogs/ModalSupport.h"
#include "BaseInfo.h"
#include "CommonFunction.h"
#include "ErpDBFixture.h"
#include "PlatformFixture.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "company/UserMangerAccessUtils.h"
#include "handheld/PDAUserAccessUtils.h"
#include "pickers/fmSelectForm.h"
#include "text/PassDigest.h"
#include "users/PDAUserRules.h"
#include "users/fmPDAAddUser.h"
#include "users/fmPDAUserManage.h"
#include "users/fmReSetPassWord.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

using namespace pdauser;

// Six Chinese characters and six blanks have a sufficient length and still fail, so the characters
// are checked as well as the count. Underscores pass, while a leading # does not.
TEST(HandheldUserRules, PasswordFieldChecks) {
    const struct {
        const char* password;
        bool passed;
    } cases[] = {
        {"abc12", false},        {"abc123", true}, {"a_b_c_1", true}, {"#abc123", false},
        {"密码密码密码", false}, {"", false},      {"      ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckPasswordField(c.password).Passed, c.passed) << c.password;
    // The upper limit is inclusive: 50 characters pass and 51 fail.
    EXPECT_TRUE(CheckPasswordField(QString(50, u'a')).Passed);
    EXPECT_FALSE(CheckPasswordField(QString(51, u'a')).Passed);
    EXPECT_EQ(CheckPasswordField("abc12").Hint, kPasswordWrong);
    EXPECT_EQ(CheckConfirmField("abc123", "ABC123").Hint, kConfirmDiffers);
    EXPECT_TRUE(CheckConfirmField("abc123", "abc123").Passed);
}

TEST(HandheldUserRules, RefusalsOfTheAddDialogAndThePasswordDialog) {
    // A single blank counts as an empty name.
    EXPECT_EQ(AddUserRefusal(false, " ", "abc123", "abc123", true, true), "ERP用户名不能为空!");
    // Both check results are passed as true here, so the refusal comes from comparing the two
    // texts themselves.
    EXPECT_EQ(AddUserRefusal(false, "张三", "abc123", "abd123", true, true), "两次密码不相同，请重新输入！");
    // Differing in case only: the confirmation check failed already.
    EXPECT_EQ(AddUserRefusal(false, "张三", "abc123", "ABC123", true, false), "密码格式不符合要求！");
    EXPECT_EQ(AddUserRefusal(false, "张三", "", "", false, false), "密码不能为空！");
    EXPECT_EQ(AddUserRefusal(false, "张三", "abc12", "abc12", false, false), "密码格式不符合要求！");
    EXPECT_EQ(AddUserRefusal(false, "张三", "abc123", "abc123", true, true), "");
    // The first argument is the edit mode. With it set, empty passwords and failed checks are
    // accepted, since an edit leaves the stored password alone.
    EXPECT_EQ(AddUserRefusal(true, "张三", "", "", false, false), "");

    bool clear = false;
    // Unlike the add dialog, this one reports a difference in case as two different passwords and
    // asks the caller to clear the fields.
    EXPECT_EQ(ResetPasswordRefusal("abc123", "ABC123", clear), "两次密码不一致！");
    EXPECT_TRUE(clear);
    // The flag is still true from the call before, so the false below shows that the function sets
    // it anew on another refusal.
    EXPECT_EQ(ResetPasswordRefusal("", "", clear), "密码不能为空！");
    EXPECT_FALSE(clear);
    EXPECT_EQ(ResetPasswordRefusal("abc12", "abc12", clear),
              "您设置的密码有误，密码由6-50个英文字母(区分大小写)或数字组成！");
    EXPECT_EQ(ResetPasswordRefusal("abc123", "abc123", clear), "");
}

class HandheldUserTest : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        // A skip in the base class only leaves the base SetUp, so the derived one has to stop by
        // itself when there is no database to work on.
        if (IsSkipped())
            return;
        PDAUserAccess = std::make_unique<TPDAUserAccess>();
        CompanyInfo = std::make_unique<erp::TCompanyInfo>();
    }
    void TearDown() override {
        PDAUserAccess.reset();
        CompanyInfo.reset();
        ErpDBFixture::TearDown();
    }
    static QString Users() { return DataTable->GetKX_PDA_User(); }
    // Gives the ids of the operators that can still be chosen for a new user. They are trimmed so
    // that padding in the column does not disturb the comparisons, and a missing dataset gives an
    // empty list.
    static QStringList Offered() {
        std::unique_ptr<Dataset> operators;
        CompanyInfo->GetErpUser(operators);
        QStringList ids;
        for (int row = 0; operators && row < operators->RecordCount(); ++row)
            ids << operators->ValueAt(row, operators->FieldIndex("o_id")).toString().trimmed();
        return ids;
    }
    /// Adds a user through the dialog as a user would: operator chosen, both fields left.
    static void AddThroughDialog(const QString& AOperatorRow, const QString& APassword) {
        TfrmPDAAddUser dialog;
        // Has to be registered before the click below, which does not return until the operator
        // picker is closed. The callback hands over a row of the form "0002;张三" and closes the
        // picker with 6, the result that stands for acceptance in these dialogs.
        WhenModal([AOperatorRow](QWidget*) {
            frmSelectForm->ResultText = AOperatorRow;
            frmSelectForm->done(6);
        });
        dialog.btnSelectUserClick();
        dialog.edtPassWord->setText(APassword);
        // Setting the text moves no focus, so the exit handlers are called by hand. They run the
        // field checks whose outcome btnOKClick relies on.
        dialog.edtPassWordExit();
        dialog.edtConfirm->setText(APassword);
        dialog.edtConfirmExit();
        dialog.btnOKClick();
        EXPECT_EQ(dialog.result(), 6);
    }
};

TEST_F(HandheldUserTest, AnOperatorWithAnActiveUserIsNotOfferedUntilThatUserIsDeleted) {
    EXPECT_EQ(Offered(), QStringList({"0002", "0003"}));
    AddThroughDialog("0002;张三", "Secret1");
    EXPECT_EQ(Offered(), QStringList{"0003"});
    EXPECT_EQ(Value("SELECT password FROM " + Users()), DoMD5Deal("Secret1"));
    // The name from the chosen row fills both name columns, and the id part goes to erp_user_id.
    // Status 1 marks an active user.
    EXPECT_EQ(
        Value("SELECT user_name || '|' || real_user_name || '|' || erp_user_id || '|' || user_status FROM " +
              Users()),
        "张三|张三|0002|1");

    auto form = RunFormCreate(new TfrmPDAUserManage(nullptr, QVariant()));
    std::unique_ptr<TfrmPDAUserManage> owner(form);
    form->btnSearchClick();
    ASSERT_EQ(form->UserData()->RecordCount(), 1);
    form->chkAll->setChecked(true);
    // Carries the state of the box over to the rows, which btnDeleteClick then reads.
    form->chkAllClick();
    // Without a callback the recorder confirms the question, so the deletion goes ahead and the
    // second box reports it.
    TMsgBoxAnswers answers;
    form->btnDeleteClick();
    ASSERT_EQ(answers.Records().size(), 2u);
    EXPECT_EQ(answers.Records()[0].Text, "确定删除所选择的PDA用户？");
    EXPECT_EQ(answers.Records()[1].Text, "删除成功。");
    EXPECT_EQ(form->UserData()->RecordCount(), 0);
    // Deleting keeps the row and sets its status to 2. This is what makes the operator available
    // again in the check below.
    EXPECT_EQ(Value("SELECT user_status FROM " + Users()), "2");
    EXPECT_EQ(Offered(), QStringList({"0002", "0003"}));
}

TEST_F(HandheldUserTest, EditingWithoutANewOperatorKeepsItAndTheListRefusesAnEmptyChoice) {
    AddThroughDialog("0003;李四", "Secret1");
    auto form = RunFormCreate(new TfrmPDAUserManage(nullptr, QVariant()));
    std::unique_ptr<TfrmPDAUserManage> owner(form);
    form->btnSearchClick();
    ASSERT_EQ(form->UserData()->RecordCount(), 1);
    // The next modal window is the edit dialog, so the cast holds only as long as EditUser opens
    // nothing else first. OK is clicked without choosing an operator.
    WhenModal([](QWidget* ABox) {
        auto* dialog = static_cast<TfrmPDAAddUser*>(ABox);
        EXPECT_TRUE(dialog->IsEdit());
        EXPECT_EQ(dialog->windowTitle(), "修改用户");
        EXPECT_TRUE(dialog->pnlPassWord->isHidden());
        dialog->btnOK->click();
    });
    form->EditUser(0);
    EXPECT_EQ(Value("SELECT erp_user_id FROM " + Users()), "0003");
    EXPECT_EQ(Value("SELECT password FROM " + Users()), DoMD5Deal("Secret1"));

    // Created after the edit, so the three records below come from the two list buttons and the
    // empty dialog alone.
    TMsgBoxAnswers answers;
    form->chkAll->setChecked(false);
    form->chkAllClick();
    form->btnPassWordClick();
    form->btnDeleteClick();
    TfrmPDAAddUser empty;
    empty.btnOKClick();
    ASSERT_EQ(answers.Records().size(), 3u);
    EXPECT_EQ(answers.Records()[0].Text, "请选择要修改密码的用户!");
    EXPECT_EQ(answers.Records()[1].Text, "请选择要删除的PDA用户!");
    EXPECT_EQ(answers.Records()[2].Text, "ERP用户名不能为空!");
}

TEST_F(HandheldUserTest, TheAddDialogShowsItsIconsAndRefusesPasswordsDifferingInCase) {
    TfrmPDAAddUser dialog;
    dialog.edtPassWordEnter();
    EXPECT_EQ(dialog.lblPassWordHint->text(), kPasswordHint);
    EXPECT_EQ(dialog.imgPassWord->property("icon").toString(), "OnFocus.png");
    dialog.edtPassWord->setText("Secret1");
    dialog.edtPassWordExit();
    EXPECT_EQ(dialog.imgPassWord->property("icon").toString(), "OnCorrect.png");
    // The same password in capitals. The field hint names the difference, while the OK button
    // below answers with the format text, because it sees a failed check and no difference beyond
    // case.
    dialog.edtConfirm->setText("SECRET1");
    dialog.edtConfirmExit();
    EXPECT_EQ(dialog.imgConfirm->property("icon").toString(), "OnError.png");
    EXPECT_EQ(dialog.lblConfirmHint->text(), kConfirmDiffers);
    // Set directly instead of through the picker, so that OK gets past the name check and reaches
    // the passwords.
    dialog.ErpUserName = "张三";
    TMsgBoxAnswers answers;
    dialog.btnOKClick();
    ASSERT_EQ(answers.Records().size(), 1u);
    EXPECT_EQ(answers.Records()[0].Text, "密码格式不符合要求！");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM " + Users()), "0");
}

TEST_F(HandheldUserTest, TheHandheldPasswordDialogStoresTheDigest) {
    AddThroughDialog("0002;张三", "Secret1");
    const QString id = Value("SELECT user_id FROM " + Users());
    TfrmPDAReSetPassWord dialog;
    // This dialog takes the ids already enclosed in quotes, whereas the platform dialog in the
    // next test takes them bare.
    dialog.UserIds = "'" + id + "'";
    TMsgBoxAnswers answers;
    dialog.edtNewPassWord->setText("Other22");
    dialog.edtConfirm->setText("other22");
    dialog.btnOKClick();
    // A mismatch empties the field, so both texts are entered again before the second attempt.
    EXPECT_TRUE(dialog.edtNewPassWord->text().isEmpty());
    dialog.edtNewPassWord->setText("Other22");
    dialog.edtConfirm->setText("Other22");
    dialog.btnOKClick();
    ASSERT_EQ(answers.Records().size(), 2u);
    EXPECT_EQ(answers.Records()[0].Text, "两次密码不一致！");
    EXPECT_EQ(answers.Records()[1].Text, "修改密码成功。");
    EXPECT_EQ(dialog.result(), 6);
    EXPECT_EQ(Value("SELECT password FROM " + Users()), DoMD5Deal("Other22"));
}

TEST_F(HandheldUserTest, ThePlatformPasswordDialogSendsTheDigestAndReportsAFailure) {
    PlatformFixture platform;
    UserManagerAccess = std::make_unique<TUserManager>();
    platform.sim.setRouterReply("user.password.reset", "<response successful=\"true\"/>");
    TMsgBoxAnswers answers;
    TfrmReSetPassWord dialog;
    dialog.UserIds = "U1,U2";
    dialog.edtNewPassWord->setText("Secret1");
    dialog.edtConfirm->setText("Secret1");
    dialog.btnOKClick();
    EXPECT_EQ(platform.sim.lastRequest().value("userIds"), "U1,U2");
    // The request carries the digest made by getPass, not the password as typed.
    EXPECT_EQ(platform.sim.lastRequest().value("newPassword"), getPass("Secret1"));
    EXPECT_EQ(dialog.result(), 6);

    platform.sim.setRouterReply("user.password.reset",
                                "<error code=\"9\" message=\"failed\"><subErrors/></error>");
    // A fresh dialog is needed, because the first one already has the result 6 and would hide a
    // failure.
    TfrmReSetPassWord failing;
    failing.UserIds = "U1";
    failing.edtNewPassWord->setText("Secret1");
    failing.edtConfirm->setText("Secret1");
    failing.btnOKClick();
    // Released before the assertion below, which leaves the test at once when it fails and would
    // keep the global alive beyond the simulated platform.
    UserManagerAccess.reset();
    ASSERT_EQ(answers.Records().size(), 2u);
    EXPECT_EQ(answers.Records()[0].Text, "修改密码成功。");
    EXPECT_EQ(answers.Records()[1].Text, "修改密码失败！");
    EXPECT_NE(failing.result(), 6);
    for (const TMsgBoxRecord& record : answers.Records())
        EXPECT_FALSE(record.Text.contains("Secret1"));
}

} // namespace
} // namespace tessaro::test
