/*
 * Pays off the creation reports that downloaded documents still owe, by reading the debts of each
 * kind, posting them and clearing a debt once its reply passes the success check. The thread class
 * adds a caption and a stored list of kinds; the work and the lock sit in the free function, so
 * direct callers and workers queue on the same mutex.
 */
#include "uThreadUtils_OwedReports.h"

#include "base/AccessCallUtils.h"
#include "platform/uReplyCheckUtils.h"
#include "received/OwedReportAccess.h"
#include "uThreadUtils_TableStatus.h"

#include <mutex>

namespace tessaro {

QList<TReceiveKind> AllOwedReportKinds() {
    return {TReceiveKind::Order, TReceiveKind::Allot, TReceiveKind::Reject};
}

void SendOwedReports(const QList<TReceiveKind>& AKinds) {
    // The job thread and a hand-made creation may both find the same debt; the second caller then
    // reads it after the first one cleared it.
    static std::mutex lock;
    const std::lock_guard guard(lock);
    const TOwedReportAccess access;
    for (const TReceiveKind kind : AKinds) {
        // The try sits inside the loop, so a failure ends this kind's pass and the next kind still
        // runs.
        try {
            for (const TOwedReport& report : access.OwedReports(kind)) {
                QStringList ids;
                for (const QString& id : report.Ids)
                    ids << id.trimmed();
                const std::optional<QString> reply =
                    SendTableStatus({report.DocType, ids.join(u','), {}, {}, report.ResultCode});
                if (reply && CheckUpSuccess(*reply, false))
                    access.ClearOwed(report);
            }
        } catch (const std::exception& e) {
            access::LogFailure(QStringLiteral("SendOwedReports"), QStringLiteral("单据状态反馈"), e);
        }
    }
}

TOwedReportThread::TOwedReportThread(QList<TReceiveKind> AKinds) : FKinds(std::move(AKinds)) {
    SetName(QStringLiteral("TOwedReportThread"));
}

void TOwedReportThread::Run() {
    SetCaption(QStringLiteral("单据状态反馈"));
    SendOwedReports(FKinds);
}

} // namespace tessaro
