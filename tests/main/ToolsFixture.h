#pragma once

#include "LogInFixture.h"

#include <QDirIterator>
#include <string>

namespace tessaro::test {

/// The program's composition with the company's local schema and a live pool.
class ToolsFixture : public LogInFixture {
protected:
    void SetUp() override {
        LogInFixture::SetUp();
        if (IsSkipped())
            return;
        UseDatabase(QString::fromStdString(m_db->name()));
        m_db->createLocalSchema(TestDatabase::LocalMode::OwnSchema, "ZCD34");
        LogInInfo.companyId = "AB12CD34";
        DataTable->SetDataBaseName("");
        DBConnManager = std::make_unique<TDBConnManager>();
    }
    /// The first value of a query, empty for none or NULL.
    std::string Value(const std::string& ASql) const {
        soci::session session(soci::postgresql, m_db->connectionString());
        std::string value;
        soci::indicator ind = soci::i_ok;
        session << ASql, soci::into(value, ind);
        return ind == soci::i_ok ? value : std::string();
    }
    /// Every trace file written under the application folder.
    int TraceFiles() const {
        int n = 0;
        QDirIterator it(home.path() + "/XmlNode", QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++n;
        }
        return n;
    }
};

} // namespace tessaro::test
