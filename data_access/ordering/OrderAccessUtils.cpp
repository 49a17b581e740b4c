/*
 * Reads, stores and reports on downloaded orders, kept as one header table and one line table.
 * List and download reads hand their results out through dataset parameters, while status and
 * amount changes are split into a call to the platform and a local write. The platform is reached
 * through event handlers that may be unset, in which case the success flag stays false and the
 * reply empty. Local writes that touch both tables are collected as statements first and run as
 * one batch, so a check that fails midway leaves the database as it was.
 */
#include "ordering/OrderAccessUtils.h"

#include "CommonFunction.h"
#include "MessageRows.h"
#include "ReceiveTableXMLInfo.h"
#include "TickedRows.h"
#include "base/ReceiveTableCodes.h"
#include "business/uOrderBussinessUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/BusinessParamUtils.h"
#include "received/ReceiveBatchStore.h"
#include "received/ReceiveListUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <stdexcept>

namespace tessaro {
namespace {

QString OrderTable() {
    return DataTable->GetKX_RECEIVE_ORDER();
}
QString ItemTable() {
    return DataTable->GetKX_RECEIVE_ORDER_ITEM();
}
// rosDelete leaves the switch and shares "11" with any value outside the list. Without a default
// label, a compiler can warn when a new state is added but given no code.
QString StatusCode(TReceiveOrderState AState) {
    switch (AState) {
    case rosHasOrder:
        return QStringLiteral("0");
    case rosHasReceive:
        return QStringLiteral("1");
    case rosHasAccept:
        return QStringLiteral("2");
    case rosSendPx:
        return QStringLiteral("3");
    case rosReceiveJH:
        return QStringLiteral("4");
    case rosDelete:
        break;
    }
    return QStringLiteral("11");
}

// An empty filter would select the whole table, so it is refused with an exception instead of
// being taken as "all orders".
void RequireFilter(const TSqlFilter& AFilter) {
    if (AFilter.IsEmpty())
        throw std::invalid_argument("a read of downloaded orders needs a condition");
}

// A number as the ERP stores it; nullopt for anything else.
std::optional<double> Number(const QString& AText) {
    bool ok = false;
    const double value = AText.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

// The header page is read first, and its order ids then select the lines, so dataset 5 holds lines
// of the orders on this page only.
void TOrderAccess::GetOrderData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                                TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5,
                                const TTableSearchCondition& ACondition) {
    TOrderAccessBase::GetOrderData(ADataSet1, ADataSet2, ADataSet3, ADataSet4, ADataSet5, ACondition);
    ClearOutputs({&ADataSet1, &ADataSet2, &ADataSet3, &ADataSet4, &ADataSet5});

    const int state = SearchStateCode(ACondition.State);
    // The search terms and the user's purview are joined with AND, so a search cannot widen what
    // the user may see.
    const TSqlFilter filter =
        DocumentSearchTerms(ACondition, "o.CLIENT_Name", "o.CREATE_TIME", "o.ORDER_NO", "o.State") &&
        PurviewTerm("o.NetClient_ID");
    const int pageNo = SearchInteger(ACondition.PageNo);
    const int pageSize = SearchInteger(ACondition.PageSize);
    // Left joins keep an order in the list when its client has no company row or no temporary row;
    // QQ, IsTemp and Status are then null.
    const QString from = OrderTable() + QStringLiteral(" o LEFT JOIN ") + DataTable->GetT_COMPANY() +
                         QStringLiteral(" c ON o.NetClient_ID = c.COMPANY_ID LEFT JOIN ") +
                         DataTable->GetKX_Temp() + QStringLiteral(" t ON o.NetClient_ID = t.TempUniqueID");
    // The order id breaks ties of one second, so that every order is on exactly one page.
    TDataSetPtr page = OpenPage(QStringLiteral("o.*, c.QQ, t.IsTemp, t.Status"), from, filter,
                                QStringLiteral("o.CREATE_TIME DESC, o.ORDER_ID DESC"), pageNo, pageSize);
    // The layouts and ids must be taken before the page is moved into ADataSet4, because page is
    // null from then on.
    ADataSet1 = page->CloneLayout();
    ADataSet3 = page->CloneLayout();
    const QStringList ids = FieldValues(*page, QStringLiteral("ORDER_ID"));
    // The query order by time decides which orders fall on the page; this sort then arranges those
    // rows by id, as the lines are below.
    page->Sort(QStringLiteral("ORDER_ID"));
    ADataSet4 = std::move(page);
    // Lines are filtered by their own DetailState, not by the header's State. An order whose lines
    // are in another state appears without them.
    GetData(ADataSet5, ItemTable(),
            TSqlFilter::Equal("DetailState", state) && TSqlFilter::In("ORDER_ID", ids));
    ADataSet5->Sort(QStringLiteral("ORDER_ID"));
    GetData(ADataSet2, ItemTable(), TSqlFilter::NoRow());
}

void TOrderAccess::GetOrderData(TDataSetPtr& ADataSet, const TSqlFilter& AFilter) {
    TOrderAccessBase::GetOrderData(ADataSet, AFilter);
    RequireFilter(AFilter);
    GetData(ADataSet, OrderTable(), AFilter);
}

void TOrderAccess::GetOrderItemData(TDataSetPtr& ADataSet, const TSqlFilter& AFilter) {
    TOrderAccessBase::GetOrderItemData(ADataSet, AFilter);
    RequireFilter(AFilter);
    GetData(ADataSet, ItemTable(), AFilter);
}

void TOrderAccess::GetEmptyOrderData(TDataSetPtr& AOrders, TDataSetPtr& ALines) const {
    GetData(AOrders, OrderTable(), TSqlFilter::NoRow());
    GetData(ALines, ItemTable(), TSqlFilter::NoRow());
}

// Touches the one row with the fixed id BookOrderID; if that order is not stored, nothing changes.
void TOrderAccess::MarkBookOrderUnmatched() const {
    UpdateData(OrderTable(), TSqlAssignments().Set("IsBook", ReceiveNotMatched),
               TSqlFilter::Equal("ORDER_ID", QString::fromLatin1(BookOrderID)));
}

void TOrderAccess::SaveOrderLines(Dataset& ALines) const {
    // Line ids are unique only within their document.
    DBAccess->SaveDataSet(ALines, ItemTable(), QStringLiteral("order_id;item_id"), false);
}

void TOrderAccess::GetLoadOrderData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                                    TDataSetPtr& ADataSet4) {
    TOrderAccessBase::GetLoadOrderData(ADataSet1, ADataSet2, ADataSet3, ADataSet4);
    OpenLoadStructures(*this, OrderTable(), ItemTable(), ADataSet1, ADataSet2, ADataSet3, ADataSet4);
}

void TOrderAccess::GetLoadOrderDataEx(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                                      TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5,
                                      TDataSetPtr& ADataSet6) {
    TOrderAccessBase::GetLoadOrderDataEx(ADataSet1, ADataSet2, ADataSet3, ADataSet4, ADataSet5, ADataSet6);
    // The first four outputs come from the plain variant, so both entry points give the same
    // layouts.
    GetLoadOrderData(ADataSet1, ADataSet2, ADataSet3, ADataSet4);
    OpenNewDocuments(*this, OrderTable(), ItemTable(), "ORDER_ID", "NetClient_ID", "ORDER_ID;ITEM_ID;BOOK_ID",
                     ADataSet5, ADataSet6);
}

void TOrderAccess::SaveLoadOrderData(Dataset& AOrders, Dataset& ALines) const {
    SaveReceiveBatch(TReceiveKind::Order, AOrders, ALines);
}

// Walks the dataset once, writing Status and collecting the ids of processed orders on the way.
// Processed orders A1 and A2 give "A1,A2"; none gives an empty text. The cursor ends behind the
// last row.
QString TOrderAccess::SetStatus(Dataset& ADataSet, int) const {
    QStringList processed;
    const TControlsDisabledScope quiet(ADataSet);
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
        const int state = ADataSet.FieldByName(QStringLiteral("State")).AsInteger();
        ADataSet.Edit();
        // A state without a display status leaves the row's Status as it was.
        if (const std::optional<int> status = DisplayStatus(state))
            ADataSet.FieldByName(QStringLiteral("Status")).SetAsString(QString::number(*status));
        ADataSet.Post();
        if (state == static_cast<int>(TReceiveState::Processed))
            processed << ADataSet.FieldByName(QStringLiteral("ORDER_ID")).AsString();
    }
    return processed.join(u',');
}

// An empty reply leaves the rows untouched. Otherwise the ids and statuses in the reply are
// applied to the rows by order_id.
void TOrderAccess::GetReceiveOrderStatus(const QString& AReply, Dataset& ADataSet) const {
    if (AReply.isEmpty())
        return;
    const TReceiveOrderStatus reply(AReply, ErrorClass<TXMLErrorMessage>);
    ApplyPlatformStatus(ADataSet, QStringLiteral("order_id"), QStringLiteral("Status"), reply.IdList,
                        reply.StatusList, {});
}

// The order of steps matters: the platform is told first, and the local tables change only once it
// has accepted, so a refused report leaves the orders open here. For rosSendPx the result is that
// of the local step.
bool TOrderAccess::UpdateReceiveUpdate(const QString& AOrderIds, TReceiveOrderState AState) const {
    QString reply;
    bool ok = false;
    if (OnPostStrRemoteEventEx)
        OnPostStrRemoteEventEx(QStringLiteral("receiveorder.status.update"),
                               TRouterParams{{"orderIds", AOrderIds}, {"status", StatusCode(AState)}}, reply,
                               ok, true);
    if (!CommResponseAccepted(ok, reply))
        return false;
    return AState == rosSendPx ? DoUpdateReceiveUpdate(AOrderIds) : true;
}

// Header State and line DetailState must move together. The list reads lines by DetailState, so a
// header changed alone would show up among the processed orders without its lines.
bool TOrderAccess::DoUpdateReceiveUpdate(const QString& AOrderIds) const {
    const QStringList ids = ParseIdList(AOrderIds);
    if (ids.isEmpty())
        return false;
    // Read once, so all orders of the call get the same time, taken from GetServerDate and not
    // from the station's clock.
    const QString now = QVDateTimeToStr(GetServerDate(), false);
    const SqlDialect& dialect = CurrentSqlDialect();
    const int processed = static_cast<int>(TReceiveState::Processed);
    QList<TSqlBatchItem> statements = UpdateStatements(
        dialect, OrderTable(), TSqlAssignments().Set("State", processed).Set("UpdateDateTime", now),
        TSqlFilter::In("ORDER_ID", ids));
    statements << UpdateStatements(dialect, ItemTable(), TSqlAssignments().Set("DetailState", processed),
                                   TSqlFilter::In("ORDER_ID", ids));
    DBAccess->ExcSqlBatch(statements, true);
    return true;
}

// Only reports the change. The local amounts stay as they are until DoUpdateOrderAmount is called.
bool TOrderAccess::UpdateOrderAmount(const QString& AOrderID, const QString& ABookIds,
                                     const QString& ANewAmounts) const {
    if (AOrderID.isEmpty() || ABookIds.isEmpty() || ANewAmounts.isEmpty())
        return false;
    QString reply;
    bool ok = false;
    if (OnPostStrRemoteEventEx)
        OnPostStrRemoteEventEx(
            QStringLiteral("receiveorder.bookamount.update"),
            TRouterParams{{"orderId", AOrderID}, {"bookIds", ABookIds}, {"newAmounts", ANewAmounts}}, reply,
            ok, true);
    return CommResponseAccepted(ok, reply);
}

// Amounts belong to book ids by position. Surplus amounts are ignored, and with no book ids only
// the total is written.
bool TOrderAccess::DoUpdateOrderAmount(const QString& AOrderID, const QString& ATotal,
                                       const QStringList& ABookIds, const QStringList& AAmounts) const {
    if (AAmounts.size() < ABookIds.size())
        return false;
    const std::optional<double> total = Number(ATotal);
    if (!total)
        return false;
    const SqlDialect& dialect = CurrentSqlDialect();
    QList<TSqlBatchItem> statements;
    for (qsizetype i = 0; i < ABookIds.size(); ++i) {
        const std::optional<double> amount = Number(AAmounts[i]);
        // Returning here is harmless to the data because nothing has run yet: for the amounts "3"
        // and "x" the first statement is built, the second value fails and both are dropped.
        if (!amount)
            return false;
        // Lines are found by order and platform book id, so each line of the order with that book
        // gets the amount.
        statements << UpdateStatements(dialect, ItemTable(), TSqlAssignments().Set("ORDER_AMOUNT", *amount),
                                       TSqlFilter::Equal("ORDER_ID", AOrderID) &&
                                           TSqlFilter::Equal("RBookID", ABookIds[i]));
    }
    statements << UpdateStatements(dialect, OrderTable(), TSqlAssignments().Set("TOTAL_MY", *total),
                                   TSqlFilter::Equal("ORDER_ID", AOrderID));
    DBAccess->ExcSqlBatch(statements, true);
    return true;
}

// Acts on the platform only; the stored order and its lines are not touched here.
bool TOrderAccess::DeleteReceiveOrder(const QString& AOrderIds) const {
    if (AOrderIds.isEmpty())
        return false;
    QString reply;
    bool ok = false;
    if (OnGetStrRemoteEventEx)
        OnGetStrRemoteEventEx(QStringLiteral("order.receive.delete"), TRouterParams{{"orderIds", AOrderIds}},
                              reply, ok);
    // Also covers an unset handler, since ok then keeps its initial false.
    if (!ok || reply.isEmpty())
        return false;
    TDeleteReceiveOrderInfo result(reply, ErrorClass<TXMLErrorMessage>);
    return result.CheckSuccess();
}

// Empties the headers itself and leaves the lines, the empty-id case and the log entry to the
// overload below.
void TOrderAccess::GetReceiveOrderDataDetail(Dataset& AOrders, Dataset& ALines,
                                             const QString& AOrderIds) const {
    DeleteADODataSet(AOrders);
    GetReceiveOrderDataDetail(ALines, AOrderIds);
}

// The lines are emptied before the id check, so rows of a previously shown order do not remain
// when no id is given.
void TOrderAccess::GetReceiveOrderDataDetail(Dataset& ALines, const QString& AOrderIds) const {
    DeleteADODataSet(ALines);
    if (AOrderIds.isEmpty())
        return;
    CreateLogInfo(nullptr, LogKey(QStringLiteral("receiveOrderDetailInfo")),
                  QStringLiteral("GetReceiveOrderDataDetail"), QStringLiteral("下载报订单明细"),
                  QStringLiteral("orderIds=") + AOrderIds);
    // No request is sent, so there is no reply to read into the lines.
}

void TOrderAccess::CancelUpData(Dataset& AOrders, Dataset& ALines) const {
    // The list's key column can differ between ERP adapters; the constant is the fallback name.
    const QString key = UploadKeyField(OrderBunessiness, OrderUploadKeyField);
    WithdrawFromUpload(AOrders, ALines, key, DataTable->GetKX_Order(), QStringLiteral("Order_ID"));
}

// Null until assigned, so nothing may use it before start-up has set it.
std::unique_ptr<TOrderAccess> OrderAccess;

} // namespace tessaro
