/*
 * Puts the process-wide platform settings in place around each test and offers helpers for reading
 * tables and recorded requests. SetUp points the console and the base address at the simulator
 * after the database is ready, and TearDown undoes this before the database part is closed.
 * Derived tests script replies on sim, run the code and look at the traffic through Calls and
 * OwnParams.
 */
#pragma once

#include "ApplicationConsole.h"
#include "ComUtils.h"
#include "Dataset.h"
#include "LocalDBFixture.h"
#include "PlatformSimulator.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <memory>

namespace tessaro::test {

/// The local schema on the test cluster, the transport bound to the test platform and a private
/// application folder for the parameter file and the trace files.
class PlatformDBFixture : public LocalDBFixture {
protected:
    void SetUp() override {
        LocalDBFixture::SetUp();
        // A skip in the base SetUp ends just that function, so it has to be checked here before
        // going on without a database.
        if (IsSkipped())
            return;
        ASSERT_TRUE(home.isValid());
        // Set before the console is created, so that the console already finds the private folder.
        qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
        FInternetState = true;
        console = std::make_unique<TApplicationConsole>(ErrorLogWriterEvent(), MessageLogWriterEvent());
        console->SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
        console->SetTimeouts(TTransferTimeouts{2000, 1});
        console->SetWWW(sim.baseUrl());
        www = sim.baseUrl();
        wwwLogInUserOrPassCompress = QStringLiteral("?u=trader");
    }
    void TearDown() override {
        console.reset();
        www.clear();
        wwwLogInUserOrPassCompress = QString();
        qunsetenv("TESSARO_HOME");
        LocalDBFixture::TearDown();
    }

    // Table and condition are joined into the SQL as they stand, so the condition must be a
    // complete expression.
    static std::unique_ptr<Dataset> Rows(const QString& table, const QString& where = "1 = 1") {
        return DBAccess->OpenDataSet("SELECT * FROM " + table + " WHERE " + where);
    }
    /// The column of every row, in the order given.
    static QStringList Column(const QString& table, const QString& column, const QString& where = "1 = 1",
                              const QString& order = {}) {
        const auto rows = DBAccess->OpenDataSet("SELECT " + column + " FROM " + table + " WHERE " + where +
                                                (order.isEmpty() ? QString() : " ORDER BY " + order));
        QStringList values;
        for (rows->First(); !rows->Eof(); rows->Next())
            values << rows->Fields(0).AsString();
        return values;
    }
    /// The router calls of a method that reached the platform.
    std::vector<TRecordedRequest> Calls(const QString& method) const {
        std::vector<TRecordedRequest> calls;
        // A request without a router method is matched by its path instead.
        for (const TRecordedRequest& r : sim.requests())
            if (r.RouterMethod == method || (r.RouterMethod.isEmpty() && r.Path == method))
                calls.push_back(r);
        return calls;
    }
    /// A router call's own parameters, without the protocol's.
    static QMap<QString, QString> OwnParams(const TRecordedRequest& r) {
        static const QStringList system = {"appKey", "v", "method", "sessionId", "msgFormat", "sign"};
        QMap<QString, QString> params;
        // Query and form share one map; if a name occurs in both, the form value wins because it
        // is inserted last.
        for (const auto& list : {r.Query, r.Form})
            for (const auto& [name, value] : list)
                if (!system.contains(name))
                    params.insert(name, value);
        return params;
    }

    QTemporaryDir home;
    // Declared before console, so it is destroyed after it.
    PlatformSimulator sim;
    std::unique_ptr<TApplicationConsole> console;
};

} // namespace tessaro::test
