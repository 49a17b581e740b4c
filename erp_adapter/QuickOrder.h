#pragma once

#include "business/QuickOrderBussinessUtils.h"

#include <QString>
#include <functional>
#include <memory>

namespace tessaro::erp {

/// The replenishment list ("快速报订"): books with low stock, with stock covering few days of recent
/// sales, or bought recently, each with the platform supplier of its latest purchase receipt; and the
/// upload of the ticked books, grouped by supplier, to the platform's waiting-order page.
class TQuickOrder : public TQuickOrderBase {
public:
    /// Most rows one search lists.
    static constexpr int kMaxRows = 1500;

    TQuickOrder();

    /// The list as an editable dataset; ADataSet stays as it was when no criterion is given. A number
    /// criterion that is not a number raises std::invalid_argument.
    void SearchData(std::unique_ptr<Dataset>& ADataSet, const TQryQuickOrderFields& AQryFields) override;
    /// UpOrderData with the result code left out.
    void UpOrderData(Dataset& ADataSet) override;
    /// Sends the ticked rows: AResult "1" sent and accepted (the rows lose their ticks and the waiting
    /// order opens in the browser), "0" nothing sent or refused, "2" none ticked, "3" more than 500.
    void UpOrderData(Dataset& ADataSet, QString& AResult);
    /// Sends the rows through the purchase-order upload that CreateOrderUpload makes; the reply.
    QString DoUpOrderDataEx(Dataset& AMainData, Dataset& ADetailData) override;

    /// The description of the purchase-order upload of the two datasets.
    static TUpArguRecord OrderUpArgu(Dataset& AMainData, Dataset& ADetailData);

    /// Makes the purchase-order upload object: the ERP adapter's order class unless replaced; none: nothing
    /// is sent.
    std::function<std::unique_ptr<TBusinessBase>()> CreateOrderUpload;
    /// Shows an address in the browser; the desktop's opener unless replaced.
    std::function<void(const QString&)> OpenBrowser;

private:
    QString FEmptySql;
    TSqlParams FEmptyParams;
};

} // namespace tessaro::erp
