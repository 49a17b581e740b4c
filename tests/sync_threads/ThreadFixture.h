/*
 * Runs worker threads against the real application composition while a simulator plays the
 * platform and the ERP data sits in a test database. Setup points the global address, the login
 * strings and the connection flag at the simulator, then installs a recording dispatcher. Teardown
 * first waits for the threads in the active list and only then takes away the dispatcher, the
 * composition and the globals. The static helpers run a thread to its end and read back rows,
 * marks and error-log entries, so a test compares stored state and recorded requests once the work
 * is over.
 */
#pragma once

#include "ApplicationComposition.h"
#include "ComUtils.h"
#include "ErpDBFixture.h"
#include "PlatformSimulator.h"
#include "RecordingDispatcher.h"
#include "database/uDBUtils.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "threads/BaseThread.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

namespace tessaro::test {

/// The headless program: the real composition root bound to the test platform, the ERP test database
/// with the local schema, a recording window-message dispatcher and a temporary application folder.
class ThreadFixture : public ErpDBFixture {
protected:
    void SetUp() override {
        ErpDBFixture::SetUp();
        // A skip raised in the base setup returns only from that method, so each level has to ask
        // again before it goes on.
        if (IsSkipped())
            return;
        ASSERT_TRUE(home.isValid());
        // Set before ComposeApplication, so the variable is already in place while the composition
        // is being built.
        qputenv("TESSARO_HOME", QFile::encodeName(home.path()));
        QDir().mkpath(home.filePath("Param"));
        composition = ComposeApplication();
        TApplicationConsole& console = composition->Console();
        console.SetServiceKeys(PlatformSimulator::TestAppKey, PlatformSimulator::TestSecret);
        console.SetWWW(sim.baseUrl());
        console.SetTimeouts({2000, 1});
        www = sim.baseUrl();
        wwwLogInUserOrPass = QStringLiteral("?userName=trader&password=x");
        wwwLogInUserOrPassCompress = QStringLiteral("?userName=trader&password=x&compress=1");
        FInternetState = true;
        sim.setUrlReplyBytes("/currTime.html", "20131201120000");
        const auto dispatcher = std::make_shared<RecordingDispatcher>();
        SetWindowMessageDispatcher(dispatcher);
        windows.emplace(dispatcher);
    }
    void TearDown() override {
        // Must stay first: a thread still running after the lines below would meet a destroyed
        // composition and cleared addresses.
        WaitForThreads();
        windows.reset();
        composition.reset();
        FInternetState = true;
        www.clear();
        wwwLogInUserOrPass = QString();
        wwwLogInUserOrPassCompress = QString();
        qunsetenv("TESSARO_HOME");
        ErpDBFixture::TearDown();
    }

    /// Starts the thread and waits for its end.
    static void RunThread(TBaseThread& AThread) {
        AThread.Start();
        // The bounded wait turns a hung thread into a failure. ASSERT returns only from this
        // helper, so the calling test still goes on.
        ASSERT_TRUE(AThread.wait(60000));
    }
    /// Waits for every thread in the active-thread list.
    static void WaitForThreads() {
        for (const auto& thread : ActiveThreadList.Snapshot())
            EXPECT_TRUE(thread->wait(60000));
        ActiveThreadList.Purge();
    }

    /// The rows of a query, each its columns joined by "|".
    static QStringList Rows(const QString& ASql, const TSqlParams& AParams = {}) {
        const auto set = DBAccess->OpenDataSet(ASql, AParams);
        QStringList rows;
        for (set->First(); !set->Eof(); set->Next()) {
            QStringList values;
            for (int i = 0; i < set->FieldCount(); ++i)
                values << set->Fields(i).AsString();
            rows << values.join(u'|');
        }
        return rows;
    }
    // A null Flag counts as 0, so rows stored under the same name with flag 1 or 2 are left out.
    static QString Mark(const QString& AName) {
        return Value(
            QStringLiteral("select Param_Value from %1 where Param_Name = :n and coalesce(Flag, 0) = 0")
                .arg(DataTable->GetKX_CONTEXT_PARAM()),
            {AName});
    }
    // This is an update only: if no unflagged row has that name, nothing is stored and no error
    // shows.
    static void SetMark(const QString& AName, const QString& AValue) {
        Exec(QStringLiteral("update %1 set Param_Value = :v where Param_Name = :n and coalesce(Flag, 0) = 0")
                 .arg(DataTable->GetKX_CONTEXT_PARAM()),
             {AValue, AName});
    }
    /// "type|title" of every error-log row, oldest first, whose id starts with the prefix.
    static QStringList ErrorLog(const QString& AIdPrefix = {}) {
        QStringList hits;
        // LOG_ID leads the row just for the prefix test and is then cut off: "A1|T|Title" gives
        // "T|Title". An empty prefix matches every row.
        for (const QString& row :
             Rows(QStringLiteral("select LOG_ID, MESSAGE_Type, MessageTitle from %1 order by CREATE_TIME")
                      .arg(DataTable->GetT_Error_LOG())))
            if (row.startsWith(AIdPrefix))
                hits << row.section(u'|', 1);
        return hits;
    }
    std::vector<TRecordedRequest> RequestsTo(const QString& ATarget) const { return sim.requestsTo(ATarget); }
    std::vector<RecordingDispatcher::Entry> Messages(unsigned AMsg) const {
        std::vector<RecordingDispatcher::Entry> hits;
        for (const auto& entry : (*windows)->Entries())
            if (entry.message.Msg == AMsg)
                hits.push_back(entry);
        return hits;
    }
    static QString Ok(const QString& ABody = {}) {
        return QStringLiteral("<message><head successful=\"1\" currTime=\"20131201120000\"/><body>%1</body>"
                              "</message>")
            .arg(ABody);
    }

    QTemporaryDir home;
    PlatformSimulator sim;
    std::unique_ptr<TApplicationComposition> composition;
    std::optional<RecordingDispatcher::Installation> windows;
};

} // namespace tessaro::test
