#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

// The one conversion between program text and GBK, the platform's and the system's code page. It stands
// below the message layer and the transport alike, so it is written in this header alone.
namespace tessaro::Gbk {

/// The GBK bytes of a text; characters outside GBK become '?'.
inline QByteArray encode(QStringView text) {
    // Encoder and decoder objects are not thread-safe; each thread keeps its own stateless pair.
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

/// The text of GBK bytes; invalid sequences become U+FFFD.
inline QString decode(QByteArrayView bytes) {
    thread_local QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace tessaro::Gbk
