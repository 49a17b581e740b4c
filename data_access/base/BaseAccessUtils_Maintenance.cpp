/*
 * Carries out upkeep on the log tables, the context parameters, the settings rows and the record
 * of finished updates. The deletes and updates describe their rows as a TSqlFilter and leave the
 * statement to DeleteData and UpdateData. GetLogRows instead renders its filter, joins the SELECT
 * itself and numbers the markers before opening the dataset.
 */
#include "base/BaseAccessUtils.h"
#include "logs/uFunctionUitls_Log.h"

namespace tessaro {

namespace {

// LIKE '%text%' with "!" as the escape, so that the text matches as it stands.
TSqlFilter Contains(const QString& AColumn, const QString& AText) {
    QString pattern;
    for (const QChar c : AText) {
        // The escape character is escaped too, otherwise a "!" in the text would swallow the
        // character after it. The text "5%!" ends up as the pattern "%5!%!!%".
        if (c == u'!' || c == u'%' || c == u'_' || c == u'[')
            pattern += u'!';
        pattern += c;
    }
    return TSqlFilter::Text(TSqlColumn(AColumn).Name() + QStringLiteral(" LIKE ? ESCAPE '!'"),
                            {u'%' + pattern + u'%'});
}

} // namespace

void TBaseAccess::DeleteOldLogs(const QDateTime& AMessagesBefore, const QDateTime& AErrorsBefore) const {
    DeleteData(DataTable->GetT_MSG_LOG(),
               TSqlFilter::Text(QStringLiteral("CREATE_TIME < ?"), {AMessagesBefore}));
    DeleteData(DataTable->GetT_Error_LOG(),
               TSqlFilter::Text(QStringLiteral("CREATE_TIME < ?"), {AErrorsBefore}) &&
                   TSqlFilter::Equal("Flag", static_cast<int>(TErrorUploadFlag::Sent)));
}

void TBaseAccess::GetLogRows(TDataSetPtr& ARows, const QString& ATable, const QDateTime& AFrom,
                             const QDateTime& ABefore, const QString& ATextColumn,
                             const QString& AText) const {
    // Starts as the empty filter, which "&&" drops, so the first condition added becomes the whole
    // filter.
    TSqlFilter filter;
    if (AFrom.isValid())
        filter = filter && TSqlFilter::Text(QStringLiteral("CREATE_TIME >= ?"), {AFrom});
    if (ABefore.isValid())
        filter = filter && TSqlFilter::Text(QStringLiteral("CREATE_TIME < ?"), {ABefore});
    if (!AText.isEmpty())
        filter = filter && Contains(ATextColumn, AText);
    // With no bound and no text the rendered SQL is empty, and WHERE must then be left out.
    // Otherwise the values follow the order of the conditions: AFrom, ABefore, then the pattern.
    const TSqlFragment where = filter.Render();
    const QString sql =
        QStringLiteral("SELECT LOG_ID, MessageTitle, CREATE_TIME, MESSAGE_Type, MESSAGE FROM ") + ATable +
        (where.Sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.Sql) +
        QStringLiteral(" ORDER BY CREATE_TIME DESC");
    ARows = DBAccess->OpenDataSet(NumberSqlMarkers(sql), where.Params);
}

void TBaseAccess::ClearContextParam(const QString& AName) const {
    UpdateData(DataTable->GetKX_CONTEXT_PARAM(), TSqlAssignments().Set("PARAM_VALUE", QString()),
               TSqlFilter::Equal("PARAM_NAME", AName));
}

void TBaseAccess::ClearOtherSetValue(const QString& ASetName) const {
    UpdateData(DataTable->GetKX_OtherSet(), TSqlAssignments().Set("SetValue", QString()),
               TSqlFilter::Equal("SetName", ASetName));
}

QStringList TBaseAccess::DoneUpdateNames(const QStringList& ANames) const {
    TDataSetPtr rows;
    // An empty ANames gives a condition that no row meets, not an unrestricted read.
    GetDataEx(rows, DataTable->GetKX_UpdateInfo(), QStringLiteral("UpdateName"),
              TSqlFilter::In("UpdateName", ANames));
    QStringList done;
    for (int row = 0; rows && row < rows->RecordCount(); ++row)
        done << rows->ValueAt(row, 0).toString().trimmed();
    return done;
}

} // namespace tessaro
