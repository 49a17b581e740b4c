/*
 * Adapts an open SOCI session to the two plain functions through which schema work runs its SQL,
 * counting each command before it is sent.
 */
#include "database/SqlRunner.h"

#include "database/uDBUtils.h"

#include <soci/soci.h>

namespace tessaro {

namespace {

QString cellText(const soci::row& row, std::size_t i) {
    // Must come before the typed reads, as SOCI throws when a null is read as a value. The row
    // still yields an entry, a null string.
    if (row.get_indicator(i) == soci::i_null)
        return {};
    switch (row.get_properties(i).get_data_type()) {
    case soci::dt_string:
        return QString::fromStdString(row.get<std::string>(i));
    case soci::dt_integer:
        return QString::number(row.get<int>(i));
    case soci::dt_long_long:
        return QString::number(row.get<long long>(i));
    case soci::dt_unsigned_long_long:
        return QString::number(row.get<unsigned long long>(i));
    case soci::dt_double:
        return QString::number(row.get<double>(i));
    default:
        throw std::runtime_error("unsupported column type in a catalogue query");
    }
}

} // namespace

SqlRunner makeSociRunner(soci::session& session) {
    SqlRunner runner;
    runner.execute = [&session](const QString& sql) {
        CountDBCommands();
        session << sql.toStdString();
    };
    runner.firstColumn = [&session](const QString& sql) {
        CountDBCommands();
        QStringList values;
        soci::row row;
        soci::statement statement(session);
        statement.exchange(soci::into(row));
        statement.alloc();
        // One unnamed execution: no separate parse and deallocation on the wire.
        statement.prepare(sql.toStdString(), soci::details::st_one_time_query);
        statement.define_and_bind();
        // execute(true) already fetches the first row, so it is stored before fetch asks for the
        // next. Without rows the loop is skipped and the list stays empty.
        for (bool more = statement.execute(true); more; more = statement.fetch())
            values << cellText(row, 0);
        return values;
    };
    return runner;
}

} // namespace tessaro
