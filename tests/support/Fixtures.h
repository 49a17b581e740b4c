#pragma once

#include <QFile>
#include <QString>
#include <stdexcept>

#ifndef TESSARO_FIXTURE_DIR
#error "a test program that reads fixtures defines TESSARO_FIXTURE_DIR as its fixture folder"
#endif

namespace tessaro {

/// The UTF-8 text of a file in the test program's fixture folder.
inline QString readFixture(const QString& name) {
    QFile file(QStringLiteral(TESSARO_FIXTURE_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + file.fileName().toStdString());
    return QString::fromUtf8(file.readAll());
}

} // namespace tessaro
