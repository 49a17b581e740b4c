#pragma once

#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "platform/uPurviewUtils.h"

namespace tessaro::test {

/// Grants or withdraws the handheld right through the platform's privilege reply (ERP type code "1").
inline void GrantHandheld(bool AGrant) {
    OnGetStrRemoteEventEx = [AGrant](const QString&, const TRouterParams&, QString& AResult,
                                     bool& AIsSuccess) {
        AResult = QStringLiteral("<privilegeSetGetResponse><menus/><functions>") +
                  (AGrant ? QStringLiteral("<function code=\"FUN:QVN_PDA_ON\"/>") : QString()) +
                  QStringLiteral("</functions></privilegeSetGetResponse>");
        AIsSuccess = true;
    };
    UserEnvir.ERPTypeCode = QStringLiteral("1");
    PurviewManager->LoadMenu();
    OnGetStrRemoteEventEx = {};
}

/// As GrantHandheld, keeping whatever the remote-call slot was bound to (a console) afterwards.
inline void GrantHandheldKeepingSlot(bool AGrant) {
    const auto keep = OnGetStrRemoteEventEx;
    GrantHandheld(AGrant);
    OnGetStrRemoteEventEx = keep;
}

} // namespace tessaro::test
