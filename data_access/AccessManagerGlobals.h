#pragma once

#include "BaseAccessUtils.h"
#include "BookEditAcessUtils.h"
#include "CheckUpAccountAccessUtils.h"
#include "ComMsgAcessUtils.h"
#include "CompanyInfoAccessUtils.h"
#include "LogInAccessUtils.h"
#include "OrderAccessUtils.h"
#include "PDAPackageManageAccessUtils.h"
#include "PDAReturnAccessUtils.h"
#include "PDAUserAccessUtils.h"
#include "PXAccessUtils.h"
#include "RejectPlanAccessUtils.h"
#include "THAccessUtils.h"
#include "UserMangerAccessUtils.h"
#include "ZDAccessUtils.h"

#include <memory>

namespace tessaro {

// One instance of each access class for the whole process, assigned by the composition root (tests
// assign them directly). Callers reach the access objects only through these.
extern std::unique_ptr<TBaseAccess> BaseAccess;
extern std::unique_ptr<TLogInAccess> LogInAccess;
extern std::unique_ptr<TOrderAccess> OrderAccess;
extern std::unique_ptr<TPXAccess> PXAccess;
extern std::unique_ptr<TTHAccess> THAccess;
extern std::unique_ptr<TComMsgAcess> ComMsgAcess;
extern std::unique_ptr<TBookEditAccessBase> BookEditAccess;
extern std::unique_ptr<TUserManager> UserManagerAccess;
extern std::unique_ptr<TZDAccess> ZDAccess;
extern std::unique_ptr<TCompanyInfoAccess> CompanyInfoAccess;
extern std::unique_ptr<TRejectPlanAccess> RejectPlanAccess;
extern std::unique_ptr<TPDAPackageManageAccess> PDAPackageManageAccess;
extern std::unique_ptr<TPDAReturnAccess> PDAReturnAccess;
extern std::unique_ptr<TPDAUserAccess> PDAUserAccess;
extern std::unique_ptr<TCheckUpAccount> CheckUpAccountAccess;

} // namespace tessaro
