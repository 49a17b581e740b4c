/*
 * Names the quick-order columns of the test schema and turns a dataset of order lines into one XML
 * message, which goes out through the remote-post event.
 */
#include "TestQuickOrder.h"

#include "platform/BusinessParamUtils.h"
#include "platform/fmXMLFrame.h"
#include "platform/uClientComUtils.h"

namespace tessaro::test {

TestQuickOrder::TestQuickOrder() {
    TQuickOrder& f = *QuickOrderFields;
    f[3] = QStringLiteral("OrderType");
    f[4] = QStringLiteral("StockID");
    f[5] = QStringLiteral("OpID");
    f[14] = QStringLiteral("SupplierName");
    f[16] = QStringLiteral("RCOM_ID");
}

QString TestQuickOrder::DoUpOrderDataEx(Dataset& AHeadData, Dataset& ALineData) {
    const TQuickOrder& f = *QuickOrderFields;
    AHeadData.First();
    // The column text comes out as RCOM_ID;OrderType;h_id;TempNum, in the same order as
    // supplierId;orderType;bookId;amount. A change to one list needs the same change at the same
    // place in the other.
    const QString xml = CreateXMLByDataEx(
        Connection, QStringLiteral("message"), 2, {QStringLiteral("orderBooks"), QStringLiteral("book")},
        {QString(), QStringLiteral("supplierId;orderType;bookId;amount")},
        {QString(), f[16] + QStringLiteral(";") + f[3] + QStringLiteral(";h_id;TempNum")}, ALineData,
        QStringLiteral("UpQuickOrder1"), QStringLiteral("UpQuickOrder"), QStringLiteral("快速订货"));
    // With no handler assigned ok stays false, so the caller gets the same null text as for a
    // failed post.
    QString reply;
    bool ok = false;
    if (OnPostStrRemoteEvent)
        OnPostStrRemoteEvent(www + QStringLiteral("/orderBook.html") + wwwLogInUserOrPassCompress +
                                 QStringLiteral("&callType=1"),
                             xml, reply, ok, true);
    return ok ? reply : QString();
}

} // namespace tessaro::test
