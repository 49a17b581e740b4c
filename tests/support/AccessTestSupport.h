/*
 * Joins the database fixture with a test platform and gives tests the log tables as plain text.
 * The platform is made after the database setup and released before its teardown.
 */
#pragma once

#include "LocalDBFixture.h"
#include "PlatformFixture.h"
#include "TestData.h"

#include <QStringList>
#include <memory>

namespace tessaro::test {

/// The local schema on the test cluster and the real console against a test platform.
class AccessTest : public LocalDBFixture {
protected:
    void SetUp() override {
        LocalDBFixture::SetUp();
        // A skip in the base SetUp only returns from that call, so it is checked here before a
        // platform is made.
        if (IsSkipped())
            return;
        platform = std::make_unique<PlatformFixture>();
    }
    void TearDown() override {
        platform.reset();
        LocalDBFixture::TearDown();
    }

    PlatformFixture& sim() { return *platform; }

    /// Every error-log and message-log message, joined.
    static QString logRows(const QString& ATable) {
        // The table name is joined into the text because SQL cannot bind it as a parameter. Each
        // row becomes one line of the form id|type|message.
        const auto rows =
            DBAccess->OpenDataSet("SELECT LOG_ID, MESSAGE_Type, MESSAGE FROM " + ATable, TSqlParams{});
        QString all;
        for (rows->First(); !rows->Eof(); rows->Next())
            all += rows->FieldByName("LOG_ID").AsString() + '|' +
                   rows->FieldByName("MESSAGE_Type").AsString() + '|' +
                   rows->FieldByName("MESSAGE").AsString() + '\n';
        return all;
    }
    static QString errorLog() { return logRows(DataTable->GetT_Error_LOG()); }
    static QString messageLog() { return logRows(DataTable->GetT_MSG_LOG()); }

    std::unique_ptr<PlatformFixture> platform;
};

} // namespace tessaro::test
