#pragma once

#include "matching/BookMatchValues.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tessaro {

/// The lists that the batch dialog and the single-book dialog share while they are open: platform
/// books skipped, and platform books decided with the ERP book chosen for each.
struct TBookMatchLists {
    QStringList SkippedBooks;
    QStringList DoneBooks;
    /// One entry per entry of DoneBooks: ERP book id, title and price joined by ";".
    QStringList DoneValues;

    /// Remembers the decision for the platform book (a later one replaces it).
    void Remember(const QString& ANetBookId, const TDoneValue& AValue);
    /// The decision for the platform book, if one was made.
    std::optional<TDoneValue> Decision(const QString& ANetBookId) const;
    bool Skipped(const QString& ANetBookId) const { return SkippedBooks.contains(ANetBookId); }
};

} // namespace tessaro
