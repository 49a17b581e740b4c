#pragma once

#include "business/PxBussinessUtils.h"

#include <QString>
#include <memory>

namespace tessaro::erp {

/// The trader's sales documents ("XS" in yw_px) as allots to platform clients.
class TPXBusiness : public TPXBusinessBase {
public:
    TPXBusiness();

    QString DoSearchPXData(const TQryUPFields& AFields) override;
    /// Removes the documents that may no longer be sent; how many.
    int CheckUpPXData(Dataset& AMainData) override;
    /// Sends one document with the code tables of the ERP edition and keeps what was accepted.
    bool DoUpPxData(Dataset& AMainData, Dataset& ADetailData, const QString& ACallType, bool AShowError,
                    QString& AReply, TADOConnection* AConn) override;
    /// One page of due documents, their lines, an empty head twin and an editable copy of the lines.
    void DoGetUpPXData(Dataset& AMainData, Dataset& ADetailData, Dataset& AThird, Dataset& AFourth,
                       const TQryUPFields& AFields, bool AFlag) override;
    int GetPxCount() override;
    /// c_id, h_id, h_discount, input_date of the sales lines of the listed quoted books and clients,
    /// the latest first per client and book.
    void GetPXDiscount(Dataset& ADataSet, QString& ABookIds, QString& AClientIds) override;

    /// The format, binding and edition codes of the ERP edition; a table that cannot be read is null.
    struct TCodeTables {
        std::unique_ptr<Dataset> FormatCodes;
        std::unique_ptr<Dataset> BindingCodes;
        std::unique_ptr<Dataset> EditionCodes;
    };
    static TCodeTables GetBookZKBData();
};

} // namespace tessaro::erp
