#pragma once

#include <QString>

namespace tessaro {

/// The writes of T_COMPANY_MAPPING, the one record of which platform company stands for which ERP
/// partner. Each write is one transaction with bound values, so a failure keeps the mapping as it was.
class TCompanyMapping {
public:
    /// The partner of a downloaded document: replaces the platform company's row of that kind (1
    /// supplier, 2 client) by one row; suppliers may report sales data, clients not.
    static void MatchDownloadPartner(const QString& ANetId, const QString& ANetName, const QString& ALocalId,
                                     int APartnerFlag);
};

} // namespace tessaro
