#pragma once

#include "Dataset.h"
#include "QVXMLBaseUtils.h"
#include "WorkFuncFieldUtils.h"

#include <QString>
#include <cstddef>

namespace tessaro {

/// The money totals of a return acknowledgement, decimal texts with two decimals.
struct TReturnMoneyInfo {
    QString totalSy;
    QString errorSy;
    QString logisticsFee; // logistics fee
    QString otherFee;     // other fees
};

/// Positions in the allot column-name records. The records are declared by position from 0, while the
/// allot document is described by member number from 1: member n sits at position n - 1.
constexpr std::size_t PXMember(std::size_t n) {
    return n - 1;
}

/// The allot document of "allot.upload": one outgoing allot with its items.
class TUpPXXmlInfo : public TQVXMLBase {
public:
    // Main record (TUpPXMain).
    static constexpr std::size_t MainAllotTime = PXMember(3);
    static constexpr std::size_t MainErpAllotNo = PXMember(8);
    static constexpr std::size_t MainOrderId = PXMember(13);
    static constexpr std::size_t MainClientId = PXMember(14);
    static constexpr std::size_t MainClientName = PXMember(15);
    static constexpr std::size_t MainFreightWay = PXMember(16);
    static constexpr std::size_t MainFreightNo = PXMember(17);
    static constexpr std::size_t MainFreightDate = PXMember(18);
    static constexpr std::size_t MainRailwayAmount = PXMember(19);
    static constexpr std::size_t MainPostscript = PXMember(20);
    // Detail record (TUpPXDetail).
    static constexpr std::size_t DetailBookName = PXMember(1);
    static constexpr std::size_t DetailPublishDate = PXMember(2);
    static constexpr std::size_t DetailAuthor = PXMember(3);
    static constexpr std::size_t DetailCatalog = PXMember(4);
    static constexpr std::size_t DetailPublishCompany = PXMember(6);
    static constexpr std::size_t DetailIsbn = PXMember(7);
    static constexpr std::size_t DetailFormat = PXMember(8);
    static constexpr std::size_t DetailBinding = PXMember(9);
    static constexpr std::size_t DetailEdition = PXMember(10);
    static constexpr std::size_t DetailPageNum = PXMember(11);
    static constexpr std::size_t DetailPackageSize = PXMember(12);
    static constexpr std::size_t DetailErpBookCode = PXMember(13);
    static constexpr std::size_t DetailErpCreateTime = PXMember(14);
    static constexpr std::size_t DetailQmlBookId = PXMember(15);
    static constexpr std::size_t DetailPrice = PXMember(17);
    static constexpr std::size_t DetailAmount = PXMember(18);
    static constexpr std::size_t DetailDiscount = PXMember(19);
    static constexpr std::size_t DetailErpBookId = PXMember(20);
    static constexpr std::size_t DetailOrderNo = PXMember(24);

    /// Kinds of the ERP code lookup.
    static constexpr int KindBinding = 0;
    static constexpr int KindFormat = 1;
    static constexpr int KindEdition = 2;

    TUpPXXmlInfo();

    /// The document of the allot at the main dataset's current row with every row of the detail
    /// dataset; empty when either dataset has no rows. The lookup lists may be absent.
    QString GetXMLInfo(Dataset& AMainData, Dataset& ADetailData, const TUpPXMain& AMainFields,
                       const TUpPXDetail& ADetailFields, Dataset* ABindingData, Dataset* AReasonData,
                       Dataset* AFormatData);

    /// Replaces an ERP binding, format or edition code by the name the platform expects, from the list
    /// that the ERP edition selects; the code stays when no list row matches or no lookup applies.
    static void GetBookZKBCode(Dataset* ABindingData, Dataset* AReasonData, Dataset* AFormatData,
                               QString& ACode, int AKind);
};

/// The acknowledgement of "reject.ack.upload": the company's answer to a client's return.
class TUpRejectReturnTable : public TQVXMLBase {
public:
    TUpRejectReturnTable();

    /// The document of the return at the main dataset's current row with every row of the detail
    /// dataset; empty when either dataset has no rows.
    QString GetXMLInfo(Dataset& AMainData, Dataset& ADetailData, const TReturnMoneyInfo& AMoney);
};

/// Replies of "sendreject.ack.query" and "sendreject.ack.get": acknowledgements given to clients.
class TQueryHGInfoBase : public TQVXMLBase {
public:
    using TQVXMLBase::TQVXMLBase;
    ~TQueryHGInfoBase() override = default;

    /// One row per `rejectAck` under the root's `rejectAcks`; `ATotal` takes the trimmed "totalResult".
    void GetHGInfo(Dataset& AData, QString& ATotal) const;
    /// The money totals of the root's `rejectAck` and one row per item of its `rejectAckItems`; without
    /// `rejectAck` nothing changes.
    void GetReturnDetailInfo(Dataset& AData, TReturnMoneyInfo& AMoney) const;

    /// Appends and posts the row of one `rejectAck` element.
    virtual void AppendHGInfo(Dataset& AData, const QVXmlNode& AAck) const;
    /// Appends and posts the row of one `rejectAckItem` element.
    void AppendReturnDetail(Dataset& AData, const QVXmlNode& AItem) const;
};

/// Replies of "receivereject.ack.query" and "receivereject.ack.get": acknowledgements that suppliers
/// gave to the company's own returns.
class TQueryJhReturnInfo : public TQueryHGInfoBase {
public:
    using TQueryHGInfoBase::TQueryHGInfoBase;
    void AppendHGInfo(Dataset& AData, const QVXmlNode& AAck) const override;
};

} // namespace tessaro
