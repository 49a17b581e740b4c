#pragma once

#include "Definition.h"
#include "TestDatabase.h"
#include "database/uDBUtils.h"
#include "platform/uClientComUtils.h"

#include <QString>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <soci/postgresql/soci-postgresql.h>

namespace tessaro::test {

/// Points the session globals at a fresh test database (PostgreSQL engine) and restores them after.
class DBSessionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TestDatabase::available())
            GTEST_SKIP() << "no test cluster";
        m_db = std::make_unique<TestDatabase>();
        UseDatabase(QString::fromStdString(m_db->name()));
        LogInInfo.companyId = "AB12CD34";
        DataTable->SetDataBaseName("");
    }
    void TearDown() override {
        DBConnManager.reset();
        SetSessionOpener({});
        SetDBErrorLogWriter({});
        DataTable->SetDataBaseName("");
        DataBaseEngine = "mssql";
        LogInInfo.companyId.clear();
        m_db.reset();
    }

    static void UseDatabase(const QString& name) {
        DataBaseEngine = "postgresql";
        ServerName = QString::fromLocal8Bit(std::getenv("TESSARO_PG_HOST") ? std::getenv("TESSARO_PG_HOST")
                                                                           : "127.0.0.1");
        ServerPort = QString::fromLocal8Bit(std::getenv("TESSARO_PG_PORT"));
        UserName = QString::fromLocal8Bit(std::getenv("TESSARO_PG_USER") ? std::getenv("TESSARO_PG_USER")
                                                                         : "postgres");
        Password.clear();
        DataBaseName = name;
    }

    /// Runs a statement directly, outside the layer under test.
    void Direct(const std::string& sql) const {
        soci::session session(soci::postgresql, m_db->connectionString());
        session << sql;
    }

    std::unique_ptr<TestDatabase> m_db;
};

/// A fresh test database with the company's local schema in its own schema and a live pool.
class LocalDBFixture : public DBSessionFixture {
protected:
    void SetUp() override {
        DBSessionFixture::SetUp();
        if (IsSkipped())
            return;
        m_db->createLocalSchema(TestDatabase::LocalMode::OwnSchema, "ZCD34");
        DBConnManager = std::make_unique<TDBConnManager>();
    }
};

} // namespace tessaro::test
