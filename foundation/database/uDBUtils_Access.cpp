#include "CommonFunction.h"
#include "database/DatasetFromSql.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/uClientComUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSet>
#include <QThread>
#include <ctime>
#include <deque>
#include <optional>

namespace tessaro {

namespace {

std::mutex g_logLock;
TDBErrorLogWriter g_logWriter;

void WriteErrorLog(const QString& routine, const QString& title, const QString& message) {
    TDBErrorLogWriter writer;
    {
        std::lock_guard lock(g_logLock);
        writer = g_logWriter;
    }
    const QString logId = routine + QString::number(GetRandomCount(1));
    if (writer)
        writer(logId, routine, title, message, true);
    else
        WriteDBErrorLog(logId, routine, title, message, true);
}

QString ServerMessage(const std::exception& e) {
    if (const auto* soci = dynamic_cast<const soci::soci_error*>(&e))
        return QString::fromStdString(soci->get_error_message()).trimmed();
    if (const auto* db = dynamic_cast<const EDBError*>(&e))
        return db->Message();
    return QString::fromUtf8(e.what());
}

// The standard quoting of a text value.
QString Quoted(const QString& text) {
    QString inner = text;
    inner.replace("'", "''");
    return "'" + inner + "'";
}

// Keeps bound values alive, at fixed addresses, until the statement has run.
class TBoundValues {
public:
    void Bind(soci::statement& statement, const TSqlParams& params) {
        for (const QVariant& value : params) {
            if (value.metaType() == QMetaType::fromType<TDateTime>()) {
                BindTime(statement, value.value<TDateTime>().toQDateTime());
                continue;
            }
            if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
                BindTime(statement, value.typeId() == QMetaType::QDate
                                        ? QDateTime(value.toDate(), QTime(0, 0))
                                        : value.toDateTime());
                continue;
            }
            m_indicators.push_back(value.isNull() ? soci::i_null : soci::i_ok);
            soci::indicator& indicator = m_indicators.back();
            switch (value.typeId()) {
            case QMetaType::Bool:
                m_integers.push_back(value.toBool() ? 1 : 0);
                statement.exchange(soci::use(m_integers.back(), indicator));
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                m_integers.push_back(value.toLongLong());
                statement.exchange(soci::use(m_integers.back(), indicator));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                m_reals.push_back(value.toDouble());
                statement.exchange(soci::use(m_reals.back(), indicator));
                break;
            default:
                m_texts.push_back(value.toString().toStdString());
                statement.exchange(soci::use(m_texts.back(), indicator));
                break;
            }
        }
    }

private:
    // A value without a date (TDateTime "0", an invalid QDateTime) binds NULL, never a malformed time.
    void BindTime(soci::statement& statement, const QDateTime& at) {
        m_indicators.push_back(at.isValid() ? soci::i_ok : soci::i_null);
        std::tm t{};
        if (at.isValid()) {
            t.tm_year = at.date().year() - 1900;
            t.tm_mon = at.date().month() - 1;
            t.tm_mday = at.date().day();
            t.tm_hour = at.time().hour();
            t.tm_min = at.time().minute();
            t.tm_sec = at.time().second();
        }
        m_times.push_back(t);
        statement.exchange(soci::use(m_times.back(), m_indicators.back()));
    }

    std::deque<soci::indicator> m_indicators;
    std::deque<long long> m_integers;
    std::deque<double> m_reals;
    std::deque<std::tm> m_times;
    std::deque<std::string> m_texts;
};

void Execute(soci::session& session, const QString& sql, const TSqlParams& params) {
    if (params.isEmpty()) {
        session << sql.toStdString();
        return;
    }
    soci::statement statement(session);
    TBoundValues values;
    values.Bind(statement, params);
    statement.alloc();
    statement.prepare(sql.toStdString());
    statement.define_and_bind();
    statement.execute(true);
}

std::unique_ptr<Dataset> Query(soci::session& session, const QString& sql, const TSqlParams& params) {
    soci::row row;
    soci::statement statement(session);
    TBoundValues values;
    values.Bind(statement, params);
    statement.exchange(soci::into(row));
    statement.alloc();
    statement.prepare(sql.toStdString());
    statement.define_and_bind();
    return DatasetFromStatement(statement, row);
}

// Restores a dataset's notifications however the work ends.
class TControlsDisabled {
public:
    explicit TControlsDisabled(Dataset& dataset) : m_dataset(dataset) { m_dataset.DisableControls(); }
    ~TControlsDisabled() { m_dataset.EnableControls(); }
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    Dataset& m_dataset;
};

void ProcessPendingMessages() {
    // Long saves keep the calling thread's windows alive, as the system's loops do.
    if (QCoreApplication::instance() && !IsMainProcessTerm)
        QCoreApplication::processEvents();
}

// A table name as statements may carry it: names of letters, digits and "_" joined by "." or "..".
void CheckTableName(const QString& table) {
    const QStringList parts = table.split('.');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty() && i > 0 && i + 1 < parts.size())
            continue;
        SqlDialect::checkName(parts[i]);
    }
}

// The key names of a ";"-separated list, each a plain name.
QStringList KeyNames(const QString& keyFields) {
    QStringList keys;
    for (const QString& key : SplitString(keyFields, ";")) {
        const QString name = key.trimmed();
        if (name.isEmpty())
            continue;
        SqlDialect::checkName(name);
        keys << name;
    }
    return keys;
}

// The database part and the bare name of a possibly qualified table name.
std::pair<QString, QString> SplitTable(const QString& table) {
    const qsizetype dot = table.lastIndexOf('.');
    if (dot < 0)
        return {{}, table};
    QString database = table.left(dot);
    while (database.endsWith('.'))
        database.chop(1);
    return {database, table.mid(dot + 1)};
}

bool Differs(const Field& field) {
    const QVariant current = field.Value();
    const QVariant old = field.OldValue();
    if (current.isNull() && old.isNull())
        return false;
    switch (field.DataType()) {
    case FieldType::Boolean:
        return current != old;
    case FieldType::Date:
        return current.isNull() != old.isNull() || current.toDateTime().date() != old.toDateTime().date();
    case FieldType::DateTime:
        return current.isNull() != old.isNull() || current.toDateTime() != old.toDateTime();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return qRound64(current.toDouble()) != qRound64(old.toDouble()) || current.isNull() != old.isNull();
    default:
        return current.toString().compare(old.toString(), Qt::CaseInsensitive) != 0;
    }
}

void CancelCurrent(Dataset& dataset) {
    for (int i = 0; i < dataset.FieldCount(); ++i) {
        Field& field = dataset.Fields(i);
        if (!Differs(field))
            continue;
        const QVariant old = field.OldValue();
        dataset.Edit();
        field.SetValue(old);
        dataset.Post();
    }
}

} // namespace

void SetDBErrorLogWriter(TDBErrorLogWriter writer) {
    std::lock_guard lock(g_logLock);
    g_logWriter = std::move(writer);
}

// Statements

void TDBAccess::DoExcSql(soci::session& ASession, const QString& ASql, bool AInTrans,
                         const TSqlParams& AParams) const {
    try {
        if (AInTrans) {
            soci::transaction transaction(ASession); // rolls back unless committed
            Execute(ASession, ASql, AParams);
            transaction.commit();
        } else {
            Execute(ASession, ASql, AParams);
        }
    } catch (const std::exception& e) {
        throw EDBError("执行语法错误:" + ServerMessage(e));
    }
}

void TDBAccess::ExcSql(const QString& ASql, bool AInTrans) const {
    ExcSql(ASql, TSqlParams{}, AInTrans);
}

void TDBAccess::ExcSql(const QString& ASql, const TSqlParams& AParams, bool AInTrans) const {
    TPooledConn conn;
    DoExcSql(conn.Session(), ASql, AInTrans, AParams);
}

void TDBAccess::ExcSql(TCustomerConn* AConn, const QString& ASql) const {
    if (!AConn || !AConn->ADOConnection())
        throw EDBError(DBConnectFailText);
    DoExcSql(*AConn->ADOConnection(), ASql, false);
}

void TDBAccess::ExcSqlBatch(const QList<TSqlBatchItem>& AItems, bool AInTrans, int AMaxStatements) const {
    if (AItems.isEmpty())
        return;
    TPooledConn conn;
    const SqlDialect& dialect = conn.Dialect();
    QList<int> counts;
    bool bound = false;
    for (const TSqlBatchItem& item : AItems) {
        counts << static_cast<int>(item.Params.size());
        bound = bound || !item.Params.isEmpty();
    }
    const int maxStatements = bound && !dialect.batchesBoundStatements() ? 1 : std::max(1, AMaxStatements);
    QList<QList<int>> groups;
    try {
        groups = SqlDialect::splitBatches(counts, dialect.maxBoundParameters(), maxStatements);
    } catch (const std::exception& e) {
        throw EDBError("执行语法错误:" + ServerMessage(e));
    }
    std::optional<soci::transaction> transaction;
    if (AInTrans)
        transaction.emplace(conn.Session()); // rolled back by its destructor unless committed
    for (const QList<int>& group : groups) {
        QStringList statements;
        TSqlParams params;
        for (const int i : group) {
            statements << AItems[i].Sql;
            params << AItems[i].Params;
        }
        DoExcSql(conn.Session(), dialect.batch(statements), false, params);
    }
    if (transaction)
        transaction->commit();
}

// Queries

std::unique_ptr<Dataset> TDBAccess::OpenRecordSet(const QString& ASql, TRecordOptions, TCommandType) const {
    TPooledConn conn;
    try {
        return Query(conn.Session(), ASql, {});
    } catch (const std::exception& e) {
        throw EDBError("执行语法错误：" + ServerMessage(e) + " " + ASql);
    }
}

std::unique_ptr<Dataset> TDBAccess::OpenDataSet(const QString& ASql, TRecordOptions AOptions,
                                                TCommandType ACommandType) const {
    return OpenRecordSet(ASql, AOptions, ACommandType);
}

std::unique_ptr<Dataset> TDBAccess::OpenDataSet(const QString& ASql, const TSqlParams& AParams) const {
    TPooledConn conn;
    try {
        return Query(conn.Session(), ASql, AParams);
    } catch (const std::exception& e) {
        throw EDBError("执行语法错误：" + ServerMessage(e) + " " + ASql);
    }
}

std::unique_ptr<Dataset> TDBAccess::OpenDataSetEx(const QString& ASql, TLockType, TCommandType, bool,
                                                  const TFetchProgressEvent&) const {
    return OpenDataSetEx(ASql, TSqlParams{});
}

std::unique_ptr<Dataset> TDBAccess::OpenDataSetEx(const QString& ASql, const TSqlParams& AParams) const {
    TPooledConn conn;
    try {
        return Query(conn.Session(), ASql, AParams);
    } catch (const std::exception& e) {
        throw EDBError("执行语法错误:" + ServerMessage(e) + " " + ASql);
    }
}

std::unique_ptr<Dataset> TDBAccess::OpenRecordSet(soci::session& ASession, const QString& ASql) const {
    try {
        return OpenDataSet(ASession, ASql);
    } catch (const std::exception&) {
        return std::make_unique<Dataset>(); // this form reports nothing: the caller finds no rows
    }
}

std::unique_ptr<Dataset> TDBAccess::OpenDataSet(soci::session& ASession, const QString& ASql,
                                                const TSqlParams& AParams) const {
    try {
        if (!ASession.is_connected())
            ASession.reconnect();
        return Query(ASession, ASql, AParams);
    } catch (const std::exception&) {
        if (!ASession.is_connected())
            ASession.close();
        throw;
    }
}

// Column list

void TDBAccess::GetFieldNameList(soci::session& ASession, const SqlDialect& ADialect,
                                 const QString& ATableName, QStringList& AList) const {
    auto [database, table] = SplitTable(ATableName.trimmed());
    if (database.isEmpty()) {
        QString pre = DataTable->GetTablePre();
        while (pre.endsWith('.'))
            pre.chop(1);
        database = pre;
    }
    const std::unique_ptr<Dataset> names = OpenDataSet(ASession, ADialect.columnListQuery(database, table));
    for (names->First(); !names->Eof(); names->Next())
        AList << names->Fields(0).AsString();
}

// Writing datasets back

QString TDBAccess::SaveStatement(const SqlDialect& ADialect, const Dataset& ADataSet,
                                 const QString& ATableName, const QStringList& AKeys,
                                 const QStringList& AColumns, bool AIsInsert, bool AByCurrent) {
    QSet<QString> columns;
    for (const QString& column : AColumns)
        columns.insert(column.trimmed().toLower());
    QSet<QString> keys;
    for (const QString& key : AKeys)
        keys.insert(key.toLower());

    QString setList, columnList, valueList;
    for (int i = 0; i < ADataSet.FieldCount(); ++i) {
        const Field& field = ADataSet.Fields(i);
        const QString name = field.FieldName().trimmed();
        if (!columns.contains(name.toLower()))
            continue;
        if (!AByCurrent && name.compare("IsSelect", Qt::CaseInsensitive) == 0)
            continue;
        QString text = field.AsString().trimmed();
        // Only a field named exactly like a key is one: AMOUNT beside the key AMOUNT_ID is written.
        const bool isKey = keys.contains(name.toLower());
        const FieldType type = field.DataType();
        if (type == FieldType::Boolean) {
            const QString value = field.AsBoolean() ? QStringLiteral("'1'") : QStringLiteral("'0'");
            columnList += ", " + name;
            setList += ", " + name + " = " + value;
            valueList += ", " + value;
        } else if ((IsNumericType(type) && type != FieldType::AutoInc) ||
                   (AByCurrent && type == FieldType::AutoInc)) {
            if (text.isEmpty())
                text = QStringLiteral("0");
            if (!isKey)
                setList += ", " + name + " = " + Quoted(text);
            columnList += ", " + name;
            valueList += ", " + Quoted(text);
        } else if (type == FieldType::Date || type == FieldType::DateTime) {
            if (name.compare("updatedatetime", Qt::CaseInsensitive) == 0)
                continue;
            text = field.IsNull() ? QString() : QVDateTimeToStr(field.AsDateTime(), false);
            if (!isKey)
                setList += text.isEmpty() ? ", " + name + " = Null " : ", " + name + " = " + Quoted(text);
            columnList += ", " + name;
            valueList += text.isEmpty() ? QStringLiteral(", Null ") : ", " + Quoted(text);
        } else {
            if (!isKey)
                setList += ", " + name + " = " + Quoted(text);
            columnList += ", " + name;
            valueList += ", " + Quoted(text);
        }
    }
    if (columnList.isEmpty())
        return {};
    setList = setList.mid(1);
    columnList = columnList.mid(1);
    valueList = valueList.mid(1);

    QStringList condition;
    for (const QString& key : AKeys)
        condition << key + " = " + Quoted(ADataSet.FieldByName(key).AsString().trimmed());
    const QString where = condition.join(" and ");
    const QString table = ATableName.trimmed();
    if (AIsInsert)
        return ADialect.upsert(table, setList, columnList, valueList, where);
    // A row of keys alone leaves nothing to update.
    if (setList.trimmed().isEmpty())
        return {};
    return "Update " + table + " Set " + setList + " Where " + where;
}

bool TDBAccess::SaveDataSet(Dataset& ADataSet, const QString& ATableName, const QString& AKeyFields,
                            bool AIsInsert) const {
    TPooledConn conn;
    try {
        if (ATableName.trimmed().isEmpty() || AKeyFields.trimmed().isEmpty())
            return false;
        CheckTableName(ATableName.trimmed());
        const QStringList keys = KeyNames(AKeyFields);
        const TControlsDisabled quiet(ADataSet);
        QStringList columns;
        GetFieldNameList(conn.Session(), conn.Dialect(), ATableName, columns);
        QStringList statements;
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
            ProcessPendingMessages();
            const QString statement =
                SaveStatement(conn.Dialect(), ADataSet, ATableName, keys, columns, AIsInsert, false);
            if (!statement.isEmpty())
                statements << statement;
        }
        if (!statements.isEmpty())
            DoExcSql(conn.Session(), conn.Dialect().batch(statements), false);
        ADataSet.First();
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog("SaveDataSet", QStringLiteral("保存数据"), "<" + ATableName + ">" + ServerMessage(e));
        throw;
    }
}

bool TDBAccess::SaveDataSetByCurrent(Dataset& ADataSet, const QString& ATableName, const QString& AKeyFields,
                                     bool AIsInsert) const {
    TPooledConn conn;
    try {
        if (ATableName.trimmed().isEmpty() || AKeyFields.trimmed().isEmpty())
            return false;
        CheckTableName(ATableName.trimmed());
        const QStringList keys = KeyNames(AKeyFields);
        const TControlsDisabled quiet(ADataSet);
        QStringList columns;
        GetFieldNameList(conn.Session(), conn.Dialect(), ATableName, columns);
        const QString statement =
            SaveStatement(conn.Dialect(), ADataSet, ATableName, keys, columns, AIsInsert, true);
        if (!statement.isEmpty())
            DoExcSql(conn.Session(), statement, false);
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog("SaveDataSetByCurrent", QStringLiteral("保存当前笔数据"),
                      "<" + ATableName + ">" + ServerMessage(e));
        return false;
    }
}

bool TDBAccess::SaveDataSetByTalbe(TADOConnection*, Dataset& AMaster, Dataset& ADetail,
                                   const QString& AMasterTable, const QString& AMasterKeys,
                                   const QString& ADetailTable, const QString& ADetailKeys,
                                   bool AIsInsert) const {
    SaveDataSet(AMaster, AMasterTable, AMasterKeys, AIsInsert);
    SaveDataSet(ADetail, ADetailTable, ADetailKeys, AIsInsert);
    return true;
}

// Deleting

bool TDBAccess::DeleteDataSet(const QString& ATableName, const QString& ACondition) const {
    if (ATableName.trimmed().isEmpty() || ACondition.trimmed().isEmpty())
        return false;
    TPooledConn conn;
    const QString statement = conn.Dialect().deleteStatement(ATableName.trimmed(), ACondition);
    try {
        CheckTableName(ATableName.trimmed());
        DoExcSql(conn.Session(), statement, false);
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog("DeleteDataSet", QStringLiteral("删除满足条件数据"),
                      "<" + statement + ">" + ServerMessage(e));
        return false;
    }
}

bool TDBAccess::DeleteDataSet(const QString& ATableName, const QString& AKeyFields,
                              const QString& AValues) const {
    if (ATableName.trimmed().isEmpty() || AKeyFields.trimmed().isEmpty())
        return false;
    QStringList keys;
    try {
        keys = KeyNames(AKeyFields);
    } catch (const std::exception& e) {
        WriteErrorLog("DeleteDataSet", QStringLiteral("删除满足条件数据"),
                      "<" + AKeyFields + ">" + ServerMessage(e));
        return false;
    }
    const QStringList values = SplitString(AValues, ";");
    if (values.size() < keys.size()) {
        WriteErrorLog("DeleteDataSet", QStringLiteral("删除满足条件数据"),
                      "<" + AKeyFields + ">" + "fewer values than keys: " + AValues);
        return false;
    }
    QStringList condition;
    for (qsizetype i = 0; i < keys.size(); ++i)
        condition << keys[i] + " = " + Quoted(values[i].trimmed());
    return DeleteDataSet(ATableName, condition.join(" and "));
}

// Reverting edits

bool TDBAccess::CancleDataSet(Dataset& ADataSet, const QString& ATableName) const {
    try {
        const TControlsDisabled quiet(ADataSet);
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
            ProcessPendingMessages();
            CancelCurrent(ADataSet);
        }
        ADataSet.First();
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog("CancelDataSet", QStringLiteral("取消数据"), "<" + ATableName + ">" + ServerMessage(e));
        throw;
    }
}

bool TDBAccess::CancleDataSetByCurrent(Dataset& ADataSet, const QString& ATableName) const {
    try {
        if (!ADataSet.IsEmpty())
            CancelCurrent(ADataSet);
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog("DoCancleDataSetByCurrent", QStringLiteral("取消数据"),
                      "<" + ATableName + ">" + ServerMessage(e));
        throw;
    }
}

} // namespace tessaro
