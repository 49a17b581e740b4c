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

/// The user's key file inside DataProtectionKeyFolder().
QString DataProtectionKeyFile();
/// True when the user's key file exists.
bool DataProtectionKeyExists();

/// Encrypts APlain with the current user's key (AES-256-GCM, key made on first use in a file only the
/// user may read) and returns it as upper-case hexadecimal text. Raises EDataProtectionError. Callers
/// that hold protected values check DataProtectionKeyExists() first: a new key reads none of them.
QString ProtectText(const QString& APlain);

/// How an attempt to read a protected value ended.
enum class TUnprotectResult {
    Done,         ///< the plain text was recovered
    NotProtected, ///< the text has not the form of a protected value (a plain value)
    KeyMissing,   ///< a protected value, but the user's key file is missing
    Failed,       ///< a protected value that this key does not open (another key, or damaged)
};
/// True when AText has the form ProtectText gives (whether or not this key opens it).
bool LooksProtected(const QString& AText);
/// Reverses ProtectText; APlain is set only on Done. Never makes a key and never raises.
TUnprotectResult UnprotectValue(const QString& AProtected, QString& APlain);
/// UnprotectValue reduced to success.
bool UnprotectText(const QString& AProtected, QString& APlain);

} // namespace tessaro
