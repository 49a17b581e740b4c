#pragma once

#include "ApplicationComposition.h"
#include "DemoPlatform.h"
#include "TestDatabase.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tessaro::test {

/// The demo as the run command sets it up, inside the test process: the demo platform on loopback, a
/// fresh database made by the set-up tool's code (the ERP with the sample and the demo additions, the
/// local database with its identity rows and the demo seed), a private application folder with the demo
/// parameter file, and the program's composition. The login is left to the test.
class DemoFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A number read directly from the database.
    long long Count(const std::string& ASql) const;
    /// The first value of a query run directly, as text; empty for no row.
    std::string Scalar(const std::string& ASql) const;
    /// The multipart field of a recorded request as text.
    static QString Part(const demo::TRecordedRequest& ARequest, const QString& AName);
    /// Waits until every background task has ended.
    static void WaitForWorkers();

    /// The schema of the demo company's local tables.
    static constexpr const char* kLocal = "zdemo";

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<demo::TDemoPlatform> platform;
    // The single-instance guard lives in the runtime folder: each test gets its own, so tests run side by
    // side.
    QTemporaryDir home, keys, runtime;
    std::unique_ptr<TApplicationComposition> composition;
};

} // namespace tessaro::test
