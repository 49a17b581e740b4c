/*
 * Matches companies and books with local records, reads and edits received order, allot and reject
 * documents, and uploads the company logo. TablesOf turns a document kind into its tables and key
 * columns, and the document methods share that mapping and run through the generic SQL of
 * TAccessBase. The header and line edits at the end put their conditions on State or DetailState
 * into the UPDATE itself, so a row that no longer qualifies is skipped without an error. Platform
 * calls go through event slots, and an unbound slot counts as a failed call.
 */
#include "base/BaseAccessUtils.h"

#include "CommonXMLInfo.h"
#include "MessageRows.h"
#include "base/PurviewFilter.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "platform/fmXMLFrame_Reply.h"
#include "text/uFunctionUitls_Files.h"
#include "text/uFunctionUitls_Text.h"

#include <QFile>
#include <QSet>
#include <soci/soci.h>

namespace tessaro {

namespace {

// The names that differ between the document kinds, which lets one method body serve them all.
struct TKindTables {
    QString Header;
    QString Item;
    // Header column handed to PurviewFilter to limit the rows that GetTotalDataByFlag reads.
    QString PartnerColumn;
    QString Key;     // the document id, in the header and its lines
    QString ItemKey; // a line's id, unique within its document
};

// The kinds differ in more than the table: an allot has a supplier as its partner and
// ALLOT_ITEM_ID as its line key, while orders and rejects use a client and ITEM_ID. A new kind
// needs a case here, or the document methods throw for it.
TKindTables TablesOf(TReceiveKind AKind) {
    switch (AKind) {
    case TReceiveKind::Order:
        return {DataTable->GetKX_RECEIVE_ORDER(), DataTable->GetKX_RECEIVE_ORDER_ITEM(),
                QStringLiteral("NetClient_ID"), QStringLiteral("ORDER_ID"), QStringLiteral("ITEM_ID")};
    case TReceiveKind::Allot:
        return {DataTable->GetKX_RECEIVE_ALLOT(), DataTable->GetKX_RECEIVE_ALLOT_ITEM(),
                QStringLiteral("NetSupplier_ID"), QStringLiteral("ALLOT_ID"),
                QStringLiteral("ALLOT_ITEM_ID")};
    case TReceiveKind::Reject:
        return {DataTable->GetKX_RECEIVE_REJECT(), DataTable->GetKX_RECEIVE_REJECT_ITEM(),
                QStringLiteral("NetClient_ID"), QStringLiteral("REJECT_ID"), QStringLiteral("ITEM_ID")};
    }
    throw std::invalid_argument("unknown document kind");
}

/// The header of that id while it is neither processed nor deleted.
TSqlFilter OpenHeader(const TKindTables& ATables, const QVariant& AId) {
    // NullAs reads a missing State as 0, so a header whose State was never set counts as open.
    return TSqlFilter::Equal(ATables.Key, AId) && TSqlFilter::Equal(TSqlColumn::NullAs("State", 0), 0);
}

// The query must give its number in the first column; a result without rows counts as 0.
int CountOf(const QString& ASql, const TSqlParams& AParams) {
    const auto rows = DBAccess->OpenDataSet(ASql, AParams);
    return rows->IsEmpty() ? 0 : rows->Fields(0).AsInteger();
}

// Without a bound slot the text is dropped, so callers must also report the failure through their
// return value.
void ShowMessage(const QString& AText) {
    if (OnShowMessageEvent)
        OnShowMessageEvent(AText);
}

// The leading bytes decide, whatever the file's extension says. Data shorter than a signature does
// not match it.
bool IsPngOrJpeg(const QByteArray& AData) {
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    static const QByteArray jpeg("\xFF\xD8\xFF", 3);
    return AData.startsWith(png) || AData.startsWith(jpeg);
}

} // namespace

// Subtracts the mapped companies of the type from all of them. With 10 companies, 7 of them mapped
// and one of those twice, the join has 8 rows but the count is 7, and the result is 3.
int TBaseAccess::GetNoMatchClientOrFactoryCount(TPartnerKind AKind) const {
    const int type = static_cast<int>(AKind);
    const QString company = DataTable->GetT_COMPANY();
    // Distinct companies: a company mapped twice must not hide an unmatched one.
    const int mapped = CountOf(QStringLiteral("SELECT COUNT(DISTINCT c.COMPANY_ID) FROM %1 c INNER JOIN %2 m "
                                              "ON c.COMPANY_ID = m.RCOM_ID AND m.COM_TYPE = :p1 "
                                              "WHERE c.Company_Type = :p2")
                                   .arg(company, DataTable->GetT_COMPANY_MAPPING()),
                               {type, type});
    const int all =
        CountOf(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company_Type = :p1").arg(company), {type});
    // The counts come from two separate queries, so a change between them could make mapped the
    // larger; the result is then 0.
    return mapped < all ? all - mapped : 0;
}

// True when at least one mapping of the type points to a company that is not stored under that
// type. EXISTS tests each mapping once, however many companies match. With 5 mappings and a
// company for 4 of them, 4 < 5 gives true.
bool TBaseAccess::CompareNoMatchClientOrFactoryCount(TPartnerKind AKind) const {
    const int type = static_cast<int>(AKind);
    const QString mapping = DataTable->GetT_COMPANY_MAPPING();
    const int mappings =
        CountOf(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COM_TYPE = :p1").arg(mapping), {type});
    const int found = CountOf(QStringLiteral("SELECT COUNT(*) FROM %1 m WHERE m.COM_TYPE = :p1 AND EXISTS "
                                             "(SELECT 1 FROM %2 c WHERE c.COMPANY_ID = m.RCOM_ID "
                                             "AND c.Company_Type = :p2)")
                                  .arg(mapping, DataTable->GetT_COMPANY()),
                              {type, type});
    return found < mappings;
}

void TBaseAccess::CreateContextParamByMatch(TPartnerKind AKind, const QString& ALocalID,
                                            TADOConnection*) const {
    SavePartnerStartDate(ALocalID.trimmed(), AKind, GetServerDate());
}

// Inherits the rule of DeleteData: an empty filter throws instead of clearing the line table.
void TBaseAccess::DelItemDataByFlag(TReceiveKind AKind, const TSqlFilter& AFilter, TADOConnection*) const {
    DeleteData(TablesOf(AKind).Item, AFilter);
}

// NoRow makes this an empty, editable dataset with the columns of the line table.
void TBaseAccess::GetDataByFlag(TDataSetPtr& ADataSet, TReceiveKind AKind, TADOConnection* AConn) const {
    GetData(ADataSet, TablesOf(AKind).Item, TSqlFilter::NoRow(), AConn);
}

// Nothing is counted here: the caller gets one read-only row of three state columns for each
// header that the purview filter lets through.
void TBaseAccess::GetTotalDataByFlag(TReceiveKind AKind, TDataSetPtr& ARecordSet, TADOConnection*) const {
    const TKindTables tables = TablesOf(AKind);
    const TSqlFilter purview = PurviewFilter(tables.PartnerColumn);
    ARecordSet = OpenChunked(SelectStatements(CurrentSqlDialect(), tables.Header,
                                              QStringLiteral("State, IsBook, IsClient"), purview),
                             false, 0);
}

void TBaseAccess::GetDocumentsOfLines(TDataSetPtr& ADataSet, TReceiveKind AKind,
                                      const Dataset& ALines) const {
    const TKindTables tables = TablesOf(AKind);
    QStringList keys;
    QSet<QString> seen;
    // If the lines lack the key column, the index is negative and the loop does not run, so the
    // key list stays empty.
    const int column = ALines.FieldIndex(tables.Key);
    for (int row = 0; column >= 0 && row < ALines.RecordCount(); ++row) {
        const QString key = ALines.ValueAt(row, column).toString().trimmed();
        // Ids are compared without regard to case but kept in the spelling met first: "A1 ", "a1"
        // and "B2" give A1 and B2.
        if (!key.isEmpty() && !seen.contains(key.toLower())) {
            seen.insert(key.toLower());
            keys << key;
        }
    }
    GetData(ADataSet, tables.Header, TSqlFilter::In(tables.Key, keys));
}

// The caller names the key column, and the update applies whatever the State, unlike the edits
// that go through OpenHeader.
void TBaseAccess::SetDocumentBooksDone(TReceiveKind AKind, const QString& ADocKey,
                                       const QString& ADocId) const {
    UpdateData(TablesOf(AKind).Header, TSqlAssignments().Set("IsBook", 0),
               TSqlFilter::Equal(ADocKey, ADocId.trimmed()));
}

void TBaseAccess::StoreLineBook(TReceiveKind AKind, const TSqlFilter& ALine,
                                const TSqlAssignments& ABook) const {
    // An empty filter would write the book into every line of every document.
    if (ALine.IsEmpty())
        throw std::invalid_argument("StoreLineBook needs the line's keys");
    // Having nothing to set is a normal case here and is skipped, because UpdateStatements throws
    // for empty assignments.
    if (!ABook.IsEmpty())
        UpdateData(TablesOf(AKind).Item, ABook, ALine);
}

bool TBaseAccess::HasBookMapping(const QString& ARBookId) const {
    TDataSetPtr rows;
    // One row is enough for the answer, hence the limit of 1.
    GetDataEx(rows, DataTable->GetKX_BOOK_MAPPING(), QStringLiteral("RBOOK_ID"),
              TSqlFilter::Equal("RBOOK_ID", ARBookId), nullptr, 1);
    return rows && !rows->IsEmpty();
}

// AKind is only read, although it is taken by reference.
void TBaseAccess::GetTableDataCountByMatch(TReceiveKind& AKind, TDataSetPtr& ARecordSet,
                                           TADOConnection* AConn) const {
    GetTotalDataByFlag(AKind, ARecordSet, AConn);
}

// The table prefix is added here, so callers pass the name without it.
bool TBaseAccess::DoSaveDataSet(TADOConnection*, Dataset& ADataSet, const QString& ATableName,
                                const QString& AKeyFields, bool AIsInsert) const {
    return DBAccess->SaveDataSet(ADataSet, DataTable->GetTablePre() + ATableName, AKeyFields, AIsInsert);
}

bool TBaseAccess::DoSaveDataSetByCurrent(TADOConnection*, Dataset& ADataSet, const QString& ATableName,
                                         const QString& AKeyFields) const {
    return DBAccess->SaveDataSetByCurrent(ADataSet, DataTable->GetTablePre() + ATableName, AKeyFields, false);
}

bool TBaseAccess::DoSaveDataSetByTalbe(TADOConnection* AConn, Dataset& AMaster, Dataset& ADetail,
                                       const QString& AMasterTable, const QString& AMasterKeys,
                                       const QString& ADetailTable, const QString& ADetailKeys,
                                       bool AIsInsert) const {
    const QString pre = DataTable->GetTablePre();
    DBAccess->SaveDataSetByTalbe(AConn, AMaster, ADetail, pre + AMasterTable, AMasterKeys, pre + ADetailTable,
                                 ADetailKeys, AIsInsert);
    // No result of the save is looked at, so true says only that it did not throw.
    return true;
}

void TBaseAccess::GetBookInfo(TDataSetPtr& ABooks, TDataSetPtr& ALayout, const TSqlFilter& AFilter,
                              TADOConnection* AConn) {
    TBaseAccessBase::GetBookInfo(ABooks, ALayout, AFilter, AConn);
    // The book columns the screens name (IsUp, H_Name, H_ISBN, prices, date, pub_id) come with p.*.
    const QString columns = QStringLiteral("m.LBOOK_ID, m.EXT_ISBN AS Ext_isbn, pc.RPUBLISH_COM_CODE, "
                                           "pb.pub_name AS pub_Name, p.*");
    // The arg call fills %1 and %2 and leaves %3 open for the two queries below. INNER restricts
    // the books to those with a mapping.
    const QString from =
        QStringLiteral("db_product p LEFT JOIN db_publishs pb ON pb.pub_id = p.pub_id "
                       "LEFT JOIN %1 pc ON pc.LPUBLISH_COM_ID = p.pub_id %3 JOIN %2 m ON m.LBOOK_ID = p.h_id")
            .arg(DataTable->GetKX_PUBLISH_COM(), DataTable->GetKX_BOOK_MAPPING());
    const SqlDialect& dialect = CurrentSqlDialect();
    ABooks =
        OpenChunked(SelectStatements(dialect, from.arg(QStringLiteral("INNER")), columns, AFilter), true, 0);
    // NoRow makes the layout an empty dataset with the same columns as the book list.
    ALayout = OpenChunked(
        SelectStatements(dialect, from.arg(QStringLiteral("LEFT")), columns, TSqlFilter::NoRow()), true, 0);
}

void TBaseAccess::MatchClient(TDataSetPtr& ADataSet, TADOConnection*) const {
    // The type is tested in the join condition, not in a WHERE, so a client without a mapping
    // still appears, with its mapping columns empty. A client with two mappings of this type
    // appears twice.
    ADataSet = DBAccess->OpenDataSet(
        QStringLiteral("SELECT c.*, m.LCOM_ID, m.RCOM_ID, m.RCompany_Name FROM db_clients c LEFT JOIN %1 m "
                       "ON m.LCOM_ID = c.c_id AND m.COM_TYPE = :p1")
            .arg(DataTable->GetT_COMPANY_MAPPING()),
        TSqlParams{static_cast<int>(TPartnerKind::Client)});
}

void TBaseAccess::GetFactoryByLocal(TDataSetPtr& ADataSet, const TSqlFilter& AFilter, TADOConnection*) const {
    const int supplier = static_cast<int>(TPartnerKind::Supplier);
    // Keeps the factories that no supplier mapping names. A client mapping with the same local id
    // does not exclude one, because COM_TYPE is tested too.
    const TSqlFilter unmapped = TSqlFilter::Text(
        QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 cm WHERE cm.COM_TYPE = ? AND cm.LCOM_ID = f.f_id)")
            .arg(DataTable->GetT_COMPANY_MAPPING()),
        {supplier});
    // The type is written into the text instead of being bound, because SelectStatements attaches
    // only the filter's values and a marker in the table expression would have none.
    const QString from =
        QStringLiteral("db_factory f LEFT JOIN %1 n ON n.LCOM_ID = f.f_id AND n.COMPANYTYPE = %2")
            .arg(DataTable->GetKX_CLIENTorFACTORY_NOMAPPING())
            .arg(supplier);
    ADataSet =
        OpenChunked(SelectStatements(CurrentSqlDialect(), from, QStringLiteral("f.*, n.LCOM_ID, n.Telephone"),
                                     unmapped && AFilter),
                    true, 0);
}

// Blank texts add no condition, so three blanks give an empty filter; a name with two blanks tests
// f.f_department alone. The prefix f is the alias that GetFactoryByLocal gives to db_factory.
TSqlFilter NoMatchFactoryFilter(const QString& AName, const QString& AAddress, const QString& ALinkman) {
    TSqlFilter filter;
    const std::pair<const char*, QString> parts[] = {
        {"f.f_department", AName}, {"f.f_contact_man", ALinkman}, {"f.f_address", AAddress}};
    for (const auto& [column, text] : parts)
        if (!text.trimmed().isEmpty())
            filter = filter && TSqlFilter::Contains(QString::fromLatin1(column), text.trimmed());
    return filter;
}

// Replaces the stored companies of one type with the platform's: download, parse into an empty
// dataset of the same table, stamp the type, then delete and save. False means that the call
// failed or brought no companies, and the stored rows are unchanged.
bool TBaseAccess::LoadFactoryORClientDataInfo(TPartnerKind AKind, TADOConnection* AConn) const {
    const int type = static_cast<int>(AKind);
    const QString table = DataTable->GetT_COMPANY();
    TDataSetPtr companies;
    GetDataEx(companies, table, QStringLiteral("*"), TSqlFilter::NoRow(), AConn);

    QString reply;
    bool ok = false;
    if (OnGetStrRemoteEvent)
        OnGetStrRemoteEvent(
            PlatformUrl(QStringLiteral("/company.html"), {{"fellowType", QString::number(type)}}), reply, ok);
    if (!ok)
        return false;

    TFrmXMLFrame frame;
    // The lists run in parallel, one entry per node level from message down to company. Only the
    // fourth level carries fields, and these pair up by position: companyid fills COMPANY_ID and
    // telephone fills TEL_CODE.
    frame.SetNodeLevel(4);
    frame.NodeNames = {"message", "body", "companys", "company"};
    frame.XmlNames = {"", "", "", "companyid;companyname;address;linkman;telephone;qq;province;city"};
    frame.FieldNames = {"", "", "", "COMPANY_ID;COMPANY_NAME;COMPANY_ADDR;LINKMAN;TEL_CODE;qq;PROVINCE;CITY"};
    frame.KeyFields = {"", "", "", ""};
    // Index 3 is the fourth level. The frame gets a plain pointer; companies remains the owner
    // and, being declared earlier, outlives the frame.
    frame.DataSets[3] = companies.get();
    const QString logID = LogKey(QStringLiteral("LoadFactoryORClientDataInfo(%1)").arg(type));
    CreateDataByDeCompress(AConn, frame, reply, logID, QStringLiteral("LoadFactoryORClientDataInfo"),
                           QStringLiteral("下载客户或供应商"), reply);
    // Going on without companies would delete the stored rows of the type and put nothing in their
    // place.
    if (companies->IsEmpty())
        return false;

    {
        const TControlsDisabledScope quiet(*companies);
        for (companies->First(); !companies->Eof(); companies->Next()) {
            companies->Edit();
            // The type is not among the parsed fields, so it is set on each row. The DELETE below
            // selects by this column, and a row without it would be missed by the next download.
            companies->FieldByName(QStringLiteral("Company_Type")).SetAsInteger(type);
            companies->Post();
        }
    }
    // Delete and save in one transaction, so that a failure between them cannot empty the type. The
    // platform's names and addresses are bound, so no character depends on the database's code page.
    TPooledConn conn;
    // Both steps must use conn's session, since work on another connection would lie outside this
    // transaction. If either throws, the transaction is rolled back when it goes out of scope and
    // the old rows remain.
    soci::transaction transaction(conn.Session());
    DBAccess->DoExcSql(conn.Session(), QStringLiteral("DELETE FROM %1 WHERE Company_Type = :p1").arg(table),
                       false, {type});
    DBAccess->SaveDataSet(conn.Session(), conn.Dialect(), *companies, table, QStringLiteral("COMPANY_ID"),
                          true);
    transaction.commit();
    return true;
}

// Takes a chosen picture through the checks and the upload, then makes it the logo with DoUpLogGo.
// The image address is returned only if both platform calls succeed; a cancelled choice or a
// failure gives an empty text.
QString TBaseAccess::UpLogGo() const {
    const QString path = OnChooseFile ? OnChooseFile(QStringLiteral("png|*.png|jpg|*.jpg")) : QString();
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage(QStringLiteral("图片上传失败。"));
        return {};
    }
    // Tested before readAll, so an oversized file is not loaded into memory. A file of exactly
    // MaxLogoSize passes.
    if (file.size() > MaxLogoSize) {
        ShowMessage(QStringLiteral("图片超过限定大小，不能超过2M！"));
        return {};
    }
    const QByteArray picture = file.readAll();
    if (!IsPngOrJpeg(picture)) {
        ShowMessage(QStringLiteral("图片上传失败。"));
        return {};
    }

    QStringList names{QStringLiteral("image")};
    QStringList values{MemoryToBase64(picture)};
    QString reply;
    bool ok = false;
    if (OnPostStrRemoteByLoargeEventEx)
        OnPostStrRemoteByLoargeEventEx(QStringLiteral("image.upload"), names, values, reply, ok, true, {});
    // The reply is handed to the log before ok is tested, so a failed upload is covered too.
    CreateLogInfoNoSql(QStringLiteral("UpLogGo"), QStringLiteral("UpLogGo"), QStringLiteral("上传LogGo图片"),
                       reply);
    if (!ok)
        return {};
    const TUpdateImgInfo image(reply, ErrorClass<TUpdateImgInfoErr>);
    if (!image.IsSuccess()) {
        ShowMessage(QStringLiteral("图片上传失败。"));
        return {};
    }
    // The upload yields only an image id, and a second call sets it as the logo. If that call
    // fails, the result is empty although the picture has already been uploaded.
    return DoUpLogGo(image.GetImgId()) ? image.GetImgUrl() : QString();
}

bool TBaseAccess::DoUpLogGo(const QString& AImageID) const {
    if (AImageID.isEmpty())
        return false;
    QString reply;
    bool ok = false;
    if (OnPostStrRemoteEventEx)
        OnPostStrRemoteEventEx(QStringLiteral("company.logo.update"),
                               TRouterParams{{"logoImageId", AImageID}}, reply, ok, true);
    // Two things must hold: ok says that the call went through, and CheckSuccessful below judges
    // the platform's own answer.
    if (!ok)
        return false;
    return TCommResponseInfo(reply, ErrorClass<TCommResponseInfoErr>).CheckSuccessful();
}

void TBaseAccess::GetEmptyCompanies(TDataSetPtr& ADataSet) const {
    GetData(ADataSet, DataTable->GetT_COMPANY(), TSqlFilter::NoRow());
}

// Edits of downloaded documents from the workbench and the lists

std::optional<int> TBaseAccess::HeaderState(TReceiveKind AKind, const QString& AId) const {
    const TKindTables tables = TablesOf(AKind);
    TDataSetPtr rows;
    GetDataEx(rows, tables.Header, QStringLiteral("COALESCE(State, 0)"), TSqlFilter::Equal(tables.Key, AId));
    if (!rows || rows->IsEmpty())
        return std::nullopt;
    rows->First();
    return rows->Fields(0).AsInteger();
}

void TBaseAccess::SetHeaderBooksMatched(TReceiveKind AKind, const QVariant& AId) const {
    const TKindTables tables = TablesOf(AKind);
    // A processed or deleted header matches no row and keeps its IsBook. UpdateData returns
    // nothing, so a caller who needs to know must ask HeaderState.
    UpdateData(tables.Header, TSqlAssignments().Set("IsBook", ReceiveMatched), OpenHeader(tables, AId));
}

void TBaseAccess::SaveHeaderTotals(TReceiveKind AKind, const QVariant& AId, double ATotalMY,
                                   double ATotalSY) const {
    const TKindTables tables = TablesOf(AKind);
    // Both totals go into one statement, so they change together, and only while the header is
    // open.
    UpdateData(tables.Header, TSqlAssignments().Set("TOTAL_MY", ATotalMY).Set("TOTAL_SY", ATotalSY),
               OpenHeader(tables, AId));
}

// Copies the four book columns from the current row of ALines. The line is found by document id
// and line id together, since a line id alone could match lines of other documents. A line whose
// DetailState is neither NULL nor 0 is left alone.
void TBaseAccess::SaveLineBook(TReceiveKind AKind, const Dataset& ALines) const {
    const TKindTables tables = TablesOf(AKind);
    TSqlAssignments set;
    for (const char* column : {"IsProblem", "BOOK_ID", "BOOK_NAME", "PRICE"})
        set.Set(column, ALines.FieldByName(QString::fromLatin1(column)).Value());
    UpdateData(tables.Item, set,
               TSqlFilter::Equal(tables.Key, ALines.FieldByName(tables.Key).Value()) &&
                   TSqlFilter::Equal(tables.ItemKey, ALines.FieldByName(tables.ItemKey).Value()) &&
                   TSqlFilter::Equal(TSqlColumn::NullAs("DetailState", 0), 0));
}

void TBaseAccess::SoftDeleteByFlag(TReceiveKind AKind, const QStringList& AIds) const {
    // Without ids there is nothing to mark, and no batch is started.
    if (AIds.isEmpty())
        return;
    const TKindTables tables = TablesOf(AKind);
    const SqlDialect& dialect = CurrentSqlDialect();
    // A processed document keeps its mark: it is what stops a second ERP document.
    const TSqlFilter open = TSqlFilter::NotEqual(TSqlColumn::NullAs("State", 0), 2);
    const TSqlFilter ids = TSqlFilter::In(tables.Key, AIds);
    // Lines are chosen by the State of their header, through a subquery, so the lines of a
    // processed document stay unmarked like the document itself.
    const TSqlFilter openLines =
        TSqlFilter::Text(QStringLiteral("%1 IN (SELECT %1 FROM %2 WHERE COALESCE(State, 0) <> 2)")
                             .arg(tables.Key, tables.Header));
    // State 1 also passes the test for "not 2", so deleting a document again marks it once more
    // and renews updatedatetime. A long id list is cut into chunks, so the batch may hold more
    // than two statements.
    QList<TSqlBatchItem> statements =
        UpdateStatements(dialect, tables.Item, TSqlAssignments().Set("DetailState", 1), ids && openLines);
    statements += UpdateStatements(
        dialect, tables.Header, TSqlAssignments().Set("State", 1).Set("updatedatetime", GetTodayDateTime()),
        ids && open);
    // The flag is fixed to true, where UpdateData sets it only for several chunks. Lines and
    // headers are separate statements even for one id, and a failure between them must not leave
    // deleted lines under an open header.
    DBAccess->ExcSqlBatch(statements, true);
}

} // namespace tessaro
