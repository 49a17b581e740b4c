#pragma once

#include "Dataset.h"
#include "Definition.h"
#include "base/AccessBaseUtils.h"

#include <QString>
#include <memory>

namespace tessaro {

/// A subscription order sheet to publish. ClientType "1" addresses all clients, "3" the clients of the
/// areas in Clients, "4" the clients in Clients.
struct TSendZDInfo {
    QString AforderNo; // from GetZDTableNo
    QString BookIds;   // platform book ids, comma-separated
    QString AforderTitle;
    QString Postscript;
    QString ClientType;
    QString Clients; // area codes or client ids, comma-separated; empty for "1"
};

/// The addressees of a sheet sent.
struct TSendZDItemClientInfo {
    QString ClientType;
    QString ClientIds;
    QString ClientNames;
};

/// Subscription order sheets on the platform, sent and received. Nothing is stored locally; the readers
/// append to the caller's dataset.
class TZDAccess : public TAccessBase {
public:
    /// A new sheet number; empty when the call fails or the reply is empty or an error.
    QString GetZDTableNo() const;
    bool SendZD(const TSendZDInfo& AInfo) const;
    /// One page of the sheets sent; sets TotalCount.
    void SearchZDData(Dataset& ADataSet, TTableSearchCondition& ACondition) const;
    void GetZDItemData(Dataset& ADataSet, const QString& AAforderId, TSendZDItemClientInfo& AClients) const;
    /// False without a call for an empty list.
    bool DelSendZD(const QString& AAforderIds) const;
    /// One page of the sheets received (State -1: any status), with each known supplier's QQ from
    /// T_COMPANY; sets TotalCount.
    void SearchReceiveZDData(Dataset& ADataSet, TTableSearchCondition& ACondition) const;
    void GetReceiveZDItemData(Dataset& ADataSet, const QString& AAforderId) const;
    bool DelReceiveZD(const QString& AAforderIds) const;
    bool UpdateReceiveStatus(const QString& AAforderIds, const QString& AStatus) const;

    /// The empty sheet list (t_send_aforder with IsSelect, Memo, Status).
    void IniData(std::unique_ptr<Dataset>& ADataSet) const;
    /// The empty sheet lines (t_send_aforder_item with Memo, TempNum, Code).
    void IniItemData(std::unique_ptr<Dataset>& ADataSet) const;
};

/// The process's one instance, assigned by the composition root (tests assign it directly).
extern std::unique_ptr<TZDAccess> ZDAccess;

} // namespace tessaro
