#pragma once

#include <QString>
#include <QStringList>

namespace tessaro::usereditor {

/// The hints shown while a field has the focus.
QString LoginNameFocusHint();
QString RealNameFocusHint();
QString PassWordFocusHint();

/// The error text of a field left with that text (trimmed); empty when valid.
QString LoginNameError(const QString& AText);
QString RealNameError(const QString& AText);
QString PassWordError(const QString& AText);
QString RepeatError(const QString& APassWord, const QString& ARepeat);
/// True when the full name holds no character the platform refuses (space and middle dot allowed).
bool RealNameCharsOk(const QString& AText);
/// The mobile and e-mail labels; an empty field is valid.
bool MobileOk(const QString& AText);
bool EmailOk(const QString& AText);

/// The editor's modes.
enum TShowType { stEdit = 0, stAdd = 1, stMyAccount = 2 };

/// What the save tests, in its order.
struct TSaveInput {
    int ShowType = stAdd;
    QString LoginName, RealName, PassWord, Repeat;
    bool LoginNameOk = false, RealNameOk = false, PassWordOk = false, RepeatOk = false, MobileOk = true,
         EmailOk = true;
};
/// The first refusal of a save; empty when it may be sent.
QString SaveRefusal(const TSaveInput& AInput);

/// The messages of the e-mail sub-errors in the "code;message" entries of a refused save.
QString EmailSubError(const QStringList& AErrors);

} // namespace tessaro::usereditor
