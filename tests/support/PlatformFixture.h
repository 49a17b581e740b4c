#pragma once

#include "ApplicationConsole.h"
#include "ComUtils.h"
#include "GbkCodec.h"
#include "PlatformSimulator.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessaro::test {

/// The real composition root bound to a test platform on loopback, a logged-in login query and a
/// private application folder for the trace files. Restores the globals it sets.
struct PlatformFixture {
    PlatformFixture() {
        EXPECT_TRUE(home.isValid());
        qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
        FInternetState = true;
        console.SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
        console.SetWWW(sim.baseUrl());
        console.SetTimeouts({2000, 1});
        www = sim.baseUrl();
        wwwLogInUserOrPass = QStringLiteral("?userName=trader&password=d1g3st");
    }
    ~PlatformFixture() {
        FInternetState = true;
        www.clear();
        wwwLogInUserOrPass = QString();
        OnShowMessageEvent = nullptr;
        qunsetenv("TESSARO_HOME");
    }
    /// Every trace file written under the application folder, joined.
    QString traces() const {
        QString all;
        const QDir root(home.path() + QStringLiteral("/XmlNode"));
        for (const QString& day : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QFileInfo& file : QDir(root.filePath(day)).entryInfoList(QDir::Files)) {
                QFile f(file.filePath());
                if (f.open(QIODevice::ReadOnly))
                    all += Gbk::decode(f.readAll());
            }
        return all;
    }

    QTemporaryDir home;
    PlatformSimulator sim;
    TApplicationConsole console;
};

} // namespace tessaro::test
