/*
 * Checks the fields of a user editor and words the refusals, with no access to widgets. The field
 * checks return an error text or a flag when a box is left. SaveRefusal then combines those stored
 * flags with the raw texts, and EmailSubError picks the e-mail message out of a failed save.
 */
#include "company/UserEditorRules.h"

#include "GbkCodec.h"
#include "company/UserMangerAccessUtils.h"

namespace tessaro::usereditor {

namespace {

bool AsciiLetter(QChar AChar) {
    return (AChar >= u'a' && AChar <= u'z') || (AChar >= u'A' && AChar <= u'Z');
}

bool AsciiDigit(QChar AChar) {
    return AChar >= u'0' && AChar <= u'9';
}

// Space and the middle dot lie inside the refused ranges, so they have to be let through first.
// Digits, ASCII letters and Chinese ideographs fall outside the ranges and pass.
bool SpecialChar(char16_t ACode) {
    if (ACode == 0x20 || ACode == 0xB7)
        return false;
    return ACode < 0x30 || (ACode >= 0x3A && ACode <= 0x40) || (ACode >= 0x5B && ACode <= 0x60) ||
           (ACode >= 0x7B && ACode <= 0xFF) || (ACode >= 0x3000 && ACode <= 0x303F) || ACode == 0x2026 ||
           ACode == 0x2014;
}

} // namespace

QString LoginNameFocusHint() {
    return QStringLiteral(
        "由4-24个字母、数字或下划线组成。不为空，不支持中文，以字母开头，注册成功后不可修改。");
}

QString RealNameFocusHint() {
    return QStringLiteral("请输入您的真实姓名(不为空，不能包含特殊字符，长度为2-16个字符)。");
}

QString PassWordFocusHint() {
    return QStringLiteral("密码由6-50个英文字母(不为空，不支持中文，区分大小写)或数字组成。");
}

QString LoginNameError(const QString& AText) {
    const QString text = AText.trimmed();
    // The length test comes first so that text[0] is not read from an empty string.
    bool ok = text.size() >= 4 && text.size() <= 24 && AsciiLetter(text[0]);
    for (const QChar c : text)
        ok = ok && (AsciiLetter(c) || AsciiDigit(c) || c == u'_');
    if (ok)
        return {};
    return QStringLiteral(
        "您的填写有误。登录名只能由4-24个字母、下划线或数字组成(不为空，不支持中文，以字母开头)。");
}

bool RealNameCharsOk(const QString& AText) {
    for (const QChar c : AText)
        if (SpecialChar(c.unicode()))
            return false;
    return true;
}

QString RealNameError(const QString& AText) {
    const QString text = AText.trimmed();
    // The length counts GBK bytes, where a Chinese character takes two: 张三 is 4 bytes, and eight
    // such characters reach the limit of 16.
    const auto bytes = Gbk::encode(text).size();
    if (bytes >= 2 && bytes <= 16 && RealNameCharsOk(text))
        return {};
    return RealNameFocusHint();
}

QString PassWordError(const QString& AText) {
    if (TUserManager::CheckUserPassWord(AText.trimmed()))
        return {};
    return QStringLiteral("您设置的密码有误，密码由6-50个英文字母(区分大小写)或数字组成。");
}

QString RepeatError(const QString& APassWord, const QString& ARepeat) {
    if (ARepeat.trimmed() != APassWord.trimmed())
        return QStringLiteral("输入错误，密码不一致。");
    return PassWordError(ARepeat);
}

bool MobileOk(const QString& AText) {
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return true;
    if (text.size() != 11 || text[0] != u'1')
        return false;
    for (const QChar c : text)
        if (!AsciiDigit(c))
            return false;
    return true;
}

bool EmailOk(const QString& AText) {
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return true;
    const qsizetype at = text.indexOf(u'@');
    if (at < 1)
        return false;
    const qsizetype dot = text.indexOf(u'.', at + 1);
    return dot >= 0 && text.size() - dot > 2;
}

QString SaveRefusal(const TSaveInput& AIn) {
    const QString password = AIn.PassWord.trimmed();
    const QString repeat = AIn.Repeat.trimmed();
    if (AIn.LoginName.trimmed().isEmpty())
        return QStringLiteral("登录名不能为空！");
    if (!AIn.LoginNameOk)
        return QStringLiteral("登录名格式不对！");
    if (password.compare(repeat, Qt::CaseInsensitive) != 0)
        return QStringLiteral("两次密码不相同，请重新输入！");
    if (!AIn.RealNameOk)
        return QStringLiteral("姓名不符合要求！");
    if (AIn.RealName.trimmed().isEmpty())
        return QStringLiteral("姓名不能为空！");
    // Only adding a user requires a password, so the password flags may stay false in the other
    // modes.
    if (AIn.ShowType == stAdd) {
        if (password.isEmpty() || repeat.isEmpty())
            return QStringLiteral("密码不能为空！");
        if (!AIn.PassWordOk || !AIn.RepeatOk)
            return QStringLiteral("密码格式不符合要求！");
    }
    if (!AIn.MobileOk)
        return QStringLiteral("\r\n新增用户手机号格式有误,请重新确认！");
    if (!AIn.EmailOk)
        return QStringLiteral("\r\n新增用户邮箱格式有误,请重新确认！");
    return {};
}

QString EmailSubError(const QStringList& AErrors) {
    QString message;
    // A later matching entry overwrites an earlier one. From "isv.invalid-paramete:email;text"
    // section takes "text", and an entry without a semicolon gives an empty message.
    for (const QString& entry : AErrors)
        if (entry.contains(QStringLiteral("isv.invalid-paramete:email"), Qt::CaseInsensitive))
            message = entry.section(u';', 1, 1);
    return message;
}

} // namespace tessaro::usereditor
