#pragma once

#include "database/uDBUtils.h"

#include <QString>
#include <optional>

namespace tessaro {

/// The maintenance a new partner mapping asks for: the mode-1 run over the partner's older documents.
struct TMatchMaintenance {
    QString PartnerId;
    /// 1 supplier, 2 client.
    int PartnerFlag = 0;

    /// Starts the run (no stop-all or caption check). Call it once the start-date row is committed.
    void Start() const;
};

/// After a new partner mapping: writes the partner's start-date row (today's server date, flag
/// APartnerFlag) in its own transaction, then starts the mode-1 maintenance. False, with nothing written
/// or started, when the trimmed id is empty. The connection takes no part.
bool CreateContextParamByMatch(TADOConnection* AConn, const QString& APartnerId, int APartnerFlag);
/// The same row written on the caller's session, inside its transaction; the caller starts the returned
/// maintenance after its commit. Nothing for an empty id (nothing written).
std::optional<TMatchMaintenance> CreateContextParamByMatch(soci::session& ASession, const QString& APartnerId,
                                                           int APartnerFlag);

/// When a mapping is removed: deletes the partner's start-date rows of that flag and those without a
/// flag; nothing for an empty id.
void DeleteContextParamByMatch(TADOConnection* AConn, const QString& APartnerId, int APartnerFlag);
/// The same on the caller's session, inside its transaction.
void DeleteContextParamByMatch(soci::session& ASession, const QString& APartnerId, int APartnerFlag);

} // namespace tessaro
