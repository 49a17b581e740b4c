#pragma once

#include "base/AccessBaseUtils.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tessaro {

/// What sending one supplier's cart page came to.
enum class TCartSendResult {
    Sent,    ///< the platform accepted the order; its lines left the cart
    Refused, ///< refused or not answered; the cart is as it was
    Empty,   ///< none of the page's lines is in the cart any more; nothing was sent
};

/// A search of a supplier's platform catalogue; every field travels under its key as typed.
struct TBookOrderRecord {
    QString SupplierId; ///< after a search, the supplier whose books the reply holds
    QString KeyWord;
    QString BookName;
    QString Isbn;
    QString ErpBookCode;
    QString PublishCompany;
    QString BeginPublishDate;
    QString EndPublishDate;
    QString BeginCreateTime;
    QString EndCreateTime;
    QString Author;
    QString BeginPrice; ///< "%.2f", or empty when not above zero
    QString EndPrice;
    QString CodeErpCatalog;
    QString CommendType;
    QString PageNo;
    QString PageSize;
    QString OrderBy; ///< empty asks for the platform's default, which the search writes back
};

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

    /// Empty editable datasets of the orders' and of the lines' columns.
    void GetEmptyOrderData(TDataSetPtr& AOrders, TDataSetPtr& ALines) const;

    /// Sets IsBook on the pseudo order of the downloaded books, so that its books count as unmatched.
    void MarkBookOrderUnmatched() const;
    /// Writes the edited order lines back, each by its order and line id; no line is inserted.
    void SaveOrderLines(Dataset& ALines) const;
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

    // The ordering cart: one header per platform user and supplier (State 20000) with one line per book
    // (DetailState 20000, keyed by RBookID and Book_ID). Stations sharing a user change one cart: every
    // change runs in one transaction that holds the header locked.

    /// Puts the current book of ASource into the user's cart of the supplier with the amount, changes its
    /// amount, or removes it (and an emptied header) for "0" or an empty amount. ABySheetLine reads the
    /// book from a subscription-sheet line. Always true; raises EConvertError for an amount that is not a
    /// whole number or a price or date it cannot read, changing nothing.
    bool SetOrderNum(const QString& ASupplierId, const QString& ASupplierName, const QString& AAmount,
                     Dataset& ASource, bool ABySheetLine) const;
    /// Removes the books of the rows (by RBookID and, where given, Book_ID) from the user's cart of the
    /// supplier, and the header when no line is left.
    void DeleteBookOrder(const QString& ASupplierId, Dataset& ALines) const;
    /// Removes the user's cart of the supplier, or every cart of the user for an empty id.
    void DeleteAllBookOrder(const QString& ASupplierId) const;
    /// The user's carts with their supplier's QQ, and every line of them; editable.
    void GetUserCarts(TDataSetPtr& AHeaders, TDataSetPtr& ALines) const;
    /// The number of lines in all the user's carts, as decimal text.
    QString GetBookOrderCount() const;
    /// Marks the catalogue lines that are in the user's cart of the supplier: ORDER_AMOUNT from the cart,
    /// IsSelect true. Other lines stay as they are.
    void ShowBookOrderCount(const QString& ASupplierId, Dataset& ALines) const;
    /// Writes each sheet line's cart amount into TempNum (empty when not in the cart); cursor on the first.
    void ShowBookOrderCountByZD(const QString& ASupplierId, Dataset& ASheetLines) const;
    /// Sends the cart's header rows with their lines as one order upload; the raw reply ("0" when nothing
    /// was sent).
    void UpBookOrder(Dataset& AHeaders, Dataset& ALines, QString& AReply) const;
    /// UpBookOrder, true when the platform accepted the order (its error is shown otherwise).
    bool DoUpBookOrder(Dataset& AHeaders, Dataset& ALines) const;
    /// Sends a cart page as one order: under the supplier's locked header it takes those of the page's
    /// lines that are still in the cart, with the cart's amounts, uploads them and, once the platform
    /// accepted, removes exactly those lines (and an emptied header) in the same transaction. Another
    /// station's change of that cart waits until the order is settled.
    TCartSendResult SendCartOrder(const QString& ASupplierId, Dataset& AHeader, Dataset& ALines) const;
    /// One page of the supplier's catalogue into the supplier row and line datasets, stamped as a cart;
    /// ASuppliers gets "id,name,count" of each matching supplier joined by ";". Updates SupplierId and an
    /// empty OrderBy from the reply. False, changing nothing, when the call fails or the system is offline.
    bool GetOrderBook(TBookOrderRecord& ARecord, Dataset& ASuppliers, Dataset& ALines,
                      QString& ASupplierMatch) const;
    /// Appends the supplier's recommendation types as "code,title" entries joined by ";".
    bool GetComBookType(const QString& ASupplierId, QString& ATypes) const;
    /// Appends the codes and titles of the supplier's recommendation types to the two lists.
    bool GetComBookType(const QString& ASupplierId, QStringList& ACodes, QStringList& ATitles) const;
    /// An empty editable dataset of the T_COMPANY layout, which the supplier picker fills.
    void GetFellowOfSupplierDataSet(TDataSetPtr& ADataSet) const;

    // Orders sent and suppliers' subscription orders, kept on the platform only.

    /// The empty editable list layout: every KX_RECEIVE_ORDER column and QQ.
    void GetZDTotalDataSet(TDataSetPtr& ADataSet) const;
    /// Appends one page of the orders sent to the list (QQ from the known companies). False when the
    /// call fails; true, with no rows, for an error reply.
    bool QuerySendOrderList(const QString& ASupplierId, const QString& AFromDate, const QString& AToDate,
                            const QString& AStatus, const QString& APageNo, const QString& APageSize,
                            Dataset& AList) const;
    /// One sent order into the header and line datasets; true when it brought at least one line.
    bool GetSendOrder(const QString& AOrderId, Dataset& AHeader, Dataset& ALines) const;
    /// Deletes sent orders (ids joined by ","); true when the platform did.
    bool PostDeleteSO(const QString& AOrderIds) const;
    /// As QuerySendOrderList, for the subscription orders suppliers addressed to the trader.
    bool QueryAforderBook(const QString& ASupplierId, const QString& ABeginDate, const QString& AEndDate,
                          const QString& AStatus, const QString& APageNo, const QString& APageSize,
                          Dataset& AList) const;
    /// One subscription order; true when the reply reports success.
    bool GetAforderBook(const QString& AAforderId, Dataset& AHeader, Dataset& ALines) const;
    bool PostDeleteZD(const QString& AAforderId) const;
    bool UpdateZDStatus(const QString& AAforderId, const QString& AStatus) const;
};

/// The process's one instance, assigned by the composition root (tests assign it directly).
extern std::unique_ptr<TOrderAccess> OrderAccess;

} // namespace tessaro
