#pragma once

#include "AccessBaseUtils.h"
#include "LocalDBFixture.h"
#include "PlatformFixture.h"
#include "platform/uClientComUtils.h"

#include <memory>

namespace tessaro::test {

/// The local schema with a live pool and a test platform bound to the console; the purview is reset after.
class ReceiveAccessFixture : public LocalDBFixture {
protected:
    void SetUp() override {
        LocalDBFixture::SetUp();
        if (IsSkipped())
            return;
        platform = std::make_unique<PlatformFixture>();
    }
    void TearDown() override {
        platform.reset();
        GrantAll.clear();
        PruViewStr.clear();
        LocalDBFixture::TearDown();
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
    /// The texts of the field in row order.
    static QStringList values(Dataset& rows, const QString& field) {
        QStringList out;
        for (rows.First(); !rows.Eof(); rows.Next())
            out << rows.FieldByName(field).AsString();
        return out;
    }
    TDataSetPtr read(const QString& table, const TSqlFilter& filter = {}) const {
        TDataSetPtr rows;
        reader.GetData(rows, table, filter);
        return rows;
    }

    TAccessBase reader;
    std::unique_ptr<PlatformFixture> platform;
};

} // namespace tessaro::test
