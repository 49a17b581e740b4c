/*
 * Reads and writes the returns received from clients and the purchase returns packed on handhelds.
 * Searches build a TSqlFilter from the condition, open one page of documents and then load or
 * count the dependent rows for the ids on that page. Status codes are worked out on the loaded
 * dataset, and both SetStatus and GetReceiveRejectStatus leave the handheld count statuses 20 and
 * 21 standing against weaker codes. Platform calls go through the OnGetStrRemoteEventEx and
 * OnPostStrRemoteByLoargeEventEx handlers, whose reply decides the result. Review edits are
 * collected from the datasets and sent to the database as a single batch.
 */
#include "received/THAccessUtils.h"

#include "MessageRows.h"
#include "ReceiveTableXMLInfo.h"
#include "base/ReceiveTableCodes.h"
#include "business/TClientCorvell.h"
#include "business/THBussinessUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "matching/uTableFuncUtils.h"
#include "platform/BusinessParamUtils.h"
#include "received/ReceiveBatchStore.h"
#include "received/ReceiveListUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <QHash>
#include <QSet>

namespace tessaro {
namespace {

QString RejectTable() {
    return DataTable->GetKX_RECEIVE_REJECT();
}
QString ItemTable() {
    return DataTable->GetKX_RECEIVE_REJECT_ITEM();
}

// The return line layout: every line column but the line's own reject_deadline, which the plan's value
// replaces, then the plan's deadline and the in-memory columns.
QString LineLayoutSelect() {
    // The inner scope gives the connection up before the select list is put together, so it is
    // held for the field lookup alone.
    QStringList columns;
    {
        TPooledConn conn;
        DBAccess->GetFieldNameList(conn.Session(), conn.Dialect(), ItemTable(), columns);
    }
    QStringList select;
    // The comparison ignores case because the name comes from the database as it was declared
    // there. With columns REJECT_ID, Reject_Deadline and BOOK_ID, the two ids are kept and the
    // deadline is dropped; otherwise the result would hold two columns of that name.
    for (const QString& column : columns)
        if (column.compare(QLatin1String("reject_deadline"), Qt::CaseInsensitive) != 0)
            select << QStringLiteral("i.") + TSqlColumn(column).Name();
    select << QStringLiteral("p.reject_deadline") << QStringLiteral("t.TempNum") << QStringLiteral("t.Code");
    return select.join(QStringLiteral(", "));
}
QString LineLayoutFrom() {
    // Left joins keep a line that has no plan or no KX_Temp row, with null in the joined columns.
    // A line comes back once as long as the plan holds one row per lbook_id and KX_Temp one per
    // TempUniqueID.
    return ItemTable() + QStringLiteral(" i LEFT JOIN ") + DataTable->GetT_PX_Reject_Plan() +
           QStringLiteral(" p ON p.lbook_id = i.BOOK_ID LEFT JOIN ") + DataTable->GetKX_Temp() +
           QStringLiteral(" t ON t.TempUniqueID = i.REJECT_ID");
}

// Shared by SetStatus and GetReceiveRejectStatus, so both protect the same statuses. The text is
// trimmed first, so " 20 " counts as 20.
bool IsCountStatus(const QString& AStatus) {
    const QString status = AStatus.trimmed();
    return status == QLatin1String("20") || status == QLatin1String("21");
}

// The ERP client ids of one client source, trimmed; none when the ERP cannot say.
QSet<QString> ClientsOfSource(const QString& ASource) {
    // An empty set does not switch the source filter off: GetRejectData then removes every return
    // from the page.
    QSet<QString> ids;
    if (!ClientBussiness)
        return ids;
    std::unique_ptr<Dataset> clients;
    ClientBussiness->GetClientInfoBySrc(clients, ASource);
    if (!clients || clients->FieldCount() == 0)
        return ids;
    // When the result has no c_id column, its first column is taken as the id.
    const Field* field = clients->FindField(QStringLiteral("c_id"));
    for (clients->First(); !clients->Eof(); clients->Next())
        ids.insert((field ? *field : clients->Fields(0)).AsString().trimmed());
    return ids;
}

// The ids of a comma list, each trimmed and without enclosing quotes.
QStringList IdList(const QString& AText) {
    QStringList ids;
    // The text is split at commas before quotes are looked at, so a comma inside quotes separates
    // ids as well. A part holding just blanks passes SkipEmptyParts and is dropped after trimming.
    for (QString id : AText.split(u',', Qt::SkipEmptyParts)) {
        id = id.trimmed();
        // Both ends must carry the same quote, and the size test keeps a lone quote from being
        // taken as a pair. Doubled quotes inside become single ones: 'a''b' is cut to a''b and
        // then gives a'b.
        if (id.size() >= 2 && (id.front() == u'\'' || id.front() == u'"') && id.back() == id.front())
            id = id.mid(1, id.size() - 2).replace(QString(2, id.front()), QString(id.front()));
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

} // namespace

// Works in three steps: one page of returns from the database, the client source filter on that
// page in memory, then the lines of the returns that are left. SetStatus runs last because it
// needs the finished page.
void TTHAccess::GetRejectData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                              TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5,
                              const TTableSearchCondition& ACondition) {
    TTHAccessBase::GetRejectData(ADataSet1, ADataSet2, ADataSet3, ADataSet4, ADataSet5, ACondition);
    ClearOutputs({&ADataSet1, &ADataSet2, &ADataSet3, &ADataSet4, &ADataSet5});

    // Used for DetailState of the lines further down; the returns themselves are matched on
    // r.State through DocumentSearchTerms.
    const int state = SearchStateCode(ACondition.State);
    TSqlFilter filter =
        DocumentSearchTerms(ACondition, "r.CLIENT_Name", "r.CREATE_TIME", "r.clientErpRejectId", "r.State") &&
        ContainsTerm("r.Reject_No", ACondition.PlatformNo) &&
        EqualTextTerm("r.is_export", ACondition.ExportState);
    // A blank total status means no restriction, so the term is added just for a given value.
    if (!ACondition.TotalStatus.trimmed().isEmpty())
        filter = filter && TSqlFilter::Equal("r.total_status", SearchInteger(ACondition.TotalStatus));
    filter = filter && PurviewTerm("r.NetClient_ID");
    const int pageNo = SearchInteger(ACondition.PageNo);
    const int pageSize = SearchInteger(ACondition.PageSize);
    // KX_Temp is joined on the client id here, whereas LineLayoutFrom joins it on the return id,
    // so Code and the other temp columns of a return belong to its client.
    const QString from = RejectTable() + QStringLiteral(" r LEFT JOIN ") + DataTable->GetT_COMPANY() +
                         QStringLiteral(" c ON r.NetClient_ID = c.COMPANY_ID LEFT JOIN ") +
                         DataTable->GetKX_Temp() + QStringLiteral(" t ON r.NetClient_ID = t.TempUniqueID");
    // The return id breaks ties of one second, so that every return is on exactly one page.
    TDataSetPtr page = OpenPage(QStringLiteral("r.*, c.QQ, t.IsTemp, t.Status, t.Code"), from, filter,
                                QStringLiteral("r.CREATE_TIME DESC, r.REJECT_ID DESC"), pageNo, pageSize);
    // The empty copies must be taken while page still owns the dataset, since it is moved into
    // ADataSet4 below.
    ADataSet1 = page->CloneLayout();
    ADataSet3 = page->CloneLayout();
    if (!ACondition.ClientSource.trimmed().isEmpty()) {
        // The source is known to the ERP and not to the query, so rows are removed after paging.
        // If 50 returns are fetched and 8 belong to the source, the page shows 8, and a short page
        // does not mean that it is the last one.
        const QSet<QString> clients = ClientsOfSource(ACondition.ClientSource);
        page->DeleteWhere([&clients](const Dataset& row) {
            return !clients.contains(row.FieldByName(QStringLiteral("client_id")).AsString().trimmed());
        });
    }
    // Collected after the source filter, so no lines are loaded for returns that were just
    // removed.
    const QStringList ids = FieldValues(*page, QStringLiteral("REJECT_ID"));
    page->Sort(QStringLiteral("REJECT_ID"));
    ADataSet4 = std::move(page);

    const QString select = LineLayoutSelect();
    // NoRow yields the columns without data. The select list is the same as for ADataSet5, which
    // keeps both line layouts identical.
    GetDataEx(ADataSet2, LineLayoutFrom(), select, TSqlFilter::NoRow());
    // A null Book_State is judged as 0. Compared directly, null would make the condition unknown
    // in SQL and the line would silently drop out.
    const TSqlFilter lines = TSqlFilter::NotEqual(TSqlColumn::NullAs("i.Book_State", 0),
                                                  static_cast<int>(TRejectBookState::Excluded)) &&
                             TSqlFilter::Equal("i.DetailState", state) && TSqlFilter::In("i.REJECT_ID", ids);
    GetDataEx(ADataSet5, LineLayoutFrom(), select, lines);
    ADataSet5->Sort(QStringLiteral("REJECT_ID"));
    SetStatus(*ADataSet4);
}

void TTHAccess::GetLoadRejectData(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                                  TDataSetPtr& ADataSet4, TADOConnection* AConn) {
    TTHAccessBase::GetLoadRejectData(ADataSet1, ADataSet2, ADataSet3, ADataSet4, AConn);
    OpenLoadStructures(*this, RejectTable(), ItemTable(), ADataSet1, ADataSet2, ADataSet3, ADataSet4);
}

// The two single names are the return's key and its client column; the list joined by semicolons
// is the index of the new lines. AConn goes to the base call and is not handed to
// OpenLoadStructuresEx.
void TTHAccess::GetLoadRejectDataEx(TDataSetPtr& ADataSet1, TDataSetPtr& ADataSet2, TDataSetPtr& ADataSet3,
                                    TDataSetPtr& ADataSet4, TDataSetPtr& ADataSet5, TDataSetPtr& ADataSet6,
                                    TDataSetPtr& ADataSet7, TADOConnection* AConn) {
    TTHAccessBase::GetLoadRejectDataEx(ADataSet1, ADataSet2, ADataSet3, ADataSet4, ADataSet5, ADataSet6,
                                       ADataSet7, AConn);
    OpenLoadStructuresEx(*this, RejectTable(), ItemTable(), "REJECT_ID", "NetClient_ID",
                         "REJECT_ID;ITEM_ID;BOOK_ID", ADataSet1, ADataSet2, ADataSet3, ADataSet4, ADataSet5,
                         ADataSet6, ADataSet7);
}

void TTHAccess::SaveLoadRejectData(Dataset& ARejects, Dataset& ALines) const {
    SaveReceiveBatch(TReceiveKind::Reject, ARejects, ALines);
}

// The dataset must have the columns total_status, State, src_status and Code, as the list page of
// GetRejectData does. Every row is visited and the cursor ends on the first one.
void TTHAccess::SetStatus(Dataset& ADataSet) const {
    {
        const TControlsDisabledScope quiet(ADataSet);
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
            ADataSet.Edit();
            Field& status = ADataSet.FieldByName(QStringLiteral("total_status"));
            // A State without a derived status leaves total_status as it is. State 0 turns a
            // status of 5 into 1 but keeps 20, while State 1 turns 20 into 11, because the count
            // status is protected for new returns alone.
            const int state = ADataSet.FieldByName(QStringLiteral("State")).AsInteger();
            // A return waiting for or done with its handheld count keeps that status while it is new.
            if (const std::optional<int> derived = DisplayStatus(state);
                derived && !(state == 0 && IsCountStatus(status.AsString())))
                status.SetAsInteger(*derived);
            if (ADataSet.FieldByName(QStringLiteral("src_status")).AsString() == QLatin1String("1"))
                ADataSet.FieldByName(QStringLiteral("Code")).SetAsString(QStringLiteral("修改单号"));
            ADataSet.Post();
        }
    }
    // Placed after the scope, so the controls are enabled again when the cursor moves to the first
    // row.
    ADataSet.First();
}

void TTHAccess::GetReceiveRejectStatus(const QString& AReply, Dataset& ADataSet) const {
    if (AReply.isEmpty())
        return;
    const TReceiveRejectStatus reply(AReply, ErrorClass<TXMLErrorMessage>);
    // The callback receives the platform's code and the row's current status and answers whether
    // the code may be written.
    ApplyPlatformStatus(ADataSet, QStringLiteral("reject_id"), QStringLiteral("total_status"), reply.IdList,
                        reply.StatusList, [](const QString& ACode, const QString& ACurrent) {
                            if (ACode == QLatin1String("2") || ACode == QLatin1String("11"))
                                return true;
                            // Keeps a refresh in line with SetStatus: code 1 is refused over a
                            // current 20 and accepted over 5, so progress of the handheld count is
                            // not undone by a weaker code.
                            if (ACode == QLatin1String("0") || ACode == QLatin1String("1"))
                                return !IsCountStatus(ACurrent);
                            return false;
                        });
}

// Marks the rows in the dataset while gathering their ids, then updates the table for all of them
// together. The cursor is left behind the last row, so a caller that needs a current row must
// position it again.
bool TTHAccess::SetIsExport(Dataset& ADataSet) const {
    QStringList ids;
    {
        const TControlsDisabledScope quiet(ADataSet);
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
            if (!ADataSet.FieldByName(QStringLiteral("IsSelect")).AsBoolean())
                continue;
            ADataSet.Edit();
            // Stored as the text 1, which is also how GetRejectData compares the column with
            // ExportState.
            ADataSet.FieldByName(QStringLiteral("is_export")).SetAsString(QStringLiteral("1"));
            ADataSet.Post();
            ids << ADataSet.FieldByName(QStringLiteral("REJECT_ID")).AsString();
        }
    }
    if (ids.isEmpty())
        return false;
    // The server's date is read once, so all returns marked in this call share one updatedatetime.
    UpdateData(RejectTable(),
               TSqlAssignments()
                   .Set("is_export", QStringLiteral("1"))
                   .Set("updatedatetime", QVDateTimeToStr(GetServerDate(), false)),
               TSqlFilter::In("REJECT_ID", ids));
    return true;
}

bool TTHAccess::DeleteReceiveReject(const QString& ARejectIds) const {
    if (ARejectIds.isEmpty())
        return false;
    QString reply;
    // Stays false when no handler is assigned, so the call then reports failure just as it does
    // for a missing reply.
    bool ok = false;
    if (OnGetStrRemoteEventEx)
        OnGetStrRemoteEventEx(QStringLiteral("reject.receive.delete"),
                              TRouterParams{{"rejectIds", ARejectIds}}, reply, ok);
    if (!ok || reply.isEmpty())
        return false;
    TDeleteReceiveRejectInfo result(reply, ErrorClass<TXMLErrorMessage>);
    return result.CheckSuccess();
}

void TTHAccess::GetReceiveRejectDataDetail(Dataset& ALines, const QString& ARejectIds) const {
    // Runs before the id check, so a blank id also leaves an empty dataset and no lines of an
    // earlier return remain.
    DeleteADODataSet(ALines);
    if (ARejectIds.isEmpty())
        return;
    CreateLogInfo(nullptr, LogKey(QStringLiteral("receiveRejectDetailInfo")),
                  QStringLiteral("GetReceiveRejectDataDetail"), QStringLiteral("下载退货单明细"),
                  QStringLiteral("rejectIds=") + ARejectIds);
    // No request is sent, so there is no reply to read into the lines.
}

void TTHAccess::GetReceiveRejectDataDetail(Dataset& ARejects, Dataset& ALines,
                                           const QString& ARejectIds) const {
    DeleteADODataSet(ARejects);
    // Delegates to the overload above, which empties the lines and writes the log entry once for
    // both.
    GetReceiveRejectDataDetail(ALines, ARejectIds);
}

// For a blank id ADataSet keeps what it held before, so the caller must not take its rows for the
// result of this call.
void TTHAccess::GetCheckData(TDataSetPtr& ADataSet, const QString& ARejectID) const {
    if (ARejectID.trimmed().isEmpty())
        return;
    GetRecordData(ADataSet, DataTable->GetT_PDA_Reject_Book_Check(),
                  TSqlFilter::Equal("reject_id", ARejectID));
}

// Builds the document, logs it, posts it, logs the reply and lets CommResponseAccepted judge the
// outcome.
bool TTHAccess::UpRejectReturnTable(Dataset& AHeader, Dataset& ALines, const TReturnMoneyInfo& AMoney) const {
    TUpRejectReturnTable request;
    const QString document = request.GetXMLInfo(AHeader, ALines, AMoney);
    if (document.isEmpty())
        return false;
    const QString title = QStringLiteral("上传/创建回告单");
    // Logged before the post, so the document is on record even if the call raises or brings no
    // reply.
    CreateLogInfoNoSql(QStringLiteral("UpRejectReturnTable"), QStringLiteral("UpRejectReturn"), title,
                       document);
    // Two matching lists with one entry each: the document travels as the value of the field named
    // message.
    QStringList names{QStringLiteral("message")};
    QStringList values{document};
    QString reply;
    bool ok = false;
    if (OnPostStrRemoteByLoargeEventEx)
        OnPostStrRemoteByLoargeEventEx(QStringLiteral("reject.ack.upload"), names, values, reply, ok, true,
                                       {});
    // Written whatever the outcome; without a handler the logged reply is empty and ok is still
    // false.
    CreateLogInfoNoSql(QStringLiteral("UpRejectReturnTableRet"), QStringLiteral("UpRejectReturn"), title,
                       reply);
    return CommResponseAccepted(ok, reply);
}

// AField is used as a column name of the return table and AValue as its text. Unlike SetIsExport,
// this leaves updatedatetime alone.
void TTHAccess::SaveRejectText(const QString& ARejectID, const QString& AField, const QString& AValue) const {
    UpdateData(RejectTable(), TSqlAssignments().Set(AField, AValue),
               TSqlFilter::Equal("reject_id", ARejectID));
}

void TTHAccess::CancelUpData(Dataset& ADocuments, Dataset& ALines, TADOConnection*) const {
    // The list's key column may be named by the ERP adapter and falls back to jh_id, while the key
    // in KX_JH is jh_id in either case. That is why both names are passed on.
    const QString key = UploadKeyField(THBusiness, THUploadKeyField);
    WithdrawFromUpload(ADocuments, ALines, key, DataTable->GetKX_JH(), QStringLiteral("jh_id"));
}

// Code and TempNum come from KX_Temp but serve as display columns: the first pass writes the label
// and collects the ids, the second writes the package counts. APage is assigned at the very end,
// so it is unchanged if a query raises, whereas ALayout is set earlier.
void TTHAccess::GetTotalPDAPurchaseTH(TDataSetPtr& APage, TDataSetPtr& ALayout,
                                      const TTableSearchCondition& ACondition) const {
    const TSqlFilter filter = ContainsTerm("s.erp_reject_no", ACondition.TableNo) &&
                              ContainsTerm("s.erp_supplier_name", ACondition.CompanyName) &&
                              DateRangeTerms("s.CREATE_TIME", ACondition.BeginDate, ACondition.EndDate) &&
                              TSqlFilter::Equal("s.total_status", SearchStateCode(ACondition.State));
    const int pageNo = SearchInteger(ACondition.PageNo);
    const int pageSize = SearchInteger(ACondition.PageSize);
    const QString from = DataTable->GetKX_Send_Reject() + QStringLiteral(" s LEFT JOIN ") +
                         DataTable->GetKX_Temp() + QStringLiteral(" t ON t.TempUniqueID = s.reject_id");
    TDataSetPtr page = OpenPage(QStringLiteral("s.*, t.Code, t.IsSelect, t.TempNum"), from, filter,
                                QStringLiteral("s.CREATE_TIME DESC, s.reject_id DESC"), pageNo, pageSize);
    ALayout = page->CloneLayout();
    QStringList ids;
    {
        const TControlsDisabledScope quiet(*page);
        for (page->First(); !page->Eof(); page->Next()) {
            page->Edit();
            page->FieldByName(QStringLiteral("Code")).SetAsString(QStringLiteral("详细"));
            page->Post();
            ids << page->FieldByName(QStringLiteral("reject_id")).AsString();
        }
    }
    if (!ids.isEmpty()) {
        // One grouped query (per chunk of ids) counts the packages of the whole page.
        QHash<QString, QString> byReturn;
        const SqlDialect& dialect = CurrentSqlDialect();
        // Splits the ids so that no statement exceeds the database's parameter limit; 250 ids at a
        // limit of 100 need three queries. Rows are grouped by reject_id and one id's rows all
        // match the same part, so counts never have to be added up across parts.
        for (const TSqlFragment& part :
             TSqlFilter::In("reject_id", ids).RenderChunks(dialect.maxBoundParameters())) {
            // Item rows of one package count once: five rows with package numbers A, A, B, B, B
            // give 2. Rows whose pkg_no is null are not counted.
            const QString sql =
                QStringLiteral("SELECT reject_id, COUNT(DISTINCT pkg_no) AS pkg_count FROM ") +
                DataTable->GetKX_Send_Reject_Item() + QStringLiteral(" WHERE ") + part.Sql +
                QStringLiteral(" GROUP BY reject_id");
            const TDataSetPtr counts = DBAccess->OpenDataSet(NumberSqlMarkers(sql), part.Params);
            // Ids are lowered here and again at the lookup, so spellings that differ just in
            // letter case between the two tables still match.
            for (counts->First(); !counts->Eof(); counts->Next())
                byReturn.insert(counts->Fields(0).AsString().toLower(), counts->Fields(1).AsString());
        }
        const TControlsDisabledScope quiet(*page);
        for (page->First(); !page->Eof(); page->Next()) {
            const auto count =
                byReturn.constFind(page->FieldByName(QStringLiteral("reject_id")).AsString().toLower());
            // A return without item rows is missing from the grouped result and keeps the TempNum
            // that the join delivered, not a zero.
            if (count == byReturn.constEnd())
                continue;
            page->Edit();
            page->FieldByName(QStringLiteral("TempNum")).SetAsString(*count);
            page->Post();
        }
    }
    page->First();
    APage = std::move(page);
}

void TTHAccess::GetTotalPDAPurchaseTH(TDataSetPtr& ADataSet, const QStringList& ARejectIds) const {
    if (ARejectIds.isEmpty())
        return;
    GetData(ADataSet, DataTable->GetKX_Send_Reject(), TSqlFilter::In("reject_id", ARejectIds));
}

// Goes from returns to their package numbers, then to the packed books, and builds one new line
// per book. The result is assigned last, so the early exits leave ADataSet untouched.
void TTHAccess::GetDetailPDAPurchaseTH(TDataSetPtr& ADataSet, const QString& ARejectIds,
                                       bool ASingleID) const {
    // With ASingleID the whole text is one id, and commas or quotes in it are kept; otherwise it
    // is parsed as a list.
    const QStringList ids = ASingleID ? QStringList{ARejectIds.trimmed()} : IdList(ARejectIds);
    if (ids.isEmpty())
        return;
    TDataSetPtr packages;
    GetDataEx(packages,
              DataTable->GetKX_Send_Reject_Item() + QStringLiteral(" i INNER JOIN ") +
                  DataTable->GetKX_Send_Reject() + QStringLiteral(" s ON i.reject_id = s.reject_id"),
              QStringLiteral("DISTINCT i.pkg_no"), TSqlFilter::In("i.reject_id", ids));
    const QStringList pkgNos = FieldValues(*packages, QStringLiteral("pkg_no"));
    if (pkgNos.isEmpty())
        return;
    TDataSetPtr books;
    GetDataEx(books,
              DataTable->GetKX_Send_Reject_PKG() + QStringLiteral(" k INNER JOIN ") +
                  DataTable->GetKX_Send_Reject_PKG_Item() + QStringLiteral(" b ON b.pkg_id = k.pkg_id"),
              QStringLiteral("k.pkg_no, k.reject_id, b.lbook_id, b.isbn, b.price, b.book_name, b.publisher, "
                             "b.publish_date, b.book_amount"),
              // Package numbers repeat across returns: only the returns' own packages count.
              TSqlFilter::In("k.pkg_no", pkgNos) && TSqlFilter::In("k.reject_id", ids));
    // The lines are appended in this order, so the books of one package stand together in the
    // result.
    books->Sort(QStringLiteral("pkg_no"));
    TDataSetPtr lines;
    // Opened without rows to borrow the columns of the item table for the lines built below.
    GetData(lines, DataTable->GetKX_Send_Reject_Item(), TSqlFilter::NoRow());
    // The scope refers to the dataset object itself, which lives on after its pointer is moved to
    // ADataSet, so it can end after the move.
    const TControlsDisabledScope quiet(*lines);
    for (books->First(); !books->Eof(); books->Next()) {
        lines->Append();
        lines->FieldByName(QStringLiteral("item_id")).SetAsString(GetStrGuid());
        // These values are copied by name, so each name must exist both in the select list above
        // and in the item table.
        for (const char* column :
             {"reject_id", "pkg_no", "lbook_id", "isbn", "price", "book_name", "publisher", "publish_date"})
            lines->FieldByName(QString::fromLatin1(column))
                .SetValue(books->FieldByName(QString::fromLatin1(column)).Value());
        bool isNumber = false;
        // The amount is read as text with a point as decimal separator and rounded to whole
        // copies: "12" gives -12, "3.5" gives -4, and blank or non-numeric text gives 0.
        const double amount =
            books->FieldByName(QStringLiteral("book_amount")).AsString().trimmed().toDouble(&isNumber);
        // Return quantities are negative in the local return tables and in the documents built from them.
        lines->FieldByName(QStringLiteral("reject_amount"))
            .SetAsInteger(isNumber ? -static_cast<int>(qRound64(amount)) : 0);
        lines->Post();
    }
    lines->First();
    ADataSet = std::move(lines);
}

namespace {

// The columns a review edits; it writes nothing else, so what the handheld application or a list
// wrote meanwhile stays.
const QStringList& HeaderColumns() {
    static const QStringList columns{QStringLiteral("Receiving_time"), QStringLiteral("postscript"),
                                     QStringLiteral("TOTAL_SY"), QStringLiteral("TOTAL_MY"),
                                     QStringLiteral("IsBook")};
    return columns;
}
// Kept apart from HeaderColumns because the client is written just when AClientToo asks for it.
const QStringList& ClientColumns() {
    static const QStringList columns{QStringLiteral("CLIENT_ID"), QStringLiteral("CLIENT_NAME")};
    return columns;
}
// The line columns with the types their text values are cast to.
const QList<TKeyedColumn>& LineColumns() {
    // An empty type leaves the value without a cast. DECIMAL(20, 7) holds up to 13 digits before
    // the point and 7 after it.
    static const QString number = QStringLiteral("DECIMAL(20, 7)");
    static const QString integer = QStringLiteral("INTEGER");
    static const QList<TKeyedColumn> columns{{QStringLiteral("confirm_amount"), number},
                                             {QStringLiteral("confirm_discount"), {}},
                                             {QStringLiteral("REJECT_AMOUNT"), number},
                                             {QStringLiteral("DISCOUNT"), number},
                                             {QStringLiteral("Memo"), {}},
                                             {QStringLiteral("Book_State"), integer},
                                             {QStringLiteral("IsProblem"), integer},
                                             {QStringLiteral("BOOK_ID"), {}},
                                             {QStringLiteral("BOOK_NAME"), {}},
                                             {QStringLiteral("PRICE"), number},
                                             {QStringLiteral("ErpActionTHAmount"), number},
                                             {QStringLiteral("PXDiscount"), number}};
    return columns;
}

} // namespace

void TTHAccess::SaveRejectReview(const Dataset* AHeader, bool AClientToo, Dataset& ALines,
                                 const QString& AOnlyItem) const {
    // Header and line statements are collected first and sent together, so a failure cannot save
    // one without the other.
    QList<TSqlBatchItem> items;
    if (AHeader) {
        QStringList columns = HeaderColumns();
        if (AClientToo)
            columns += ClientColumns();
        TSqlAssignments header;
        for (const QString& column : columns)
            header.Set(column, AHeader->FieldByName(column).Value());
        items << UpdateStatements(
            CurrentSqlDialect(), DataTable->GetKX_RECEIVE_REJECT(), header,
            TSqlFilter::Equal("REJECT_ID", AHeader->FieldByName("REJECT_ID").AsString()));
    }
    // The lines go set-based, by their full key: item ids are unique only within a return.
    TKeyedUpdate lines{DataTable->GetKX_RECEIVE_REJECT_ITEM(),
                       {QStringLiteral("REJECT_ID"), QStringLiteral("ITEM_ID")},
                       LineColumns(),
                       {},
                       {}};
    // Remembered because the loop below moves the cursor the user is working on.
    const int current = ALines.RecNo();
    {
        const TControlsDisabledScope quiet(ALines);
        for (ALines.First(); !ALines.Eof(); ALines.Next()) {
            // Matches the item id alone; if ALines holds two returns that share it, both rows are
            // written, each under its own REJECT_ID.
            const QString item = ALines.FieldByName("ITEM_ID").AsString();
            if (!AOnlyItem.isEmpty() && item != AOnlyItem)
                continue;
            // The values must follow the order declared in the TKeyedUpdate: the two keys first,
            // then LineColumns. A column added there is picked up by this loop without further
            // change.
            QVariantList row{ALines.FieldByName("REJECT_ID").AsString(), item};
            for (const TKeyedColumn& column : LineColumns())
                row << ALines.FieldByName(column.Name).Value();
            lines.Rows << row;
        }
        // Record numbers start at 1, so nothing is restored when there was no current row. It
        // happens inside the scope, so bound controls do not show the jump.
        if (current > 0)
            ALines.SetRecNo(current);
    }
    items << lines.Statements(CurrentSqlDialect());
    if (!items.isEmpty())
        DBAccess->ExcSqlBatch(items, true);
}

void TTHAccess::CancelRejectReview(Dataset* AHeader, Dataset* ALines) const {
    // The header is restored for its current row alone, while the call for the lines covers the
    // whole dataset.
    if (AHeader)
        DBAccess->CancleDataSetByCurrent(*AHeader, DataTable->GetKX_RECEIVE_REJECT());
    if (ALines)
        DBAccess->CancleDataSet(*ALines, DataTable->GetKX_RECEIVE_REJECT_ITEM());
}

// Null until it is assigned, so the assignment has to come before the first use.
std::unique_ptr<TTHAccess> THAccess;

} // namespace tessaro
