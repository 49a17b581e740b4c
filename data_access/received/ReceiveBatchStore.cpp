#include "received/ReceiveBatchStore.h"

#include "MessageRows.h"
#include "database/StagedWrite.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "matching/uTableFuncUtils.h"
#include "received/ReceiveBatchCheck.h"
#include "text/uFunctionUitls_Text.h"

#include <QSet>
#include <algorithm>
#include <memory>
#include <soci/soci.h>

namespace tessaro {
namespace {

struct TBatchLayout {
    QString HeaderTable;
    QString LineTable;
    QString HeaderKey;
    QStringList LineKeys;
    // What a download fills, without the analysis results (partner id and name, IsClient, IsBook,
    // BOOK_ID, BOOK_NAME): a stored new document takes only these again.
    QStringList HeaderRefresh;
    QStringList LineRefresh;
    QString Quantity; ///< the line's quantity column
};

const QStringList kAddressColumns = {"Address",  "Linkman",  "Telephone",  "City",
                                     "TOTAL_MY", "TOTAL_SY", "postscript", "CREATE_TIME"};
const QStringList kBookColumns = {"RBookID",     "RBookName",    "ISBN",       "StandISBN",
                                  "PRICE",       "DISCOUNT",     "Author",     "PublishComName",
                                  "PublishDate", "LOGISTICS_NO", "Sort_Number"};

TBatchLayout LayoutOf(TReceiveKind AKind) {
    switch (AKind) {
    case TReceiveKind::Order:
        return {DataTable->GetKX_RECEIVE_ORDER(),
                DataTable->GetKX_RECEIVE_ORDER_ITEM(),
                "ORDER_ID",
                {"ORDER_ID", "ITEM_ID"},
                kAddressColumns + QStringList{"ORDER_NO", "NetClient_ID", "NetClient_Name"},
                kBookColumns + QStringList{"ORDER_AMOUNT", "Memo"},
                "ORDER_AMOUNT"};
    case TReceiveKind::Allot:
        return {DataTable->GetKX_RECEIVE_ALLOT(),
                DataTable->GetKX_RECEIVE_ALLOT_ITEM(),
                "ALLOT_ID",
                {"ALLOT_ID", "ALLOT_ITEM_ID"},
                kAddressColumns + QStringList{"ALLOT_NO", "NetSupplier_ID", "NetSupplier_Name",
                                              "supplierErpAllotId", "Freight_Way", "Freight_No",
                                              "freight_Date", "railway_Amount"},
                kBookColumns + QStringList{"AMOUNT"},
                "AMOUNT"};
    case TReceiveKind::Reject:
        break;
    }
    return {DataTable->GetKX_RECEIVE_REJECT(),
            DataTable->GetKX_RECEIVE_REJECT_ITEM(),
            "REJECT_ID",
            {"REJECT_ID", "ITEM_ID"},
            kAddressColumns + QStringList{"reject_no", "clientErpRejectId", "NetClient_ID", "NetClient_Name"},
            kBookColumns + QStringList{"REJECT_AMOUNT"},
            "REJECT_AMOUNT"};
}

// Joins the stored row "t" to the stage row "s" on the keys.
QString KeysEqual(const QStringList& AKeys, const QString& AStage = QStringLiteral("s")) {
    QStringList terms;
    for (const QString& key : AKeys)
        terms << "t." + key + " = " + AStage + "." + key;
    return terms.join(" AND ");
}

// "column = s.column" for each refresh column that is staged, spelled as staged.
QStringList RefreshSets(const QStringList& ARefresh, const QStringList& AStaged) {
    QStringList sets;
    for (const QString& column : AStaged)
        if (ARefresh.contains(column, Qt::CaseInsensitive))
            sets << column + " = s." + column;
    return sets;
}

// The stage rows already stored leave the stage, so that the insert reads no table it writes: a plan made
// while the table was empty would scan it again for every row it adds.
QString DropStoredFromStage(const SqlDialect& ADialect, const QString& ATable, const QStringList& AKeys) {
    return ADialect.deleteStatement(ADialect.stageTable(), "EXISTS (SELECT 1 FROM " + ATable +
                                                               " AS t WHERE " +
                                                               KeysEqual(AKeys, ADialect.stageTable()) + ")");
}

// Inserts the rows left in the stage that meet the condition on "s" (empty: all of them).
QString InsertStaged(const SqlDialect& ADialect, const QString& ATable, const QStringList& AStaged,
                     const QString& ACondition) {
    QStringList values;
    for (const QString& column : AStaged)
        values << "s." + column;
    return "INSERT INTO " + ATable + " (" + AStaged.join(", ") + ") SELECT " + values.join(", ") + " FROM " +
           ADialect.stageTable() + " AS s" + (ACondition.isEmpty() ? QString() : " WHERE " + ACondition);
}

// The lines, applied before their headers, so that a header the batch inserts is not stored yet. Lines of a
// document with local work done (deleted, processed) are left alone. A line not stored yet goes in when its
// document is not stored or is still new and untouched: not analysed since it was stored, and no stored
// line matched. A line missing from a worked-on document may have been deleted by the user, and stays out.
QStringList LinesApply(const SqlDialect& ADialect, const TBatchLayout& ALayout, const QStringList& AStaged) {
    const QString& key = ALayout.HeaderKey;
    const QString kept = "NOT EXISTS (SELECT 1 FROM " + ALayout.HeaderTable + " h WHERE h." + key + " = %1." +
                         key + " AND (COALESCE(h.State, 0) <> 0%2))";
    const QString worked = " OR COALESCE(h.Analysed, 1) <> 0 OR EXISTS (SELECT 1 FROM " + ALayout.LineTable +
                           " u WHERE u." + key + " = h." + key + " AND COALESCE(u.IsProblem, 0) <> 0)";
    QStringList apply;
    const QStringList sets = RefreshSets(ALayout.LineRefresh, AStaged);
    if (!sets.isEmpty())
        apply << ADialect.updateFromSource(ALayout.LineTable, QStringLiteral("t"), sets,
                                           ADialect.stageTable() + " AS s", KeysEqual(ALayout.LineKeys),
                                           kept.arg(QStringLiteral("t"), QString()));
    apply << DropStoredFromStage(ADialect, ALayout.LineTable, ALayout.LineKeys)
          << InsertStaged(ADialect, ALayout.LineTable, AStaged, kept.arg(QStringLiteral("s"), worked));
    return apply;
}

// A header not stored is inserted with every column; a stored new one takes the refresh columns.
QStringList HeadersApply(const SqlDialect& ADialect, const TBatchLayout& ALayout,
                         const QStringList& AStaged) {
    QStringList apply;
    const QStringList sets = RefreshSets(ALayout.HeaderRefresh, AStaged);
    if (!sets.isEmpty())
        apply << ADialect.updateFromSource(ALayout.HeaderTable, QStringLiteral("t"), sets,
                                           ADialect.stageTable() + " AS s", KeysEqual({ALayout.HeaderKey}),
                                           QStringLiteral("COALESCE(t.State, 0) = 0"));
    apply << DropStoredFromStage(ADialect, ALayout.HeaderTable, {ALayout.HeaderKey})
          << InsertStaged(ADialect, ALayout.HeaderTable, AStaged, {});
    return apply;
}

// Every document written is unanalysed until the analysis runs; a refused one carries its reasons. An
// earlier refusal is cleared only by a delivery of the header with its lines that passed; a header or
// lines alone leave it standing. The guard leaves documents with local work done as they are.
QList<TSqlBatchItem> MarkStatements(const SqlDialect& ADialect, const TBatchLayout& ALayout,
                                    const QStringList& AIds, const QSet<QString>& AHeaderKeys,
                                    const TBatchCheck& ACheck) {
    const QString guard = QStringLiteral("(t.State IS NULL OR t.State = 0)");
    TKeyedUpdate judged{
        ALayout.HeaderTable,
        {ALayout.HeaderKey},
        {{QStringLiteral("Analysed"), QStringLiteral("INTEGER")}, {QStringLiteral("DataError"), {}}},
        guard,
        {}};
    TKeyedUpdate kept{ALayout.HeaderTable,
                      {ALayout.HeaderKey},
                      {{QStringLiteral("Analysed"), QStringLiteral("INTEGER")}},
                      guard,
                      {}};
    for (const QString& id : AIds) {
        const QString key = ReceiveIdKey(id);
        const QStringList reasons = ACheck.Refused.value(key);
        if (!reasons.isEmpty())
            judged.Rows << QVariantList{id, 0, reasons.join(u'\n')};
        else if (AHeaderKeys.contains(key) && ACheck.WithLines.contains(key))
            judged.Rows << QVariantList{id, 0, QVariant()};
        else
            kept.Rows << QVariantList{id, 0};
    }
    QList<TSqlBatchItem> statements;
    if (!judged.Rows.isEmpty())
        statements << judged.Statements(ADialect);
    if (!kept.Rows.isEmpty())
        statements << kept.Statements(ADialect);
    return statements;
}

// The stored lines of the documents whose header came without lines (key, PRICE, quantity, DISCOUNT), so
// that their header is held against them; null when there are none to read.
std::unique_ptr<Dataset> StoredLines(soci::session& ASession, const SqlDialect& ADialect,
                                     const TBatchLayout& ALayout, const QStringList& AIds) {
    std::unique_ptr<Dataset> all;
    const int chunk = std::max(1, ADialect.maxBoundParameters() - 1);
    for (qsizetype first = 0; first < AIds.size(); first += chunk) {
        QStringList marks;
        TSqlParams params;
        for (const QString& id : AIds.mid(first, chunk)) {
            marks << ":k" + QString::number(params.size());
            params << id;
        }
        auto rows = DBAccess->OpenDataSet(ASession,
                                          "SELECT " + ALayout.HeaderKey + ", PRICE, " + ALayout.Quantity +
                                              ", DISCOUNT FROM " + ALayout.LineTable + " WHERE " +
                                              ALayout.HeaderKey + " IN (" + marks.join(", ") + ")",
                                          params);
        if (!all) {
            all = std::move(rows);
            continue;
        }
        for (rows->First(); !rows->Eof(); rows->Next()) {
            QVariantList row;
            for (int i = 0; i < rows->FieldCount(); ++i)
                row << rows->Fields(i).Value();
            all->LoadRecord(row);
        }
    }
    return all;
}

// The trimmed keys of a dataset's rows, as the check compares them.
QStringList Keys(Dataset& AData, const QString& AKey) {
    QStringList keys;
    const TControlsDisabledScope quiet(AData);
    for (AData.First(); !AData.Eof(); AData.Next())
        if (const QString id = AData.FieldByName(AKey).AsString().trimmed(); !id.isEmpty())
            keys << id;
    AData.First();
    return keys;
}

// " (单据 a,b,...)" naming the batch's first documents and how many there are.
QString BatchDocuments(const QStringList& AIds) {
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

// The batch as stored: a refused header carries its reasons, so that whoever reports the download can
// tell the stored documents from the refused ones.
void ShowRefused(Dataset& AHeaders, const QString& AKey, const TBatchCheck& ACheck) {
    Field* reasons = AHeaders.FindField(QStringLiteral("DataError"));
    if (!reasons || ACheck.Refused.isEmpty())
        return;
    const TControlsDisabledScope quiet(AHeaders);
    for (AHeaders.First(); !AHeaders.Eof(); AHeaders.Next()) {
        const QStringList refused = ACheck.Refused.value(ReceiveIdKey(AHeaders.FieldByName(AKey).AsString()));
        if (refused.isEmpty())
            continue;
        AHeaders.Edit();
        reasons->SetAsString(refused.join(u'\n'));
        AHeaders.Post();
    }
    AHeaders.First();
}

} // namespace

QStringList ReceiveBatchCommands(const SqlDialect& ADialect, TReceiveKind AKind, const Dataset& AHeaders,
                                 const Dataset& ALines, const TReceiveBatchTables& ATables) {
    TBatchLayout layout = LayoutOf(AKind);
    layout.HeaderTable = ATables.Headers;
    layout.LineTable = ATables.Lines;
    return StagedWriteCommands(
               ADialect, ALines, layout.LineTable, layout.LineKeys, ATables.LineColumns,
               [&](const QStringList& AStaged) { return LinesApply(ADialect, layout, AStaged); }) +
           StagedWriteCommands(
               ADialect, AHeaders, layout.HeaderTable, {layout.HeaderKey}, ATables.HeaderColumns,
               [&](const QStringList& AStaged) { return HeadersApply(ADialect, layout, AStaged); });
}

void SaveReceiveBatch(TReceiveKind AKind, Dataset& AHeaders, Dataset& ALines) {
    const TBatchLayout layout = LayoutOf(AKind);
    const QStringList headerIds = Keys(AHeaders, layout.HeaderKey);
    const QStringList lineIds = Keys(ALines, layout.HeaderKey);
    QSet<QString> headerKeys, lineKeys;
    for (const QString& id : headerIds)
        headerKeys.insert(ReceiveIdKey(id));
    for (const QString& id : lineIds)
        lineKeys.insert(ReceiveIdKey(id));
    QStringList headerOnly;
    for (const QString& id : headerIds)
        if (!lineKeys.contains(ReceiveIdKey(id)) && !headerOnly.contains(id))
            headerOnly << id;
    QStringList ids = headerIds + lineIds;
    ids.removeDuplicates();
    if (ids.isEmpty()) {
        LogFaults(CheckReceiveBatch(AKind, AHeaders, ALines));
        return;
    }

    TPooledConn conn;
    soci::session& session = conn.Session();
    const SqlDialect& dialect = conn.Dialect();
    TBatchCheck check;
    try {
        soci::transaction transaction(session); // rolled back by its destructor unless committed
        const std::unique_ptr<Dataset> stored =
            headerOnly.isEmpty() ? nullptr : StoredLines(session, dialect, layout, headerOnly);
        check = CheckReceiveBatch(AKind, AHeaders, ALines, stored.get());
        QStringList headerColumns;
        QStringList lineColumns;
        DBAccess->GetFieldNameList(session, dialect, layout.HeaderTable, headerColumns);
        DBAccess->GetFieldNameList(session, dialect, layout.LineTable, lineColumns);
        SaveDataSetStaged(session, dialect, ALines, layout.LineTable, layout.LineKeys, lineColumns,
                          [&](const QStringList& AStaged) { return LinesApply(dialect, layout, AStaged); });
        SaveDataSetStaged(session, dialect, AHeaders, layout.HeaderTable, {layout.HeaderKey}, headerColumns,
                          [&](const QStringList& AStaged) { return HeadersApply(dialect, layout, AStaged); });
        DBAccess->ExcSqlBatch(session, dialect, MarkStatements(dialect, layout, ids, headerKeys, check));
        transaction.commit();
    } catch (const EDBError& e) {
        // The documents of the batch, so that a value the check let through can be traced to them.
        throw EDBError(e.Message() + BatchDocuments(ids), e.UniqueViolation());
    } catch (const std::exception& e) {
        throw EDBError(DBFailureTitle(e) + ":" + QString::fromUtf8(e.what()) + BatchDocuments(ids));
    }
    ShowRefused(AHeaders, layout.HeaderKey, check);
    LogFaults(check);
}

} // namespace tessaro
