/*
 * Ties received documents and book lists to local data, changing the open dataset and, for
 * documents, the matching database table as well. An integer type selects the table, key and
 * partner columns: 1 for allotments, 2 for rejects, anything else for orders. Partner matching and
 * the completeness check edit the rows on screen first, then send narrow updates that leave
 * processed documents alone. The book functions need no type: they sort a list, mark its upload
 * state and may fill in missing discounts from past sales. Many of them move the dataset cursor,
 * so callers should not count on its old position.
 */
#include "base/AccessCallUtils.h"
#include "base/SqlFilter.h"
#include "database/SqlDialect.h"
#include "database/uDBUtils.h"
#include "fmUpOrLoadFunction.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uReplyCheckUtils.h"

#include <QHash>

namespace tessaro {

namespace {

// Problem codes 2, 3 and 4 keep a document incomplete; any other value, such as 0 or 1, does not
// hold it back.
bool IsOpenProblem(int AProblem) {
    return AProblem == 2 || AProblem == 3 || AProblem == 4;
}

// Returns a normalised key and compares nothing itself: both sides of a comparison have to pass
// through it, so that " Ab1 " and "ab1" meet as "ab1".
QString SameText(const QString& AValue) {
    return AValue.trimmed().toLower();
}

} // namespace

QString MatchIdField(int AType) {
    switch (AType) {
    case 1:
        return QStringLiteral("Allot_ID");
    case 2:
        return QStringLiteral("Reject_ID");
    default:
        return QStringLiteral("Order_ID");
    }
}

// Has to branch on the same types as MatchIdField, because the two results are put into one
// UPDATE: a table paired with another table's key column would make the statement fail.
QString MatchMainTable(int AType) {
    switch (AType) {
    case 1:
        return DataTable->GetKX_RECEIVE_ALLOT();
    case 2:
        return DataTable->GetKX_RECEIVE_REJECT();
    default:
        return DataTable->GetKX_RECEIVE_ORDER();
    }
}

// Works on the current row and leaves it in edit mode; the caller has to Post. Type 1 fills the
// supplier columns, every other type the client columns.
void SetMatchedPartner(Dataset& AMainData, int AType, const QString& ALocalId, const QString& ALocalName) {
    const bool allot = AType == 1;
    AMainData.Edit();
    AMainData.FieldByName(QStringLiteral("IsClient")).SetAsBoolean(false);
    AMainData.FieldByName(allot ? QStringLiteral("SUPPLIER_ID") : QStringLiteral("CLIENT_ID"))
        .SetAsString(ALocalId);
    AMainData.FieldByName(allot ? QStringLiteral("SUPPLIER_Name") : QStringLiteral("CLIENT_Name"))
        .SetAsString(ALocalName);
}

// Spreads one match over all listed documents of the same net partner, not just AOrderId. With
// three rows whose net id equals ANetId after trimming and lower-casing, all three get the local
// id and name, and three updates go out in one batch.
void SetOtherClient(Dataset& AMainData, int AType, const QString& AOrderId, const QString& ANetId,
                    const QString& ALocalId, const QString& ALocalName) {
    const bool allot = AType == 1;
    const QString netField = allot ? QStringLiteral("NetSUPPLIER_ID") : QStringLiteral("NetCLIENT_ID");
    const QString idField = allot ? QStringLiteral("SUPPLIER_ID") : QStringLiteral("CLIENT_ID");
    const QString nameField = allot ? QStringLiteral("SUPPLIER_Name") : QStringLiteral("CLIENT_Name");
    const QString keyField = MatchIdField(AType);
    const QString netId = SameText(ANetId);

    // Only the matched columns go to the table, and only while the document is unprocessed: the job may
    // have created one of these documents since the list was read.
    const QString update = QStringLiteral("UPDATE %1 SET IsClient = 0, %2 = :id, %3 = :name WHERE %4 = :key "
                                          "AND COALESCE(State, 0) = 0")
                               .arg(MatchMainTable(AType), idField, nameField, keyField);
    QList<TSqlBatchItem> writes;
    // Controls stay off during the walk and are switched on again on both ways out; the handler
    // rethrows, so a failure in the loop sends no batch.
    AMainData.DisableControls();
    try {
        for (AMainData.First(); !AMainData.Eof(); AMainData.Next()) {
            if (SameText(AMainData.FieldByName(netField).AsString()) != netId)
                continue;
            SetMatchedPartner(AMainData, AType, ALocalId, ALocalName);
            AMainData.Post();
            // The values follow the order of :id, :name and :key in the statement, and the key is
            // read from the row just posted, so each document updates its own record.
            writes << TSqlBatchItem{update, {ALocalId, ALocalName, AMainData.FieldByName(keyField).Value()}};
        }
    } catch (...) {
        AMainData.EnableControls();
        throw;
    }
    AMainData.EnableControls();
    if (writes.isEmpty())
        return;
    DBAccess->ExcSqlBatch(writes, true);
    // The walk left the cursor at the end, so it is put back on the document the user was working
    // with.
    AMainData.Locate(keyField, {AOrderId}, LocateOptions{true, true});
}

// False covers an empty id list, a failed post, a reply that CheckUpSuccess does not accept and a
// standard exception, which is logged here and not passed on.
bool UpAllowOrStopFactoryer(TADOConnection* AConn, const QString& AIds, int AMode) {
    if (AIds.isEmpty())
        return false;
    try {
        // Both fields are sent each time and the mode decides which one carries the ids: mode 1
        // sends the allow list with an empty disallow list, mode 2 the reverse.
        const TMultiPartFormDataStream form = {
            {QStringLiteral("allowSupplierIds"), AMode == 1 ? AIds.toUtf8() : QByteArray(), {}, {}},
            {QStringLiteral("disallowSupplierIds"), AMode == 2 ? AIds.toUtf8() : QByteArray(), {}, {}}};
        QString reply;
        if (!access::UrlPostMulti(www + "/businessData/allowReport.html" + wwwLogInUserOrPassCompress, form,
                                  reply))
            return false;
        // Logged before the reply is judged, so a refused upload leaves its answer in the log too.
        CreateLogInfo(AConn, LogKey(QStringLiteral("UpAllowOrStopFactoryerReturn")),
                      QStringLiteral("UpAllowOrStopFactoryer"), QStringLiteral("上传商业数据返回"), reply);
        return CheckUpSuccess(reply, true);
    } catch (const std::exception& e) {
        LogFailure(QStringLiteral("UpAllowOrStopFactoryer"), QStringLiteral("上传商业数据上传设置"), e);
        return false;
    }
}

// Clears IsBook once no line of the document has an open problem. The detail cursor has to stand
// on a line of that document and the main cursor on its header, since the edit goes to whatever
// main row is current. Lines with problems 0, 1 and 3 leave the flag alone because of the 3.
void CheckDetailComplete(Dataset& AMainData, Dataset& ADetailData, int AType, bool ALocate) {
    const QString keyField = MatchIdField(AType);
    // Read before the scan, which moves the cursor off this line.
    const QString id = ADetailData.FieldByName(keyField).AsString();
    const QString key = SameText(id);
    bool complete = true;
    ADetailData.DisableControls();
    try {
        for (ADetailData.First(); !ADetailData.Eof() && complete; ADetailData.Next())
            if (SameText(ADetailData.FieldByName(keyField).AsString()) == key &&
                IsOpenProblem(ADetailData.FieldByName(QStringLiteral("IsProblem")).AsInteger()))
                complete = false;
    } catch (...) {
        ADetailData.EnableControls();
        throw;
    }
    ADetailData.EnableControls();
    if (!complete)
        return;
    AMainData.Edit();
    AMainData.FieldByName(QStringLiteral("IsBook")).SetAsBoolean(false);
    AMainData.Post();
    // Only the flag, and only while the document is unprocessed.
    DBAccess->ExcSql(QStringLiteral("UPDATE %1 SET IsBook = 0 WHERE %2 = :key AND COALESCE(State, 0) = 0")
                         .arg(MatchMainTable(AType), keyField),
                     {AMainData.FieldByName(keyField).Value()}, true);
    if (ALocate)
        AMainData.Locate(keyField, {id}, LocateOptions{true, true});
}

// Needs the rows sorted ascending by AFieldName in the same locale order, ignoring case. AValue is
// lower-cased but not trimmed, unlike the field, so it has to arrive trimmed. On a hit the cursor
// stays on the matching row.
bool CheckHasBookMap(Dataset& ADataSet, const QString& AValue, const QString& AFieldName) {
    if (ADataSet.IsEmpty())
        return false;
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
        const int order = QString::localeAwareCompare(
            AValue.toLower(), ADataSet.FieldByName(AFieldName).AsString().trimmed().toLower());
        if (order == 0)
            return true;
        // The sorted rows have passed the place where the value would be: looking for "c" among
        // "a", "b", "d" ends at "d" without reading on.
        if (order < 0)
            return false;
    }
    return false;
}

namespace {

// The row must already be in edit mode and the caller posts it. A book counts as uploaded through
// either mapping column or, when AIds is given, through its trimmed id; that lookup is
// case-sensitive.
void MarkUpState(Dataset& ABooks, const QString& AUp, const QString& ANotUp, const QStringList* AIds,
                 const QString& ABookIdField) {
    const bool up = !ABooks.FieldByName(QStringLiteral("LBOOK_ID")).AsString().trimmed().isEmpty() ||
                    !ABooks.FieldByName(QStringLiteral("NoMappingLcomID")).AsString().trimmed().isEmpty() ||
                    (AIds && AIds->contains(ABooks.FieldByName(ABookIdField).AsString().trimmed()));
    ABooks.FieldByName(QStringLiteral("UpState")).SetAsString(up ? AUp : ANotUp);
    ABooks.FieldByName(QStringLiteral("IsSelect")).SetAsString(QStringLiteral("False"));
}

/// The discount of each book's earliest ERP sales line, by lower-case book id.
QHash<QString, QVariant> EarliestSalesDiscounts(const QStringList& AIds) {
    QHash<QString, QVariant> discounts;
    const SqlDialect& dialect = CurrentSqlDialect();
    const TSqlFilter filter =
        TSqlFilter::Text(QStringLiteral("A.RECEIPTS_CLASS = ?"), {QStringLiteral("XS")}) &&
        TSqlFilter::In("B.H_ID", AIds);
    // One query per chunk keeps the number of bound values within the dialect's limit, however
    // long the book list is.
    for (const TSqlFragment& part : filter.RenderChunks(dialect.maxBoundParameters())) {
        const auto lines = DBAccess->OpenDataSet(
            NumberSqlMarkers(
                "SELECT B.H_ID, B.H_DISCOUNT, A.INPUT_DATE FROM yw_px A INNER JOIN yw_px_item B ON "
                "A.PX_ID = B.PX_ID WHERE " +
                part.Sql + " ORDER BY B.H_ID, A.INPUT_DATE"),
            part.Params);
        for (lines->First(); !lines->Eof(); lines->Next()) {
            const QString id = SameText(lines->Fields(0).AsString());
            // Rows arrive by book and then by date, so the first one seen for an id is the
            // earliest. Lines dated 2020 at 0.60 and 2021 at 0.65 give 0.60.
            if (!discounts.contains(id))
                discounts.insert(id, lines->Fields(1).Value());
        }
    }
    return discounts;
}

} // namespace

// Fills missing discounts and, unless AFlag is set, marks the upload state. It returns true on
// every normal path, including an empty list; database errors reach the caller as exceptions.
bool UpBookDiscount(Dataset& ABooks, bool AFlag) {
    if (ABooks.IsEmpty())
        return true;
    QStringList ids;
    for (ABooks.First(); !ABooks.Eof(); ABooks.Next())
        ids << ABooks.FieldByName(QStringLiteral("H_ID")).AsString().trimmed();
    const QHash<QString, QVariant> discounts = EarliestSalesDiscounts(ids);
    // Without a single sales line for the whole list the function ends here, before the sort, the
    // marking and the 1.00 default.
    if (discounts.isEmpty())
        return true;
    ABooks.Sort(QStringLiteral("h_id"));
    for (ABooks.First(); !ABooks.Eof(); ABooks.Next()) {
        ABooks.Edit();
        if (!AFlag)
            MarkUpState(ABooks, QStringLiteral("已上传"), QStringLiteral("未上传"), nullptr,
                        QStringLiteral("H_ID"));
        Field& discount = ABooks.FieldByName(QStringLiteral("h_output_discount"));
        bool number = false;
        const double current = discount.AsString().toDouble(&number);
        // Blank, non-numeric, zero and negative discounts are replaced; a current 0.65 is kept
        // even if the sales history says otherwise. A book with no sales line of its own gets
        // 1.00.
        if (!number || current <= 0) {
            const auto found =
                discounts.constFind(SameText(ABooks.FieldByName(QStringLiteral("H_ID")).AsString()));
            discount.SetValue(found != discounts.constEnd() ? *found : QVariant(QStringLiteral("1.00")));
        }
        ABooks.Post();
    }
    ABooks.First();
    return true;
}

// Leaves the discounts alone: it sorts, marks the state unless AFlag is set, and returns to the
// first row. AIds may be null; otherwise its ids count as published even without a mapping.
bool UpBookDiscountEX(Dataset& ABooks, const QStringList* AIds, bool AFlag) {
    if (ABooks.IsEmpty())
        return true;
    const QString idField = QStringLiteral("H_ID");
    ABooks.Sort(idField);
    if (!AFlag) {
        for (ABooks.First(); !ABooks.Eof(); ABooks.Next()) {
            ABooks.Edit();
            MarkUpState(ABooks, QStringLiteral("已发布"), QStringLiteral("未发布"), AIds, idField);
            ABooks.Post();
        }
    }
    ABooks.First();
    return true;
}

} // namespace tessaro
