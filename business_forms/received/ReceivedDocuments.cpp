/*
 * Loads, rechecks, turns into local documents and deletes the received orders, allots and client
 * returns, chosen by a kind number. LoadPage reads one page through the access object of the kind
 * and passes it to Recheck, which updates the match flags. CreatePass filters the list, lets
 * CreateTableWork create the documents and starts a report thread if any came out. The methods
 * keep no state of their own, but they move cursors and set filters on the caller's datasets, so
 * two threads must not share a set.
 */
#include "received/ReceivedDocuments.h"

#include "MessageRows.h"
#include "base/AccessCallUtils.h"
#include "base/AccessManagerGlobals.h"
#include "business/BaseInfoUtils.h"
#include "business/CreateTableUtils.h"
#include "matching/fmUpOrLoadFunction_Dialogs.h"
#include "matching/uTableFuncUtils.h"
#include "ordering/OrderAccessUtils.h"
#include "received/PXAccessUtils.h"
#include "received/ReceivedFormRules.h"
#include "received/THAccessUtils.h"
#include "uThreadUtils_OwedReports.h"

namespace tessaro {

TSetMatchInfo ReceivedSetMatchInfo = [](Dataset& AList, Dataset& ALines, Dataset& AWork, int AKind) {
    SetMatchInfo(AList, ALines, AWork, AKind);
};
// The last two arguments change places here: callers pass the key field before the tag,
// GridImagMatchInfo takes the tag first.
TGridImagMatchInfo ReceivedGridImagMatchInfo = [](Dataset& AList, Dataset& ALines, int AKind,
                                                  const QString& AKeyField, const QString& ATag) {
    GridImagMatchInfo(AList, ALines, AKind, ATag, AKeyField);
};

TReceivedDocuments::TPage TReceivedDocuments::LoadPage(int AKind, const TTableSearchCondition& ACondition) {
    // What an outage left stored but unanalysed is listed with the analysis's flags, and can be created.
    AnalyseStoredDocuments(TReceivedFormRules::Kind(AKind).RecheckKind);
    TPage page;
    switch (AKind) {
    case 1:
        PXAccess->GetRationData(page.LoadMain, page.LoadDetail, page.Work, page.List, page.Lines, ACondition);
        break;
    case 2:
        THAccess->GetRejectData(page.LoadMain, page.LoadDetail, page.Work, page.List, page.Lines, ACondition);
        break;
    // Kind 0 and any unknown kind are read as orders. Only this branch fills ProcessedIds.
    default:
        OrderAccess->GetOrderData(page.LoadMain, page.LoadDetail, page.Work, page.List, page.Lines,
                                  ACondition);
        page.ProcessedIds = OrderAccess->SetStatus(*page.List, ACondition.State);
        break;
    }
    Recheck(AKind, *page.List, *page.Lines);
    return page;
}

void TReceivedDocuments::Recheck(int AKind, Dataset& AList, Dataset& ALines) {
    if (AList.IsEmpty())
        return;
    const TReceivedKind& kind = TReceivedFormRules::Kind(AKind);
    TBookBussinessSource books;
    TPartnerBussinessSource partners;
    // Both scopes last until the method returns, so attached controls stay quiet during the row
    // changes and the final move to the first row.
    const TControlsDisabledScope quietList(AList);
    const TControlsDisabledScope quietLines(ALines);
    CheckNeedModifyData(nullptr, AList, ALines, kind.RecheckKeys, QStringLiteral("EXT_ISBN"),
                        kind.PartnerIdField, kind.PartnerNameField, kind.RecheckKind, books, partners);
    AList.First();
}

// Returns have a fixed code; the other two kinds ask CreateTableWork for theirs.
QString TReceivedDocuments::DocCode(int AKind) {
    switch (AKind) {
    case 1:
        return CreateTableWork->GetJHQZ();
    case 2:
        return QStringLiteral("XT");
    default:
        return CreateTableWork->GetXSQZ();
    }
}

int TReceivedDocuments::CreatePass(int AKind, Dataset& AList, Dataset& ALines, const TRowFilter& AFilter,
                                   QString& AIds) {
    // Cleared first, so that an early return or a failure never leaves ids of an earlier pass.
    AIds.clear();
    const TControlsDisabledScope quietList(AList);
    const TControlsDisabledScope quietLines(ALines);
    // Set up before the filter is applied, so the empty return and exceptions remove it too. It is
    // destroyed before the two scopes above, which means the full list returns while the controls
    // are still disabled.
    struct TFilterOff {
        Dataset& Rows;
        ~TFilterOff() {
            Rows.SetFiltered(false);
            Rows.SetFilter({});
        }
    } off{AList};
    AList.SetFiltered(false);
    AList.SetFilter(AFilter);
    AList.SetFiltered(true);
    if (AList.IsEmpty())
        return 0;
    const TCreateTableKind kinds[3] = {TCreateTableKind::XS, TCreateTableKind::JH, TCreateTableKind::XT};
    // Kinds 0, 1 and 2 pick XS, JH and XT. A value outside that range, say 5, becomes 0, in line
    // with the default branch of the switch below.
    const int kind = AKind >= 0 && AKind <= 2 ? AKind : 0;
    const TCreateTableKind created = kinds[kind];
    // A hand-made order owes result 3, an allot or a return 2; the thread's other creations keep theirs.
    struct TReportResultScope {
        explicit TReportResultScope(int AResult) : Previous(CreateTableWork->ReportResult()) {
            CreateTableWork->SetReportResult(AResult);
        }
        // Puts the previous result back on every way out, including an exception from the creator.
        ~TReportResultScope() { CreateTableWork->SetReportResult(Previous); }
        TReportResultScope(const TReportResultScope&) = delete;
        TReportResultScope& operator=(const TReportResultScope&) = delete;
        int Previous;
    } reportResult(kind == 0 ? 3 : 2);
    try {
        // The kind's document type follows the link settings, which a start-up outage may have left unread.
        if (OtherSetinfo)
            OtherSetinfo->EnsureOtherSetLoaded();
        switch (AKind) {
        case 1:
            CreateTableWork->CreateTableJH(AList, ALines, nullptr);
            break;
        case 2:
            CreateTableWork->CreateTableXT(AList, ALines, nullptr);
            break;
        default:
            CreateTableWork->CreateTableXS(AList, ALines, nullptr);
            break;
        }
    } catch (const std::exception& e) {
        access::LogFailure(QStringLiteral("CreateBatch"), QStringLiteral("生成本地单据"), e);
        if (AKind != 0)
            throw;
        return 0;
    }
    // The ids are kept per thread: this thread's creation is the one to report.
    AIds = CreateTableWork->CreatedIDs(created).trimmed();
    // Empty parts are not counted: "12,,15" gives 2 and an empty string gives 0, in which case no
    // report thread is started.
    const int count = static_cast<int>(AIds.split(u',', Qt::SkipEmptyParts).size());
    if (count > 0)
        ActiveThreadList.LaunchUnguarded(
            std::make_unique<TOwedReportThread>(QList<TReceiveKind>{static_cast<TReceiveKind>(kind)}));
    return count;
}

void TReceivedDocuments::SoftDelete(int AKind, const QStringList& AIds) {
    // The kind number is cast directly, so it has to be a valid TReceiveKind value.
    BaseAccess->SoftDeleteByFlag(static_cast<TReceiveKind>(AKind), AIds);
}

void TReceivedDocuments::FillWork(Dataset& AList, Dataset& AWork, const TRowFilter& AFilter) {
    AWork.SetLayout(AList.Layout());
    // The loop moves the list's own cursor, so the current record is remembered here and restored
    // at the end.
    const int row = AList.RecNo();
    const int columns = AList.FieldCount();
    for (AList.First(); !AList.Eof(); AList.Next()) {
        // Without a filter every row is copied.
        if (AFilter && !AFilter(AList))
            continue;
        QVariantList values;
        // Values are copied by position, which fits because the work copy has just been given the
        // list's layout.
        for (int column = 0; column < columns; ++column)
            values << AList.Fields(column).Value();
        AWork.AppendRecord(values);
    }
    // Restored only if the number is still a valid record, so an empty list is left alone.
    if (row > 0 && row <= AList.RecordCount())
        AList.SetRecNo(row);
}

} // namespace tessaro
