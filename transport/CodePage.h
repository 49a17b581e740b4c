#pragma once

#include <QByteArray>
#include <QString>

// Conversions between program text and the system code page (GBK) inside the transport, which stands
// on no other library of the system.
namespace tessaro::codepage {

QByteArray toSystem(QStringView text);
QString fromSystem(QByteArrayView bytes);

} // namespace tessaro::codepage
