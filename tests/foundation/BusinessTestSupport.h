#pragma once

#include "Dataset.h"
#include "PlatformDBFixture.h"
#include "TestData.h"
#include "platform/uClientComUtils.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace tessaro::test {

/// A dataset of text columns (names may end with ":int" or ":bool") holding the rows as given.
inline std::unique_ptr<Dataset> MakeRows(const QStringList& AColumns,
                                         std::initializer_list<QVariantList> ARows) {
    std::vector<FieldDef> layout;
    for (const QString& column : AColumns) {
        const QStringList parts = column.split(u':');
        FieldType type = FieldType::String;
        if (parts.value(1) == QLatin1String("int"))
            type = FieldType::Integer;
        else if (parts.value(1) == QLatin1String("bool"))
            type = FieldType::Boolean;
        layout.push_back({parts[0], type, 0});
    }
    auto data = std::make_unique<Dataset>(layout);
    for (const QVariantList& row : ARows)
        data->AppendRecord(row);
    data->First();
    return data;
}

/// The platform fixture with the login queries the upload tests expect in the addresses.
class BusinessFixture : public PlatformDBFixture {
protected:
    void SetUp() override {
        PlatformDBFixture::SetUp();
        if (IsSkipped())
            return;
        wwwLogInUserOrPass = "?userName=u&password=d1g3st";
        wwwLogInUserOrPassCompress = "?userName=u&password=d1g3st&sessionId=S7&compress=1";
    }
    void TearDown() override {
        wwwLogInUserOrPass = QString();
        PlatformDBFixture::TearDown();
    }

    /// One value of a local table, "" when no row matches.
    QString LocalValue(const QString& ASql, const TSqlParams& AParams = {}) const {
        const auto rows = DBAccess->OpenDataSet(ASql, AParams);
        return rows->IsEmpty() ? QString() : rows->Fields(0).AsString();
    }
    int Count(const QString& ATable, const QString& AWhere = "1 = 1", const TSqlParams& AParams = {}) const {
        return LocalValue("SELECT COUNT(*) FROM " + ATable + " WHERE " + AWhere, AParams).toInt();
    }
};

} // namespace tessaro::test
