/*
 * Publishes stock levels to the platform and notes in KX_BookStock what was sent. GetStockData
 * takes the changed book ids from one hook and reads their rows in batches through another.
 * UpStockData then sends rows either through the DoUpStockData hook, for which UpData builds and
 * posts an XML document, or as two comma lists to the B2C shop. DealRetInfo is for rows that have
 * been sent and writes their marks in one transaction. Column names come from UpStockFields by
 * position, so the selection, the totals, the upload and the marks depend on the same numbering.
 */
#include "business/StockBussinessUtils.h"

#include "CommonXMLInfo.h"
#include "QVXMLBaseUtils.h"
#include "TickedRows.h"
#include "database/SqlDialect.h"
#include "database/StagedWrite.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/BusinessParamUtils.h"
#include "platform/fmXMLFrame.h"
#include "platform/uClientComUtils.h"
#include "platform/uReplyCheckUtils.h"
#include "platform/uURLUtils.h"

#include <QUrl>
#include <soci/soci.h>

namespace tessaro {

// Null until it is assigned, so nothing may go through it before start-up has put an object here.
std::unique_ptr<TStockCorvell> StockBussiness;

namespace {

// The "DBRegion" row: nothing when there is none, so that a missing row and an empty value stay apart.
std::optional<QString> ReadDBRegion() {
    const auto set = DBAccess->OpenDataSet(
        QStringLiteral("select SetValue from %1 where SetName = :name").arg(DataTable->GetKX_OtherSet()),
        TSqlParams{QStringLiteral("DBRegion")});
    if (set->IsEmpty())
        return std::nullopt;
    set->First();
    return set->Fields(0).AsString();
}

// The keys of KX_BookStock and the one column that a mark already there takes anew.
constexpr char16_t kMarkKeys[] = u"BookID;StationID";
constexpr char16_t kMarkTimeColumn[] = u"LastUpdateDateTime";

} // namespace

TStockCorvell::TStockCorvell() = default;
TStockCorvell::~TStockCorvell() = default;

// The hooks in this class do nothing and return empty values. With them in place GetStockData
// finds no ids and leaves its datasets alone, and the non-B2C branch of UpStockData reports
// failure because its reply is empty.
QString TStockCorvell::DoSearchStockData(const TQryUpStockFields&) {
    return {};
}

QString TStockCorvell::DoUpStockData(Dataset&, const QString&) {
    return {};
}

QString TStockCorvell::DoGetStockBookID(const QString&, const QString&) {
    return {};
}

void TStockCorvell::DoGetStockData(std::unique_ptr<Dataset>&, std::unique_ptr<Dataset>&,
                                   std::unique_ptr<Dataset>&, const QString&, bool) {}

void TStockCorvell::GetStcokDataInOrder(std::unique_ptr<Dataset>&, const QString&) {}

// The result begins with " and ", so it can only be appended to a condition that already exists;
// GetDBRegionWhere supplies one where there is none. A value of "S1, S2,," yields the two stores
// S1 and S2, since blanks are trimmed and empty items dropped.
QString TStockCorvell::GetDBRegion() const {
    const std::optional<QString> value = ReadDBRegion();
    if (!value)
        return {};
    QStringList stores;
    for (const QString& item : value->split(u','))
        if (!item.trimmed().isEmpty())
            stores << item.trimmed();
    // A row that names no store must select nothing. Returning an empty filter here would select
    // every store instead, and an empty "in()" is not valid SQL.
    if (stores.isEmpty())
        return QStringLiteral(" and 1=0 ");
    const QString column = (*UpStockFields)[9];
    // The column name goes into the SQL as plain text and cannot be bound as a parameter, so it is
    // checked before it is joined in.
    SqlDialect::checkName(column);
    return QStringLiteral(" and ") + column + QStringLiteral(" in(") + QuotedIdList(stores) + u')';
}

QString TStockCorvell::GetDBRegionWhere() const {
    const QString filter = GetDBRegion();
    if (filter.trimmed().isEmpty())
        return {};
    // "1=1" gives the leading " and " of the filter something to attach to.
    return QStringLiteral(" Where 1=1 ") + filter;
}

QString TStockCorvell::GetStockBookID(const QString& ACurrTime, const QString& AHWTime) {
    return DoGetStockBookID(ACurrTime, AHWTime);
}

// A B2C run prefers its own setting and falls back to the general one when that is empty; other
// runs read the general one at once. The value is handed on to DoGetStockBookID as it is.
QString TStockCorvell::GetAllBookIDStr(QString& ACurrTime, bool AIsB2C) {
    QString hw;
    if (AIsB2C)
        hw = GetParamValue(QStringLiteral("B2C_SEND_BOOK_INVENTORY_HW"));
    if (hw.isEmpty())
        hw = GetParamValue(QStringLiteral("SEND_BOOK_INVENTORY_HW"));
    // Taken before the books are selected, so the time the caller receives is not later than the
    // selection itself.
    ACurrTime = GetTodayDateTime();
    return GetStockBookID(ACurrTime, hw);
}

void TStockCorvell::GetStockData(std::unique_ptr<Dataset>& ATotal, std::unique_ptr<Dataset>& ABatch,
                                 std::unique_ptr<Dataset>& ARows, QString& ACurrTime, const QString&,
                                 bool AIsB2C) {
    // Empty items are skipped, so an empty id string gives no batch and no hook call.
    const QStringList ids = GetAllBookIDStr(ACurrTime, AIsB2C).split(u',', Qt::SkipEmptyParts);
    QStringList batch;
    for (const QString& id : ids) {
        batch << id;
        // The batch is sent as soon as it is full: 2500 ids make calls with 1000, 1000 and 500.
        // The hook adds to the same datasets on each call.
        if (batch.size() >= kBookIDBatch) {
            DoGetStockData(ATotal, ABatch, ARows, batch.join(u','), AIsB2C);
            batch.clear();
        }
    }
    // Sends the remainder. With exactly 2000 ids the batch is empty here, and a call without ids
    // is avoided.
    if (!batch.isEmpty())
        DoGetStockData(ATotal, ABatch, ARows, batch.join(u','), AIsB2C);
}

QString TStockCorvell::SearchStockData(const TQryUpStockFields& AQryFields) {
    return DoSearchStockData(AQryFields);
}

// The two branches judge success differently: the B2C reply is parsed as a common response, the
// other goes through CheckUpSuccess. In both an empty reply means that nothing was confirmed and
// gives false.
bool TStockCorvell::UpStockData(Dataset& ADataSet, const QString& ACallType, bool AIsB2C) {
    if (AIsB2C) {
        const QString reply = B2CDoUpStockData(ADataSet, ACallType);
        if (reply.isEmpty())
            return false;
        try {
            const TCommResponseInfo info(reply, ErrorClass<TCommResponseInfoErr>);
            return info.CheckSuccessful();
        } catch (const std::exception&) {
            // A reply that cannot be parsed counts as not accepted.
            return false;
        }
    }
    const QString reply = DoUpStockData(ADataSet, ACallType);
    return !reply.isEmpty() && CheckUpSuccess(reply, false);
}

// Returns the raw reply for the caller to judge, or an empty string when there are no rows, the
// post failed or an exception came before the reply was stored. Standard exceptions are logged
// here and not passed on.
QString TStockCorvell::UpData(TUpArguRecord& AUpArgu) {
    QString result;
    if (!AUpArgu.MainData || AUpArgu.MainData->IsEmpty())
        return result;
    const QString prefix = AUpArgu.LogName.isEmpty() ? QStringLiteral("UpStock") : AUpArgu.LogName;
    try {
        // Each list holds one entry per XML level: "inventory" has no fields of its own, and
        // "book" takes qmlBookId and amount from the columns in MainFields.
        const QString xml = CreateXMLByDataEx(
            Connection, QStringLiteral("message"), 2, {QStringLiteral("inventory"), QStringLiteral("book")},
            {QString(), QStringLiteral("qmlBookId;amount")}, {QString(), AUpArgu.MainFields},
            *AUpArgu.MainData, LogKey(prefix), QStringLiteral("Upstock"), QStringLiteral("上传库存"));
        const QString url = www + QStringLiteral("/stock.html") + wwwLogInUserOrPassCompress +
                            QStringLiteral("&callType=") + UrlEncoded(AUpArgu.CallTypeValue);
        QString reply;
        // Stays false when no post handler is attached, so that case ends like a failed post.
        bool ok = false;
        if (OnPostStrRemoteEvent)
            OnPostStrRemoteEvent(url, xml, reply, ok, true);
        if (!ok)
            return result;
        // Stored before the logging, so that an exception while writing the log does not lose a
        // reply the platform has already given.
        result = reply;
        CreateLogInfo(Connection, LogKey(prefix + QStringLiteral("Return")), QStringLiteral("UpStockData"),
                      QStringLiteral("上传库存返回"), reply);
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, LogKey(prefix + QStringLiteral("Data")), QStringLiteral("UpStockData"),
                           QStringLiteral("上传stock"), FailureText(e), true);
    }
    return result;
}

// Both lists are filled in the same pass because ids and amounts belong together by position. An
// empty value still takes its place: rows (12, 3) and (15, empty) give "12,15" and "3,".
QString TStockCorvell::B2CDoUpStockData(Dataset& ADataSet, const QString&) {
    TUpStockInfo info;
    QStringList goods, amounts;
    const QString idColumn = (*UpStockFields)[6];
    const QString amountColumn = (*UpStockFields)[8];
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
        goods << ADataSet.FieldByName(idColumn).AsString().trimmed();
        amounts << ADataSet.FieldByName(amountColumn).AsString().trimmed();
    }
    info.GoodsIds = goods.join(u',');
    info.Amounts = amounts.join(u',');
    return B2CUpData(info);
}

// Like UpData, gives back the raw reply and returns an empty string when there is no handler or
// the post fails.
QString TStockCorvell::B2CUpData(TUpStockInfo& AInfo) {
    QString result;
    try {
        QStringList names{QStringLiteral("goodsIds"), QStringLiteral("amounts")};
        QStringList values{AInfo.GoodsIds, AInfo.Amounts};
        QString reply;
        bool ok = false;
        if (OnPostStrRemoteByLoargeEventEx)
            OnPostStrRemoteByLoargeEventEx(QStringLiteral("b2c.combook.inventory.upload"), names, values,
                                           reply, ok, true, {});
        if (!ok)
            return result;
        result = reply;
        CreateLogInfo(nullptr, LogKey(QStringLiteral("B2CUpStockReturn")), QStringLiteral("B2CUpData(stock)"),
                      QStringLiteral("b2c上传库存返回"), reply);
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("B2CUpStockData")), QStringLiteral("B2CUpStock"),
                           QStringLiteral("b2c上传库存"), FailureText(e), true);
    }
    return result;
}

// Compares each row with the one before it, so ARows must be ordered by book id. Rows A 2, A 3, B
// 1 give the totals A 5 and B 1; in the order A, B, A the book A would get two totals. Totals
// already in ATotal are kept, and a new call does not add to them.
void TStockCorvell::CalTotalStock(std::unique_ptr<Dataset>& ATotal, Dataset& ARows) {
    if (ARows.IsEmpty())
        return;
    const TUpStock& f = *UpStockFields;
    // These are the minimum columns; a dataset opened by the caller may have more, and the loop
    // below fills those that ARows also has.
    if (!ATotal)
        ATotal = std::make_unique<Dataset>(std::vector<FieldDef>{{f[5], FieldType::String},
                                                                 {f[12], FieldType::String},
                                                                 {f[6], FieldType::String},
                                                                 {f[8], FieldType::Float}});
    Field& amountOut = ATotal->FieldByName(f[8]);
    const Field& book = ARows.FieldByName(f[5]);
    const Field& amount = ARows.FieldByName(f[8]);
    // A book's first row gives every other column of its total (store, platform id, title, ...).
    std::vector<std::pair<Field*, const Field*>> carried;
    for (int i = 0; i < ATotal->FieldCount(); ++i) {
        Field& out = ATotal->Fields(i);
        if (&out == &amountOut)
            continue;
        if (const Field* in = ARows.FindField(out.FieldName()))
            carried.emplace_back(&out, in);
    }
    QString previous;
    bool first = true;
    for (ARows.First(); !ARows.Eof(); ARows.Next()) {
        const QString id = book.AsString();
        // The flag is needed because previous starts empty: a first row with an empty id would
        // otherwise count as a continuation and edit a total that was never appended. Ids that
        // differ only in case belong to one book.
        if (first || id.compare(previous, Qt::CaseInsensitive) != 0) {
            ATotal->Append();
            for (const auto& [out, in] : carried)
                out->SetValue(in->Value());
            amountOut.SetAsFloat(amount.AsFloat());
            ATotal->Post();
        } else {
            // The running total is the last row because each run appends its own, so ATotal must
            // stay in the order of appending.
            ATotal->Last();
            ATotal->Edit();
            amountOut.SetAsFloat(amountOut.AsFloat() + amount.AsFloat());
            ATotal->Post();
        }
        previous = id;
        first = false;
    }
}

// Values are appended by position, so their order must follow the field list above them. The
// cursor of ARows moves and ends on the first row.
std::unique_ptr<Dataset> TStockCorvell::MarkRows(Dataset& ARows) const {
    auto marks = std::make_unique<Dataset>(
        std::vector<FieldDef>{{QStringLiteral("BookID"), FieldType::String},
                              {QStringLiteral("StationID"), FieldType::String},
                              {QStringLiteral("Amount"), FieldType::String},
                              {QString::fromUtf16(kMarkTimeColumn), FieldType::DateTime}});
    const TUpStock& f = *UpStockFields;
    const Field& book = ARows.FieldByName(f[5]);
    const Field& store = ARows.FieldByName(f[12]);
    const Field& amount = ARows.FieldByName(f[8]);
    const Field& changed = ARows.FieldByName(f[11]);
    // The change time is the one read with the amount that was sent: a change made since then must stay
    // newer than the mark.
    for (ARows.First(); !ARows.Eof(); ARows.Next())
        marks->AppendRecord({book.AsString(), store.AsString(), amount.AsString(),
                             changed.IsNull() ? QVariant() : QVariant::fromValue(changed.AsDateTime())});
    ARows.First();
    return marks;
}

// The order of the three statements matters. With pairs 1 and 2 staged and 1 already in the table,
// the update gives 1 its new time, the delete takes 1 off the stage and the insert adds 2.
// Deleting first would leave the update nothing to match, and the old time would stay.
QStringList TStockCorvell::MarkApply(const SqlDialect& ADialect, const QString& ATable,
                                     const QStringList& AStaged) {
    const QStringList keys = QString::fromUtf16(kMarkKeys).split(u';');
    QStringList match, values;
    for (const QString& key : keys)
        match << "t." + key + " = " + ADialect.stageTable() + "." + key;
    for (const QString& column : AStaged)
        values << "s." + column;
    // Marked pairs leave the stage before the insert, so that it reads no table it writes: a plan made
    // while the table was empty would scan it again for every row it adds.
    return {ADialect.updateFromStage(ATable, {QString::fromUtf16(kMarkTimeColumn)}, keys),
            ADialect.deleteStatement(ADialect.stageTable(), "EXISTS (SELECT 1 FROM " + ATable +
                                                                " AS t WHERE " + match.join(" AND ") + ")"),
            "INSERT INTO " + ATable + " (" + AStaged.join(", ") + ") SELECT " + values.join(", ") + " FROM " +
                ADialect.stageTable() + " AS s"};
}

// Returns the statements as text and needs no connection. It uses the same keys and the same
// MarkApply as DealRetInfo, so both follow one rule for existing pairs.
QStringList TStockCorvell::MarkCommands(const SqlDialect& ADialect, const Dataset& AMarks,
                                        const QString& ATable, const QStringList& AColumns) {
    return StagedWriteCommands(
        ADialect, AMarks, ATable, QString::fromUtf16(kMarkKeys).split(u';'), AColumns,
        [&](const QStringList& AStaged) { return MarkApply(ADialect, ATable, AStaged); });
}

// Exceptions are not caught here: the transaction rolls back, no mark of this pass remains, and
// the caller receives the error.
void TStockCorvell::DealRetInfo(Dataset& ARows) {
    if (ARows.IsEmpty())
        return;
    // One staged write for the whole pass; an existing pair keeps the amount it was first sent with.
    const std::unique_ptr<Dataset> marks = MarkRows(ARows);
    const QString table = DataTable->GetKX_BookStock();
    // Declared before the transaction and therefore destroyed after it, so a rollback still has
    // its session.
    TPooledConn conn;
    soci::session& session = conn.Session();
    const SqlDialect& dialect = conn.Dialect();
    soci::transaction transaction(session); // rolled back by its destructor unless committed
    QStringList columns;
    DBAccess->GetFieldNameList(session, dialect, table, columns);
    SaveDataSetStaged(session, dialect, *marks, table, QString::fromUtf16(kMarkKeys).split(u';'), columns,
                      [&](const QStringList& AStaged) { return MarkApply(dialect, table, AStaged); });
    transaction.commit();
}

} // namespace tessaro
