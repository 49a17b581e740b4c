/*
 * Encrypts texts with AES-256-GCM under a key kept in a file, and opens them again. The stored
 * form is the hex text of a format byte, the nonce, the ciphertext and the tag, and both
 * directions must use the same offsets. Protecting a text creates the key on first need, whereas
 * opening one does not and reports a missing key as its own result. Values written under a key
 * that is lost or replaced can no longer be opened.
 */
#include "settings/DataProtection.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro {
namespace {

// Fixed by AES-256; with another size readKeyFile would refuse the key files already written.
constexpr int kKeySize = 32;
// This is the default nonce length of GCM in OpenSSL, which is why no call sets it.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr char kFormat = 0x01; // first byte of every protected value, so the layout can change later
const char* const kKeyFileName = "param.key";

using TKey = std::array<unsigned char, kKeySize>;

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

[[noreturn]] void fail(const QString& what) {
    throw EDataProtectionError(what.toStdString());
}

// False means only that the file is absent. One that cannot be read or has the wrong size raises
// instead, so readKey does not go on to make a new key in its place.
bool readKeyFile(const QString& path, TKey& key) {
    QFile file(path);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read the protection key %1").arg(path));
    const QByteArray bytes = file.readAll();
    if (bytes.size() != kKeySize)
        fail(QStringLiteral("the protection key %1 is damaged").arg(path));
    std::memcpy(key.data(), bytes.constData(), kKeySize);
    // A key that others may read protects nothing; narrow it again.
    if (file.permissions() &
        (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther))
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// Writes a fresh key beside the final name and links it into place, so two processes that start at
// once end up with the same key.
void createKeyFile(const QString& folder, const QString& path) {
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("cannot create the key folder %1").arg(folder));
    TKey key;
    if (RAND_bytes(key.data(), kKeySize) != 1)
        fail(QStringLiteral("no random bytes for the protection key"));
    // The process id keeps two processes from writing to the same temporary file; within one
    // process the mutex in readKey does that.
    const QByteArray temp = QFile::encodeName(path + QStringLiteral(".%1.tmp").arg(::getpid()));
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        fail(QStringLiteral("cannot create the protection key %1: %2").arg(path, strerror(errno)));
    // Synced before it is linked, so that after a crash the final name does not stand for a key
    // that was not yet on disk.
    const bool written = ::write(fd, key.data(), kKeySize) == kKeySize && ::fsync(fd) == 0;
    ::close(fd);
    // A hard link fails when the name already exists, whereas a rename would replace the key
    // another process has just stored and perhaps used.
    const int linked = written ? ::link(temp.constData(), QFile::encodeName(path).constData()) : -1;
    // Saved at once, because the unlink below may change errno.
    const int linkError = errno;
    ::unlink(temp.constData());
    if (!written)
        fail(QStringLiteral("cannot write the protection key %1").arg(path));
    // EEXIST is no failure: another process was first, and its key is the one to use.
    if (linked != 0 && linkError != EEXIST)
        fail(QStringLiteral("cannot store the protection key %1: %2").arg(path, strerror(linkError)));
}

// The key file is read on every use, so a key that was removed or put back counts at once.
std::optional<TKey> readKey(bool AMayCreate) {
    static std::mutex mutex; // one maker of the key inside the process; the link keeps other processes out
    const QString path = DataProtectionKeyFile();
    std::lock_guard lock(mutex);
    TKey key;
    if (readKeyFile(path, key))
        return key;
    if (!AMayCreate)
        return std::nullopt;
    createKeyFile(DataProtectionKeyFolder(), path);
    // Read back from the file, since the key stored there may be the other process's and not the
    // one just generated.
    if (!readKeyFile(path, key))
        fail(QStringLiteral("the protection key %1 vanished").arg(path));
    return key;
}

} // namespace

QString DataProtectionKeyFolder() {
    // The variable takes precedence over the user's configuration folder. A relative path is
    // resolved against the current directory, so it can mean another key when the process starts
    // elsewhere.
    const QString own = qEnvironmentVariable("TESSARO_KEY_DIR");
    if (!own.isEmpty())
        return QDir::cleanPath(QDir(own).absolutePath());
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/tessaro"));
}

QString DataProtectionKeyFile() {
    return DataProtectionKeyFolder() + u'/' + QLatin1String(kKeyFileName);
}

bool DataProtectionKeyExists() {
    return QFileInfo::exists(DataProtectionKeyFile());
}

QString ProtectText(const QString& APlain) {
    // Dereferenced without a test because readKey(true) either returns a key or throws.
    const TKey key = *readKey(true);
    const QByteArray plain = APlain.toUtf8();
    // "abc" takes 1 + 12 + 3 + 16 = 32 bytes, which become 64 hex digits; an empty text takes 29
    // bytes, or 58 digits.
    QByteArray out(1 + kNonceSize + plain.size() + kTagSize, '\0');
    out[0] = kFormat;
    auto* nonce = reinterpret_cast<unsigned char*>(out.data() + 1);
    auto* body = nonce + kNonceSize;
    // GCM must not use a nonce twice under one key, so each call draws a new one. The same text
    // thus gives a different result each time, and protected values cannot be compared for
    // equality.
    if (RAND_bytes(nonce, kNonceSize) != 1)
        fail(QStringLiteral("no random bytes for the nonce"));
    CipherPtr ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    int tail = 0;
    // GCM adds no padding, so the ciphertext is as long as the plain text and the tag follows at
    // body + plain.size(). The tag can be fetched only after the final step.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), body, &length, reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), body + length, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, body + plain.size()) != 1)
        fail(QStringLiteral("encryption failed"));
    return QString::fromLatin1(out.toHex().toUpper());
}

bool LooksProtected(const QString& AText) {
    const QString hex = AText.trimmed();
    // The minimum of 58 digits is the length of a protected empty text.
    if (hex.size() % 2 != 0 || hex.size() < 2 * (1 + kNonceSize + kTagSize))
        return false;
    for (const QChar c : hex)
        if (!(c >= u'0' && c <= u'9') && !(c >= u'A' && c <= u'F') && !(c >= u'a' && c <= u'f'))
            return false;
    // This judges the form alone, without the key: any long enough hex text that starts with "01"
    // passes here and is turned down later by the tag.
    return QByteArray::fromHex(hex.left(2).toLatin1()).at(0) == kFormat;
}

TUnprotectResult UnprotectValue(const QString& AProtected, QString& APlain) {
    if (!LooksProtected(AProtected))
        return TUnprotectResult::NotProtected;
    const QByteArray raw = QByteArray::fromHex(AProtected.trimmed().toLatin1());
    std::optional<TKey> found;
    try {
        // Asks for no new key, since a fresh one could not open a value that already exists.
        found = readKey(false);
    } catch (const EDataProtectionError&) {
        return TUnprotectResult::Failed; // a damaged or unreadable key opens nothing
    }
    if (!found)
        return TUnprotectResult::KeyMissing;
    const TKey& key = *found;
    const auto* nonce = reinterpret_cast<const unsigned char*>(raw.constData() + 1);
    const auto* body = nonce + kNonceSize;
    // Cannot be negative, because LooksProtected has already required at least 29 bytes; 32 bytes
    // leave a body of 3.
    const int bodySize = static_cast<int>(raw.size()) - 1 - kNonceSize - kTagSize;
    QByteArray plain(bodySize, '\0');
    auto* outBytes = reinterpret_cast<unsigned char*>(plain.data());
    // Copied out because the OpenSSL control call takes a non-const pointer and raw is const.
    std::array<unsigned char, kTagSize> tag;
    std::memcpy(tag.data(), body + bodySize, kTagSize);
    CipherPtr ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    int tail = 0;
    // The final step checks the tag, so a wrong key or altered ciphertext fails there. APlain is
    // assigned only after that and keeps its old value on every other result.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), outBytes, &length, body, bodySize) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), outBytes + length, &tail) != 1)
        return TUnprotectResult::Failed;
    APlain = QString::fromUtf8(plain);
    return TUnprotectResult::Done;
}

bool UnprotectText(const QString& AProtected, QString& APlain) {
    return UnprotectValue(AProtected, APlain) == TUnprotectResult::Done;
}

} // namespace tessaro
