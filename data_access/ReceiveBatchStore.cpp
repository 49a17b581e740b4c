/*
 * Writes a downloaded batch of orders, allotments or returns to its header and line tables in one
 * transaction. The kind selects a table layout, the batch is checked, and the stored state of each
 * document decides whether its rows are inserted, refreshed or left alone. The row statements run
 * first, then an update marks the written documents as unanalysed and records the reasons of
 * refused ones. Document ids are compared through ReceiveIdKey throughout, so states, rows and
 * refusal reasons meet under the same key.
 */
#include "ReceiveBatchStore.h"

#include "MessageRows.h"
#include "ReceiveBatchCheck.h"
#include "SqlFilter.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "text/uFunctionUitls_Text.h"
#include "uTableFuncUtils.h"

#include <QHash>
#include <soci/soci.h>

namespace tessaro {
namespace {

// Statements per command: the values are literals, so only the text length bounds a command.
constexpr int kStatementsPerCommand = 500;

// Describes one document kind for the code below, which is otherwise the same for all three.
// HeaderKey must exist in the line rows too, since a line finds its document's state through it.
struct TBatchLayout {
    QString HeaderTable;
    QString LineTable;
    QString HeaderKey;
    QStringList LineKeys;
    // What a download fills, without the analysis results (partner id and name, IsClient, IsBook,
    // BOOK_ID, BOOK_NAME): a stored new document takes only these again.
    QStringList HeaderRefresh;
    // The line counterpart of HeaderRefresh; a column missing from the real table is dropped later
    // by Existing.
    QStringList LineRefresh;
};

// Header columns shared by the three kinds; LayoutOf appends those particular to each.
const QStringList kAddressColumns = {"Address",  "Linkman",  "Telephone",  "City",
                                     "TOTAL_MY", "TOTAL_SY", "postscript", "CREATE_TIME"};
const QStringList kBookColumns = {"RBookID",     "RBookName",    "ISBN",       "StandISBN",
                                  "PRICE",       "DISCOUNT",     "Author",     "PublishComName",
                                  "PublishDate", "LOGISTICS_NO", "Sort_Number"};

// The table names are asked from DataTable at each call. Reject leaves the switch and is served by
// the final return, so every path yields a layout.
TBatchLayout LayoutOf(TReceiveKind AKind) {
    switch (AKind) {
    case TReceiveKind::Order:
        return {DataTable->GetKX_RECEIVE_ORDER(),
                DataTable->GetKX_RECEIVE_ORDER_ITEM(),
                "ORDER_ID",
                {"ORDER_ID", "ITEM_ID"},
                kAddressColumns + QStringList{"ORDER_NO", "NetClient_ID", "NetClient_Name"},
                kBookColumns + QStringList{"ORDER_AMOUNT", "Memo"}};
    case TReceiveKind::Allot:
        return {DataTable->GetKX_RECEIVE_ALLOT(),
                DataTable->GetKX_RECEIVE_ALLOT_ITEM(),
                "ALLOT_ID",
                {"ALLOT_ID", "ALLOT_ITEM_ID"},
                kAddressColumns + QStringList{"ALLOT_NO", "NetSupplier_ID", "NetSupplier_Name",
                                              "supplierErpAllotId", "Freight_Way", "Freight_No",
                                              "freight_Date", "railway_Amount"},
                kBookColumns + QStringList{"AMOUNT"}};
    case TReceiveKind::Reject:
        break;
    }
    return {DataTable->GetKX_RECEIVE_REJECT(),
            DataTable->GetKX_RECEIVE_REJECT_ITEM(),
            "REJECT_ID",
            {"REJECT_ID", "ITEM_ID"},
            kAddressColumns + QStringList{"reject_no", "clientErpRejectId", "NetClient_ID", "NetClient_Name"},
            kBookColumns + QStringList{"REJECT_AMOUNT"}};
}

// No means that the header table has no such document, New that its State is null or 0, and Kept
// any other State, which protects the document from this batch.
enum class TStored { No, New, Kept };

// The stored state of every id, one query per chunk of ids.
QHash<QString, TStored> StoredStates(soci::session& ASession, const SqlDialect& ADialect,
                                     const TBatchLayout& ALayout, const QStringList& AIds) {
    QHash<QString, TStored> states;
    // The ids are split so that no query binds more parameters than the dialect allows. An id
    // without a row gets no entry in the hash, and callers read that as TStored::No.
    const TSqlFilter filter = TSqlFilter::In(ALayout.HeaderKey, AIds);
    for (const TSqlFragment& part : filter.RenderChunks(ADialect.maxBoundParameters())) {
        const QString sql = NumberSqlMarkers(QStringLiteral("SELECT %1, State FROM %2 WHERE %3")
                                                 .arg(ALayout.HeaderKey, ALayout.HeaderTable, part.Sql));
        const std::unique_ptr<Dataset> rows = DBAccess->OpenDataSet(ASession, sql, part.Params);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // A null State counts as new, matching the condition in MarkStatements.
            const Field& state = rows->Fields(1);
            const bool isNew = state.IsNull() || state.AsInteger() == static_cast<int>(TReceiveState::New);
            states.insert(ReceiveIdKey(rows->Fields(0).AsString()), isNew ? TStored::New : TStored::Kept);
        }
    }
    return states;
}

// The columns of AColumns that the table really has.
QStringList Existing(const QStringList& AColumns, const QStringList& ATableColumns) {
    // Keeps the order and spelling of AColumns; only the comparison ignores case.
    QStringList result;
    for (const QString& column : AColumns)
        if (ATableColumns.contains(column, Qt::CaseInsensitive))
            result << column;
    return result;
}

// One statement per row: an insert for a document not stored, a refresh for a stored new one.
void CollectStatements(const SqlDialect& ADialect, Dataset& ARows, const QString& ATable,
                       const QString& AHeaderKey, const QStringList& AKeys, const QStringList& AAllColumns,
                       const QStringList& ARefresh, const QHash<QString, TStored>& AStates,
                       QStringList& AStatements) {
    const TControlsDisabledScope quiet(ARows);
    for (ARows.First(); !ARows.Eof(); ARows.Next()) {
        // The state is that of the document, not of the row. A line of a stored new document is
        // therefore refreshed even if that line is not in the table, and is not inserted.
        switch (AStates.value(ReceiveIdKey(ARows.FieldByName(AHeaderKey).AsString()), TStored::No)) {
        case TStored::No:
            // An insert offers all the table's columns, while the refresh below is limited to the
            // downloaded ones, so that analysis results and local columns survive.
            AStatements << TDBAccess::SaveStatement(ADialect, ARows, ATable, AKeys, AAllColumns, true, false);
            break;
        case TStored::New:
            AStatements << TDBAccess::SaveStatement(ADialect, ARows, ATable, AKeys, ARefresh, false, false);
            break;
        case TStored::Kept:
            break;
        }
    }
    ARows.First();
    // Rows for which SaveStatement returned no text would otherwise take up places in the command
    // batches.
    AStatements.removeAll(QString());
}

// Every document written is unanalysed until the analysis runs; a refused one carries its reasons.
QList<TSqlBatchItem> MarkStatements(const SqlDialect& ADialect, const TBatchLayout& ALayout,
                                    const QStringList& AIds, const QHash<QString, TStored>& AStates,
                                    const TBatchCheck& ACheck) {
    // The State condition is tested again in the update itself, so a document that left the new
    // state after StoredStates read it is not marked.
    TKeyedUpdate marks{
        ALayout.HeaderTable,
        {ALayout.HeaderKey},
        {{QStringLiteral("Analysed"), QStringLiteral("INTEGER")}, {QStringLiteral("DataError"), {}}},
        QStringLiteral("(t.State IS NULL OR t.State = 0)"),
        {}};
    for (const QString& id : AIds) {
        if (AStates.value(ReceiveIdKey(id), TStored::No) == TStored::Kept)
            continue;
        const QStringList reasons = ACheck.Refused.value(ReceiveIdKey(id));
        // Without reasons DataError is set to null, which clears the reasons of an earlier
        // download. Several reasons are stored one per line.
        marks.Rows << QVariantList{id, 0, reasons.isEmpty() ? QVariant() : QVariant(reasons.join(u'\n'))};
    }
    return marks.Rows.isEmpty() ? QList<TSqlBatchItem>{} : marks.Statements(ADialect);
}

// " (单据 a,b,...)" naming the batch's first documents and how many there are.
QString BatchDocuments(const QStringList& AIds) {
    // With 25 ids the text names the first 20 and adds the total 25; with exactly 20 it names them
    // all and adds no total.
    constexpr qsizetype kNamed = 20;
    QString text = " (单据 " + QStringList(AIds.mid(0, kNamed)).join(u',');
    if (AIds.size() > kNamed)
        text += " 等 " + QString::number(AIds.size()) + " 笔";
    return text + ")";
}

void LogFaults(const TBatchCheck& ACheck) {
    for (const TDocumentFault& fault : ACheck.Faults)
        CreateErrorLogInfo(nullptr, LogKey("SaveReceiveBatch"), QStringLiteral("SaveReceiveBatch"),
                           QStringLiteral("下载单据数据错误"), fault.Text(), true);
}

} // namespace

void SaveReceiveBatch(TReceiveKind AKind, Dataset& AHeaders, Dataset& ALines) {
    const TBatchLayout layout = LayoutOf(AKind);
    // The check does not end the run: refused documents go through the same statements, and their
    // reasons are stored with the marks.
    const TBatchCheck check = CheckReceiveBatch(AKind, AHeaders, ALines);
    QStringList ids;
    {
        const TControlsDisabledScope quiet(AHeaders);
        for (AHeaders.First(); !AHeaders.Eof(); AHeaders.Next())
            ids << AHeaders.FieldByName(layout.HeaderKey).AsString().trimmed();
        AHeaders.First();
    }
    {
        // Ids are taken from the lines as well. A line whose header is absent from the batch would
        // otherwise have no looked-up state, count as not stored, and be inserted even into a
        // document that must be kept.
        const TControlsDisabledScope quiet(ALines);
        for (ALines.First(); !ALines.Eof(); ALines.Next())
            ids << ALines.FieldByName(layout.HeaderKey).AsString().trimmed();
        ALines.First();
    }
    ids.removeDuplicates();
    // With no ids there is nothing to look up or write, so no connection is taken, but the faults
    // found are still logged.
    if (ids.isEmpty()) {
        LogFaults(check);
        return;
    }

    TPooledConn conn;
    soci::session& session = conn.Session();
    const SqlDialect& dialect = conn.Dialect();
    try {
        soci::transaction transaction(session); // rolled back by its destructor unless committed
        QStringList headerColumns;
        QStringList lineColumns;
        DBAccess->GetFieldNameList(session, dialect, layout.HeaderTable, headerColumns);
        DBAccess->GetFieldNameList(session, dialect, layout.LineTable, lineColumns);
        // The states are read before anything is written. Both CollectStatements calls use this
        // one snapshot, so the lines of a new document are inserted along with its header.
        const QHash<QString, TStored> states = StoredStates(session, dialect, layout, ids);

        QStringList statements;
        // Header statements are collected ahead of line statements, and the batches below keep
        // that order.
        CollectStatements(dialect, AHeaders, layout.HeaderTable, layout.HeaderKey, {layout.HeaderKey},
                          headerColumns, Existing(layout.HeaderRefresh, headerColumns), states, statements);
        CollectStatements(dialect, ALines, layout.LineTable, layout.HeaderKey, layout.LineKeys, lineColumns,
                          Existing(layout.LineRefresh, lineColumns), states, statements);
        // For example, 1200 statements go out as three commands of 500, 500 and 200.
        for (qsizetype from = 0; from < statements.size(); from += kStatementsPerCommand)
            DBAccess->DoExcSql(session, dialect.batch(statements.mid(from, kStatementsPerCommand)), false);
        // The marks have to follow the inserts, because they are updates and would find no row for
        // a document not yet written.
        DBAccess->ExcSqlBatch(session, dialect, MarkStatements(dialect, layout, ids, states, check));
        transaction.commit();
    } catch (const EDBError& e) {
        // The documents of the batch, so that a value the check let through can be traced to them.
        throw EDBError(e.Message() + BatchDocuments(ids), e.UniqueViolation());
    } catch (const std::exception& e) {
        // Other exceptions also leave as EDBError, so callers handle a single type; the handler
        // above exists to carry the unique-violation flag on.
        throw EDBError(DBFailureTitle(e) + ":" + QString::fromUtf8(e.what()) + BatchDocuments(ids));
    }
    // Reached only after the commit; a failed batch throws before its faults are logged.
    LogFaults(check);
}

} // namespace tessaro
