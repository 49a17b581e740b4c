/*
 * Replaces the six book selections with overrides that query nothing. Each one passes its slot
 * number, 2 to 7, and its text arguments to Record, which logs the call and adds a row to the
 * caller's first dataset. The second dataset stays as it came in.
 */
#include "TestAutoUpLocalBook.h"

namespace tessaro::test {

// ADataSet is a reference to the caller's owning pointer, so a dataset made here belongs to the
// caller afterwards.
void TestAutoUpLocalBook::Record(int ASlot, QStringList AArguments, std::unique_ptr<Dataset>& ADataSet) {
    Calls.push_back({ASlot, std::move(AArguments)});
    // Only a missing dataset is created, so calls that share one pointer pile up their rows: slot
    // 2 and then slot 4 leave "slot2" and "slot4" in h_id, in that order.
    if (!ADataSet)
        ADataSet = std::make_unique<Dataset>(std::vector<FieldDef>{{"h_id", FieldType::String}});
    ADataSet->AppendRecord({QStringLiteral("slot%1").arg(ASlot)});
}

void TestAutoUpLocalBook::GetBookDataByStockDYZero(std::unique_ptr<Dataset>& ADataSet,
                                                   std::unique_ptr<Dataset>&) {
    Record(2, {}, ADataSet);
}

void TestAutoUpLocalBook::DoGetBookDataByStockByRightTime(std::unique_ptr<Dataset>& ADataSet,
                                                          std::unique_ptr<Dataset>&, const QString& ACurrTime,
                                                          const QString& AMark) {
    Record(3, {ACurrTime, AMark}, ADataSet);
}

void TestAutoUpLocalBook::DoGetBookDataByStockByErrorTime(std::unique_ptr<Dataset>& ADataSet,
                                                          std::unique_ptr<Dataset>&) {
    Record(4, {}, ADataSet);
}

void TestAutoUpLocalBook::DoGetLocalBookByBookInfoByRightTime(std::unique_ptr<Dataset>& ADataSet,
                                                              std::unique_ptr<Dataset>&,
                                                              const QString& ACurrTime,
                                                              const QString& AMark) {
    Record(5, {ACurrTime, AMark}, ADataSet);
}

void TestAutoUpLocalBook::DoGetLocalBookByBookInfoByErrorTime(std::unique_ptr<Dataset>& ADataSet,
                                                              std::unique_ptr<Dataset>&) {
    Record(6, {}, ADataSet);
}

void TestAutoUpLocalBook::DoGetBookInfoByBookID(const QString& ABookIDs, std::unique_ptr<Dataset>& ADataSet,
                                                std::unique_ptr<Dataset>&) {
    Record(7, {ABookIDs}, ADataSet);
}

} // namespace tessaro::test
