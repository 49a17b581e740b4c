#pragma once

#include "Dataset.h"
#include "Definition.h"
#include "base/AccessBaseUtils.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tessaro {

/// The data work of the received-document lists (kind 0 orders, 1 allots, 2 client returns), without a
/// window; any thread may run it, one thread at a time per set of datasets.
class TReceivedDocuments {
public:
    using TRowFilter = Dataset::FilterPredicate;

    /// One loaded page: the two download structures, the work copy, the list and its lines.
    struct TPage {
        TDataSetPtr LoadMain, LoadDetail, Work, List, Lines;
        /// Orders: the processed ones, whose platform status is asked for.
        QString ProcessedIds;
    };
    /// Reads the page of the condition and brings its partner and book flags up to date.
    static TPage LoadPage(int AKind, const TTableSearchCondition& ACondition);
    /// Re-matches the partners and books of the listed documents.
    static void Recheck(int AKind, Dataset& AList, Dataset& ALines);

    /// The code the status report of a creation carries.
    static QString DocCode(int AKind);
    /// One creation pass over the rows the filter leaves: the creator claims each document, so a document
    /// the job created meanwhile is skipped. Returns how many the creator listed (AIds gets them); each
    /// created document owes its report (3 orders, 2 allots and returns) with its commit, and a worker
    /// sends what the kind owes. A pass without rows calls nothing. A creator failure is logged; orders
    /// count nothing for the pass, the other kinds raise it again.
    static int CreatePass(int AKind, Dataset& AList, Dataset& ALines, const TRowFilter& AFilter,
                          QString& AIds);
    /// Marks the documents deleted (State 1, the server time) and their lines (DetailState 1) in one
    /// transaction; processed documents keep their state. Nothing runs for no id.
    static void SoftDelete(int AKind, const QStringList& AIds);
    /// Copies the rows the filter leaves into the work copy (emptied first, given the list's layout).
    static void FillWork(Dataset& AList, Dataset& AWork, const TRowFilter& AFilter);
};

/// The partner wizard and batch book matching offered between the two creation passes, and the
/// matching pictures' dialogs; a test may put what the user would do in the dialogs in their place.
using TSetMatchInfo = std::function<void(Dataset& AList, Dataset& ALines, Dataset& AWork, int AKind)>;
using TGridImagMatchInfo = std::function<void(Dataset& AList, Dataset& ALines, int AKind,
                                              const QString& AKeyField, const QString& ATag)>;
extern TSetMatchInfo ReceivedSetMatchInfo;
extern TGridImagMatchInfo ReceivedGridImagMatchInfo;

} // namespace tessaro
