/*
 * Steps through document lines to the next one that needs the user's decision. Next() picks the
 * documents, SearchDocument scans the detail rows of one of them, and a line whose platform book
 * is already decided in the shared lists is mapped through ApplyDecision without stopping. Both
 * dataset cursors are the walk's state: after Next() returns true they stand on the line to show
 * and its document, and ApplyDecision writes to whatever line is current then.
 */
#include "matching/NavigationWalk.h"

#include <QSet>
#include <algorithm>

namespace tessaro {

namespace {

// A missing field or an empty dataset reads as false, so such documents and lines are passed over.
bool Flag(const Dataset& AData, const QString& AField) {
    const Field* field = AData.FindField(AField);
    return field && !AData.IsEmpty() && field->AsBoolean();
}

bool SameId(const QString& A, const QString& B) {
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

TNavigationWalk::TNavigationWalk(Dataset& AMaster, Dataset& ADetail, const TReceiveKindColumns& AKind,
                                 bool ASingleDocument, TBookMatchLists& ALists)
    : FMaster(AMaster), FDetail(ADetail), FKind(AKind), FSingleDocument(ASingleDocument), FLists(ALists) {}

QString TNavigationWalk::CurrentDocId() const {
    return FieldText(FDetail, FKind.DocKey);
}

QString TNavigationWalk::CurrentNetBookId() const {
    return FieldText(FDetail, QStringLiteral("RBookID"));
}

bool TNavigationWalk::Next() {
    if (FMaster.IsEmpty())
        return false;
    if (FSingleDocument) {
        if (!Flag(FMaster, QStringLiteral("IsBook")))
            return false;
        return SearchDocument(FieldText(FMaster, FKind.DocKey));
    }
    FMaster.Sort(FKind.DocKey);
    FDetail.Sort(FKind.DocKey);
    for (const QString& doc : Documents()) {
        // Documents() leaves the master past its last row, so it is put on the document again
        // before the search.
        FMaster.Locate(FKind.DocKey, {doc});
        if (SearchDocument(doc))
            return true;
    }
    return false;
}

QStringList TNavigationWalk::Documents() {
    QStringList documents;
    for (FMaster.First(); !FMaster.Eof(); FMaster.Next())
        if (Flag(FMaster, QStringLiteral("IsSelect")) && Flag(FMaster, QStringLiteral("IsBook")))
            documents << FieldText(FMaster, FKind.DocKey);
    return documents;
}

QList<int> TNavigationWalk::PendingRows() {
    QList<int> rows;
    if (FMaster.IsEmpty() || FDetail.IsEmpty())
        return rows;
    // Documents() and the loop below move both cursors, so the positions are kept as row numbers
    // and put back at the end.
    const int masterAt = FMaster.RecNo();
    const int detailAt = FDetail.RecNo();
    QStringList documents;
    if (!FSingleDocument)
        documents = Documents();
    else if (Flag(FMaster, QStringLiteral("IsBook")))
        documents << FieldText(FMaster, FKind.DocKey);
    for (int row = 1; row <= FDetail.RecordCount(); ++row) {
        FDetail.SetRecNo(row);
        const QString book = CurrentNetBookId();
        const bool inView = std::any_of(documents.cbegin(), documents.cend(), [this](const QString& ADoc) {
            return SameId(ADoc, FieldText(FDetail, FKind.DocKey));
        });
        // A remembered decision is applied on the way without asking.
        if (inView && Flag(FDetail, QStringLiteral("IsTemp")) &&
            LineCode::Open(FDetail.FieldByName(QStringLiteral("IsProblem")).AsInteger()) &&
            !FLists.Skipped(book) && !FLists.Decision(book))
            rows << row;
    }
    FMaster.SetRecNo(masterAt);
    FDetail.SetRecNo(detailAt);
    return rows;
}

int TNavigationWalk::PendingBooks() {
    const QList<int> rows = PendingRows();
    const int detailAt = FDetail.RecNo();
    QSet<QString> books;
    for (int row : rows) {
        FDetail.SetRecNo(row);
        // Lower-casing makes ids that differ only in case count once: "Ab1" and "AB1" are one
        // book.
        books.insert(CurrentNetBookId().toLower());
    }
    FDetail.SetRecNo(detailAt);
    return static_cast<int>(books.size());
}

bool TNavigationWalk::SearchDocument(const QString& ADocId) {
    // A remembered decision changes the lines in view, so the walk starts the document again after it.
    for (;;) {
        bool applied = false;
        for (FDetail.First(); !FDetail.Eof(); FDetail.Next()) {
            if (!SameId(FieldText(FDetail, FKind.DocKey), ADocId) ||
                !Flag(FDetail, QStringLiteral("IsTemp")) ||
                !LineCode::Open(FDetail.FieldByName(QStringLiteral("IsProblem")).AsInteger()))
                continue;
            const QString book = CurrentNetBookId();
            if (const auto decision = FLists.Decision(book)) {
                // SetLineBook gives the line code 1, which is not open, so each restart has one
                // line fewer to decide and the loop comes to an end.
                ApplyDecision(*decision);
                applied = true;
                break;
            }
            if (FLists.Skipped(book))
                continue;
            FMaster.Locate(FKind.DocKey, {ADocId});
            return true;
        }
        if (!applied)
            return false;
    }
}

void TNavigationWalk::ApplyDecision(const TDoneValue& AValue) {
    // Read before SetLineBook, because posting can drop the line from a filtered view and leave
    // the cursor on a line of another document.
    const QString doc = CurrentDocId();
    SetLineBook(FDetail, AValue, &FKind);
    ++FApplied;
    CheckDocumentComplete(FKind, FMaster, FDetail, doc);
}

// Leaves the detail cursor on the last row; a caller that needs its place must keep it, as
// PendingRows does for itself.
int TNavigationWalk::RemainingNoBookLines() {
    int count = 0;
    for (int row = 1; row <= FDetail.RecordCount(); ++row) {
        FDetail.SetRecNo(row);
        if (FDetail.FieldByName(QStringLiteral("IsProblem")).AsInteger() == LineCode::NoBook &&
            (FSingleDocument || Flag(FDetail, QStringLiteral("IsSelect"))))
            ++count;
    }
    return count;
}

} // namespace tessaro
