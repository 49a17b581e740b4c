#include "SubscriptionRules.h"

#include "catalogue/UpBookListRules.h"

namespace tessaro {

TPageButtons PageButtonsOf(int APage, int APageCount) {
    TPageButtons buttons;
    if (APageCount < 2)
        return buttons;
    buttons.Prior = APage >= 2;
    buttons.Next = APage < APageCount;
    buttons.Jump = true;
    return buttons;
}

QString CheckSheetPageJump(const QString& AText, int APageCount, int& APage) {
    return TUpBookListRules::CheckJump(AText, APageCount, APage, QStringLiteral("页。"));
}

void TSheetOrderOutcome::Take(const QString& ASheetSupplierId, const QString& ASentSupplierId,
                              const QString& AChoice) {
    if (ASentSupplierId.trimmed().compare(ASheetSupplierId.trimmed(), Qt::CaseInsensitive) != 0) {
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
