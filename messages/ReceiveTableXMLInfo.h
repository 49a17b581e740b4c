#pragma once

#include "Dataset.h"
#include "QVXMLBaseUtils.h"

#include <QString>

namespace tessaro {

// Replies about the documents a company receives from its partners: orders from clients, allots from
// suppliers ("Ration") and returns from clients ("Reject"). The list replies fill a main and a detail
// dataset that the caller has opened with the receive tables' columns; without a main dataset they do
// nothing, without a detail dataset they read no items. Totals and prices are stored in yuan with two
// decimals, allot and return discounts as fractions ("0.75"), as every reader of these columns takes them.

/// Column mapping of received orders.
class TQueryReceiveOrderBase : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    /// Appends and posts the main row of one `order` element.
    void AppendOrderInfo(Dataset& AData, const QVXmlNode& AOrder) const;
    /// Appends and posts the detail row of one `orderItem` element of the order `AOrderId`.
    void AppendOrderDetailInfo(Dataset& AData, const QVXmlNode& AItem, const QString& AOrderId) const;
};

/// Reply of "receiveorder.increment.get".
class TQueryReceiveOrderInfo : public TQueryReceiveOrderBase {
public:
    using TQueryReceiveOrderBase::TQueryReceiveOrderBase;
    /// One main row per order and one detail row per item; `AAckToken` takes the root's "ackToken".
    /// Without an `orders` element nothing changes, the token included.
    void GetOrderInfo(Dataset* AMainData, Dataset* ADetailData, QString& AAckToken) const;
};

/// Reply of the order detail query: items directly under each `order` child of the root.
class TQueryReceiveOrderDetailInfo : public TQueryReceiveOrderBase {
public:
    using TQueryReceiveOrderBase::TQueryReceiveOrderBase;
    void GetDetailData(Dataset* ADetailData) const;
    /// Visits the orders and writes nothing.
    void GetOrderInfo(Dataset* AMainData) const;
};

/// Reply of "order.receive.delete".
class TDeleteReceiveOrderInfo : public TQVXMLBase {
public:
    TDeleteReceiveOrderInfo(const QString& AXml, TXMLErrorClass AErrorClass);
    /// Reads the root's "successful" into Successful and returns it; False without the attribute.
    bool CheckSuccess();
    bool Successful = false;
};

/// Column mapping of received allots.
class TQueryReceiveRationBase : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    void AppendRationInfo(Dataset& AData, const QVXmlNode& AAllot) const;
    void AppendRationDetailInfo(Dataset& AData, const QVXmlNode& AItem, const QString& AAllotId) const;
};

/// Reply of "receiveallot.increment.get".
class TQueryReceiveRationInfo : public TQueryReceiveRationBase {
public:
    using TQueryReceiveRationBase::TQueryReceiveRationBase;
    void GetRationInfoData(Dataset* AMainData, Dataset* ADetailData, QString& AAckToken) const;
};

/// Reply of the allot detail query.
class TQueryReceiveRationDetailInfo : public TQueryReceiveRationBase {
public:
    using TQueryReceiveRationBase::TQueryReceiveRationBase;
    void GetRationDetailInfo(Dataset* ADetailData) const;
    /// Visits the allots and writes nothing.
    void GetRationInfo(Dataset* AMainData) const;
};

/// Reply of the received-allot delete.
class TDeleteReceiveRationInfo : public TQVXMLBase {
public:
    TDeleteReceiveRationInfo(const QString& AXml, TXMLErrorClass AErrorClass);
    bool CheckSuccess();
    bool Successful = false;
};

/// Column mapping of received returns.
class TQueryReceiveRejectBase : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    void AppendRejectInfo(Dataset& AData, const QVXmlNode& AReject) const;
    void AppendRejectDetailInfo(Dataset& AData, const QVXmlNode& AItem, const QString& ARejectId) const;
};

/// Reply of "receivereject.increment.get".
class TQueryReceiveRejectInfo : public TQueryReceiveRejectBase {
public:
    using TQueryReceiveRejectBase::TQueryReceiveRejectBase;
    void GetRejectInfo(Dataset* AMainData, Dataset* ADetailData, QString& AAckToken) const;
};

/// Reply of the return detail query.
class TQueryReceiveRejectDetailInfo : public TQueryReceiveRejectBase {
public:
    using TQueryReceiveRejectBase::TQueryReceiveRejectBase;
    void GetDetailData(Dataset* ADetailData) const;
    /// Visits the returns and writes nothing.
    void GetRejectInfo(Dataset* AMainData) const;
};

/// Reply of "reject.receive.delete": IsSuccess answers.
class TDeleteReceiveRejectInfo : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
};

// Status lists: construction fills IdList and StatusList, parallel and in document order.

/// "receiveorder.status.get": receiveOrders / receiveOrder.
class TReceiveOrderStatus : public TTableStatusBase {
public:
    TReceiveOrderStatus(const QString& AXml, TXMLErrorClass AErrorClass);
    void GetStatusValue() override;
};

/// Status of sent orders: the `sendOrders` elements under the root carry the values themselves.
class TUpOrderStatus : public TTableStatusBase {
public:
    TUpOrderStatus(const QString& AXml, TXMLErrorClass AErrorClass);
    void GetStatusValue() override;
};

/// "sendallot.status.get": allots / allot.
class TReceiveRationStatus : public TTableStatusBase {
public:
    TReceiveRationStatus(const QString& AXml, TXMLErrorClass AErrorClass);
    void GetStatusValue() override;
};

/// Status of sent allots: allots / allot.
class TUpPxStatus : public TTableStatusBase {
public:
    TUpPxStatus(const QString& AXml, TXMLErrorClass AErrorClass);
    void GetStatusValue() override;
};

/// "sendreject.status.get": rejects / reject.
class TReceiveRejectStatus : public TTableStatusBase {
public:
    TReceiveRejectStatus(const QString& AXml, TXMLErrorClass AErrorClass);
    void GetStatusValue() override;
};

/// Status of sent returns: the `rejects` elements under the root carry the values themselves.
class TUpRejectStatus : public TTableStatusBase {
public:
    TUpRejectStatus(const QString& AXml, TXMLErrorClass AErrorClass);
    void GetStatusValue() override;
};

} // namespace tessaro
