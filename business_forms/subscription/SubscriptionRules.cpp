/*
 * Folds sent orders, one Take call each, into a sheet's state and close flag.
 */
#include "SubscriptionRules.h"

namespace tessaro {

void TSheetOrderOutcome::Take(const QString& ASheetSupplierId, const QString& ASentSupplierId,
                              const QString& AChoice) {
    if (ASentSupplierId.trimmed().compare(ASheetSupplierId.trimmed(), Qt::CaseInsensitive) != 0) {
        // An earlier "2" stays, so the order of calls does not change State.
        if (State.isEmpty())
            State = QStringLiteral("1");
        return;
    }
    State = QStringLiteral("2");
    if (AChoice == u"0")
        CloseFlag = 1;
    else if (AChoice == u"1")
        CloseFlag = 2;
}

} // namespace tessaro
