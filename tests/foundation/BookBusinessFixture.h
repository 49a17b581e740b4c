/*
 * Gives book tests a complete environment: database schemas with sample data, a simulated
 * platform, a real console pointed at it and a temporary application folder. SetUp loads the data,
 * sets the globals and creates the console, and TearDown undoes this in the opposite direction
 * before the base fixture finishes. Tests use the helpers to read single database values, look up
 * recorded requests and compose platform replies.
 */
#pragma once

#include "ApplicationConsole.h"
#include "LocalDBFixture.h"
#include "PlatformSimulator.h"
#include "RecordingDispatcher.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

namespace tessaro::test {

/// The local and ERP test schemas, the simulator behind the real console, a recording window-message
/// dispatcher and an application folder of its own.
class BookBusinessFixture : public LocalDBFixture {
protected:
    void SetUp() override {
        LocalDBFixture::SetUp();
        // A skip in the base SetUp returns from that function but not from this one, so it has to
        // be checked before the database is used.
        if (IsSkipped())
            return;
        m_db->loadErpSchema();
        m_db->loadErpSampleData();
        qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
        QDir().mkpath(home.filePath("Param"));
        FInternetState = true;
        console.emplace();
        console->SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
        console->SetWWW(sim.baseUrl());
        www = sim.baseUrl();
        wwwLogInUserOrPass = QStringLiteral("?userName=trader&password=x");
        wwwLogInUserOrPassCompress = QStringLiteral("?userName=trader&password=x&compress=1");
        DBIDValue.set(QString());
        // The platform clock stands still at this value, which tests read back as "2013-12-01
        // 12:00:00".
        sim.setUrlReplyBytes("/currTime.html", "20131201120000");
    }
    void TearDown() override {
        // The console goes first, while the globals, the simulator and the database are still in
        // place. On a skipped test the optional is empty and the reset does nothing.
        console.reset();
        FInternetState = true;
        www.clear();
        wwwLogInUserOrPass = QString();
        wwwLogInUserOrPassCompress = QString();
        DBIDValue.set(QString());
        qunsetenv("TESSARO_HOME");
        LocalDBFixture::TearDown();
    }

    /// One value of the local or ERP schema, as text.
    QString Scalar(const QString& ASql, const TSqlParams& AParams = {}) const {
        const auto set = DBAccess->OpenDataSet(ASql, AParams);
        // No row gives a null string, which Count turns into 0 through toInt().
        if (set->IsEmpty())
            return {};
        set->First();
        return set->Fields(0).AsString();
    }
    int Count(const QString& ATable, const QString& ACondition = QStringLiteral("1 = 1"),
              const TSqlParams& AParams = {}) const {
        // Table and condition become part of the SQL text, so values belong in AParams. Passing
        // both to one arg() call fills the markers in a single pass, and a "%1" inside the
        // condition stays as it is.
        return Scalar(QStringLiteral("select count(*) from %1 where %2").arg(ATable, ACondition), AParams)
            .toInt();
    }
    /// The requests that reached a path or router method.
    std::vector<TRecordedRequest> RequestsTo(const QString& ATarget) const { return sim.requestsTo(ATarget); }
    static QString Ok(const QString& ABody = {}, const QString& ATime = QStringLiteral("20131201120000")) {
        // The time fills %1 and the body %2, the reverse of the parameter order. One arg() call
        // keeps percent signs in the body from being taken for markers.
        return QStringLiteral("<message><head successful=\"1\" currTime=\"%1\"/><body>%2</body></message>")
            .arg(ATime, ABody);
    }
    static QString Refused(const QString& ACode) {
        return QStringLiteral("<message><head successful=\"0\" errorCode=\"%1\"/><body/></message>")
            .arg(ACode);
    }

    // Members are destroyed in reverse order, so a console that is still alive goes before the
    // simulator and the folder it was set up with.
    QTemporaryDir home;
    PlatformSimulator sim;
    std::optional<TApplicationConsole> console;
    RecordingDispatcher::Installation windows = RecordingDispatcher::Install();
};

} // namespace tessaro::test
