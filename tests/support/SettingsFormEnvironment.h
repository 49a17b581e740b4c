#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace tessaro::test {

/// What the settings dialogs need around them: a private config and application folder (with a
/// "Param" folder and the real skin pictures beside the program) and an application object. The
/// environment is restored when it goes.
class SettingsFormEnvironment {
public:
    explicit SettingsFormEnvironment(const char* AProgram) {
        EXPECT_TRUE(FDir.isValid());
        for (const char* name : {"XDG_CONFIG_HOME", "TESSARO_HOME"})
            FSaved.emplace_back(name, qgetenv(name));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FDir.path() + "/config"));
        qputenv("TESSARO_HOME", QFile::encodeName(FDir.path() + "/app"));
        QDir().mkpath(FDir.path() + "/app/Param");
        static int argc = 1;
        static QByteArray name;
        name = AProgram;
        static char* argv[] = {name.data(), nullptr};
        FApp = std::make_unique<QApplication>(argc, argv);
        EXPECT_TRUE(QFile::link(QCoreApplication::applicationDirPath() + "/Skin", FDir.path() + "/app/Skin"));
    }
    ~SettingsFormEnvironment() {
        FApp.reset();
        for (const auto& [name, value] : FSaved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    SettingsFormEnvironment(const SettingsFormEnvironment&) = delete;
    SettingsFormEnvironment& operator=(const SettingsFormEnvironment&) = delete;

    QString path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
    std::vector<std::pair<const char*, QByteArray>> FSaved;
    std::unique_ptr<QApplication> FApp;
};

} // namespace tessaro::test
