/*
 * Turns SOCI query results into in-memory datasets. A statement is executed, the described row
 * gives the column layout, and each fetched row is then converted value by value into a record.
 * fieldTypeOf and valueOf have to agree on every SOCI type, since one declares the column and the
 * other fills it.
 */
#include "database/DatasetFromSql.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTime>
#include <QTimeZone>
#include <ctime>

namespace tessaro {

namespace {

FieldType fieldTypeOf(soci::data_type type) {
    switch (type) {
    case soci::dt_integer:
        return FieldType::Integer;
    case soci::dt_long_long:
    case soci::dt_unsigned_long_long:
        return FieldType::LargeInt;
    case soci::dt_double:
        return FieldType::Float;
    case soci::dt_date:
        return FieldType::DateTime;
    case soci::dt_string:
    case soci::dt_blob:
    case soci::dt_xml:
        break;
    }
    return FieldType::String;
}

// Null is tested first because reading a null column with get would throw. A blob also gives a
// null value, although its column is declared as text.
QVariant valueOf(const soci::row& row, std::size_t i) {
    if (row.get_indicator(i) == soci::i_null)
        return QVariant();
    switch (row.get_properties(i).get_data_type()) {
    case soci::dt_integer:
        return QVariant(row.get<int>(i));
    case soci::dt_long_long:
        return QVariant(static_cast<qint64>(row.get<long long>(i)));
    case soci::dt_unsigned_long_long:
        return QVariant(static_cast<qint64>(row.get<unsigned long long>(i)));
    case soci::dt_double:
        return QVariant(row.get<double>(i));
    case soci::dt_date: {
        const std::tm t = row.get<std::tm>(i);
        // std::tm counts years from 1900 and months from 0, so tm_year 124, tm_mon 0 and tm_mday 5
        // give 5 January 2024. Marking the time as UTC keeps the digits as stored, with no
        // daylight-saving shift.
        return QVariant(QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday),
                                  QTime(t.tm_hour, t.tm_min, t.tm_sec), QTimeZone::utc()));
    }
    case soci::dt_string:
    case soci::dt_xml:
        return QVariant(QString::fromStdString(row.get<std::string>(i)));
    case soci::dt_blob:
        break;
    }
    return QVariant();
}

} // namespace

std::vector<FieldDef> LayoutFromRow(const soci::row& row) {
    std::vector<FieldDef> layout;
    QSet<QString> taken;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const soci::column_properties& props = row.get_properties(i);
        const QString base = QString::fromStdString(props.get_name());
        QString name = base;
        // Names are compared in lower case, and made-up names count as taken too: "ID", "id", "ID"
        // become "ID", "id_1", "ID_2", while "A", "A", "A_1" become "A", "A_1", "A_1_1".
        for (int n = 1; taken.contains(name.toLower()); ++n)
            name = base + u'_' + QString::number(n);
        taken.insert(name.toLower());
        layout.push_back({name, fieldTypeOf(props.get_data_type())});
    }
    return layout;
}

std::unique_ptr<Dataset> DatasetFromStatement(soci::statement& statement, soci::row& row) {
    // The layout can be read only after this call, because executing is what describes the row. It
    // also fetches the first record, so the loop below stores before it fetches again.
    bool more = statement.execute(true);
    auto dataset = std::make_unique<Dataset>(LayoutFromRow(row));
    dataset->DisableControls();
    QVariantList values;
    while (more) {
        values.clear();
        for (std::size_t i = 0; i < row.size(); ++i)
            values << valueOf(row, i);
        dataset->LoadRecord(values);
        more = statement.fetch();
    }
    dataset->EnableControls();
    dataset->First();
    return dataset;
}

std::unique_ptr<Dataset> DatasetFromQuery(soci::session& session, const std::string& query) {
    // Declared before the statement, which is bound to it and must not outlive it.
    soci::row row;
    soci::statement statement = (session.prepare << query, soci::into(row));
    return DatasetFromStatement(statement, row);
}

} // namespace tessaro
