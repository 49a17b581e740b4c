#pragma once

#include "business/QuickOrderBussinessUtils.h"

namespace tessaro::test {

/// Posts each supplier group to "/orderBook.html" (lines: supplier, book id and quantity).
class TestQuickOrder : public TQuickOrderBase {
public:
    TestQuickOrder();
    QString DoUpOrderDataEx(Dataset& AHeadData, Dataset& ALineData) override;
};

} // namespace tessaro::test
