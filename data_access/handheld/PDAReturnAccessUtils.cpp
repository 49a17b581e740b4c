/*
 * Queries and deletes return acknowledgements on the platform and manages the downloaded returns
 * in the local tables. The four reads share one path: ReadInto clears the caller's dataset, Fetch
 * gets and logs the reply, a reply class parses it, and the rows are read into an empty layout
 * that the local database supplies. The reply class and the layout method are what set lists and
 * details apart. Exceptions of these reads are logged and not passed on, so a caller recognises a
 * failed read by its null dataset.
 */
#include "handheld/PDAReturnAccessUtils.h"

#include "CommonXMLInfo.h"
#include "ConvertError.h"
#include "base/AccessCallUtils.h"
#include "logs/uFunctionUitls_Log.h"

namespace tessaro {

namespace {

// Method names the platform call; Routine and Title identify the read in the log, for replies and
// failures alike.
struct TRead {
    QString Method;
    QString Routine;
    QString Title;
};

// The platform's reply of a read, logged; empty when the call failed.
QString Fetch(const TRead& ARead, const TRouterParams& AParams) {
    QString reply;
    // A failed call and an empty reply look the same to ReadInto, which stops at both without
    // parsing.
    if (!access::RouterGet(ARead.Method, AParams, reply))
        return {};
    CreateLogInfo(nullptr, LogKey(ARead.Routine), ARead.Routine, ARead.Title, reply);
    return reply;
}

// The frame of the four reads: the caller's dataset is cleared first and handed a new one only when the
// reply was read; AFill opens the layout into the new dataset and reads the reply into it.
template <class TReply, class Fill>
void ReadInto(const TRead& ARead, const TRouterParams& AParams, std::unique_ptr<Dataset>& ADataSet,
              Fill AFill) {
    // Done before the call, so that after a failure the rows of an earlier query cannot pass for
    // the new result.
    ADataSet.reset();
    try {
        const QString reply = Fetch(ARead, AParams);
        if (reply.isEmpty())
            return;
        const TReply info(reply, ErrorClass<TQueryHGInfoErr>);
        // A reply that reports no success leaves the dataset null without reaching AFill.
        if (info.IsSuccess())
            AFill(info, ADataSet);
    } catch (const std::exception& e) {
        LogFailure(ARead.Routine, ARead.Title, e);
    }
}

template <class TReply>
void QueryList(const TRead& ARead, const TRouterParams& AParams, THGSearchCond& ACondition,
               std::unique_ptr<Dataset>& ADataSet, const TPDAReturnAccess& AAccess) {
    ReadInto<TReply>(ARead, AParams, ADataSet, [&](const TReply& info, std::unique_ptr<Dataset>& out) {
        // Filled as a local first, so an exception while the rows are being read leaves the caller
        // with no dataset instead of a partly filled one.
        std::unique_ptr<Dataset> rows;
        AAccess.DoInitReturnInfo(rows);
        QString total;
        info.GetHGInfo(*rows, total);
        out = std::move(rows);
        // The rows stand even when the total cannot be read.
        bool ok = false;
        // "120" sets TotalCount to 120. An empty or non-numeric total raises, which ReadInto logs;
        // the rows handed over above remain and TotalCount keeps its former value, so it may not
        // belong to them.
        const int count = total.toInt(&ok);
        if (!ok)
            throw EConvertError(("'" + total + "' is not a valid integer value").toStdString());
        ACondition.TotalCount = count;
    });
}

template <class TReply>
void QueryDetail(const TRead& ARead, const QString& AAckId, std::unique_ptr<Dataset>& ADataSet,
                 TReturnMoneyInfo& AMoney, const TPDAReturnAccess& AAccess) {
    ReadInto<TReply>(ARead, TRouterParams{{"ackId", AAckId}}, ADataSet,
                     [&](const TReply& info, std::unique_ptr<Dataset>& out) {
                         std::unique_ptr<Dataset> rows;
                         // The layout must exist before the reply is read, because
                         // GetReturnDetailInfo writes into the dataset it is given. The dataset is
                         // handed over only after both the lines and AMoney have been read.
                         AAccess.DoInitReturnDetailInfo(rows);
                         info.GetReturnDetailInfo(*rows, AMoney);
                         out = std::move(rows);
                     });
}

QString UpDate(const QString& AText) {
    return TQVXMLBase::FormatUpLoadDate(AText);
}

} // namespace

void TPDAReturnAccess::DoQueryHGInfo(THGSearchCond& ACondition, std::unique_ptr<Dataset>& ADataSet) const {
    // For sent returns the partner is the client, so the partner fields go out as clientName and
    // clientRejectNo. The parameters are built before ReadInto starts, so an exception from the
    // date conversion would not be caught there.
    QueryList<TQueryHGInfoBase>({"sendreject.ack.query", "DoQueryAckSendReject", "查询发出的退货回告单"},
                                TRouterParams{{"ackNo", ACondition.AckNo},
                                              {"beginCreateTime", UpDate(ACondition.BeginCreateTime)},
                                              {"endCreateTime", UpDate(ACondition.EndCreateTime)},
                                              {"clientName", ACondition.PartnerName},
                                              {"clientRejectNo", ACondition.PartnerRejectNo},
                                              {"rejectNo", ACondition.RejectNo},
                                              {"userId", ACondition.UserId},
                                              {"pageNo", ACondition.PageNo},
                                              {"ackType", ACondition.AckType},
                                              {"pageSize", ACondition.PageSize}},
                                ACondition, ADataSet, *this);
}

void TPDAReturnAccess::DoQueryReceiveRejectInfo(THGSearchCond& ACondition,
                                                std::unique_ptr<Dataset>& ADataSet) const {
    // Here the same partner fields stand for the supplier, and no userId is sent. The reply has
    // its own class, but the rows use the same layout as the sent returns.
    QueryList<TQueryJhReturnInfo>(
        {"receivereject.ack.query", "DoQueryAckReceiveReject", "查询收到的退货回告单"},
        TRouterParams{{"ackNo", ACondition.AckNo},
                      {"beginCreateTime", UpDate(ACondition.BeginCreateTime)},
                      {"endCreateTime", UpDate(ACondition.EndCreateTime)},
                      {"supplierName", ACondition.PartnerName},
                      {"supplierRejectNo", ACondition.PartnerRejectNo},
                      {"rejectNo", ACondition.RejectNo},
                      {"pageNo", ACondition.PageNo},
                      {"ackType", ACondition.AckType},
                      {"pageSize", ACondition.PageSize}},
        ACondition, ADataSet, *this);
}

void TPDAReturnAccess::DoGetReturnDetailInfo(std::unique_ptr<Dataset>& ADataSet, TReturnMoneyInfo& AMoney,
                                             const QString& AAckId) const {
    // The reply class must suit the direction: TQueryHGInfoBase reads sent acknowledgements and
    // TQueryJhReturnInfo received ones, in the list and in the detail.
    QueryDetail<TQueryHGInfoBase>({"sendreject.ack.get", "DoGetAckSendReject", "查询发出的退货回告单明细"},
                                  AAckId, ADataSet, AMoney, *this);
}

void TPDAReturnAccess::DoGetReceiverRejectDetailInfo(std::unique_ptr<Dataset>& ADataSet,
                                                     TReturnMoneyInfo& AMoney, const QString& AAckId) const {
    QueryDetail<TQueryJhReturnInfo>(
        {"receivereject.ack.get", "DoGetAckReceiveReject", "查询收到的退货回告单明细"}, AAckId, ADataSet,
        AMoney, *this);
}

bool TPDAReturnAccess::DoDeleteHGInfo(const QString& AAckIds) const {
    const QString routine = QStringLiteral("DoDeleteSendReject");
    const QString title = QStringLiteral("删除发出的退货单");
    try {
        QString reply;
        // The ids go to the platform as given, and the local tables are not changed here;
        // DoDeleteReturnInfo does that.
        if (!access::RouterPost(QStringLiteral("sendreject.ack.delete"), TRouterParams{{"ackIds", AAckIds}},
                                reply))
            return false;
        CreateLogInfoNoSql(routine, routine, title, reply);
        const TCommResponseInfo info(reply, ErrorClass<TCommResponseInfoErr>);
        // True needs both a completed call and a reply that reports success. A failed call, a
        // refusal and an exception are not told apart by the result.
        return info.CheckSuccessful();
    } catch (const std::exception& e) {
        LogFailure(routine, title, e);
        return false;
    }
}

// The condition 1 = 0 returns no rows, only the columns with their types, which the reply is then
// read into. The join adds the temp table's working columns, such as IsSelect, to the same
// dataset. Removing a column here takes it from both lists, sent and received.
void TPDAReturnAccess::DoInitReturnInfo(std::unique_ptr<Dataset>& ADataSet) const {
    ADataSet =
        DBAccess->OpenDataSetEx("SELECT r.reject_id, r.clientErpRejectId, r.erp_reject_no, r.netclient_id, "
                                "r.netclient_name, r.state, "
                                "r.operator_id, r.operator_name, r.detailmemo, r.create_time, "
                                "t.TempUniqueID, t.IsSelect, t.SelfMatch, "
                                "t.Code FROM " +
                                DataTable->GetKX_RECEIVE_REJECT() + " r LEFT JOIN " +
                                DataTable->GetKX_Temp() + " t ON t.TempUniqueID = r.reject_id WHERE 1 = 0");
}

// The same empty layout for detail lines, joined by book_id and with TempNum and Code as the added
// columns. Both detail reads depend on it.
void TPDAReturnAccess::DoInitReturnDetailInfo(std::unique_ptr<Dataset>& ADataSet) const {
    ADataSet = DBAccess->OpenDataSetEx(
        "SELECT i.book_id, i.rbookid, i.isbn, i.rbookname, i.price, i.publishname, i.publishdate, "
        "i.reject_amount, "
        "i.confirm_amount, i.discount, i.confirm_discount, i.memo, i.item_id, t.TempNum, t.Code FROM " +
        DataTable->GetKX_RECEIVE_REJECT_ITEM() + " i LEFT JOIN " + DataTable->GetKX_Temp() +
        " t ON t.TempUniqueID = i.book_id WHERE 1 = 0");
}

void TPDAReturnAccess::DoDeleteReturnInfo(const QString& ARejectIds) const {
    // The lines go with their returns: left behind, a later download of the same return would take them.
    const TSqlFilter rejects = TSqlFilter::In("reject_id", ParseIdList(ARejectIds));
    // Both deletes share one filter and one transaction, lines first. There is no try here, so a
    // database failure reaches the caller, unlike in DoDeleteHGInfo.
    DBAccess->ExcSqlBatch(access::DeleteStatements(DataTable->GetKX_RECEIVE_REJECT_ITEM(), rejects) +
                              access::DeleteStatements(DataTable->GetKX_RECEIVE_REJECT(), rejects),
                          true);
}

// Null until an instance is assigned, so that has to happen before the first use.
std::unique_ptr<TPDAReturnAccess> PDAReturnAccess;

} // namespace tessaro
