/*
 * Reads a whole fixture from the folder named by a compile-time macro and throws when it will not
 * open.
 */
#include "Fixtures.h"

#include <QFile>
#include <stdexcept>

namespace tessaro {

QString readFixture(const QString& name) {
    QFile file(QStringLiteral(TESSARO_FIXTURE_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read fixture " + file.fileName().toStdString());
    return QString::fromUtf8(file.readAll());
}

} // namespace tessaro
