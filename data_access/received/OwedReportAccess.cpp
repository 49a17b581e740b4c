/*
 * Reads the creation reports that one kind of document still owes, grouped by type and result
 * code, and sets them back to null once a group has been sent. The group handed out by the read
 * supplies the conditions of the later update, so a caller must pass it back unchanged. Both
 * directions find their table and id column through the same mapping.
 */
#include "received/OwedReportAccess.h"

#include "base/SqlFilter.h"

namespace tessaro {

namespace {

struct TOwedTable {
    QString Name;
    QString IdField;
};

TOwedTable TableOf(TReceiveKind AKind) {
    switch (AKind) {
    case TReceiveKind::Allot:
        return {DataTable->GetKX_RECEIVE_ALLOT(), QStringLiteral("ALLOT_ID")};
    case TReceiveKind::Reject:
        return {DataTable->GetKX_RECEIVE_REJECT(), QStringLiteral("REJECT_ID")};
    case TReceiveKind::Order:
        break;
    }
    // Order shares this return with any value outside the enumerators, so every path yields a
    // table.
    return {DataTable->GetKX_RECEIVE_ORDER(), QStringLiteral("ORDER_ID")};
}

} // namespace

QList<TOwedReport> TOwedReportAccess::OwedReports(TReceiveKind AKind) const {
    const TOwedTable table = TableOf(AKind);
    const auto rows = DBAccess->OpenDataSet("SELECT ReportType, ReportResult, " + table.IdField + " FROM " +
                                                table.Name + " WHERE ReportResult > 0 ORDER BY " +
                                                "ReportType, ReportResult, " + table.IdField,
                                            TSqlParams{});
    QList<TOwedReport> reports;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString type = rows->Fields(0).AsString().trimmed();
        const int result = rows->Fields(1).AsInteger();
        // The sort puts equal pairs side by side, so comparing with the last group is enough: rows
        // (A, 1, id 5), (A, 1, id 7), (A, 2, id 6) become two reports, with ids 5, 7 and 6.
        if (reports.isEmpty() || reports.last().DocType != type || reports.last().ResultCode != result)
            reports.append(TOwedReport{AKind, type, result, {}});
        reports.last().Ids << rows->Fields(2).AsString();
    }
    return reports;
}

void TOwedReportAccess::ClearOwed(const TOwedReport& AReport) const {
    if (AReport.Ids.isEmpty())
        return;
    const TOwedTable table = TableOf(AReport.Kind);
    // A document claimed again meanwhile owes a new report: only the one that was sent is paid.
    UpdateData(table.Name, TSqlAssignments().Set("ReportResult", QVariant()),
               TSqlFilter::In(table.IdField, AReport.Ids) &&
                   TSqlFilter::Equal("ReportType", AReport.DocType) &&
                   TSqlFilter::Equal("ReportResult", AReport.ResultCode));
}

} // namespace tessaro
