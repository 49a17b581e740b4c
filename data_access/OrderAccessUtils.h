#pragma once

#include "AccessBaseUtils.h"

#include <QString>
#include <QStringList>

namespace tessaro {

/// The key column of the order upload's list rows (the ERP purchase-order id) while no ERP adapter names it.
inline constexpr const char* OrderUploadKeyField = "bd_id";

/// The downloaded orders: the datasets of a download run and of the analysis, the paged order list with
/// its platform status, status and amount reports, platform deletes, and the withdrawal of local ERP
/// purchase orders from the order upload.
class TOrderAccess : public TOrderAccessBase {
public:
    /// Outputs 1 and 3: empty datasets in the list layout (orders, their client's QQ, IsTemp and Status);
    /// 2: empty line structure; 4: one page of orders, newest first, indexed on ORDER_ID; 5: the page's
    /// lines of the searched state, indexed on ORDER_ID. Raises EConvertError for a page number or size
    /// that is not an integer.
    void GetOrderData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                      TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5,
                      const TTableSearchCondition& ACondition) override;
    /// The orders the filter selects (editable); an empty filter raises std::invalid_argument.
    void GetOrderData(TDataSetPtr& ADataSet, const TSqlFilter& AFilter) override;
    /// The order lines the filter selects (editable); an empty filter raises std::invalid_argument.
    void GetOrderItemData(TDataSetPtr& ADataSet, const TSqlFilter& AFilter) override;
    /// Four empty editable datasets: 1 and 3 of the orders' columns, 2 and 4 of the lines'.
    void GetLoadOrderData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                          TDataSetPtr& ADataSet4) override;
    /// As GetLoadOrderData, and 5: the new orders the user may see, indexed on ORDER_ID; 6: their new
    /// lines, indexed on ORDER_ID;ITEM_ID;BOOK_ID.
    void GetLoadOrderDataEx(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                            TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5, TDataSetPtr& ADataSet6) override;

    /// Stores a downloaded batch of orders and lines (see SaveReceiveBatch).
    void SaveLoadOrderData(Dataset& AOrders, Dataset& ALines) const;

    /// Status of every row from its State (0: "1", 1: "11", 2: "2"); the ids of processed orders joined by
    /// ",". The search state is not used.
    QString SetStatus(Dataset& ADataSet, int AState) const;
    /// Writes the statuses of a "receiveorder.status.get" reply into Status of the matching rows.
    void GetReceiveOrderStatus(const QString& AReply, Dataset& ADataSet) const;
    /// Reports the status of the orders (a comma list); for rosSendPx, once accepted, also marks them
    /// processed locally. False offline, on failure or on an error reply.
    bool UpdateReceiveUpdate(const QString& AOrderIds, TReceiveOrderState AState) const;
    /// Marks the orders of the comma text and all their lines processed, in one transaction; false for no id.
    bool DoUpdateReceiveUpdate(const QString& AOrderIds) const;
    /// Reports changed line amounts (comma texts of platform book ids and amounts); false when any is empty.
    bool UpdateOrderAmount(const QString& AOrderID, const QString& ABookIds,
                           const QString& ANewAmounts) const;
    /// Writes the amounts by platform book id and the order's total, in one transaction. False, writing
    /// nothing, when an amount is missing or a value is not a number.
    bool DoUpdateOrderAmount(const QString& AOrderID, const QString& ATotal, const QStringList& ABookIds,
                             const QStringList& AAmounts) const;
    /// Deletes the orders on the platform; false for no id, no reply or a refusal.
    bool DeleteReceiveOrder(const QString& AOrderIds) const;
    /// Empties the datasets and logs the request; no platform method serves order details by id.
    void GetReceiveOrderDataDetail(Dataset& AOrders, Dataset& ALines, const QString& AOrderIds) const;
    void GetReceiveOrderDataDetail(Dataset& ALines, const QString& AOrderIds) const;
    /// Withdraws the selected local purchase orders from the order upload: removes them and their lines
    /// from the two lists and marks them in KX_Order with MarkFlag 4.
    void CancelUpData(Dataset& AOrders, Dataset& ALines) const;
};

} // namespace tessaro
