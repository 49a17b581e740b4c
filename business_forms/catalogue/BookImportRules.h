#pragma once

#include "CommonSearchCondition.h"
#include "WorkFuncFieldUtils.h"

#include <QString>
#include <functional>
#include <memory>

namespace tessaro {

class Dataset;

/// What the condition boxes of the standard-library page hold, as typed.
struct TBookImportInputs {
    QString KeyWord, KeyWordHint;
    QString BookName, Isbn, PublishCompany, Author;
    QString BeginPublishDate, EndPublishDate;
};

/// How the download of one standard-library book ended.
enum class TBookImportOutcome { Added, Skipped, Failed };

/// The counts of a batch download.
struct TBookImportBatch {
    int Selected = 0;
    int Downloaded = 0;
};

/// The rules of the standard-library download, without a window.
class TBookImportRules {
public:
    /// The similar-books dialog's result that downloads the book anyway; any other skips it.
    static constexpr int kDownload = 6;
    static constexpr int kSkip = 5;

    /// Moves the boxes into the condition: dates as eight digits (empty when blank or unreadable), the
    /// keyword emptied while it equals its hint, the other texts trimmed.
    static void CombinSearchCond(const TBookImportInputs& AInputs, TBookSearchCond& ACondition);
    /// The one-line summary of a result row: ISBN/publisher/publication date/￥price.
    static QString Summary(const Dataset& ARow);
    /// The add-book record of a result row: name, ISBN, price, publisher, publication date, author and
    /// the 13-digit ISBN; everything else empty.
    static TAddBookParam AddParam(const Dataset& ARow);
    /// Downloads the current row's book into the ERP catalogue. When ERP books with its ISBN and price
    /// exist, AAsk (the row, those books) decides: kDownload goes on, anything else skips the book.
    static TBookImportOutcome DownloadOne(const Dataset& ARow,
                                          const std::function<int(const Dataset&, Dataset&)>& AAsk);
    /// Walks the ticked rows (IsLoadDown) from the first, downloading each through ADownload, and
    /// returns to the row that was current (by an exact BOOK_ID). AFailed gets the name of each book
    /// that could not be added. A raise inside the walk ends it; the counts reached are returned.
    static TBookImportBatch DownloadSelected(Dataset& ABooks,
                                             const std::function<TBookImportOutcome(Dataset&)>& ADownload,
                                             const std::function<void(const QString&)>& AFailed);
    /// The batch summary text.
    static QString BatchText(const TBookImportBatch& ABatch);
};

} // namespace tessaro
