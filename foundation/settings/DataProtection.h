#pragma once

#include <QString>
#include <stdexcept>

namespace tessaro {

/// The key of the current user could not be made or read, or the cipher failed.
class EDataProtectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The folder of the user's protection key: TESSARO_KEY_DIR when set, else "tessaro" under the user's
/// configuration folder.
QString DataProtectionKeyFolder();

/// Encrypts APlain with the current user's key (AES-256-GCM, key made on first use in a file only the
/// user may read) and returns it as upper-case hexadecimal text. Raises EDataProtectionError.
QString ProtectText(const QString& APlain);
/// Reverses ProtectText. False when AProtected is not a value that this user's key protected (plain
/// text, another user's or a damaged value); APlain is then left alone. Never raises.
bool UnprotectText(const QString& AProtected, QString& APlain);

} // namespace tessaro
