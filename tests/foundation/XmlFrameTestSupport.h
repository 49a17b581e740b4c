#pragma once

#include "Dataset.h"
#include "fmXMLFrame.h"

#include <QFile>
#include <QString>
#include <QStringList>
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

/// Records what the builders hand to the message and error logs.
struct LogRecorder {
    struct Entry {
        QString logId, routine, caption, text;
        bool upload = false;
    };
    std::vector<Entry> messages;
    std::vector<Entry> errors;

    LogRecorder() {
        SetXmlFrameLogWriters(
            [this](TADOConnection*, const QString& id, const QString& routine, const QString& caption,
                   const QString& text) {
                messages.push_back({id, routine, caption, text, false});
            },
            [this](TADOConnection*, const QString& id, const QString& routine, const QString& title,
                   const QString& message, bool upload) {
                errors.push_back({id, routine, title, message, upload});
            });
    }
    ~LogRecorder() { SetXmlFrameLogWriters({}, {}); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;
};

} // namespace tessaro::test
