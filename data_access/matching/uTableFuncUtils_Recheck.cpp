/*
 * Matches downloaded documents and their lines to ERP partners and books, in two ways.
 * CheckNeedModifyData works on datasets the caller has open: it collects the distinct platform
 * ids, looks them up in bulk, edits the rows that change and sends the same changes to the tables
 * in one batch. AnalyseStoredDocuments reads the pending documents from the database, puts the
 * platform's values back and hands them to the analysis class of their kind. Both take table and
 * key names from KindTables and do nothing for an unknown kind. Lines come before headers because
 * a header's IsBook sums up its lines.
 */
#include "base/AccessCallUtils.h"
#include "matching/uTableFuncUtils.h"
#include "platform/uClientComUtils.h"

namespace tessaro {

namespace {

// The comparison form of an id: " AB12 " and "ab12" give the same key. Whatever is stored in a
// hash or set under this form must be looked up under it too, or equal ids miss each other.
QString Folded(const QString& AText) {
    return AText.trimmed().toCaseFolded();
}

/// Controls bound to the datasets stay still for the run, also after a failure.
class TControlsHold {
public:
    // Keeps references and uses them again on destruction, so both datasets must outlive the hold.
    TControlsHold(Dataset& AMain, Dataset& ADetail) : FMain(AMain), FDetail(ADetail) {
        FMain.DisableControls();
        FDetail.DisableControls();
    }
    // Runs on each way out of the scope, early return and exception included, and enables in the
    // reverse order of disabling.
    ~TControlsHold() {
        FDetail.EnableControls();
        FMain.EnableControls();
    }
    // The destructor of a copy would enable the controls a second time, so copying is ruled out.
    TControlsHold(const TControlsHold&) = delete;
    TControlsHold& operator=(const TControlsHold&) = delete;

private:
    Dataset& FMain;
    Dataset& FDetail;
};

// Main and Detail are table names. MainKey is the document key found in both tables; LineKey tells
// the lines of one document apart.
struct TKindTables {
    QString Main, Detail, MainKey, LineKey;
};

// Returns false for a kind other than 1, 2 or 3 and leaves ATables as it was. Callers must test
// the result, since the names go straight into SQL text.
bool KindTables(int AKind, TKindTables& ATables) {
    switch (AKind) {
    case 1:
        ATables = {DataTable->GetKX_RECEIVE_ORDER(), DataTable->GetKX_RECEIVE_ORDER_ITEM(), "ORDER_ID",
                   "ITEM_ID"};
        return true;
    case 2:
        ATables = {DataTable->GetKX_RECEIVE_ALLOT(), DataTable->GetKX_RECEIVE_ALLOT_ITEM(), "allot_ID",
                   "ALLOT_ITEM_ID"};
        return true;
    case 3:
        ATables = {DataTable->GetKX_RECEIVE_REJECT(), DataTable->GetKX_RECEIVE_REJECT_ITEM(), "reject_ID",
                   "ITEM_ID"};
        return true;
    default:
        return false;
    }
}

// A line is due for a lookup while its IsProblem is null, blank, "2" or "3"; any other value, such
// as "0", counts as settled. Comparing as text works for integer and text columns alike.
bool Unanalysed(const Field& AProblem) {
    const QString value = AProblem.AsString().trimmed();
    return AProblem.IsNull() || value.isEmpty() || value == QLatin1String("2") || value == QLatin1String("3");
}

// A null field, as passed for kinds 1 and 2, means that no line is held. For kind 3, states "1"
// and "2" keep the line out of both the id collection and the matching pass.
bool HandheldHeld(const Field* ABookState) {
    if (!ABookState)
        return false;
    const QString value = ABookState->AsString().trimmed();
    return value == QLatin1String("1") || value == QLatin1String("2");
}

// Turns mapping rows into a hash from the folded platform id to the trimmed ERP id and name, so
// that each document row costs one hash lookup instead of a query.
QHash<QString, std::pair<QString, QString>> Index(Dataset* ARows, const QString& AKey, const QString& AId,
                                                  const QString& AName) {
    QHash<QString, std::pair<QString, QString>> index;
    // Null is ordinary input: no dataset is opened when there was no id to ask for.
    if (!ARows || ARows->IsEmpty())
        return index;
    ARows->Sort(AKey);
    const Field& key = ARows->FieldByName(AKey);
    const Field& id = ARows->FieldByName(AId);
    const Field& name = ARows->FieldByName(AName);
    // The first row of a key wins: with "a1" and then "A1 " in the sorted rows, both fold to "a1"
    // and the second is passed over.
    for (ARows->First(); !ARows->Eof(); ARows->Next())
        if (!index.contains(Folded(key.AsString())))
            index.insert(Folded(key.AsString()), {id.AsString().trimmed(), name.AsString().trimmed()});
    return index;
}

} // namespace

// AMainFields is a ";" list whose first entry is the document key and whose third is the field
// with the platform's partner id. A std::exception raised during the run is logged and not passed
// on, so a normal return does not prove that anything was written.
void CheckNeedModifyData(TADOConnection*, Dataset& AMain, Dataset& ADetail, const QString& AMainFields,
                         const QString&, const QString& AIDField, const QString& ANameField, int AKind,
                         TBookMatchSource& ABookReader, TPartnerMatchSource& APartnerReader,
                         const TAnalysisProgressEvent& AProgress) {
    if (AMain.IsEmpty())
        return;
    // The callback is optional, so the reports below go through this test.
    const auto progress = [&AProgress](const QString& AText, int APosition, int AMaximum, bool AVisible) {
        if (AProgress)
            AProgress(AText, APosition, AMaximum, AVisible);
    };
    try {
        // Declared inside the try block, so after an exception the controls are enabled again
        // before the handler logs and reports.
        TControlsHold hold(AMain, ADetail);
        TKindTables tables;
        if (!KindTables(AKind, tables))
            return;
        // Sections count from 0: "ORDER_ID;X;NetClient_ID" gives ORDER_ID here and NetClient_ID
        // below.
        const QString mainKey = AMainFields.section(';', 0, 0).trimmed();
        const QString netPartner = AMainFields.section(';', 2, 2).trimmed();
        // The field references are taken once and follow the cursor, so the loops below read the
        // current row through them.
        const Field& key = AMain.FieldByName(mainKey);
        const Field& partner = AMain.FieldByName(netPartner);
        Field& isClient = AMain.FieldByName(QStringLiteral("IsClient"));
        Field& isBook = AMain.FieldByName(QStringLiteral("IsBook"));
        Field& idField = AMain.FieldByName(AIDField);
        Field& nameField = AMain.FieldByName(ANameField);

        QStringList partners;
        QSet<QString> seen, documents;
        // One pass gathers the document keys, which later filter out lines of other documents, and
        // the distinct partner ids. Blank ids and "1" are not asked for.
        for (AMain.First(); !AMain.Eof(); AMain.Next()) {
            documents.insert(Folded(key.AsString()));
            const QString id = partner.AsString().trimmed();
            if (!id.isEmpty() && id != QLatin1String("1") && !seen.contains(id.toCaseFolded())) {
                seen.insert(id.toCaseFolded());
                partners << id;
            }
        }

        const bool hasLines = !ADetail.IsEmpty();
        // These pointers stay null when there are no lines, so they may be dereferenced only
        // behind hasLines.
        const Field* lineKey = hasLines ? &ADetail.FieldByName(mainKey) : nullptr;
        const Field* itemKey = hasLines ? &ADetail.FieldByName(tables.LineKey) : nullptr;
        Field* problem = hasLines ? &ADetail.FieldByName(QStringLiteral("IsProblem")) : nullptr;
        const Field* rbook = hasLines ? &ADetail.FieldByName(QStringLiteral("RBOOKID")) : nullptr;
        const Field* bookState =
            hasLines && AKind == 3 ? &ADetail.FieldByName(QStringLiteral("book_state")) : nullptr;
        QStringList books;
        // The set is shared with the partner pass; left filled, a partner id would hide an equal
        // book id.
        seen.clear();
        if (hasLines)
            for (ADetail.First(); !ADetail.Eof(); ADetail.Next()) {
                const QString id = rbook->AsString().trimmed();
                // The first two tests must agree with those of the matching pass. A line tested
                // there but left out here would have an id nobody asked for and would count as
                // unmatched.
                if (Unanalysed(*problem) && !HandheldHeld(bookState) && !id.isEmpty() &&
                    id != QLatin1String("1") && !seen.contains(id.toCaseFolded())) {
                    seen.insert(id.toCaseFolded());
                    books << id;
                }
            }

        // Kind 2 is matched against suppliers and the other kinds against clients, and the two
        // readers name the column differently.
        const QString mappedName =
            AKind == 2 ? QStringLiteral("f_DepartMent") : QStringLiteral("c_DepartMent");
        std::unique_ptr<Dataset> partnerRows;
        if (!partners.isEmpty())
            partnerRows = AKind == 2 ? APartnerReader.GetMatchFactoryData(partners)
                                     : APartnerReader.GetMatchClientData(partners);
        const auto partnerIndex =
            Index(partnerRows.get(), QStringLiteral("RCOM_ID"), QStringLiteral("LCOM_ID"), mappedName);
        std::unique_ptr<Dataset> bookRows;
        if (!books.isEmpty())
            bookRows = ABookReader.GetHasMatchBookData(books);
        const auto bookIndex = Index(bookRows.get(), QStringLiteral("RBOOK_ID"), QStringLiteral("LBOOK_ID"),
                                     QStringLiteral("h_name"));

        // Lines first, in one pass: their new values and, per document, whether one is still unmatched.
        TKeyedUpdate lineWrites{tables.Detail,
                                {tables.MainKey, tables.LineKey},
                                {{QStringLiteral("IsProblem"), QStringLiteral("INTEGER")},
                                 {QStringLiteral("Book_ID"), {}},
                                 {QStringLiteral("Book_Name"), {}}},
                                QStringLiteral("(t.DetailState IS NULL OR t.DetailState = 0)"),
                                {}};
        QHash<QString, bool> unmatched; // folded document key -> a looked-up line was not found
        if (hasLines) {
            Field& bookId = ADetail.FieldByName(QStringLiteral("Book_ID"));
            Field& bookName = ADetail.FieldByName(QStringLiteral("Book_Name"));
            for (ADetail.First(); !ADetail.Eof(); ADetail.Next()) {
                const QString doc = Folded(lineKey->AsString());
                if (!documents.contains(doc))
                    continue;
                // The entry is made, as false, before a settled line is skipped. A document whose
                // lines are all settled therefore ends with IsBook 0, while one without lines has
                // no entry and keeps its IsBook.
                bool& docUnmatched = unmatched[doc];
                if (!Unanalysed(*problem) || HandheldHeld(bookState))
                    continue;
                const auto hit = bookIndex.constFind(Folded(rbook->AsString()));
                // A miss leaves the line's own values alone, so the next run looks it up again.
                // One miss is enough to mark the whole document.
                if (hit == bookIndex.constEnd()) {
                    docUnmatched = true;
                    continue;
                }
                ADetail.Edit();
                problem->SetAsInteger(bmMatched);
                bookId.SetAsString(hit->first);
                bookName.SetAsString(hit->second);
                ADetail.Post();
                // Keys first, then the columns in their declared order: Statements pairs values
                // with names by position.
                lineWrites.Rows << QVariantList{lineKey->AsString().trimmed(), itemKey->AsString().trimmed(),
                                                bmMatched, hit->first, hit->second};
            }
        }

        const int count = AMain.RecordCount();
        progress(QStringLiteral("检查匹配"), 0, count, true);
        // COALESCE keeps the stored value where a row carries null, so one statement form serves
        // rows with different changes: {key, 1, null, null, null} sets IsClient and nothing else.
        // The guard passes over documents whose State in the table is no longer null or 0.
        TKeyedUpdate mainWrites{
            tables.Main,
            {tables.MainKey},
            {{QStringLiteral("IsClient"), QStringLiteral("INTEGER")},
             {QStringLiteral("IsBook"), QStringLiteral("INTEGER"), QStringLiteral("COALESCE({v}, {t})")},
             {AIDField, {}, QStringLiteral("COALESCE({v}, {t})")},
             {ANameField, {}, QStringLiteral("COALESCE({v}, {t})")}},
            QStringLiteral("(t.State IS NULL OR t.State = 0)"),
            {}};
        int position = 0;
        for (AMain.First(); !AMain.Eof(); AMain.Next()) {
            // IsClient is inverted: true means that no partner was found. A header already at
            // false is not looked up again.
            bool partnerMatched = !isClient.IsNull() && !isClient.AsBoolean();
            QVariant newId, newName;
            if (!partnerMatched) {
                const QString id = Folded(partner.AsString());
                const auto hit = id.isEmpty() ? partnerIndex.constEnd() : partnerIndex.constFind(id);
                if (hit != partnerIndex.constEnd()) {
                    partnerMatched = true;
                    // When id and name are already right, the header still counts as matched, but
                    // newId stays null and neither field is written.
                    if (idField.AsString().trimmed() != hit->first ||
                        nameField.AsString().trimmed() != hit->second) {
                        newId = hit->first;
                        newName = hit->second;
                    }
                }
            }
            QVariant newBook;
            const auto lines = unmatched.constFind(Folded(key.AsString()));
            if (lines != unmatched.constEnd()) {
                const bool book = *lines;
                // With three lines of which one missed, book is true and IsBook becomes 1. If it
                // was 1 before, newBook stays null and causes no write.
                if (isBook.IsNull() || isBook.AsBoolean() != book)
                    newBook = book ? 1 : 0;
            }
            const bool client = !partnerMatched;
            // A null IsClient counts as changed, so the first check stores a definite 0 or 1 even
            // where no partner was found.
            const bool clientChanged = isClient.IsNull() || isClient.AsBoolean() != client;
            if (clientChanged || !newBook.isNull() || !newId.isNull()) {
                AMain.Edit();
                isClient.SetAsBoolean(client);
                if (!newBook.isNull())
                    isBook.SetAsBoolean(newBook.toInt() == 1);
                if (!newId.isNull()) {
                    idField.SetAsString(newId.toString());
                    nameField.SetAsString(newName.toString());
                }
                AMain.Post();
                mainWrites.Rows << QVariantList{key.AsString().trimmed(), client ? 1 : 0, newBook, newId,
                                                newName};
            }
            progress(QStringLiteral("检查匹配"), ++position, count, true);
        }

        const SqlDialect& dialect = SqlDialectFor(DataBaseEngine);
        // Headers and lines share one batch, so that an IsBook value is not stored apart from the
        // line results it sums up.
        QList<TSqlBatchItem> items = mainWrites.Statements(dialect);
        items << lineWrites.Statements(dialect);
        DBAccess->ExcSqlBatch(items, true);
        progress(QString(), 0, count, false);
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("CheckNeedModifyData"),
                   QStringLiteral("刷新业务数据同时检查匹配") + QString::number(AKind), e);
        progress(QString(), 0, 0, false);
    }
}

// Returns the number of documents handed to the analysis, not the number matched; 0 for an unknown
// kind or when nothing is pending. Unlike CheckNeedModifyData it catches nothing, so a failure
// reaches the caller.
int AnalyseStoredDocuments(int AKind, const TAnalysisProgressEvent& AProgress) {
    TKindTables tables;
    if (!KindTables(AKind, tables))
        return 0;
    // Used as a subselect by both reads, so headers and lines are chosen by the same condition on
    // the main table.
    const QString pending = "SELECT " + tables.MainKey + " FROM " + tables.Main +
                            " WHERE (State IS NULL OR State = 0) AND Analysed = 0";
    const auto headers = DBAccess->OpenDataSet("SELECT * FROM " + tables.Main + " WHERE " + tables.MainKey +
                                               " IN (" + pending + ")");
    if (headers->IsEmpty())
        return 0;
    const auto lines = DBAccess->OpenDataSet("SELECT * FROM " + tables.Detail + " WHERE " + tables.MainKey +
                                             " IN (" + pending + ")");
    // An earlier analysis may have written ERP ids over the downloaded ones: start from the platform's again.
    const QString partner = AKind == 2 ? QStringLiteral("SUPPLIER_ID") : QStringLiteral("CLIENT_ID");
    const QString netPartner = AKind == 2 ? QStringLiteral("NetSupplier_ID") : QStringLiteral("NetClient_ID");
    for (headers->First(); !headers->Eof(); headers->Next()) {
        headers->Edit();
        headers->FieldByName(partner).SetValue(headers->FieldByName(netPartner).Value());
        headers->Post();
    }
    for (lines->First(); !lines->Eof(); lines->Next()) {
        lines->Edit();
        // Id and name are restored together, so the analysis does not see the platform's id beside
        // an ERP name.
        lines->FieldByName(QStringLiteral("BOOK_ID"))
            .SetValue(lines->FieldByName(QStringLiteral("RBookID")).Value());
        lines->FieldByName(QStringLiteral("BOOK_NAME"))
            .SetValue(lines->FieldByName(QStringLiteral("RBookName")).Value());
        lines->Post();
    }
    // Taken before the analysis, so the result does not depend on what that does to the rows.
    const int count = headers->RecordCount();
    // Ownership of both sources passes to whichever analysis object is built below; the two
    // pointers are empty afterwards.
    auto books = std::make_unique<TBookBussinessSource>();
    auto partners = std::make_unique<TPartnerBussinessSource>();
    std::unique_ptr<TLoadTableAnalysisBase> analysis;
    if (AKind == 1)
        analysis = std::make_unique<TLoadOrderAnalysis>(std::move(books), std::move(partners));
    else if (AKind == 2)
        analysis = std::make_unique<TLoadAllotAnalysis>(std::move(books), std::move(partners));
    else
        analysis = std::make_unique<TLoadRejectAnalysis>(std::move(books), std::move(partners));
    analysis->AnalysisData(*headers, *lines, AProgress);
    return count;
}

} // namespace tessaro
