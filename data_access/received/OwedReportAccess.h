#pragma once

#include "base/AccessBaseUtils.h"
#include "base/ReceiveTableCodes.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tessaro {

/// The creation report that a group of downloaded documents still owes the platform: the document code
/// and result code their creation left with them, and their ids as stored.
struct TOwedReport {
    TReceiveKind Kind = TReceiveKind::Order;
    QString DocType;
    int ResultCode = 0;
    QStringList Ids;
};

/// The creation reports owed by downloaded documents. The claim that creates an ERP document writes
/// ReportType and ReportResult with it; ReportResult stays set until the platform accepted the report.
/// Null and 0 owe nothing (a download stores 0 where it has no value).
class TOwedReportAccess : public TAccessBase {
public:
    /// The reports the kind's documents owe, one per (ReportType, ReportResult), ordered by both; the
    /// ids of each in id order.
    QList<TOwedReport> OwedReports(TReceiveKind AKind) const;
    /// Clears the debt of exactly the report's ids, and only while they still owe that same report.
    void ClearOwed(const TOwedReport& AReport) const;
};

} // namespace tessaro
