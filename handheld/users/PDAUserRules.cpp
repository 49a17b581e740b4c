/*
 * Decides whether handheld-user passwords and dialog input are acceptable, answering with a text
 * to show or an empty string to go on. The field checks give verdicts that the add dialog keeps
 * and hands back to AddUserRefusal, while ResetPasswordRefusal tests its texts afresh.
 */
#include "users/PDAUserRules.h"

#include "company/UserMangerAccessUtils.h"

namespace tessaro::pdauser {

TFieldCheck CheckPasswordField(const QString& APassword) {
    if (!APassword.trimmed().isEmpty() && TUserManager::CheckUserPassWord(APassword))
        return {true, QString()};
    return {false, kPasswordWrong};
}

TFieldCheck CheckConfirmField(const QString& APassword, const QString& AConfirm) {
    // Equality comes first, so a differing confirmation gets its own hint even if it also breaks
    // the format.
    if (AConfirm != APassword)
        return {false, kConfirmDiffers};
    return CheckPasswordField(AConfirm);
}

QString AddUserRefusal(bool AEditMode, const QString& AErpUserName, const QString& APassword,
                       const QString& AConfirm, bool APasswordPassed, bool AConfirmPassed) {
    if (AErpUserName.trimmed().isEmpty())
        return QStringLiteral("ERP用户名不能为空!");
    // Editing sends no password, so the empty, hidden fields must not block it.
    if (AEditMode)
        return QString();
    if (APassword.compare(AConfirm, Qt::CaseInsensitive) != 0)
        return QStringLiteral("两次密码不相同，请重新输入！");
    if (APassword.isEmpty() || AConfirm.isEmpty())
        return QStringLiteral("密码不能为空！");
    if (!APasswordPassed || !AConfirmPassed)
        return QStringLiteral("密码格式不符合要求！");
    return QString();
}

QString ResetPasswordRefusal(const QString& APassword, const QString& AConfirm, bool& AClear) {
    AClear = false;
    if (APassword != AConfirm) {
        AClear = true;
        return QStringLiteral("两次密码不一致！");
    }
    // Both texts are equal here, so one test covers both.
    if (AConfirm.isEmpty())
        return QStringLiteral("密码不能为空！");
    if (!TUserManager::CheckUserPassWord(APassword) || !TUserManager::CheckUserPassWord(AConfirm))
        return QStringLiteral("您设置的密码有误，密码由6-50个英文字母(区分大小写)或数字组成！");
    return QString();
}

} // namespace tessaro::pdauser
