#pragma once

#include "AccessTestSupport.h"
#include "base/AccessBaseUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uFunctionUitls_Purview.h"

namespace tessaro::test {

/// The access test base for the lists of downloaded documents; the purview is reset after each test.
class ReceiveAccessFixture : public AccessTest {
protected:
    void TearDown() override {
        PublishPurview(std::nullopt);
        AccessTest::TearDown();
    }

    /// The five outputs of a list search.
    struct Page {
        TDataSetPtr layout1, lineLayout, layout3, rows, lines;
    };
    static TTableSearchCondition page(int no, int size = 20) {
        TTableSearchCondition c;
        c.PageNo = QString::number(no);
        c.PageSize = QString::number(size);
        return c;
    }
    TDataSetPtr read(const QString& table, const TSqlFilter& filter = {}) const {
        TDataSetPtr rows;
        reader.GetData(rows, table, filter);
        return rows;
    }

    TAccessBase reader;
};

} // namespace tessaro::test
