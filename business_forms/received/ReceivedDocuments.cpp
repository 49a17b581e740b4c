#include "received/ReceivedDocuments.h"

#include "AccessCallUtils.h"
#include "AccessManagerGlobals.h"
#include "MessageRows.h"
#include "SqlFilter.h"
#include "business/CreateTableUtils.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "matching/fmUpOrLoadFunction_Dialogs.h"
#include "received/ReceivedFormRules.h"
#include "uTableFuncUtils.h"
#include "uThreadUtils_TableStatus.h"

namespace tessaro {

TSetMatchInfo ReceivedSetMatchInfo = [](Dataset& AList, Dataset& ALines, Dataset& AWork, int AKind) {
    SetMatchInfo(AList, ALines, AWork, AKind);
};
TGridImagMatchInfo ReceivedGridImagMatchInfo = [](Dataset& AList, Dataset& ALines, int AKind,
                                                  const QString& AKeyField, const QString& ATag) {
    GridImagMatchInfo(AList, ALines, AKind, ATag, AKeyField);
};

namespace {

QString MainTableOf(int AKind) {
    switch (AKind) {
    case 1:
        return DataTable->GetKX_RECEIVE_ALLOT();
    case 2:
        return DataTable->GetKX_RECEIVE_REJECT();
    default:
        return DataTable->GetKX_RECEIVE_ORDER();
    }
}

QString ItemTableOf(int AKind) {
    switch (AKind) {
    case 1:
        return DataTable->GetKX_RECEIVE_ALLOT_ITEM();
    case 2:
        return DataTable->GetKX_RECEIVE_REJECT_ITEM();
    default:
        return DataTable->GetKX_RECEIVE_ORDER_ITEM();
    }
}

} // namespace

TReceivedDocuments::TPage TReceivedDocuments::LoadPage(int AKind, const TTableSearchCondition& ACondition) {
    TPage page;
    switch (AKind) {
    case 1:
        PXAccess->GetRationData(page.LoadMain, page.LoadDetail, page.Work, page.List, page.Lines, ACondition);
        break;
    case 2:
        THAccess->GetRejectData(page.LoadMain, page.LoadDetail, page.Work, page.List, page.Lines, ACondition);
        break;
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
    const TControlsDisabledScope quietList(AList);
    const TControlsDisabledScope quietLines(ALines);
    CheckNeedModifyData(nullptr, AList, ALines, kind.RecheckKeys, QStringLiteral("EXT_ISBN"),
                        kind.PartnerIdField, kind.PartnerNameField, kind.RecheckKind, books, partners);
    AList.First();
}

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
    AIds.clear();
    const TControlsDisabledScope quietList(AList);
    const TControlsDisabledScope quietLines(ALines);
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
    const TCreateTableKind created = kinds[AKind >= 0 && AKind <= 2 ? AKind : 0];
    try {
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
    const int count = static_cast<int>(AIds.split(u',', Qt::SkipEmptyParts).size());
    if (count > 0) {
        auto report = std::make_unique<TTableStatusThread>();
        report->DocType = DocCode(AKind);
        report->DocIds = AIds;
        report->ResultCode = AKind == 0 ? 3 : 2;
        ActiveThreadList.LaunchUnguarded(std::move(report));
    }
    return count;
}

void TReceivedDocuments::SoftDelete(int AKind, const QStringList& AIds) {
    if (AIds.isEmpty())
        return;
    const TReceivedKind& kind = TReceivedFormRules::Kind(AKind);
    const QString main = MainTableOf(AKind);
    const SqlDialect& dialect = CurrentSqlDialect();
    // A processed document keeps its mark: it is what stops a second ERP document.
    const TSqlFilter open = TSqlFilter::Text(QStringLiteral("COALESCE(State, 0) <> 2"));
    const TSqlFilter ids = TSqlFilter::In(kind.IdField, AIds);
    const TSqlFilter openLines = TSqlFilter::Text(
        QStringLiteral("%1 IN (SELECT %1 FROM %2 WHERE COALESCE(State, 0) <> 2)").arg(kind.IdField, main));
    QList<TSqlBatchItem> statements = TAccessBase::UpdateStatements(
        dialect, ItemTableOf(AKind), TSqlAssignments().Set("DetailState", 1), ids && openLines);
    statements += TAccessBase::UpdateStatements(
        dialect, main, TSqlAssignments().Set("State", 1).Set("updatedatetime", GetTodayDateTime()),
        ids && open);
    DBAccess->ExcSqlBatch(statements, true);
}

void TReceivedDocuments::FillWork(Dataset& AList, Dataset& AWork, const TRowFilter& AFilter) {
    AWork.SetLayout(AList.Layout());
    const int row = AList.RecNo();
    const int columns = AList.FieldCount();
    for (AList.First(); !AList.Eof(); AList.Next()) {
        if (AFilter && !AFilter(AList))
            continue;
        QVariantList values;
        for (int column = 0; column < columns; ++column)
            values << AList.Fields(column).Value();
        AWork.AppendRecord(values);
    }
    if (row > 0 && row <= AList.RecordCount())
        AList.SetRecNo(row);
}

} // namespace tessaro
