/*
 * Keeps the chosen books in a dataset apart from the result page, and builds the query and the
 * texts a sheet is sent with. AddSelectBookInfo and DelSelectBookInfo change that selection by
 * BOOK_ID, and CheckSelectBook carries it back onto a newly loaded page, so ticks survive paging.
 */
#include "subscription/ZDComposeRules.h"

#include "Dataset.h"

namespace tessaro {

TBookQueryCondRecord TAddZDRules::Condition(const TBookQueryInputs& AInputs, int APage,
                                            const QString& ACatalog, const QString& ACommendType,
                                            const QString& AOrderBy, bool APriceCleared[2]) {
    TBookQueryCondRecord record =
        TBookQueryRules::Fill(AInputs, QStringLiteral("1"), QString::number(APage), APriceCleared);
    record.ComCodeCatalog = ACatalog;
    record.CommendType = ACommendType == u"AllCode" ? QString() : ACommendType;
    record.OrderBy = AOrderBy;
    return record;
}

bool TAddZDRules::IsSelected(const Dataset& ASelection, const QString& ABookId) {
    const int id = ASelection.FieldIndex(QStringLiteral("BOOK_ID"));
    for (int row = 0; row < ASelection.RecordCount(); ++row)
        if (ASelection.ValueAt(row, id).toString() == ABookId)
            return true;
    return false;
}

void TAddZDRules::AddSelectBookInfo(Dataset& ASelection, const Dataset& APage, int ARow) {
    const QString id = APage.ValueAt(ARow, APage.FieldIndex(QStringLiteral("BOOK_ID"))).toString();
    // A row without an id could not be found or removed again, so it is not taken; a book already
    // there is not added twice.
    if (id.isEmpty() || IsSelected(ASelection, id))
        return;
    ASelection.Append();
    // The selection and the page must both have these four fields.
    for (const char* field : {"BOOK_ID", "ISBN", "BOOK_NAME", "PRICE"}) {
        const QString name = QString::fromLatin1(field);
        ASelection.FieldByName(name).SetValue(APage.ValueAt(ARow, APage.FieldIndex(name)));
    }
    ASelection.Post();
}

void TAddZDRules::DelSelectBookInfo(Dataset& ASelection, const QString& ABookId) {
    const int id = ASelection.FieldIndex(QStringLiteral("BOOK_ID"));
    ASelection.DeleteWhere(
        [id, ABookId](const Dataset& ARow) { return ARow.Fields(id).AsString() == ABookId; });
}

void TAddZDRules::CheckSelectBook(Dataset& APage, const Dataset& ASelection) {
    if (APage.IsEmpty())
        return;
    const int current = APage.RecNo();
    for (APage.First(); !APage.Eof(); APage.Next()) {
        const bool ticked = IsSelected(ASelection, APage.FieldByName(QStringLiteral("BOOK_ID")).AsString());
        // Rows already right are left alone, so only real changes cause an edit.
        if (APage.FieldByName(QStringLiteral("IsLoadDown")).AsBoolean() == ticked)
            continue;
        APage.Edit();
        APage.FieldByName(QStringLiteral("IsLoadDown")).SetAsBoolean(ticked);
        APage.Post();
    }
    // Record numbers start at 1; the walk moved the cursor, and this puts it back.
    APage.SetRecNo(std::max(1, current));
}

QString TSendZDDetailRules::DefaultTitle(const QString& ACompanyName, const QDate& ADate) {
    return ACompanyName + u'_' + QString::number(ADate.year()) + QStringLiteral("年") +
           QString::number(ADate.month()) + QStringLiteral("月") + QString::number(ADate.day()) +
           QStringLiteral("日");
}

bool TSendZDDetailRules::Target(bool AAllClients, const QStringList& AClientIds, QString& AClientType,
                                QString& AClients) {
    if (AAllClients) {
        AClientType = QStringLiteral("1");
        AClients.clear();
        return true;
    }
    AClientType = QStringLiteral("4");
    AClients = AClientIds.join(u',');
    // An empty id list joins to an empty text, which is what turns the result false.
    return !AClients.isEmpty();
}

QString TSendZDDetailRules::BookIds(Dataset& ABooks) {
    QStringList ids;
    const int id = ABooks.FieldIndex(QStringLiteral("BOOK_ID"));
    for (int row = 0; row < ABooks.RecordCount(); ++row)
        ids << ABooks.ValueAt(row, id).toString();
    return ids.join(u',');
}

void ZDResultState(const QStringList& ASentSuppliers, const QString& ASupplierId, QString& AState,
                   int& ACloseFlag) {
    for (const QString& entry : ASentSuppliers) {
        // The entry "S7;0" splits into id "S7" and mark "0"; without a semicolon the mark is empty
        // and the close flag stays as it was.
        const QString id = entry.section(u';', 0, 0);
        const QString mark = entry.section(u';', 1, 1);
        // Ids are compared as they stand, case and blanks included.
        if (id == ASupplierId) {
            AState = QStringLiteral("2");
            if (mark == u"0")
                ACloseFlag = 1;
            else if (mark == u"1")
                ACloseFlag = 2;
        } else if (AState != u"2") {
            // Reached only while the state is not "2", so for S7 the entries "S7;1" and "S9;0" end
            // with state "2" and close flag 2 in either order.
            AState = QStringLiteral("1");
        }
    }
}

} // namespace tessaro
