#pragma once

#include "business/VersionUtils.h"

#include <QString>

namespace tessaro::erp {

/// Compares two version texts part by part (split at ".") as integers: a part counts by its leading
/// digits, 0 when it has none, and a missing part counts as 0. Negative, 0 or positive as for a - b.
int CompareERPVersion(const QString& a, const QString& b);

/// Reads the ERP's edition once per login and publishes it to the statement variants of the adapter.
class TERPVersionInfo : public TVersionBase {
public:
    /// Whether ISBNs are kept in their 10-digit form: a known ERP version below 2.2.5.
    bool GetIsbnTo10() override;
    /// Sets InternalVersion, ERPVersion, IsLowVersion and VersionSerial and the two ERP fields of
    /// UserEnvir from the newest db_edition row; a failing read raises and changes nothing.
    QString GetERPVerisionSerial() override;
    /// The internal edition and the edition number of the newest db_edition row, trimmed; both empty
    /// when the table has no row.
    void GetERPVerision(QString& AInternal, QString& AEdition) const;
};

} // namespace tessaro::erp
