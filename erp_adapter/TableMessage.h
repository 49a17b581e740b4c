#pragma once

#include <QString>

namespace tessaro::erp {

/// The texts that tell the user, after documents were created, where in the ERP to go on with them.
class TTableMessage {
public:
    virtual ~TTableMessage() = default;

    /// Sales documents and order receipts; empty for a retail account (company type "3").
    virtual QString GetCreatePXMessage();
    /// Sales returns.
    virtual QString GetCreateTHMessage();
    /// Purchase returns.
    virtual QString GetCreatePurchaseThMessage();
    /// Purchase receipts, direct or against an order as JHType says.
    virtual QString GetCreateJHMessage();
};

} // namespace tessaro::erp
