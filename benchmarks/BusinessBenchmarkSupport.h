#pragma once

#include "ApplicationConsole.h"
#include "PlatformSimulator.h"
#include "TestDatabase.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <string>

namespace tessaro::test {

/// A memory figure of the process in MB: "VmHWM:" the peak resident size, "VmRSS:" the current one.
inline double MemoryMB(const std::string& AKey) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(AKey, 0) == 0)
            return std::stod(line.substr(AKey.size())) / 1024.0;
    return 0;
}

/// A fresh database on the test cluster with the local and ERP schemas, the session globals and a pool
/// on it, an application folder of its own, and the test platform behind the real console.
class BusinessBenchmarkEnvironment {
public:
    explicit BusinessBenchmarkEnvironment(const std::string& APrefix) : db(APrefix) {
        qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
        QDir().mkpath(home.filePath("Param"));
        db.createLocalSchema();
        db.loadErpSchema();
        DataBaseEngine = "postgresql";
        ServerName = Env("TESSARO_PG_HOST", "127.0.0.1");
        ServerPort = Env("TESSARO_PG_PORT", "");
        UserName = Env("TESSARO_PG_USER", "postgres");
        DataBaseName = QString::fromStdString(db.name());
        LogInInfo.companyId = "AB12CD34";
        DataTable->SetDataBaseName("");
        DBConnManager = std::make_unique<TDBConnManager>();
        sim.setUrlReplyBytes("/currTime.html", "20131201120000");
        console.SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
        console.SetWWW(sim.baseUrl());
        www = sim.baseUrl();
        wwwLogInUserOrPassCompress = QStringLiteral("?userName=bench");
    }
    ~BusinessBenchmarkEnvironment() {
        DBConnManager.reset();
        qunsetenv("TESSARO_HOME");
    }

    QTemporaryDir home;
    TestDatabase db;
    PlatformSimulator sim;
    TApplicationConsole console;

private:
    static QString Env(const char* AName, const char* AFallback) {
        const char* value = std::getenv(AName);
        return QString::fromLocal8Bit(value && *value ? value : AFallback);
    }
};

} // namespace tessaro::test
