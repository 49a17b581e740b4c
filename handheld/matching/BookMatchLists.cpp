/*
 * Keeps platform-book decisions in two parallel string lists, where an index found in DoneBooks
 * picks the joined entry in DoneValues.
 */
#include "matching/BookMatchLists.h"

namespace tessaro {

void TBookMatchLists::Remember(const QString& ANetBookId, const TDoneValue& AValue) {
    const qsizetype at = DoneBooks.indexOf(ANetBookId);
    if (at >= 0 && at < DoneValues.size()) {
        DoneValues[at] = JoinDoneValue(AValue);
        return;
    }
    DoneBooks << ANetBookId;
    DoneValues << JoinDoneValue(AValue);
}

std::optional<TDoneValue> TBookMatchLists::Decision(const QString& ANetBookId) const {
    const qsizetype at = DoneBooks.indexOf(ANetBookId);
    // An index without a partner in DoneValues counts as no decision.
    if (at < 0 || at >= DoneValues.size())
        return std::nullopt;
    return SplitDoneValue(DoneValues.at(at));
}

} // namespace tessaro
