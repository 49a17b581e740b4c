#include "CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tessaro::codepage {

// Converter objects are not thread-safe; each thread keeps its own stateless pair.
QByteArray toSystem(QStringView text) {
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString fromSystem(QByteArrayView bytes) {
    thread_local QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace tessaro::codepage
