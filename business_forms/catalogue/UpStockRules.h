#pragma once

#include "Dataset.h"
#include "uMsgUtils.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tessaro {

/// Sent by the stock upload's worker to the form (blocking) for each batch the shop accepted; L: the
/// batch's row count, to be removed from the front of the list.
inline constexpr unsigned WM_STOCK_BATCH_SENT = WM_APP + 296;

/// What the stock upload lists: one row per shop book whose stock changed since the shop's mark, an
/// empty dataset of the same layout and the server time the list was built at.
struct TUpStockList {
    std::unique_ptr<Dataset> Stock;
    std::unique_ptr<Dataset> Upload;
    QString Mark;
};

/// The rules of the stock upload, without a window: the load, the slicing into batches, the upload
/// and the mark, the texts.
class TUpStockRules {
public:
    /// Rows per platform call.
    static constexpr int kBatchRows = 5000;

    /// The changed stock of the shop books for a title condition (empty: all). Never null datasets.
    static TUpStockList Load(const QString& ABookName = {});
    /// Consecutive slices of at most ASize rows of the list, in row order, each holding the platform
    /// book id and amount columns that the shop upload sends.
    static std::vector<std::unique_ptr<Dataset>> SliceBatches(Dataset& AStock, int ASize = kBatchRows);
    /// Sends the batches in order until one is refused; AAccepted gets the row count of each accepted
    /// batch. True when every batch was accepted.
    static bool SendBatches(const std::vector<std::unique_ptr<Dataset>>& ABatches,
                            const std::function<void(int)>& AAccepted);
    /// Moves the shop's stock mark to the time the sent list was built at.
    static void AdvanceMark(const QString& AMark);

    /// "成功发送" + n + "本图书库存。"
    static QString SuccessText(int ACount);
    /// The footer's row count: thousands grouped, "12,001(本)".
    static QString CountText(int ACount);
};

} // namespace tessaro
