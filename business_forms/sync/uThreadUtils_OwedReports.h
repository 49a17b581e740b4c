#pragma once

#include "base/ReceiveTableCodes.h"
#include "threads/BaseThread.h"

#include <QList>

namespace tessaro {

/// Every kind of downloaded document that owes creation reports.
QList<TReceiveKind> AllOwedReportKinds();

/// Sends the creation reports that the kinds' documents owe, one request per document code and result
/// code, and clears each one the platform accepted; a refused or failed report stays owed for the next
/// call. Calls run one at a time, so that two callers never send the same report. Never raises.
void SendOwedReports(const QList<TReceiveKind>& AKinds = AllOwedReportKinds());

/// SendOwedReports on a worker, for the kinds given.
class TOwedReportThread : public TBaseThread {
public:
    explicit TOwedReportThread(QList<TReceiveKind> AKinds = AllOwedReportKinds());

protected:
    void Run() override;

private:
    QList<TReceiveKind> FKinds;
};

} // namespace tessaro
