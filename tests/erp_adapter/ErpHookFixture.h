/*
 * Puts a simulated platform and a real console on top of the ERP test database, with helpers that
 * seed tables, read the error log and build platform replies. SetUp hands the simulator's address
 * and the login strings to the console and to globals, so requests built from them arrive at the
 * simulator, where RequestsTo finds them. TearDown undoes this before the base fixture closes
 * down.
 */
#pragma once

#include "ApplicationConsole.h"
#include "ErpDBFixture.h"
#include "PlatformSimulator.h"
#include "RecordingDispatcher.h"
#include "TestData.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <vector>

namespace tessaro::erp::test {

using namespace tessaro::test;

/// The ERP test database with the platform simulator behind the real console, for the data hooks.
class ErpHookFixture : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        // After a skip the console stays empty; TearDown still runs, and resetting an empty
        // optional does nothing.
        if (IsSkipped())
            return;
        // The variable and the Param directory come before console.emplace(), so whatever the
        // console looks up while it is built already lands in the temporary directory.
        qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
        QDir().mkpath(home.filePath("Param"));
        FInternetState = true;
        console.emplace();
        console->SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
        console->SetWWW(sim.baseUrl());
        www = sim.baseUrl();
        wwwLogInUserOrPass = QStringLiteral("?userName=trader&password=x");
        wwwLogInUserOrPassCompress = QStringLiteral("?userName=trader&password=x&compress=1");
        // The same time stands in the head that Ok builds, so both sources agree on the platform's
        // clock.
        sim.setUrlReplyBytes("/currTime.html", "20131201120000");
    }
    void TearDown() override {
        // The console goes first, while the simulator, the home directory and the database still
        // exist.
        console.reset();
        www.clear();
        wwwLogInUserOrPass = QString();
        wwwLogInUserOrPassCompress = QString();
        qunsetenv("TESSARO_HOME");
        ErpDBFixture::TearDown();
    }

    /// "routine|caption" of each error-log row whose key starts with the routine.
    static QStringList ErrorLog(const QString& ARoutine) {
        const auto rows = DBAccess->OpenDataSet(
            QStringLiteral("select LOG_ID, MessageTitle, MESSAGE_Type from %1 order by CREATE_TIME")
                .arg(DataTable->GetT_Error_LOG()),
            TSqlParams{});
        QStringList hits;
        // The routine matches as a prefix of LOG_ID, so "Get" would also pick up rows of
        // "GetBook". Hits keep the query's order, oldest first.
        for (rows->First(); !rows->Eof(); rows->Next())
            if (rows->Fields(0).AsString().startsWith(ARoutine))
                hits << rows->Fields(2).AsString() + u'|' + rows->Fields(1).AsString();
        return hits;
    }
    /// Maps the ERP book to the platform book for the company (empty: the trader's own catalogue).
    static void Map(const QString& ABook, const QString& APlatform, const QString& ACompany = {},
                    const QString& AUpdated = QStringLiteral("2013-01-01 00:00:00")) {
        // The values follow the order of :l, :r, :c and :u, and each mapping gets Flag '6'.
        Exec(QStringLiteral("insert into %1 (LBOOK_ID, RBOOK_ID, Company_ID, Flag, UpdateDateTime) "
                            "values (:l, :r, :c, '6', :u)")
                 .arg(DataTable->GetKX_BOOK_MAPPING()),
             TSqlParams{ABook, APlatform, ACompany, AUpdated});
    }
    // Deleting first leaves at most one DBRegion row. No value means no row, which differs from an
    // empty string, stored as a row.
    static void SetRegion(const std::optional<QString>& AValue) {
        Exec(QStringLiteral("delete from %1 where SetName = 'DBRegion'").arg(DataTable->GetKX_OtherSet()));
        if (AValue)
            Exec(QStringLiteral("insert into %1 (SetName, SetValue) values ('DBRegion', :v)")
                     .arg(DataTable->GetKX_OtherSet()),
                 TSqlParams{*AValue});
    }
    std::vector<TRecordedRequest> RequestsTo(const QString& ATarget) const { return sim.requestsTo(ATarget); }
    // The body goes in as it is, so it must be well-formed XML with special characters already
    // escaped.
    static QString Ok(const QString& ABody = {}) {
        return QStringLiteral("<message><head successful=\"1\" currTime=\"20131201120000\"/><body>%1</body>"
                              "</message>")
            .arg(ABody);
    }
    static QString Refused(const QString& ACode) {
        return QStringLiteral("<message><head successful=\"0\" errorCode=\"%1\"/><body/></message>")
            .arg(ACode);
    }

    // home and sim are declared before console and therefore destroyed after it.
    QTemporaryDir home;
    PlatformSimulator sim;
    std::optional<TApplicationConsole> console;
    RecordingDispatcher::Installation windows = RecordingDispatcher::Install();
};

} // namespace tessaro::erp::test
