/*
 * Fills the datasets behind the allot list and the download run, and links them with the local
 * tables and the platform for status refresh, deletion and upload withdrawal. The paged search
 * opens the allots of one page, uses their ids to fetch the lines, and then derives the display
 * columns from the stored ones. The dataset getters call their base version first and fill the
 * outputs afterwards. Deletion sends its request through an event hook, whereas a status reply is
 * handed in by the caller.
 */
#include "received/PXAccessUtils.h"

#include "MessageRows.h"
#include "ReceiveTableXMLInfo.h"
#include "base/ReceiveTableCodes.h"
#include "business/PxBussinessUtils.h"
#include "platform/BusinessParamUtils.h"
#include "received/ReceiveBatchStore.h"
#include "received/ReceiveListUtils.h"

namespace tessaro {
namespace {

// The name is asked of DataTable at each call, so DataTable must be set by the first query, not at
// static initialization.
QString AllotTable() {
    return DataTable->GetKX_RECEIVE_ALLOT();
}
QString ItemTable() {
    return DataTable->GetKX_RECEIVE_ALLOT_ITEM();
}
bool HasText(const Dataset& ADataSet, const char* AField) {
    return !ADataSet.FieldByName(QString::fromLatin1(AField)).AsString().trimmed().isEmpty();
}

} // namespace

void TPXAccess::GetRationData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                              TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5,
                              const TTableSearchCondition& ACondition) {
    TPXAccessBase::GetRationData(ADataSet1, ADataSet2, ADataSet3, ADataSet4, ADataSet5, ACondition);
    ClearOutputs({&ADataSet1, &ADataSet2, &ADataSet3, &ADataSet4, &ADataSet5});

    const int state = SearchStateCode(ACondition.State);
    const TSqlFilter filter = DocumentSearchTerms(ACondition, "a.SUPPLIER_NAME", "a.CREATE_TIME",
                                                  "a.supplierErpAllotId", "a.State") &&
                              PurviewTerm("a.NetSupplier_ID");
    const int pageNo = SearchInteger(ACondition.PageNo);
    const int pageSize = SearchInteger(ACondition.PageSize);
    // The left joins keep an allot that has no matching company or KX_Temp row; its joined columns
    // are then null. SetStatus later writes into Status and Code.
    const QString source = QStringLiteral("a.*, c.QQ, t.IsTemp, t.Status, t.Code FROM ") + AllotTable() +
                           QStringLiteral(" a LEFT JOIN ") + DataTable->GetT_COMPANY() +
                           QStringLiteral(" c ON a.NetSupplier_ID = c.COMPANY_ID LEFT JOIN ") +
                           DataTable->GetKX_Temp() +
                           QStringLiteral(" t ON a.NetSupplier_ID = t.TempUniqueID");
    const SqlDialect& dialect = CurrentSqlDialect();
    const auto top = [&](int ARows, const TSqlFilter& AFilter, bool AEditable) {
        const TSqlFragment where = AFilter.Render();
        // At least one row is requested even for a page size of 0; the NoRow term then keeps the
        // result empty while its column layout is still available for cloning.
        const QString sql =
            dialect.selectTop(std::max(1, ARows), source + QStringLiteral(" WHERE ") + where.Sql +
                                                      QStringLiteral(" ORDER BY a.ALLOT_ID"));
        return AEditable ? DBAccess->OpenDataSetEx(NumberSqlMarkers(sql), where.Params)
                         : DBAccess->OpenDataSet(NumberSqlMarkers(sql), where.Params);
    };
    // Keyset paging: ALLOT_ID is unique, so the boundary splits no two allots.
    TSqlFilter pageFilter = pageSize < 1 ? filter && TSqlFilter::NoRow() : filter;
    // Page 3 of size 20 reads the first 40 allots, takes the last ALLOT_ID and opens the next 20
    // above it. With only 30 allots the boundary is the 30th id, so the page is empty. Page 1 or
    // lower needs no boundary.
    if (pageNo - 1 > 0) {
        const TDataSetPtr before = top((pageNo - 1) * pageSize, pageFilter, false);
        if (before->IsEmpty()) {
            pageFilter = pageFilter && TSqlFilter::NoRow();
        } else {
            before->Last();
            pageFilter = pageFilter && TSqlFilter::Text(QStringLiteral("a.ALLOT_ID > ?"),
                                                        {before->FieldByName("ALLOT_ID").AsString()});
        }
    }
    // Opened as editable because SetStatus writes into these rows.
    TDataSetPtr page = top(pageSize, pageFilter, true);
    // The layouts and ids are taken before page is moved into output 4; page must not be used
    // after that.
    ADataSet1 = page->CloneLayout();
    ADataSet3 = page->CloneLayout();
    const QStringList ids = FieldValues(*page, QStringLiteral("ALLOT_ID"));
    page->Sort(QStringLiteral("ALLOT_ID"));
    ADataSet4 = std::move(page);
    // Lines are limited to the searched state as well as to the page, so a listed allot can appear
    // with fewer lines than it has, or with none.
    GetData(ADataSet5, ItemTable(),
            TSqlFilter::Equal("DetailState", state) && TSqlFilter::In("ALLOT_ID", ids));
    ADataSet5->Sort(QStringLiteral("ALLOT_ID"));
    GetData(ADataSet2, ItemTable(), TSqlFilter::NoRow());
    SetStatus(*ADataSet4);
}

// The shared helper opens all four structures from the two allot tables; AConn reaches only the
// base call.
void TPXAccess::GetLoadRationData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                                  TDataSetPtr& ADataSet4, TADOConnection* AConn) {
    TPXAccessBase::GetLoadRationData(ADataSet1, ADataSet2, ADataSet3, ADataSet4, AConn);
    OpenLoadStructures(*this, AllotTable(), ItemTable(), ADataSet1, ADataSet2, ADataSet3, ADataSet4);
}

void TPXAccess::GetLoadRationDataEx(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                                    TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5, TDataSetPtr& ADataSet6,
                                    TDataSetPtr& ADataSet7, TADOConnection* AConn) {
    TPXAccessBase::GetLoadRationDataEx(ADataSet1, ADataSet2, ADataSet3, ADataSet4, ADataSet5, ADataSet6,
                                       ADataSet7, AConn);
    // NetSupplier_ID is the same column by which the paged search restricts the allots through
    // PurviewTerm.
    OpenLoadStructuresEx(*this, AllotTable(), ItemTable(), "ALLOT_ID", "NetSupplier_ID",
                         "ALLOT_ID;ALLOT_ITEM_ID;BOOK_ID", ADataSet1, ADataSet2, ADataSet3, ADataSet4,
                         ADataSet5, ADataSet6, ADataSet7);
}

void TPXAccess::SaveLoadRationData(Dataset& AAllots, Dataset& ALines) const {
    SaveReceiveBatch(TReceiveKind::Allot, AAllots, ALines);
}

void TPXAccess::SetStatus(Dataset& ADataSet) const {
    {
        // The inner block ends this scope before the final First, which therefore runs with the
        // scope object already gone.
        const TControlsDisabledScope quiet(ADataSet);
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
            ADataSet.Edit();
            // A State without a display status leaves the Status that the row already had.
            if (const std::optional<int> status =
                    DisplayStatus(ADataSet.FieldByName(QStringLiteral("State")).AsInteger()))
                ADataSet.FieldByName(QStringLiteral("Status")).SetAsString(QString::number(*status));
            const QString railway =
                ADataSet.FieldByName(QStringLiteral("railway_amount")).AsString().trimmed();
            // One filled shipping field is enough, and the amount is judged as text: "12" alone
            // sets the link, while an empty value or "0" does not. A row without shipping data
            // keeps its Code.
            if (HasText(ADataSet, "freight_no") || HasText(ADataSet, "freight_way") ||
                HasText(ADataSet, "freight_date") || (!railway.isEmpty() && railway != QLatin1String("0")))
                ADataSet.FieldByName(QStringLiteral("Code")).SetAsString(QStringLiteral("查看"));
            ADataSet.Post();
        }
    }
    ADataSet.First();
}

void TPXAccess::GetReceiveRationStatus(const QString& AReply, Dataset& ADataSet) const {
    // An empty reply leaves the rows as they are instead of being parsed.
    if (AReply.isEmpty())
        return;
    const TReceiveRationStatus reply(AReply, ErrorClass<TXMLErrorMessage>);
    ApplyPlatformStatus(ADataSet, QStringLiteral("allot_id"), QStringLiteral("Status"), reply.IdList,
                        reply.StatusList, {});
}

bool TPXAccess::DeleteReceiveRationInfo(const QString& AAllotIds) const {
    if (AAllotIds.isEmpty())
        return false;
    QString reply;
    // Starts as false, so that without an attached handler the result is a failure and not a
    // deletion. Local rows are not touched here in either case.
    bool ok = false;
    if (OnGetStrRemoteEventEx)
        OnGetStrRemoteEventEx(QStringLiteral("order.receive.delete"), TRouterParams{{"allotIds", AAllotIds}},
                              reply, ok);
    if (!ok || reply.isEmpty())
        return false;
    // Having a reply is not yet success; the parsed content decides.
    TDeleteReceiveRationInfo result(reply, ErrorClass<TXMLErrorMessage>);
    return result.CheckSuccess();
}

void TPXAccess::GetReceiveRationDataDetail(Dataset& ALines, const QString&) const {
    // No request exists for allot details, so the reply stays empty and adds no row.
    DeleteADODataSet(ALines);
}

void TPXAccess::GetReceiveRationDataDetail(Dataset& AAllots, Dataset& ALines,
                                           const QString& AAllotIds) const {
    // Allots are emptied here and lines by the overload above, which ignores the ids.
    DeleteADODataSet(AAllots);
    GetReceiveRationDataDetail(ALines, AAllotIds);
}

void TPXAccess::CancelUpData(Dataset& ADocuments, Dataset& ALines, TADOConnection*) const {
    // Two key names are needed: the lists carry the id in the column resolved here, px_id unless
    // an ERP adapter names another, while the KX_PX table is addressed by px_id in any case.
    const QString key = UploadKeyField(PXBusiness, PXUploadKeyField);
    WithdrawFromUpload(ADocuments, ALines, key, DataTable->GetKX_PX(), QStringLiteral("px_id"));
}

// Null until assigned, so the assignment must come before the first use.
std::unique_ptr<TPXAccess> PXAccess;

} // namespace tessaro
