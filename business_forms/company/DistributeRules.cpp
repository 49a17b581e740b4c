/*
 * Keeps two lists, available and chosen, from which entries are moved back and forth by index, and
 * reads paged data into a dataset. Entries are matched by id, never by name, and the moves avoid
 * putting an id twice into the receiving list. The lists belong to the caller and are changed in
 * place.
 */
#include "company/DistributeRules.h"

#include "Dataset.h"

#include <algorithm>

namespace tessaro::distribute {

TEntries EntriesOf(Dataset& AData, const QString& AIdField, const QString& ANameField) {
    TEntries entries;
    const int id = AData.FieldIndex(AIdField);
    const int name = AData.FieldIndex(ANameField);
    // A missing column gives an empty list instead of an error.
    if (id < 0 || name < 0)
        return entries;
    entries.reserve(AData.RecordCount());
    for (int row = 0; row < AData.RecordCount(); ++row)
        entries.append({AData.ValueAt(row, id).toString().trimmed(), AData.ValueAt(row, name).toString()});
    return entries;
}

bool HoldsId(const TEntries& AEntries, const QString& AId) {
    return std::any_of(AEntries.cbegin(), AEntries.cend(), [&AId](const TEntry& e) { return e.Id == AId; });
}

TEntries AvailableOf(const TEntries& AAll, const TEntries& AChosen) {
    TEntries available;
    for (const TEntry& e : AAll)
        if (!HoldsId(AChosen, e.Id) && !HoldsId(available, e.Id))
            available.append(e);
    return available;
}

namespace {

// Highest index first, so that removing an entry leaves the indexes still to do in place.
QList<int> Descending(QList<int> ASelected, qsizetype ACount) {
    std::sort(ASelected.begin(), ASelected.end(), std::greater<>());
    // A repeated index would otherwise take a second, unselected entry that had moved into the
    // freed place.
    ASelected.erase(std::unique(ASelected.begin(), ASelected.end()), ASelected.end());
    ASelected.removeIf([ACount](int i) { return i < 0 || i >= ACount; });
    return ASelected;
}

} // namespace

// With A, B, C available and indexes 0 and 2 selected, C moves first and then A, leaving B. An
// entry whose id is already chosen stays where it is.
void AddEntries(TEntries& AAvailable, TEntries& AChosen, QList<int> ASelected) {
    for (const int i : Descending(std::move(ASelected), AAvailable.size())) {
        if (HoldsId(AChosen, AAvailable.at(i).Id))
            continue;
        AChosen.append(AAvailable.takeAt(i));
    }
}

void RemoveEntries(TEntries& AChosen, TEntries& AAvailable, QList<int> ASelected) {
    for (const int i : Descending(std::move(ASelected), AChosen.size())) {
        // The entry leaves AChosen in any case; if its id is already available, it is not listed
        // again.
        const TEntry entry = AChosen.takeAt(i);
        if (!HoldsId(AAvailable, entry.Id))
            AAvailable.append(entry);
    }
}

QString SavedIds(const TEntries& AChosen) {
    QStringList ids;
    for (const TEntry& e : AChosen)
        ids << e.Id;
    return ids.join(u',');
}

std::function<bool(const Dataset&)> NameContains(const QString& AField, const QString& AText) {
    // Captures copies, so the filter can outlive the arguments.
    return [AField, AText](const Dataset& AData) {
        return AData.FieldByName(AField).AsString().contains(AText, Qt::CaseInsensitive);
    };
}

bool FlagOn(const QString& AValue) {
    const QString v = AValue.trimmed();
    return v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
}

void ReadAllPages(int APageSize, const std::function<int(int APageNo)>& AReadPage) {
    // A short page marks the end. With pages of 10, 25 rows take three reads, while 20 rows also
    // take three, the last bringing none.
    for (int page = 1; page <= kMaxPages; ++page)
        if (AReadPage(page) < APageSize)
            return;
}

void ReadAllPagesInto(Dataset& AData, int APageSize,
                      const std::function<void(const QString& APageNo)>& AReadPage) {
    ReadAllPages(APageSize, [&](int APage) {
        // The page's size is the growth of the dataset, so AReadPage must append: going from 10 to
        // 14 rows counts as 4, and clearing first would end the reading early.
        const int before = AData.RecordCount();
        AReadPage(QString::number(APage));
        return AData.RecordCount() - before;
    });
}

} // namespace tessaro::distribute
