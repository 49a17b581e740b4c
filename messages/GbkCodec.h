#pragma once

#include <QByteArray>
#include <QString>

namespace tessaro::Gbk {

/// The GBK bytes of a text; characters outside GBK become '?'.
QByteArray encode(QStringView text);

/// The text of GBK bytes; invalid sequences become U+FFFD.
QString decode(QByteArrayView bytes);

} // namespace tessaro::Gbk
