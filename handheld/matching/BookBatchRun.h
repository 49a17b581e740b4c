#pragma once

#include "Dataset.h"
#include "WorkFuncFieldUtils.h"
#include "matching/BookMatchLists.h"
#include "matching/ReceiveKind.h"

#include <QHash>
#include <QString>
#include <vector>

namespace tessaro {

/// One selected line as the run found it at its start.
struct TBatchLine {
    QString DocId;
    QString LineId;
    QString NetBookId;
    int Code = 0;
    QString ProposedId;
    QString ProposedName;
    QString ExtIsbn;
    QString Title;
    QString Price;
    /// The document's platform supplier (allots).
    QString NetSupplierId;
    TAddBookParam Param;
    /// A decision remembered before the run.
    bool Decided = false;
    TDoneValue Value;
};

/// What the run did with a line.
enum class TBatchAction {
    None,    ///< nothing (a failed mapping, or a book whose first line was refused)
    Apply,   ///< the platform book was decided on an earlier line or before the run
    Added,   ///< added to the ERP catalogue
    Mapped,  ///< mapped to the proposed ERP book
    Manual,  ///< needs the single-book dialog
    Refused, ///< the add was refused; Text says why
};

struct TBatchResult {
    int Index = -1;
    TBatchAction Action = TBatchAction::None;
    TDoneValue Value;
    QString Text;
};

/// The batch run of the batch-add dialog: a snapshot of the selected lines taken at the start, the
/// database work of each line (any thread; each platform book once, however many lines carry it),
/// and the application of each result to the datasets (the datasets' thread).
class TBookBatchRun {
public:
    TBookBatchRun(const TReceiveKindColumns& AKind, TBookMatchLists& ALists);

    /// The selected lines in view whose platform book is not skipped and whose document is in the
    /// documents; the datasets are left where they were.
    void TakeSnapshot(Dataset& AMaster, Dataset& ADetail);
    int Count() const { return static_cast<int>(FLines.size()); }
    const TBatchLine& Line(int AIndex) const { return FLines.at(static_cast<std::size_t>(AIndex)); }

    /// The database work of the line.
    TBatchResult Process(int AIndex);
    /// Writes the result into its line and checks its document; true when the line counts as added or
    /// matched.
    bool Apply(const TBatchResult& AResult, Dataset& AMaster, Dataset& ADetail);
    /// Code-3 lines left for the single-book dialog.
    int ManualCount() const { return FManual; }

    /// The add of one platform book with the checking add; the refusal texts as the user sees them.
    static TBatchResult AddBook(const TReceiveKindColumns& AKind, const TBatchLine& ALine);
    /// The line of the dataset's current row.
    static TBatchLine LineOf(const TReceiveKindColumns& AKind, const Dataset& ALines,
                             const QString& ANetSupplierId);

private:
    const TReceiveKindColumns& FKind;
    TBookMatchLists& FLists;
    std::vector<TBatchLine> FLines;
    /// The outcome of each platform book's first line, on the working thread.
    QHash<QString, TBatchResult> FBooks;
    int FManual = 0;
};

} // namespace tessaro
