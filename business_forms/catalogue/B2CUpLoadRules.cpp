/*
 * Fills and checks the shop category of book rows, held in the columns TempUniqueID and type_name.
 * LookupLists supplies the keys for a query and ApplyCategories writes the answer back, while the
 * ApplyTo methods write a choice made by hand. Those record the h_id in a set owned by the caller;
 * handing the same set to ApplyCategories keeps a later answer from overwriting the choice. The
 * class holds no state, so everything lives in the datasets and sets passed in.
 */
#include "catalogue/B2CUpLoadRules.h"

#include "CommonFunction.h"
#include "Dataset.h"
#include "Definition.h"

#include <algorithm>

namespace tessaro {

namespace {

const QString kBookId = QStringLiteral("RBook_ID");
const QString kIsbn = QStringLiteral("H_ISBN");
const QString kErpId = QStringLiteral("h_id");
const QString kTypeId = QStringLiteral("TempUniqueID");
const QString kTypeName = QStringLiteral("type_name");
const QString kSelect = QStringLiteral("IsSelect");

// Linear search with an exact, case-sensitive key; the first match wins. The pointer refers to an
// object held by the list, so it must not outlive the list.
template <class L> const TB2CBookCatelogByIdInfo* Find(const L& AList, const QString& AKey) {
    for (const auto& [key, info] : AList)
        if (key == AKey)
            return &*info;
    return nullptr;
}

void SetCategory(Dataset& ABooks, const QString& AId, const QString& AName) {
    ABooks.Edit();
    ABooks.FieldByName(kTypeId).SetAsString(AId);
    ABooks.FieldByName(kTypeName).SetAsString(AName);
    ABooks.Post();
}

/// Runs AStep on every row, with the grid's updates suspended, and returns to the row of the same h_id.
template <class F> void EachRow(Dataset& ABooks, F AStep) {
    if (ABooks.IsEmpty())
        return;
    const QString current = ABooks.FieldByName(kErpId).AsString();
    ABooks.DisableControls();
    // AStep may edit the current row but must not move the cursor, because Next goes on from
    // wherever it stands.
    for (ABooks.First(); !ABooks.Eof(); ABooks.Next())
        AStep();
    // Falls back to the first row when the remembered h_id is no longer found.
    if (!ABooks.Locate(kErpId, {current}))
        ABooks.First();
    ABooks.EnableControls();
}

} // namespace

TB2CLookupLists TB2CUpLoadRules::LookupLists(Dataset& ABooks) {
    QStringList ids;
    QStringList isbns;
    EachRow(ABooks, [&] {
        const QString id = ABooks.FieldByName(kBookId).AsString().trimmed();
        // The placeholder keeps both lists the same length, so entry n of each belongs to row n:
        // ids "Q1" and blank give "Q1,EMPTY".
        ids << (id.isEmpty() ? QStringLiteral("EMPTY") : id);
        isbns << Set10To13(ABooks.FieldByName(kIsbn).AsString().trimmed());
    });
    return {ids.join(','), isbns.join(',')};
}

bool TB2CUpLoadRules::ApplyCategories(Dataset& ABooks, const TB2CBookCatelogByIdList& AByBookId,
                                      const TB2CBookCatelogByIsbnList& AByIsbn, const QSet<QString>& AKeep) {
    // An entirely empty answer leaves earlier categories alone, whereas an answer with even one
    // entry clears those of the rows it does not mention.
    if (AByBookId.empty() && AByIsbn.empty())
        return false;
    EachRow(ABooks, [&] {
        if (AKeep.contains(ABooks.FieldByName(kErpId).AsString()))
            return;
        const QString id = ABooks.FieldByName(kBookId).AsString().trimmed();
        const QString isbn = Set10To13(ABooks.FieldByName(kIsbn).AsString().trimmed());
        // A blank id skips the id search, so it cannot match an entry with a blank key, and goes
        // straight to the ISBN.
        const TB2CBookCatelogByIdInfo* found = id.isEmpty() ? nullptr : Find(AByBookId, id);
        if (!found)
            found = Find(AByIsbn, isbn);
        SetCategory(ABooks, found ? found->CatalogId : QString(), found ? found->CatalogName : QString());
    });
    // Overrides the row that EachRow has just restored: after a lookup the list stands on its
    // first row.
    ABooks.First();
    return true;
}

void TB2CUpLoadRules::ApplyToSelected(Dataset& ABooks, const QString& AId, const QString& AName,
                                      QSet<QString>& AKeep) {
    EachRow(ABooks, [&] {
        if (!ABooks.FieldByName(kSelect).AsBoolean())
            return;
        SetCategory(ABooks, AId, AName);
        AKeep.insert(ABooks.FieldByName(kErpId).AsString());
    });
}

void TB2CUpLoadRules::ApplyToCurrent(Dataset& ABooks, const QString& AId, const QString& AName,
                                     QSet<QString>& AKeep) {
    // Record numbers start at 1, so a lower one means there is no current row to edit.
    if (ABooks.IsEmpty() || ABooks.RecNo() < 1)
        return;
    SetCategory(ABooks, AId, AName);
    AKeep.insert(ABooks.FieldByName(kErpId).AsString());
}

bool TB2CUpLoadRules::MissingCategory(const Dataset& ABooks) {
    const int select = ABooks.FieldIndex(kSelect);
    const int type = ABooks.FieldIndex(kTypeId);
    // Reading by row index leaves the cursor where it is and allows a const dataset. A category of
    // blanks only counts as missing.
    for (int row = 0; row < ABooks.RecordCount(); ++row)
        if (ABooks.ValueAt(row, select).toBool() && ABooks.ValueAt(row, type).toString().trimmed().isEmpty())
            return true;
    return false;
}

void TB2CUpLoadRules::MarkSelected(Dataset& ABooks, const QString& AState) {
    EachRow(ABooks, [&] {
        if (!ABooks.FieldByName(kSelect).AsBoolean())
            return;
        ABooks.Edit();
        ABooks.FieldByName(QStringLiteral("UpState")).SetAsString(AState);
        ABooks.Post();
    });
    // The condition holds for every row, so rows that were not selected are accepted too.
    ABooks.AcceptValuesWhere([](const Dataset&) { return true; });
}

bool TB2CUpLoadRules::Remember(Dataset& ARecent, const QString& AId, const QString& AName,
                               const QString& ATime) {
    const int column = ARecent.FieldIndex(kTypeId);
    for (int row = 0; row < ARecent.RecordCount(); ++row)
        if (ARecent.ValueAt(row, column).toString().compare(AId, Qt::CaseInsensitive) == 0)
            return false;
    if (ARecent.RecordCount() >= RecentMax) {
        // The oldest choice goes, whatever order a view sorted the list into.
        const int time = ARecent.FieldIndex(QStringLiteral("ExpireTime"));
        int oldest = 0;
        // Times are compared as text, so ATime needs a format whose text order is its time order.
        // On a tie the earlier row goes.
        for (int row = 1; row < ARecent.RecordCount(); ++row)
            if (ARecent.ValueAt(row, time).toString() < ARecent.ValueAt(oldest, time).toString())
                oldest = row;
        // ValueAt counts rows from 0, SetRecNo from 1.
        ARecent.SetRecNo(oldest + 1);
        ARecent.Delete();
    }
    ARecent.Append();
    ARecent.FieldByName(kTypeId).SetAsString(AId);
    ARecent.FieldByName(QStringLiteral("NetClient")).SetAsString(AName);
    ARecent.FieldByName(QStringLiteral("ExpireTime")).SetAsString(ATime);
    ARecent.Post();
    ARecent.First();
    return true;
}

QString TB2CUpLoadRules::UploadQuestion(const QString& ACompanyType) {
    return IsRetailStore(ACompanyType) ? QStringLiteral("是否把本地图书与同步图书建立匹配关系？")
                                       : QStringLiteral("\n\r  是否同步已选图书？");
}

QString TB2CUpLoadRules::SuccessText(int ACount) {
    return QStringLiteral("\n\r  成功同步") + QString::number(ACount) + QStringLiteral("本图书。");
}

int TB2CUpLoadRules::PopupGridHeight(int ARows, int AHeaderHeight) {
    // Three rows give 3 * 25 + 15 = 90. Nine or more rows stay at 8 * 25 + 15 = 215 plus the
    // header height.
    if (ARows <= PopupRows)
        return std::max(0, ARows) * PopupRowHeight + 15;
    return PopupRows * PopupRowHeight + 15 + AHeaderHeight;
}

QPoint TB2CUpLoadRules::PopupPos(QPoint APointer, int AWidth, bool ABatch, int ABatchButtonHeight,
                                 int APanelBottom) {
    // With the pointer at y 300 and the panel bottom at 600, 560 is within 628 and the top is 305;
    // with the bottom at 500, 560 exceeds 528 and the top becomes 40. Batch mode ignores the panel
    // and also clears the button height.
    int top = APointer.y() + 5;
    if (ABatch)
        top = APointer.y() - 260 - ABatchButtonHeight;
    else if (APointer.y() + 260 > APanelBottom + 28)
        top = APointer.y() - 260;
    return {APointer.x() - AWidth, top};
}

} // namespace tessaro
