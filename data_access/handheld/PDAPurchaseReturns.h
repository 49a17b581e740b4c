#pragma once

#include "Dataset.h"

#include <QString>
#include <QStringList>

namespace tessaro {

/// What the purchase-return list and its detail write: package removal, deletion and the remark, each
/// by key and in one transaction.
class TPDAPurchaseReturns {
public:
    /// The distinct package numbers of the lines, in line order.
    static QStringList PackageNumbers(Dataset& ALines);

    struct TTotals {
        double Amount = 0;
        double Money = 0;
    };
    /// Σ reject_amount and Σ reject_amount × price of the lines outside the packages.
    static TTotals Totals(Dataset& ALines, const QStringList& AWithout = {});

    /// The returns (reject_id, in line order) with a line whose price is negative or not a number: their
    /// ERP purchase returns would be written at that price. A blank price is a gift and passes.
    static QStringList ReturnsWithBadPrice(Dataset& ALines);

    /// Takes the packages out of the open return: its lines of those packages are deleted, its own
    /// packages of those numbers are freed and unshipped, its totals follow the remaining lines. Then the
    /// lines of those packages leave ALines. Raises (nothing changed) when the return is not open.
    static TTotals RemovePackages(const QString& ARejectId, const QStringList& APkgNos, Dataset& ALines);

    /// Marks the open returns among the ids deleted (state 1, the server's time); AReleasePackages also
    /// frees and unships their packages. The ids that were deleted.
    static QStringList DeleteReturns(const QStringList& AIds, bool AReleasePackages);

    /// Stores the remark of one return.
    static void SaveMemo(const QString& ARejectId, const QString& AMemo);
};

} // namespace tessaro
