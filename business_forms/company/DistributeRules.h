#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace tessaro {

class Dataset;

namespace distribute {

/// One name on a list, with the platform id of the row it came from: two partners may share a name.
struct TEntry {
    QString Id;
    QString Name;
    bool operator==(const TEntry&) const = default;
};
using TEntries = QList<TEntry>;

/// The rows the dataset's filter lets through, in order.
TEntries EntriesOf(Dataset& AData, const QString& AIdField, const QString& ANameField);
bool HoldsId(const TEntries& AEntries, const QString& AId);
/// What may still be chosen: the entries whose id is neither chosen nor listed before.
TEntries AvailableOf(const TEntries& AAll, const TEntries& AChosen);

/// "添加>>": the selected entries of AAvailable (indexes), from the last to the first, move to the end
/// of AChosen unless AChosen already holds their id.
void AddEntries(TEntries& AAvailable, TEntries& AChosen, QList<int> ASelected);
/// "<<删除": the selected entries leave AChosen and go back to the end of AAvailable.
void RemoveEntries(TEntries& AChosen, TEntries& AAvailable, QList<int> ASelected);

/// The ids of the chosen entries in list order, joined with ",".
QString SavedIds(const TEntries& AChosen);

/// A case-insensitive "contains" filter on a text column; the typed text is matched as plain text.
std::function<bool(const Dataset&)> NameContains(const QString& AField, const QString& AText);

/// A flag of a platform reply: "1", or "true" as the platform also writes it.
bool FlagOn(const QString& AValue);

/// Reads page after page (1, 2, ...) while a page brings APageSize rows, at most kMaxPages pages.
/// AReadPage reads one page and returns how many rows it brought.
constexpr int kMaxPages = 1000;
void ReadAllPages(int APageSize, const std::function<int(int APageNo)>& AReadPage);

/// ReadAllPages into one dataset: AReadPage appends the rows of the page number it is given.
void ReadAllPagesInto(Dataset& AData, int APageSize,
                      const std::function<void(const QString& APageNo)>& AReadPage);

} // namespace distribute
} // namespace tessaro
