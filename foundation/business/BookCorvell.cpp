/*
 * Holds the part of the book object that reaches the local database directly, plus neutral bodies
 * for the hooks that an ERP adapter overrides. Data comes in as ids or as a dataset row and leaves
 * as SQL built by `NamedItem`, which turns named placeholders into positional parameters, or as
 * fields of an upload record. `MappingItem` builds the link statement that both `AddBookMapping`
 * and `ReplaceBookMapping` run, so the two store a link the same way. The mapping, conflict and
 * download-count methods use the shared `DBAccess` and `DataTable`, which must be set up before
 * they are called.
 */
#include "business/BookCorvell.h"

#include "database/SqlDialect.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>

namespace tessaro {

// Null until something is assigned, so code that runs during start-up must not dereference it yet.
std::unique_ptr<TBookCorvell> BookBussiness;

TBookCorvell::TBookCorvell() = default;
TBookCorvell::~TBookCorvell() = default;

void TBookCorvell::ProcessPendingMessages() {
    // A worker must never pump the main thread's queue.
    const QCoreApplication* app = QCoreApplication::instance();
    // `instance()` is null when no application object exists, and then nothing is pumped. On a
    // worker thread the call falls through, so loops may call it from either kind of thread.
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}

// The neutral hooks from here on leave their dataset arguments as they were. A caller that passed
// an empty pointer gets it back empty and has to test for null before reading, as `StandBookISBN`
// does.
QString TBookCorvell::DoSearchUpBookData(const TQryUpBookFields&) {
    return {};
}
void TBookCorvell::DoStandBookISBN(std::unique_ptr<Dataset>&, const QString&, const QString&) {}
bool TBookCorvell::DoCheckBookTypeByLoadBook(const QString&, const QString&, const QString&, const QString&) {
    return false;
}
void TBookCorvell::GetBookType(std::unique_ptr<Dataset>&) {}
void TBookCorvell::GetConflictBookInfo(std::unique_ptr<Dataset>&) {}
bool TBookCorvell::CheckBookMuliSource(const QString&) {
    return false;
}
QString TBookCorvell::GetYYType() {
    return {};
}
void TBookCorvell::GetYYTypeData(std::unique_ptr<Dataset>&) {}
void TBookCorvell::GetUplocalBookDataSet(std::unique_ptr<Dataset>&, std::unique_ptr<Dataset>&, const QString&,
                                         int) {}
void TBookCorvell::GetUplocalBookDataSetByB2C(std::unique_ptr<Dataset>&, std::unique_ptr<Dataset>&,
                                              const QString&, int) {}
void TBookCorvell::GetAutoUplocalBookDataSet(std::unique_ptr<Dataset>&, std::unique_ptr<Dataset>&, QString&,
                                             TADOConnection*) {}
bool TBookCorvell::UpBookType() {
    return false;
}
void TBookCorvell::GetSelectBookData(Dataset&, std::unique_ptr<Dataset>&) {}
void TBookCorvell::GetSelectBookDataByB2C(Dataset&, std::unique_ptr<Dataset>&) {}
bool TBookCorvell::AddBookToLocal(const TAddBookParam&, int, QString&) {
    return false;
}
bool TBookCorvell::AddBookToLocal(const TAddBookParam&, int, QString&, QString&) {
    return false;
}
void TBookCorvell::DoGetMatchBookData(std::unique_ptr<Dataset>&, const TMatchBookFields&) {}
void TBookCorvell::GetHasMatchBookData(std::unique_ptr<Dataset>&, const QString&) {}
// Unlike the other boolean hooks here, this one answers true when it is not overridden.
bool TBookCorvell::CheckHasMatchBookData() {
    return true;
}
void TBookCorvell::GetStandISBNBook(std::unique_ptr<Dataset>&, const QString&) {}
void TBookCorvell::GetStandISBNBookByTime(std::unique_ptr<Dataset>&, const QString&) {}
void TBookCorvell::PDAGetBookTypeInfo(std::unique_ptr<Dataset>&) {}
void TBookCorvell::PDAGetERPBookInfo(std::unique_ptr<Dataset>&, const QString&, const QString&,
                                     const QString&, const QString&, const QString&, const QString&) {}
void TBookCorvell::PDAGetAllERPBookInfo(std::unique_ptr<Dataset>&, const QString&, const QString&,
                                        const QString&, const QString&, const QString&, const QString&,
                                        const QString&) {}
void TBookCorvell::PDAGetRejectPlanInfo(std::unique_ptr<Dataset>&, const QString&, const QString&,
                                        const QString&) {}
void TBookCorvell::PDAGetJhRejectBook(std::unique_ptr<Dataset>&, const QString&, const QString&,
                                      const QString&, const QString&) {}

// Not virtual: callers come in here, and an adapter changes the search by overriding
// `DoSearchUpBookData`.
QString TBookCorvell::SearchUpBookData(const TQryUpBookFields& AQryFields) {
    return DoSearchUpBookData(AQryFields);
}

void TBookCorvell::GetMatchBookData(std::unique_ptr<Dataset>& ADataSet, const QString& A1, const QString& A2,
                                    const QString& A3, const QString& A4, const QString& A5, int ANumber1,
                                    int ANumber2, int ANumber3) {
    // Packs the loose arguments into the one structure the hook takes. Texts A1 to A5 land at
    // indexes 0 to 4, one lower than their names, so an override reads A1 as `AFields[0]`.
    TMatchBookFields fields;
    fields[0] = A1;
    fields[1] = A2;
    fields[2] = A3;
    fields[3] = A4;
    fields[4] = A5;
    fields.Number1 = ANumber1;
    fields.Number2 = ANumber2;
    fields.Number3 = ANumber3;
    DoGetMatchBookData(ADataSet, fields);
}

void TBookCorvell::GetUpBookRecordByB2B(Dataset& ADataSet, TUpBookParamRecord& ARecord, bool AForce,
                                        const QString& ASource) {
    // The inherited builder fills the common part first, and the four ERP fields are then set on
    // top of it. Both read the current row of the dataset, so the cursor must not move in between.
    GetUpBookRecord(ADataSet, ARecord, AForce, ASource);
    // `UpBookFields` holds column names by index. The dataset has to carry the columns named at
    // 18, 19, 20 and 29, and changing an index here changes which column is read.
    const TUpBook& f = *UpBookFields;
    ARecord.ErpBookId = ADataSet.FieldByName(f[18]).AsString();
    ARecord.ErpBookCode = ADataSet.FieldByName(f[29]).AsString();
    ARecord.CodeErpCatalog = ADataSet.FieldByName(f[20]).AsString();
    ARecord.ErpCreateTime = ADataSet.FieldByName(f[19]).AsString();
}

void TBookCorvell::GetUpBookRecordByB2c(Dataset& ADataSet, TUpBookParamRecord& ARecord, bool AForce,
                                        const QString& ASource) {
    // Same order as the B2B builder, but the one extra value comes from a column with a fixed
    // name, which the query behind the dataset has to supply under exactly that name.
    GetUpBookRecord(ADataSet, ARecord, AForce, ASource);
    ARecord.CatalogId = ADataSet.FieldByName(QStringLiteral("TempUniqueID")).AsString();
}

// Mappings and conflicts.

TSqlBatchItem TBookCorvell::NamedItem(const QString& ASql, const QVariantHash& AValues) {
    // Placeholders bind by position, and the engines' statements name them in different orders.
    static const QRegularExpression placeholder(QStringLiteral("(?<![:\\w]):([A-Za-z_]\\w*)"));
    // Each placeholder found adds one value, so a name used twice is bound twice. For "a = :id or
    // b = :id" with id 7 the parameters are 7, 7. The lookbehind skips a colon that follows
    // another colon or a word character, so a cast such as "x::text" is not taken for a
    // placeholder.
    TSqlBatchItem item{ASql, {}};
    for (auto it = placeholder.globalMatch(ASql); it.hasNext();) {
        const QString name = it.next().captured(1);
        // A misspelt or forgotten name stops here, before any SQL runs, instead of shifting the
        // later values by one position. Values that the statement does not mention are ignored.
        if (!AValues.contains(name))
            throw std::invalid_argument("no value for :" + name.toStdString());
        item.Params << AValues.value(name);
    }
    return item;
}

// With `ASetISBN` false an existing row keeps its ISBN, while a new row still gets the one passed.
// The flag stands only in the insert columns, so relinking an existing pair leaves its stored flag
// alone.
TSqlBatchItem TBookCorvell::MappingItem(const QString& ALBookID, const QString& ARBookID,
                                        const QString& AISBN, const QString& ACompanyID, const QString& AFlag,
                                        bool ASetISBN) {
    // A row is the pair (ERP book, company), a null company counting as empty.
    return NamedItem(CurrentSqlDialect().upsert(
                         DataTable->GetKX_BOOK_MAPPING(),
                         ASetISBN ? QStringLiteral("EXT_ISBN = :isbn, RBOOK_ID = :rbook")
                                  : QStringLiteral("RBOOK_ID = :rbook"),
                         QStringLiteral("LBOOK_ID, RBOOK_ID, EXT_ISBN, Company_ID, Flag"),
                         QStringLiteral(":lbook, :rbook, :isbn, :company, :flag"),
                         QStringLiteral("LBOOK_ID = :lbook and coalesce(Company_ID, '') = :company")),
                     {{"lbook", ALBookID},
                      {"rbook", ARBookID},
                      {"isbn", AISBN},
                      {"company", ACompanyID},
                      {"flag", AFlag}});
}

// Runs the link and the mark as two separate statements, the link first. Other ERP books linked to
// the same platform book keep their links; `ReplaceBookMapping` is the one that drops them.
bool TBookCorvell::AddBookMapping(const QString& ALBookID, const QString& AISBN, const QString& ARBookID,
                                  const QString& ACompanyID, const QString& AFlag) {
    if (ARBookID.isEmpty())
        return false;
    const TSqlBatchItem item = MappingItem(ALBookID, ARBookID, AISBN, ACompanyID, AFlag, true);
    DBAccess->ExcSql(item.Sql, item.Params);
    // Setting IsProblem to 1 takes the book out of `GetDownBookCount`. The order id limits the
    // update to the downloaded books, so real order lines for the same book are untouched.
    if (AFlag == QStringLiteral("1"))
        DBAccess->ExcSql(
            QStringLiteral("update %1 set IsProblem = 1 where RBOOKID = :rbook and ORDER_ID = :order")
                .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()),
            TSqlParams{ARBookID, kDownloadOrderId});
    return true;
}

// The alias A is part of the contract: the query that receives this condition must name the book
// table A. A column name cannot travel as a literal or a parameter, so `checkName` vets it before
// it is joined into the text.
QString TBookCorvell::OneBookCondition(const QString& ALocalId) const {
    const QString idColumn = (*UpBookFields)[1];
    SqlDialect::checkName(idColumn);
    // The id may have come back from the platform, so it travels as a quoted literal.
    return QStringLiteral("A.") + idColumn + QStringLiteral("=") + CurrentSqlDialect().quoteLiteral(ALocalId);
}

bool TBookCorvell::ReplaceBookMapping(const QString& ALBookID, const QString& AISBN, const QString& ARBookID,
                                      const QString& ACompanyID, const QString& AFlag) {
    if (ARBookID.isEmpty())
        return false;
    QList<TSqlBatchItem> items;
    // The delete goes by platform book, across all companies. The upsert after it is still needed
    // rather than a plain insert: if ERP book 7 was linked to platform book 50 and now goes to 60,
    // the delete clears only rows for 60, and the row of book 7 has to be updated.
    items << TSqlBatchItem{
        QStringLiteral("delete from %1 where RBOOK_ID = :rbook").arg(DataTable->GetKX_BOOK_MAPPING()),
        TSqlParams{ARBookID}};
    items << MappingItem(ALBookID, ARBookID, AISBN, ACompanyID, AFlag, true);
    if (AFlag == QStringLiteral("1"))
        items << TSqlBatchItem{
            QStringLiteral("update %1 set IsProblem = 1 where RBOOKID = :rbook and ORDER_ID = :order")
                .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()),
            TSqlParams{ARBookID, kDownloadOrderId}};
    DBAccess->ExcSqlBatch(items, true);
    return true;
}

void TBookCorvell::GetRBookByLBookId(std::unique_ptr<Dataset>& ADataSet, const QString& ALBookID) {
    // Dropped before the id is checked, so an empty id yields a null dataset and not the rows of
    // an earlier call.
    ADataSet.reset();
    if (ALBookID.isEmpty())
        return;
    ADataSet = DBAccess->OpenDataSet(
        QStringLiteral(
            "select RBookId, ISBN, BookName, Price, PublishComName, PublishDate from %1 where LBookId = :id")
            .arg(DataTable->GetT_ConflictBook()),
        TSqlParams{ALBookID});
}

void TBookCorvell::DeleteRecord(const QString& ALBookID) {
    DBAccess->ExcSql(QStringLiteral("delete from %1 where LBookId = :id").arg(DataTable->GetT_ConflictBook()),
                     TSqlParams{ALBookID});
}

// Counts ERP books, not rows: a book with three similar platform books has three conflict rows but
// counts once.
int TBookCorvell::GetConflictBookCount() {
    const auto set = DBAccess->OpenDataSet(
        QStringLiteral("select count(distinct LBookId) from %1").arg(DataTable->GetT_ConflictBook()),
        TSqlParams{});
    set->First();
    return set->IsEmpty() ? 0 : set->Fields(0).AsInteger();
}

// Only lines of the pseudo order count, and those marked 1 by the two mapping methods are left
// out.
int TBookCorvell::GetDownBookCount() {
    const auto set = DBAccess->OpenDataSet(
        QStringLiteral("select count(*) from %1 where order_id = :order and IsProblem <> 1")
            .arg(DataTable->GetKX_RECEIVE_ORDER_ITEM()),
        TSqlParams{kDownloadOrderId});
    set->First();
    return set->IsEmpty() ? 0 : set->Fields(0).AsInteger();
}

} // namespace tessaro
