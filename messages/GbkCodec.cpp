#include "GbkCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tessaro::Gbk {

// Encoder and decoder objects are not thread-safe; each thread keeps its own stateless pair.
QByteArray encode(QStringView text) {
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString decode(QByteArrayView bytes) {
    thread_local QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace tessaro::Gbk
