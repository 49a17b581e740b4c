#pragma once

#include "business/BaseInfoUtils.h"

#include <QString>

namespace tessaro::erp {

/// The texts that tell the user, after documents were created, where in the ERP to go on with them.
class TTableMessage : public TTableMessageBase {
public:
    /// Sales documents and order receipts; empty for a retail account (company type "3").
    QString GetCreatePXMessage() override;
    /// Sales returns.
    QString GetCreateTHMessage() override;
    /// Purchase returns.
    QString GetCreatePurchaseThMessage() override;
    /// Purchase receipts, direct or against an order as JHType says.
    QString GetCreateJHMessage() override;
};

} // namespace tessaro::erp
