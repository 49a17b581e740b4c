/*
 * Keeps the local partner mapping table in step with joint messages queued on the platform. A run
 * fetches the queue, parses the reply and walks the messages in order: code 1 replaces a client
 * mapping, code 2 removes a mapping. Each message is written in its own transaction, so one that
 * fails does not undo its neighbours. A message is acknowledged after its apply method has
 * returned true, which happens after the commit; acknowledging earlier could lose a message whose
 * write then failed.
 */
#include "uThreadUtils_PuttJoint.h"

#include "CommonXMLInfo.h"
#include "database/uDBUtils.h"
#include "fmUpOrLoadFunction.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"

#include <exception>
#include <optional>
#include <vector>

namespace tessaro {

namespace {

QString MappingTable() {
    return DataTable->GetT_COMPANY_MAPPING();
}

} // namespace

TLoadPuttJointInfo::TLoadPuttJointInfo() {
    SetCaption(QStringLiteral("正在同步对接信息"));
    SetName(QStringLiteral("LoadPuttJointInfoThread"));
}

bool TLoadPuttJointInfo::ApplyClientJoint(const QString& AClientId, const QString& AErpClientId) {
    // An empty id would delete the mapping and store an empty one.
    if (AClientId.trimmed().isEmpty() || AErpClientId.trimmed().isEmpty())
        return false;
    // Declared outside the try so that it outlives the transaction. It may still be empty after
    // the commit, hence the test before Start.
    std::optional<TMatchMaintenance> maintenance;
    try {
        const TPooledConn conn;
        soci::session& session = conn.Session();
        TSessionTransaction transaction(session);
        // Delete and insert share one transaction, so the company never loses its mapping without
        // getting the new one. Deleting first also makes a repeated message end in the same single
        // row.
        DBAccess->DoExcSql(session, "DELETE FROM " + MappingTable() + " WHERE RCOM_ID = :c AND COM_TYPE = :t",
                           false, {AClientId, QStringLiteral("2")});
        DBAccess->DoExcSql(session,
                           "INSERT INTO " + MappingTable() +
                               " (RCOM_ID, LCOM_ID, COM_TYPE, RCompany_Name, IsUpSaleData)"
                               " VALUES (:c, :l, :t, :n, :u)",
                           false,
                           {AClientId, AErpClientId, QStringLiteral("2"), QString(), QStringLiteral("2")});
        // The context rows are keyed by the local ERP id, not by the platform id used for the
        // mapping. The old ones go before new ones are created for the same id.
        DeleteContextParamByMatch(session, AErpClientId, 2);
        maintenance = CreateContextParamByMatch(session, AErpClientId, 2);
        transaction.Commit();
    } catch (const std::exception&) {
        return false;
    }
    // The run reads the start row, so it starts only once the row is committed.
    if (maintenance)
        maintenance->Start();
    return true;
}

bool TLoadPuttJointInfo::ApplyRemovedJoint(const QString& AKind, const QString& ACompanyId) {
    bool numeric = false;
    // toInt yields 0 for blank or non-numeric text, so the flag decides, not the value. The number
    // is later written back as text, so " 02 " deletes rows with COM_TYPE "2".
    const int kind = AKind.trimmed().toInt(&numeric);
    if (!numeric)
        return false;
    try {
        const TPooledConn conn;
        soci::session& session = conn.Session();
        TSessionTransaction transaction(session);
        // The local id has to be read before the DELETE below, because the mapping row is what
        // links the platform company to it.
        const auto first = DBAccess->OpenDataSet(
            session, "SELECT LCOM_ID FROM " + MappingTable() + " WHERE RCOM_ID = :c", {ACompanyId});
        QString localId;
        if (first && first->RecordCount() > 0) {
            first->First();
            localId = first->FieldByName(QStringLiteral("LCOM_ID")).AsString().trimmed();
        }
        DBAccess->DoExcSql(session, "DELETE FROM " + MappingTable() + " WHERE COM_TYPE = :t AND RCOM_ID = :c",
                           false, {QString::number(kind), ACompanyId});
        // Without a mapping row localId stays empty and there is no start row to look up. The
        // method still returns true, so the message is confirmed instead of coming back for a
        // partner that is already gone.
        if (!localId.isEmpty())
            DeleteContextParamByMatch(session, localId, kind);
        transaction.Commit();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Acknowledges one message by its queue id; a blank id sends nothing. The success flag is not
// passed on: the reply is logged, and a message that does come again can be applied again.
void TLoadPuttJointInfo::Confirm(const QString& AMqId) {
    const QString id = AMqId.trimmed();
    if (id.isEmpty() || !OnPostStrRemoteEventEx)
        return;
    QString reply;
    bool success = false;
    OnPostStrRemoteEventEx(QStringLiteral("mq.ack"), TRouterParams{{QStringLiteral("mqIds"), id}}, reply,
                           success, true);
    CreateLogInfoNoSql(QStringLiteral("PostMqAckRsp"), QStringLiteral("PostMqAckRsp"),
                       QStringLiteral("对接关系下载后确认返回"), reply);
}

void TLoadPuttJointInfo::Run() {
    QString reply;
    bool success = false;
    if (OnPostStrRemoteEventEx)
        OnPostStrRemoteEventEx(QStringLiteral("mq.get"), TRouterParams{}, reply, success, true);
    // Logged before the checks below, so that a failed or empty fetch leaves a trace too.
    CreateLogInfoNoSql(QStringLiteral("LoadPuttJointInfo(mq.get)"), QStringLiteral("LoadPuttJointInfo"),
                       QStringLiteral("对接关系下载"), reply);
    if (!success || reply.trimmed().isEmpty())
        return;
    std::optional<TLoadPuttJointInfoXML> parsed;
    try {
        parsed.emplace(reply, ErrorClass<TXMLErrorMessage>);
    } catch (const std::exception& error) {
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("LoadPuttJointInfo")),
                           QStringLiteral("TLoadPuttJointInfo.Run"), QStringLiteral("对接关系下载"),
                           FailureText(error), false);
        return;
    }
    if (!parsed->IsSuccess())
        return;
    std::vector<QVXmlNode> messages;
    parsed->GetPuttJointInfo(messages);
    for (const QVXmlNode& node : messages) {
        const QString mqId = node.child(u"mqId").text();
        const QString mqCode = node.child(u"mqCode").text().trimmed();
        const QVXmlNode message = node.child(u"message");
        // Skipped without a confirmation, as is a message with an unknown mqCode, for which
        // applied stays false.
        if (!message)
            continue;
        bool applied = false;
        if (mqCode == u"1")
            applied =
                ApplyClientJoint(message.child(u"clientId").text(), message.child(u"erpClientId").text());
        else if (mqCode == u"2")
            applied = ApplyRemovedJoint(message.child(u"fellowType").text(),
                                        message.child(u"fellowCompanyId").text());
        if (applied)
            Confirm(mqId);
    }
}

} // namespace tessaro
