/*
 * Declares overrides that let a test see which book selections were run without reading any book.
 * They all end in the private Record, which writes the log in Calls and the marker row in the
 * dataset together, so both tell the same order.
 */
#pragma once

#include "business/AutoUpLocalBookBase.h"

#include <vector>

namespace tessaro::test {

/// Records which selection slot ran with which arguments and adds one row "slot<N>" per call.
class TestAutoUpLocalBook : public TAutoUpLocalBookBase {
public:
    struct Call {
        int Slot;
        // In parameter order: ACurrTime and then AMark for slots 3 and 5, ABookIDs for slot 7,
        // empty for slots 2, 4 and 6.
        QStringList Arguments;
    };

    void GetBookDataByStockDYZero(std::unique_ptr<Dataset>& ADataSet,
                                  std::unique_ptr<Dataset>& ASecond) override;
    void DoGetBookDataByStockByRightTime(std::unique_ptr<Dataset>& ADataSet,
                                         std::unique_ptr<Dataset>& ASecond, const QString& ACurrTime,
                                         const QString& AMark) override;
    void DoGetBookDataByStockByErrorTime(std::unique_ptr<Dataset>& ADataSet,
                                         std::unique_ptr<Dataset>& ASecond) override;
    void DoGetLocalBookByBookInfoByRightTime(std::unique_ptr<Dataset>& ADataSet,
                                             std::unique_ptr<Dataset>& ASecond, const QString& ACurrTime,
                                             const QString& AMark) override;
    void DoGetLocalBookByBookInfoByErrorTime(std::unique_ptr<Dataset>& ADataSet,
                                             std::unique_ptr<Dataset>& ASecond) override;
    void DoGetBookInfoByBookID(const QString& ABookIDs, std::unique_ptr<Dataset>& ADataSet,
                               std::unique_ptr<Dataset>& ASecond) override;

    // In call order. No method here empties it, so a test that reuses the object clears it between
    // runs.
    std::vector<Call> Calls;

private:
    void Record(int ASlot, QStringList AArguments, std::unique_ptr<Dataset>& ADataSet);
};

} // namespace tessaro::test
