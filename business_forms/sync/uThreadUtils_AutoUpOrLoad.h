#pragma once

#include "threads/BaseThread.h"

#include <QString>
#include <condition_variable>
#include <mutex>

namespace tessaro {

/// The gate of the counting passes: closed until the main window's navigation page has loaded, so that no
/// count reaches a page that cannot show it yet, and held by one counting pass at a time.
class TNavigateGate {
public:
    /// The page is (re)loading: passes wait.
    void Close();
    /// The page has loaded: passes may go.
    void Open();
    /// Waits at most ATimeoutMs for the gate to be open and free and takes it; false on time-out.
    bool Acquire(int ATimeoutMs);
    /// Gives back what Acquire took.
    void Release();

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FOpen = false;
    bool FHeld = false;
};

/// The gate of every job thread of the process.
extern TNavigateGate hMutex;

/// The switches of a job thread: which steps and counts one run takes. Set before Start; they never change
/// while it runs.
struct TAutoUpOrLoadOptions {
    // Downloads of received documents, whether "nothing to download" is said, and the tray notice.
    bool IsLoadOrderData = false;
    bool IsLoadRationData = false;
    bool IsLoadTHData = false;
    bool IsShowNoOrderData = false;
    bool IsShowNoRationData = false;
    bool IsShowNoTHData = false;
    bool IsNotifyOrderData = false;
    bool IsNotifyRationData = false;
    bool IsNotifyTHData = false;
    // ERP document creation from fully matched downloads.
    bool IsLoadOrderTable = false;
    bool IsLoadRationTable = false;
    bool IsLoadTHTable = false;
    // Uploads of outgoing documents, the categories, the book download and the stock upload.
    bool IsUpPXTable = false;
    bool IsUpTHTable = false;
    bool IsUpOrderTable = false;
    bool IsUpBookType = false;
    bool IsLoadBookData = false;
    bool IsUpStockInfo = false;
    // The counting pass: everything the company type deals in, or single counts.
    bool IsGetDealInfo = false;
    bool IsGetOrderCount = false;
    bool IsGetRationCount = false;
    bool IsGetTHCount = false;
    bool IsGetUpTHCount = false;
    bool IsGetPxCount = false;
    bool IsGetUpOrderCount = false;
    bool IsGetPendingBookCount = false;
    bool IsForceGetPendingBookCount = false;
    bool IsGetNoMatchClientCount = false;
    bool IsGetNoMatchFactoryCount = false;
};

/// The periodic synchronisation job: downloads of received documents, ERP document creation from fully
/// matched downloads, uploads of outgoing documents, the category upload, the book download, the stock
/// upload and the counting pass, in that order, as the switches and the company type allow. Create it,
/// set its options, Start it.
class TAutoUpOrLoadThread : public TBaseThread {
public:
    explicit TAutoUpOrLoadThread(const TAutoUpOrLoadOptions& AOptions = {});

    TAutoUpOrLoadOptions Options;
    /// How long the counting pass waits for the navigation gate before it is skipped.
    int NavigateWaitMs = 30000;

    // Counters: each posts one number to the main window.
    void GetDealInfo();
    void GetOrderCount();
    void GetRationCount();
    void GetTHCount();
    void GetPxCount();
    void GetUpOrderCount();
    void GetUpTHCount();
    void GetPendingBookCount();
    /// Kind 1 suppliers, 2 clients; other kinds count and post nothing.
    void GetNoMatchClientOrFactoryCount(int AKind);

    // Download steps.
    void LoadOrderData(bool AIsShowNoData, bool AIsNotify);
    void LoadRationData(bool AIsShowNoData, bool AIsNotify);
    void LoadTHData(bool AIsShowNoData, bool AIsNotify);

    // Creation, upload, book and stock steps.
    void LoadOrderTableOrCreateTable();
    void LoadRationTableOrCreateTable();
    void LoadTHTableOrCreateTable();
    void UpPXTable();
    void UpTHTable();
    void UpOrderTable();
    void LoadBookData();
    void UpStockInfo();

protected:
    /// The job runs even when stopped before it started: every step decides for itself.
    bool CheckThreadRun() override { return true; }
    void Run() override;

private:
    void CountingPass();
    /// Reads the link settings when they were never loaded; a failure is logged, never raised.
    void EnsureLinkSettings();
};

} // namespace tessaro
