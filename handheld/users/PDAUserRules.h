#pragma once

#include <QString>

namespace tessaro::pdauser {

/// The texts the handheld-user screens show.
inline const QString kPasswordHint =
    QStringLiteral("密码由6-50个英文字母(不为空，不支持中文，区分大小写)或数字组成。");
inline const QString kPasswordWrong =
    QStringLiteral("您设置的密码有误，密码由6-50个英文字母(区分大小写)或数字组成。");
inline const QString kConfirmDiffers = QStringLiteral("输入错误，密码不一致。");

/// What leaving a password field found: passed, or the hint to show with the failed icon.
struct TFieldCheck {
    bool Passed = false;
    QString Hint;
};
/// Leaving "密码".
TFieldCheck CheckPasswordField(const QString& APassword);
/// Leaving "确认密码": must equal the password (case matters), then pass the same test.
TFieldCheck CheckConfirmField(const QString& APassword, const QString& AConfirm);

/// The refusal of the add/edit dialog's "确定", empty when it may go on. The flags are the last field
/// checks; in edit mode the password rules do not apply.
QString AddUserRefusal(bool AEditMode, const QString& AErpUserName, const QString& APassword,
                       const QString& AConfirm, bool APasswordPassed, bool AConfirmPassed);

/// The refusal of the password dialog's "确定", empty when it may go on; AClear tells the dialog to
/// empty both fields.
QString ResetPasswordRefusal(const QString& APassword, const QString& AConfirm, bool& AClear);

} // namespace tessaro::pdauser
