/*
 * Hashes the GBK bytes of a text with OpenSSL's SHA-1 and writes the digest as hexadecimal text.
 */
#include "PassDigest.h"

#include "GbkCodec.h"

#include <openssl/evp.h>
#include <stdexcept>

namespace tessaro {

void getPass(const QString& APass, QString& AEncryptPass) {
    const QByteArray bytes = Gbk::encode(APass);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest returns 1 on success; on anything else the exception leaves AEncryptPass
    // unassigned.
    if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest, &length, EVP_sha1(),
                   nullptr) != 1)
        throw std::runtime_error("SHA-1 digest failed");
    AEncryptPass = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex());
}

QString getPass(const QString& APass) {
    QString digest;
    getPass(APass, digest);
    return digest;
}

} // namespace tessaro
