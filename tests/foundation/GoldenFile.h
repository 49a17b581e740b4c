#pragma once

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace tessaro::test {

/// Expects `text` to equal the golden file `name` of the foundation tests; with TESSARO_UPDATE_GOLDEN set,
/// writes the file first, so that a reviewed change is accepted.
inline void ExpectGoldenFile(const QString& name, const QString& text, const char* what) {
    const QString path = QStringLiteral(TESSARO_GOLDEN_DIR) + "/" + name;
    if (qEnvironmentVariableIsSet("TESSARO_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "missing " << path.toStdString();
    EXPECT_TRUE(QString::fromUtf8(in.readAll()) == text)
        << what << " changed; review and regenerate " << path.toStdString();
}

} // namespace tessaro::test
