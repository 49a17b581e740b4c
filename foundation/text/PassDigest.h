#pragma once

#include <QString>

namespace tessaro {

/// The SHA-1 digest of the GBK bytes of the text as given, as 40 lower-case hexadecimal digits.
void getPass(const QString& APass, QString& AEncryptPass);
QString getPass(const QString& APass);

} // namespace tessaro
