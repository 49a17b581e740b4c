/*
 * Maps each operation on order sheets to one platform call and turns the reply into a flag, a
 * string or rows of the caller's dataset. The methods of TZDAccess mostly pick the method name and
 * the parameters; the helpers above them make the call, parse the reply and check its success. A
 * failed call, an empty reply or an error reply ends in false, an empty string or a dataset left
 * as it was. The local database serves two purposes only: the QQ numbers added to received sheets,
 * and the column layouts of the empty datasets.
 */
#include "subscription/ZDAccessUtils.h"

#include "CommonXMLInfo.h"
#include "ZDXMLInfo.h"
#include "base/AccessCallUtils.h"
#include "logs/uFunctionUitls_Log.h"

#include <QHash>

namespace tessaro {

namespace {

// An empty reply counts as a failed call, so the reply classes are constructed only on text that
// is there.
bool GetReply(const QString& AMethod, const TRouterParams& AParams, QString& AReply) {
    return access::RouterGet(AMethod, AParams, AReply) && !AReply.isEmpty();
}

bool PostReply(const QString& AMethod, const TRouterParams& AParams, QString& AReply) {
    return access::RouterPost(AMethod, AParams, AReply) && !AReply.isEmpty();
}

// Both deletes end here. True takes a nonempty id list, a nonempty reply and a positive
// CheckSuccessful; UpdateReceiveStatus asks the same reply class for IsSuccess instead.
bool ConfirmedDelete(const QString& AMethod, const QString& AIds) {
    if (AIds.isEmpty())
        return false;
    QString reply;
    if (!PostReply(AMethod, TRouterParams{{"aforderIds", AIds}}, reply))
        return false;
    const TCommResponseInfo info(reply, ErrorClass<TCommResponseInfoErr>);
    return info.CheckSuccessful();
}

// Reads the lines of one sheet, sent or received. AClients is null for received sheets, where no
// addressees are wanted. On any failure both the dataset and AClients keep their former content,
// so a caller that reuses the structure sees the old addressees.
void ReadItems(Dataset& ADataSet, const QString& AMethod, const QString& AAforderId,
               TSendZDItemClientInfo* AClients) {
    QString reply;
    if (!GetReply(AMethod, TRouterParams{{"aforderId", AAforderId}}, reply))
        return;
    const TZDItemXMLInfo info(reply, ErrorClass<TXMLErrorMessage>);
    if (!info.IsSuccess())
        return;
    info.GetData(ADataSet);
    // The rows were appended, so this goes to the first row of the whole dataset, which may be one
    // from an earlier read.
    ADataSet.First();
    if (!AClients)
        return;
    info.GetClientInfo(AClients->ClientType, AClients->ClientIds, AClients->ClientNames);
    // A sheet that does not say whom it addressed went to all clients.
    if (AClients->ClientType.isEmpty())
        AClients->ClientType = QStringLiteral("1");
}

// A page of sheets, traced after every call; true when rows were read into the dataset.
template <class TReply>
bool SearchSheets(const QString& AMethod, const TRouterParams& AParams, const QString& ARoutine,
                  const QString& ATitle, Dataset& ADataSet, TTableSearchCondition& ACondition) {
    QString reply;
    // The result is kept rather than acted on at once, because the trace has to be written for
    // failed calls too.
    const bool ok = access::RouterGet(AMethod, AParams, reply);
    CreateLogInfoNoSql(ARoutine, ARoutine, ATitle, reply);
    if (!ok || reply.isEmpty())
        return false;
    const TReply info(reply, ErrorClass<TXMLErrorMessage>);
    if (!info.IsSuccess())
        return false;
    info.GetData(ADataSet);
    // Reached only after a good reply; otherwise the condition keeps the count it came with.
    ACondition.TotalCount = info.GetTotalCount();
    return true;
}

// Both sides of the lookup pass through this, so " AB12" from the page and "ab12 " from the table
// meet at "ab12". A key built in any other way would miss.
QString CompanyKey(const QString& AId) {
    return AId.trimmed().toLower();
}

// Looked up by key, not by a forward scan: the page comes in the platform's order, not by company id.
void FillSupplierQQ(Dataset& ADataSet) {
    // The whole table is read once, so the cost does not grow by a query for each row of the page.
    const auto companies =
        DBAccess->OpenDataSet("SELECT Company_ID, QQ FROM " + DataTable->GetT_COMPANY(), TSqlParams{});
    QHash<QString, QString> qq;
    // Insert replaces an existing entry: of two companies whose ids differ only in case or outer
    // blanks, the later one read supplies the QQ.
    for (companies->First(); !companies->Eof(); companies->Next())
        qq.insert(CompanyKey(companies->FieldByName("Company_ID").AsString()),
                  companies->FieldByName("QQ").AsString());
    // Needs the columns Company_ID and QQ in the caller's dataset. It visits all rows, including
    // those that were there before this page.
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next()) {
        const auto found = qq.constFind(CompanyKey(ADataSet.FieldByName("Company_ID").AsString()));
        // A supplier missing from the table leaves the row's QQ as it was.
        if (found == qq.constEnd())
            continue;
        ADataSet.Edit();
        ADataSet.FieldByName("QQ").SetAsString(found.value());
        ADataSet.Post();
    }
    // The loop leaves the cursor past the last row; callers get it back on the first.
    ADataSet.First();
}

} // namespace

// The number is set only by a successful reply. It goes into TSendZDInfo::AforderNo, so this call
// comes before SendZD.
QString TZDAccess::GetZDTableNo() const {
    QString reply;
    QString number;
    if (!GetReply(QStringLiteral("aforder.no.generate"), TRouterParams{}, reply))
        return number;
    const TGetTableNo info(reply, ErrorClass<TXMLErrorMessage>);
    if (info.IsSuccess())
        info.GetTableNo(number);
    return number;
}

// The fields go out as given. The caller has to keep ClientType and Clients in step, such as "3"
// with area codes or "1" with an empty list.
bool TZDAccess::SendZD(const TSendZDInfo& AInfo) const {
    QString reply;
    if (!PostReply(QStringLiteral("aforder.upload"),
                   TRouterParams{{"aforderNo", AInfo.AforderNo},
                                 {"bookIds", AInfo.BookIds},
                                 {"aforderTitle", AInfo.AforderTitle},
                                 {"postscript", AInfo.Postscript},
                                 {"clientType", AInfo.ClientType},
                                 {"clients", AInfo.Clients}},
                   reply))
        return false;
    const TSendZD info(reply, ErrorClass<TXMLErrorMessage>);
    return info.IsSuccess();
}

// PartnerId and State of the condition play no part in this search. The cursor moves to the first
// row only when the page was read.
void TZDAccess::SearchZDData(Dataset& ADataSet, TTableSearchCondition& ACondition) const {
    if (SearchSheets<TZDXMLInfo>(QStringLiteral("sendaforder.query"),
                                 TRouterParams{{"aforderNo", ACondition.TableNo},
                                               {"aforderTitle", ACondition.Title},
                                               {"beginCreateTime", ACondition.BeginDate},
                                               {"endCreateTime", ACondition.EndDate},
                                               {"pageNo", ACondition.PageNo},
                                               {"pageSize", ACondition.PageSize}},
                                 QStringLiteral("ZDSearchData"), QStringLiteral("取发出的征订单"), ADataSet,
                                 ACondition))
        ADataSet.First();
}

void TZDAccess::GetZDItemData(Dataset& ADataSet, const QString& AAforderId,
                              TSendZDItemClientInfo& AClients) const {
    ReadItems(ADataSet, QStringLiteral("sendaforder.get"), AAforderId, &AClients);
}

bool TZDAccess::DelSendZD(const QString& AAforderIds) const {
    return ConfirmedDelete(QStringLiteral("sendaforder.delete"), AAforderIds);
}

// State -1 is sent as an empty status, while 2 is sent as "2". The supplier lookup reads the whole
// company table, so it is skipped when the search failed or the dataset is empty; otherwise it
// also rewinds the cursor.
void TZDAccess::SearchReceiveZDData(Dataset& ADataSet, TTableSearchCondition& ACondition) const {
    if (SearchSheets<TReceiveZDXMLInfo>(
            QStringLiteral("receiveaforder.query"),
            TRouterParams{{"supplierId", ACondition.PartnerId},
                          {"beginCreateTime", ACondition.BeginDate},
                          {"endCreateTime", ACondition.EndDate},
                          {"status", ACondition.State == -1 ? QString() : QString::number(ACondition.State)},
                          {"pageNo", ACondition.PageNo},
                          {"pageSize", ACondition.PageSize}},
            QStringLiteral("SearchReceiveZDData"), QStringLiteral("取收到的征订单"), ADataSet, ACondition) &&
        !ADataSet.IsEmpty())
        FillSupplierQQ(ADataSet);
}

void TZDAccess::GetReceiveZDItemData(Dataset& ADataSet, const QString& AAforderId) const {
    ReadItems(ADataSet, QStringLiteral("receiveaforder.get"), AAforderId, nullptr);
}

bool TZDAccess::DelReceiveZD(const QString& AAforderIds) const {
    return ConfirmedDelete(QStringLiteral("receiveaforder.delete"), AAforderIds);
}

// The id list is posted as it is, without the test for an empty list that the deletes make.
bool TZDAccess::UpdateReceiveStatus(const QString& AAforderIds, const QString& AStatus) const {
    QString reply;
    if (!PostReply(QStringLiteral("receiveaforder.status.update"),
                   TRouterParams{{"aforderIds", AAforderIds}, {"status", AStatus}}, reply))
        return false;
    const TCommResponseInfo info(reply, ErrorClass<TCommResponseInfoErr>);
    return info.IsSuccess();
}

// The condition 1 = 0 lets no row through but keeps the columns, and the join is there only to add
// IsSelect, Memo and Status to the layout. Assigning the result destroys the dataset the pointer
// held, so references into it end here.
void TZDAccess::IniData(std::unique_ptr<Dataset>& ADataSet) const {
    ADataSet = DBAccess->OpenDataSetEx(
        "SELECT a.*, t.IsSelect, t.Memo, t.Status FROM " + DataTable->GetT_Send_Aforder() + " a LEFT JOIN " +
        DataTable->GetKX_Temp() + " t ON t.TempUniqueID = a.aforder_id WHERE 1 = 0");
}

// Works like IniData for the sheet's lines: the join adds columns, not rows.
void TZDAccess::IniItemData(std::unique_ptr<Dataset>& ADataSet) const {
    ADataSet = DBAccess->OpenDataSetEx(
        "SELECT a.*, t.Memo, t.TempNum, t.Code FROM " + DataTable->GetT_Send_Aforder_Item() +
        " a LEFT JOIN " + DataTable->GetKX_Temp() + " t ON t.TempUniqueID = a.aforder_id WHERE 1 = 0");
}

std::unique_ptr<TZDAccess> ZDAccess;

} // namespace tessaro
