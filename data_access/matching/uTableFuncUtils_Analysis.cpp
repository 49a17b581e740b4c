/*
 * Checks loaded orders, allotments and rejects against the ERP and writes the outcome back to
 * their header and line tables. AnalysisData drives one run under AnalysisLock: it drops documents
 * already processed, maps partners, matches books in two passes and sends the updates as one
 * statement batch. The steps share member state, so their order matters: book matching needs the
 * green flags gathered earlier, and the header's IsBook needs the finished line passes. The
 * subclasses at the end supply table and column names, the partner lookup and the values special
 * to rejects.
 */
#include "base/SqlFilter.h"
#include "database/OtherSetTable.h"
#include "database/SqlDialect.h"
#include "matching/uTableFuncUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uPurviewUtils.h"

namespace tessaro {

namespace {

// Keys are compared trimmed and case-folded, so " Ab1 " and "AB1" meet as "ab1". A lookup misses
// if one side skips this step.
QString Folded(const QString& AText) {
    return AText.trimmed().toCaseFolded();
}

// The "{v}"-"{t}" forms of the writes: keep the stored value where the new one is null.
const QString kKeepOnNull = QStringLiteral("COALESCE({v}, {t})");

} // namespace

// The book reader passes into TBookMatch, which owns it from then on; DealDetail reaches it again
// through FBookMatch->Reader().
TLoadTableAnalysisBase::TLoadTableAnalysisBase(std::unique_ptr<TBookMatchSource> ABookReader,
                                               std::unique_ptr<TPartnerMatchSource> APartnerReader)
    : FPartnerReader(std::move(APartnerReader)),
      FBookMatch(std::make_unique<TBookMatch>(std::move(ABookReader))) {}

TLoadTableAnalysisBase::~TLoadTableAnalysisBase() = default;

void TLoadTableAnalysisBase::Progress(int APosition, int AMaximum, bool AVisible) const {
    if (FProgress)
        FProgress(QStringLiteral("检查匹配"), APosition, AMaximum, AVisible);
}

// Works on the caller's datasets directly: rows are removed and re-sorted, and the cursors move.
// FMain and FDetail merely point at them, so the helper methods may run only while this call is
// active. MatchBookByDataSet takes the same non-recursive mutex and must not be called from
// inside.
void TLoadTableAnalysisBase::AnalysisData(Dataset& AMain, Dataset& ADetail,
                                          const TAnalysisProgressEvent& AProgress) {
    if (AMain.IsEmpty())
        return;
    std::lock_guard lock(AnalysisLock());
    FMain = &AMain;
    FDetail = &ADetail;
    FProgress = AProgress;
    FOpID = OpID.get();
    FOpName = OpName.get();
    // Set before the partner step, because rejects choose their status from it. Without a
    // PurviewManager it is false.
    FHasPDA = PurviewManager && PurviewManager->CheckHasPDA();
    // Results left from an earlier run on the same object would otherwise be written again by
    // ExecData.
    FDocuments.clear();
    FBookProblems.clear();
    FMainWrites.clear();
    FLineWrites.clear();
    IniData();
    // DropProcessedDocuments may have removed the last header, so emptiness is tested a second
    // time.
    if (FMain->IsEmpty())
        return;
    CheckClientFactoryMatch();
    CheckBookMatch();
    DoExecData();
    ExecData();
}

// The green list comes first because GetClientCondition copies the flag into FDocuments. Closed
// documents go before that step too, so that their partners are not looked up for nothing.
void TLoadTableAnalysisBase::IniData() {
    GetFactoryGreen();
    DropProcessedDocuments();
    GetClientCondition();
}

// SetName is compared with the partner ids of the headers, whether these are clients or suppliers.
void TLoadTableAnalysisBase::GetFactoryGreen() {
    FGreen.clear();
    const auto rows =
        DBAccess->OpenDataSet("SELECT SetName FROM " + DataTable->GetKX_OtherSet() + " WHERE Flag = :p1",
                              TSqlParams{static_cast<int>(TOtherSetFlag::GreenChannel)});
    for (rows->First(); !rows->Eof(); rows->Next())
        FGreen.insert(Folded(rows->Fields(0).AsString()));
}

void TLoadTableAnalysisBase::DropProcessedDocuments() {
    // A deleted or processed document is never analysed again: it keeps its state, flags and lines.
    QStringList keys;
    const Field& key = FMain->FieldByName(FMainKey);
    for (FMain->First(); !FMain->Eof(); FMain->Next())
        keys << key.AsString().trimmed();
    if (keys.isEmpty())
        return;
    const SqlDialect& dialect = SqlDialectFor(DataBaseEngine);
    QSet<QString> closed;
    const TSqlFilter filter = TSqlFilter::In(TSqlColumn(FMainKey), keys) &&
                              TSqlFilter::Text(QStringLiteral("State IS NOT NULL AND State <> 0"));
    // The key list is split over several queries so that one statement stays within the number of
    // parameters the database can bind. The hits of the chunks are merged in closed.
    for (const TSqlFragment& part : filter.RenderChunks(dialect.maxBoundParameters() - 1)) {
        const auto rows = DBAccess->OpenDataSet(
            NumberSqlMarkers("SELECT " + FMainKey + " FROM " + FMainTable + " WHERE " + part.Sql),
            part.Params);
        for (rows->First(); !rows->Eof(); rows->Next())
            closed.insert(Folded(rows->Fields(0).AsString()));
    }
    if (closed.isEmpty())
        return;
    const QString mainKey = FMainKey;
    FMain->DeleteWhere([&closed, mainKey](const Dataset& d) {
        return closed.contains(Folded(d.FieldByName(mainKey).AsString()));
    });
    // Lines go together with their header; any left behind would still be matched and written.
    FDetail->DeleteWhere([&closed, mainKey](const Dataset& d) {
        return closed.contains(Folded(d.FieldByName(mainKey).AsString()));
    });
}

// Fills FDocuments, which DealDetail reads by folded document key, and FPartnerFilter, the
// distinct partner ids for the mapping query. Three documents with partners "A1", "a1" and blank
// give three entries but a filter of just "A1", the spelling met first.
void TLoadTableAnalysisBase::GetClientCondition() {
    FPartnerFilter.clear();
    QSet<QString> seen;
    const Field& partner = FMain->FieldByName(FPartnerID);
    const Field& key = FMain->FieldByName(FMainKey);
    for (FMain->First(); !FMain->Eof(); FMain->Next()) {
        TMainTableInfo info;
        info.Key = key.AsString().trimmed();
        info.PartnerID = partner.AsString().trimmed();
        if (FGreen.contains(info.PartnerID.toCaseFolded()))
            info.Green = QStringLiteral("1");
        FDocuments.insert(info.Key.toCaseFolded(), info);
        if (!info.PartnerID.isEmpty() && !seen.contains(info.PartnerID.toCaseFolded())) {
            seen.insert(info.PartnerID.toCaseFolded());
            FPartnerFilter << info.PartnerID;
        }
    }
}

// This default and the two below carry no value; TLoadRejectAnalysis overrides them. The export
// value is written for every kind of document, the other two only when FIsReject is set.
QString TLoadTableAnalysisBase::GetExportValue() const {
    return {};
}

QVariant TLoadTableAnalysisBase::GetBookStatus() const {
    return {};
}

QVariant TLoadTableAnalysisBase::GetMainOtherUpdateInfo() const {
    return {};
}

// Prepares one MainWrite per remaining header without touching FMain's own values. IsBook is still
// open here and is filled by DoExecData.
void TLoadTableAnalysisBase::CheckClientFactoryMatch() {
    QHash<QString, std::pair<QString, QString>> mapping;
    if (!FPartnerFilter.isEmpty()) {
        const auto rows = LoadPartnerMapping(FPartnerFilter);
        if (rows && !rows->IsEmpty()) {
            // After sorting, rows for the same partner lie together, and the contains test below
            // keeps the first of them.
            rows->Sort(QStringLiteral("RCOM_ID"));
            const Field& rcom = rows->FieldByName(QStringLiteral("RCOM_ID"));
            const Field& lcom = rows->FieldByName(QStringLiteral("LCOM_ID"));
            const Field& name = rows->FieldByName(FMappedName);
            for (rows->First(); !rows->Eof(); rows->Next())
                if (!mapping.contains(Folded(rcom.AsString())))
                    mapping.insert(Folded(rcom.AsString()),
                                   {lcom.AsString().trimmed(), name.AsString().trimmed()});
        }
    }
    FMain->Sort(FPartnerID);
    const int count = FMain->RecordCount();
    Progress(0, count, true);
    const Field& partner = FMain->FieldByName(FPartnerID);
    const Field& partnerName = FMain->FieldByName(FPartnerName);
    const Field& key = FMain->FieldByName(FMainKey);
    int position = 0;
    for (FMain->First(); !FMain->Eof(); FMain->Next()) {
        MainWrite w;
        w.Key = key.AsString().trimmed();
        w.PartnerID = partner.AsString().trimmed();
        w.PartnerName = partnerName.AsString().trimmed();
        w.Export = GetExportValue();
        w.TotalStatus = GetMainOtherUpdateInfo();
        // A blank partner id skips the lookup, so it cannot pick up a mapping row whose RCOM_ID is
        // blank as well.
        const auto hit =
            w.PartnerID.isEmpty() ? mapping.constEnd() : mapping.constFind(w.PartnerID.toCaseFolded());
        // IsClient 0 means the partner was mapped, 1 that it was not and keeps its loaded id and
        // name. The ERP id goes into the write alone; FDocuments still holds the loaded id.
        if (hit != mapping.constEnd()) {
            w.PartnerID = hit->first;
            w.PartnerName = hit->second;
            w.IsClient = 0;
        } else {
            w.IsClient = 1;
        }
        FMainWrites << w;
        Progress(++position, count, true);
    }
}

// IniBookData reads ids and ISBNs from the whole detail set, so it must run before the mapping
// pass deletes lines. That pass comes first because a known mapping settles a line without any
// ISBN, price or title comparison. The second sort puts lines with equal ISBN, price and title
// next to each other.
void TLoadTableAnalysisBase::CheckBookMatch() {
    if (FDetail->IsEmpty())
        return;
    FBookMatch->DetailSet = FDetail;
    FBookMatch->IniBookData();
    FDetail->Sort(QStringLiteral("book_id"));
    DealDetail(true, false);
    FDetail->Sort(QStringLiteral("StandISBN;price;book_name"));
    DealDetail(false, true);
}

// Answers are joined by semicolons as id, title and sometimes price: "100;Algebra;25" gives BookID
// "100" and BookName "Algebra", and the price is ignored.
void TLoadTableAnalysisBase::TakeAnswer(LineWrite& ALine, const QString& AAnswer) {
    // An answer gives the ERP book and title; without one only the title is cleared.
    if (AAnswer.isEmpty()) {
        ALine.BookName = QString();
    } else {
        ALine.BookID = AAnswer.section(';', 0, 0);
        ALine.BookName = AAnswer.section(';', 1, 1);
    }
}

// Runs one pass over the detail lines and collects LineWrites; nothing is stored until ExecData.
// AByMapping wins if both flags are set. An exception from MatchBook leaves the run before
// ExecData, so the collected writes are not sent.
void TLoadTableAnalysisBase::DealDetail(bool AByMapping, bool AByAuto) {
    Dataset& lines = *FDetail;
    if (lines.IsEmpty())
        return;
    const QString sellType = FBookMatch->Reader().GetYYType();
    const auto text = [&lines](const QString& AName) {
        return lines.FieldByName(AName).AsString().trimmed();
    };
    const int count = lines.RecordCount();
    Progress(0, count, true);
    int position = 0;
    QString ext;
    QSet<QString> matched; // document and line keys the mapping pass matched
    lines.First();
    while (!lines.Eof()) {
        const QString mainKey = text(FMainKey);
        const QString lineKey = text(FDetailKey);
        TBookInfoRecord record = ReadBookInfo(lines, sellType, FDocKind);
        int code = 0;
        QString answer;
        LineWrite w{mainKey, lineKey, 0, {}, {}, {}};
        // A line without a mapping writes nothing in this pass and stays in the set for the
        // automatic one, so no line gets two writes.
        if (AByMapping) {
            if (FBookMatch->MatchBook(code, answer, ext, &record, true, false)) {
                w.State = code;
                TakeAnswer(w, answer);
                FLineWrites << w;
                matched.insert(mainKey.toCaseFolded() + QChar(0x1f) + lineKey.toCaseFolded());
            }
        } else if (AByAuto) {
            // Supplier and green flag are kept per document, not per line. CompanyID is therefore
            // the partner id as loaded, not the ERP id found by CheckClientFactoryMatch. If the
            // document is not found, both stay empty.
            const auto doc = FDocuments.constFind(mainKey.toCaseFolded());
            if (doc != FDocuments.constEnd()) {
                record.CompanyID = doc->PartnerID;
                record.GreenChannel = doc->Green;
            }
            FBookMatch->MatchBook(code, answer, ext, &record, false, true);
            w.State = code;
            // One missing or uncertain line is enough to set IsBook on its document, however many
            // others match.
            if (code == bmMissing || code == bmUncertain)
                FBookProblems.insert(mainKey.toCaseFolded());
            if (code == bmMissing) {
                w.BookName = QString();
                w.BookState = GetBookStatus();
            } else if (code == bmMatched || code == bmUncertain) {
                TakeAnswer(w, answer);
            }
            // The automatic pass records matched and unmatched lines alike, because IsProblem has
            // to be written for both.
            FLineWrites << w;
        }
        Progress(++position, count, true);
        lines.Next();
    }
    if (!matched.isEmpty()) {
        // The automatic pass must not see them again; the stored rows stay.
        const QString mainColumn = FMainKey, lineColumn = FDetailKey;
        // Deletion waits until the walk is over, so the cursor loop does not run over rows that
        // are being removed. Both keys are compared, since a line key alone need not be unique
        // across documents.
        lines.DeleteWhere([&matched, &mainColumn, &lineColumn](const Dataset& d) {
            return matched.contains(Folded(d.FieldByName(mainColumn).AsString()) + QChar(0x1f) +
                                    Folded(d.FieldByName(lineColumn).AsString()));
        });
    }
}

// Must follow both line passes, since the second one fills FBookProblems. A document whose lines
// end matched, matched and uncertain gets 1.
void TLoadTableAnalysisBase::DoExecData() {
    // IsBook is written once, with its final value.
    for (MainWrite& w : FMainWrites)
        w.IsBook = FBookProblems.contains(w.Key.toCaseFolded()) ? 1 : 0;
}

// Builds the batch in the order mappings, headers, lines. Taking the pending mappings also empties
// the queue in FBookMatch, so they are not sent again by a later run.
void TLoadTableAnalysisBase::ExecData() {
    const SqlDialect& dialect = SqlDialectFor(DataBaseEngine);
    QList<TSqlBatchItem> items = TBookMatch::MappingStatements(FBookMatch->TakePendingMappings());

    // Row values are positional: key columns first, then Columns in the order listed, so a new
    // column needs its value at the same place in each row. The guard repeats the State test of
    // DropProcessedDocuments at write time, which leaves alone a document processed in the
    // meantime.
    TKeyedUpdate main{FMainTable,
                      {FMainKey},
                      {{QStringLiteral("IsClient"), QStringLiteral("INTEGER")},
                       {QStringLiteral("IsBook"), QStringLiteral("INTEGER")},
                       {QStringLiteral("State"), QStringLiteral("INTEGER")},
                       // What the claim waits for: the flags above are the analysis's, not the defaults.
                       {QStringLiteral("Analysed"), QStringLiteral("INTEGER")},
                       {QStringLiteral("is_export"), {}},
                       {QStringLiteral("operator_id"), {}},
                       {QStringLiteral("operator_name"), {}},
                       {FPartnerID, {}},
                       {FPartnerName, {}}},
                      QStringLiteral("(t.State IS NULL OR t.State = 0)"),
                      {}};
    // Here {t} is the stored value and {v} the new one. A stored 21 with a new 20 stays 21, while
    // a stored 1 with a new 20 becomes 20. Appended last, so its value is appended last to the row
    // as well.
    if (FIsReject)
        // A status a user set on the handheld survives a second analysis.
        main.Columns << TKeyedColumn{
            QStringLiteral("total_status"), QStringLiteral("INTEGER"),
            QStringLiteral("CASE WHEN {t} IN (20, 21) THEN {t} ELSE COALESCE({v}, {t}) END")};
    for (const MainWrite& w : FMainWrites) {
        // The constants 0 and 1 belong to State and Analysed; writing 0 also turns a null State
        // into a plain 0.
        QVariantList row{w.Key,    w.IsClient, w.IsBook, 0,           1,
                         w.Export, FOpID,      FOpName,  w.PartnerID, w.PartnerName};
        if (FIsReject)
            row << w.TotalStatus;
        main.Rows << row;
    }
    items << main.Statements(dialect);

    // Lines have a guard of their own on DetailState, so a line already handled is skipped even
    // while its header is still open.
    TKeyedUpdate lines{FDetailTable,
                       {FMainKey, FDetailKey},
                       {{QStringLiteral("IsProblem"), QStringLiteral("INTEGER")},
                        {QStringLiteral("BOOK_ID"), {}, kKeepOnNull},
                        {QStringLiteral("BOOK_NAME"), {}, kKeepOnNull},
                        {QStringLiteral("confirm_discount"), {}},
                        {QStringLiteral("confirm_amount"), QStringLiteral("DECIMAL(20, 4)")}},
                       QStringLiteral("(t.DetailState IS NULL OR t.DetailState = 0)"),
                       {}};
    if (FIsReject) {
        // Values counted on a handheld and a finished book state stay.
        const QString counted = QStringLiteral("CASE WHEN t.check_state = 1 THEN {t} ELSE {v} END");
        // The indexes count from IsProblem as 0, key columns excluded: 3 is confirm_discount and 4
        // is confirm_amount. A column inserted before them shifts both.
        lines.Columns[3].Assign = counted;
        lines.Columns[4].Assign = counted;
        // A stored 0 with a new 1 becomes 1, a stored 2 stays 2, and a line without a new state
        // keeps what it has.
        lines.Columns << TKeyedColumn{
            QStringLiteral("Book_State"), QStringLiteral("INTEGER"),
            QStringLiteral("CASE WHEN {v} IS NULL OR {t} = 2 THEN {t} ELSE {v} END")};
    }
    for (const LineWrite& w : FLineWrites) {
        QVariantList row{w.MainKey, w.LineKey, w.State, w.BookID, w.BookName, QString(), 0};
        if (FIsReject)
            row << w.BookState;
        lines.Rows << row;
    }
    items << lines.Statements(dialect);
    DBAccess->ExcSqlBatch(items, true);
}

// The two bases differ only in this lookup: orders and rejects ask for clients, allotments for
// suppliers.
std::unique_ptr<Dataset> TLoadClientTableAnalysisBase::LoadPartnerMapping(const QStringList& AIDs) {
    return FPartnerReader->GetMatchClientData(AIDs);
}

std::unique_ptr<Dataset> TLoadFactoryTableAnalysisBase::LoadPartnerMapping(const QStringList& AIDs) {
    return FPartnerReader->GetMatchFactoryData(AIDs);
}

// Must run in the constructor of each concrete class, because the field lookups and SQL texts
// above are built from these names. AMappedName is the column of the partner mapping rows that
// holds the ERP name.
void TLoadTableAnalysisBase::SetNames(const QString& AMainTable, const QString& ADetailTable,
                                      const QString& AMainKey, const QString& ADetailKey,
                                      const QString& APartnerID, const QString& APartnerName,
                                      const QString& AMappedName, int ADocKind) {
    FMainTable = AMainTable;
    FDetailTable = ADetailTable;
    FMainKey = AMainKey;
    FDetailKey = ADetailKey;
    FPartnerID = APartnerID;
    FPartnerName = APartnerName;
    FMappedName = AMappedName;
    FDocKind = ADocKind;
}

TLoadOrderAnalysis::TLoadOrderAnalysis(std::unique_ptr<TBookMatchSource> ABookReader,
                                       std::unique_ptr<TPartnerMatchSource> APartnerReader)
    : TLoadClientTableAnalysisBase(std::move(ABookReader), std::move(APartnerReader)) {
    SetNames(DataTable->GetKX_RECEIVE_ORDER(), DataTable->GetKX_RECEIVE_ORDER_ITEM(), "order_id", "ITEM_ID",
             "client_id", "client_name", "c_DepartMent", 1);
}

// Kind 2 makes TBookMatch insist on a supplier id before it maps or adds a book.
TLoadAllotAnalysis::TLoadAllotAnalysis(std::unique_ptr<TBookMatchSource> ABookReader,
                                       std::unique_ptr<TPartnerMatchSource> APartnerReader)
    : TLoadFactoryTableAnalysisBase(std::move(ABookReader), std::move(APartnerReader)) {
    SetNames(DataTable->GetKX_RECEIVE_ALLOT(), DataTable->GetKX_RECEIVE_ALLOT_ITEM(), "allot_id",
             "ALLOT_ITEM_ID", "SUPPLIER_ID", "SUPPLIER_NAME", "f_DepartMent", 2);
}

TLoadRejectAnalysis::TLoadRejectAnalysis(std::unique_ptr<TBookMatchSource> ABookReader,
                                         std::unique_ptr<TPartnerMatchSource> APartnerReader)
    : TLoadClientTableAnalysisBase(std::move(ABookReader), std::move(APartnerReader)) {
    SetNames(DataTable->GetKX_RECEIVE_REJECT(), DataTable->GetKX_RECEIVE_REJECT_ITEM(), "reject_id",
             "ITEM_ID", "client_id", "client_name", "c_DepartMent", 3);
    // Makes ExecData add total_status and Book_State and protect the counted values. The column
    // lists and the row values both test this flag, so it must not change during a run.
    FIsReject = true;
}

QString TLoadRejectAnalysis::GetExportValue() const {
    return QStringLiteral("0");
}

// Without a handheld no value is given, and the Book_State expression in ExecData then keeps the
// stored one.
QVariant TLoadRejectAnalysis::GetBookStatus() const {
    return FHasPDA ? QVariant(1) : QVariant();
}

QVariant TLoadRejectAnalysis::GetMainOtherUpdateInfo() const {
    return FHasPDA ? 20 : 1;
}

} // namespace tessaro
