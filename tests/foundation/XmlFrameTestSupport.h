#pragma once

#include "Dataset.h"
#include "LocalDBFixture.h"
#include "platform/fmXMLFrame.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace tessaro::test {

/// An expected request document under tests/foundation/fixtures, with the CR LF line ends of the wire.
inline QString ExpectedDocument(const QString& name) {
    QFile file(QStringLiteral(TESSARO_FOUNDATION_FIXTURES_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("fixture missing: " + name.toStdString());
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

/// A text-column dataset with these rows.
inline std::unique_ptr<Dataset> TextRows(const QStringList& columns, const std::vector<QStringList>& rows) {
    std::vector<FieldDef> layout;
    for (const QString& c : columns)
        layout.push_back({c, FieldType::String, 0});
    auto data = std::make_unique<Dataset>(layout);
    for (const QStringList& row : rows) {
        QVariantList values;
        for (const QString& v : row)
            values << v;
        data->AppendRecord(values);
    }
    data->First();
    return data;
}

/// A logged-in session over a fresh local database and application folder, so that the builders write
/// their real message- and error-log rows; the error upload slot records the reports it is handed.
class LoggedBuilderFixture : public DBSessionFixture {
protected:
    struct Entry {
        QString logId, routine, caption, text;
    };

    void SetUp() override {
        DBSessionFixture::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_home.isValid());
        qputenv("TESSARO_HOME", QFile::encodeName(m_home.path()));
        m_db->createLocalSchema(TestDatabase::LocalMode::OwnSchema, "ZCD34");
        DBConnManager = std::make_unique<TDBConnManager>();
        OnPostStrRemoteEvent = [this](const QString& url, const QString& xml, QString&, bool& ok, bool) {
            if (url.contains(QStringLiteral("/errorReport.html")))
                reportsPosted << xml;
            ok = false;
        };
    }
    void TearDown() override {
        OnPostStrRemoteEvent = nullptr;
        qunsetenv("TESSARO_HOME");
        DBSessionFixture::TearDown();
    }

    /// The message-log rows, apart from the error reports that the error log builds for its uploads.
    std::vector<Entry> messages(bool withReports = false) const {
        return Rows(DataTable->GetT_MSG_LOG(), !withReports);
    }
    std::vector<Entry> errors() const { return Rows(DataTable->GetT_Error_LOG(), false); }

    QStringList reportsPosted;

private:
    static std::vector<Entry> Rows(const QString& table, bool skipReports) {
        std::vector<Entry> entries;
        auto rows = DBAccess->OpenDataSet("SELECT * FROM " + table + " ORDER BY CREATE_TIME");
        for (rows->First(); !rows->Eof(); rows->Next()) {
            Entry e{rows->FieldByName("LOG_ID").AsString(), rows->FieldByName("MESSAGE_Type").AsString(),
                    rows->FieldByName("MessageTitle").AsString(), rows->FieldByName("MESSAGE").AsString()};
            if (!(skipReports && e.routine == QStringLiteral("CreateErrorLogXML")))
                entries.push_back(e);
        }
        return entries;
    }

    QTemporaryDir m_home;
};

} // namespace tessaro::test
