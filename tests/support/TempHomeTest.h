#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessaro::test {

/// A test with its own application folder (with its Param folder) and key folder, which the environment
/// names while the test runs.
class TempHomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid() && keys.isValid());
        qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
        qputenv("TESSARO_KEY_DIR", QFile::encodeName(keys.path()));
        QDir().mkpath(home.filePath("Param"));
    }
    void TearDown() override {
        qunsetenv("TESSARO_HOME");
        qunsetenv("TESSARO_KEY_DIR");
    }

    QTemporaryDir home;
    QTemporaryDir keys;
};

} // namespace tessaro::test
