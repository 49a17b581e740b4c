#include "fmUpOrLoadFunction.h"

#include "logs/uFunctionUitls_ServerTime.h"
#include "uThreadUtils_UpData.h"

#include <memory>

namespace tessaro {

void TMatchMaintenance::Start() const {
    auto thread = std::make_unique<TUpDataThread>();
    thread->PartnerId = PartnerId;
    thread->DealType = 1;
    thread->PartnerKind = PartnerFlag;
    ActiveThreadList.LaunchUnguarded(std::move(thread));
}

std::optional<TMatchMaintenance> CreateContextParamByMatch(soci::session& ASession, const QString& APartnerId,
                                                           int APartnerFlag) {
    const QString id = APartnerId.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    SavePartnerStartDate(ASession, id, static_cast<TPartnerKind>(APartnerFlag), GetServerDate());
    return TMatchMaintenance{id, APartnerFlag};
}

bool CreateContextParamByMatch(TADOConnection*, const QString& APartnerId, int APartnerFlag) {
    if (APartnerId.trimmed().isEmpty())
        return false;
    std::optional<TMatchMaintenance> maintenance;
    {
        const TPooledConn conn;
        TSessionTransaction transaction(conn.Session());
        maintenance = CreateContextParamByMatch(conn.Session(), APartnerId, APartnerFlag);
        transaction.Commit();
    }
    // The run reads the row, so it starts only once the row is committed.
    maintenance->Start();
    return true;
}

void DeleteContextParamByMatch(soci::session& ASession, const QString& APartnerId, int APartnerFlag) {
    const QString id = APartnerId.trimmed();
    if (!id.isEmpty())
        DeletePartnerStartDate(ASession, id, static_cast<TPartnerKind>(APartnerFlag));
}

void DeleteContextParamByMatch(TADOConnection*, const QString& APartnerId, int APartnerFlag) {
    if (APartnerId.trimmed().isEmpty())
        return;
    const TPooledConn conn;
    DeleteContextParamByMatch(conn.Session(), APartnerId, APartnerFlag);
}

} // namespace tessaro
