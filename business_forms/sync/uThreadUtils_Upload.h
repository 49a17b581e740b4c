#pragma once

#include "threads/BaseThread.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tessaro {

class Dataset;

/// Uploads the book categories, then the books whose stock changed and those whose catalogue data
/// changed. Both selections start from "SEND_BOOK_HW" as it stood when the run began; the mark moves
/// once, after both uploads succeeded, to the time the stock selection was taken.
class TAutoUpBookThread : public TBaseThread {
public:
    TAutoUpBookThread();

protected:
    void Run() override;

private:
    /// Uploads one selection; an empty or missing one counts as done.
    static bool UpBookInfo(Dataset* ABooks, Dataset* AWork);
};

/// Uploads the arrival times of recently received books in batches of kBatch; "Send_Update_Book"
/// moves once every batch was accepted.
class TUpUpdateBookThread : public TBaseThread {
public:
    static constexpr int kBatch = 100;
    TUpUpdateBookThread();

protected:
    void Run() override;
};

/// Uploads the stock and purchase amounts per book in batches of kBatch; once every batch was
/// accepted, "SEND_BOOK_SaleData" moves and the day is recorded as "UpSaleData".
class TUpSaleDataThread : public TBaseThread {
public:
    static constexpr int kBatch = 5000;
    TUpSaleDataThread();

protected:
    void Run() override;
};

/// Uploads the books with a purchase limit in one request; "Send_Limit_Book" moves when it was
/// accepted. An empty list sends nothing.
class TUpLimitBookThread : public TBaseThread {
public:
    TUpLimitBookThread();

protected:
    void Run() override;
};

/// Sends AFull in batches of ASize rows taken by position from its front, each copied into ABatch (same
/// layout; emptied first). Batch columns named in ASourceNames stay empty, those named at position k
/// of ATargetNames take source column k of ASourceNames, the others the source column of their
/// position (comma text, as CopyDataSet). Stops at the first batch ASend refuses: false.
bool SendInBatches(const Dataset& AFull, Dataset& ABatch, int ASize, const QString& ASourceNames,
                   const QString& ATargetNames, const std::function<bool(Dataset&)>& ASend);

} // namespace tessaro
