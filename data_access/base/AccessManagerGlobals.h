#pragma once

#include "base/BaseAccessUtils.h"
#include "catalogue/BookEditAcessUtils.h"
#include "company/ComMsgAcessUtils.h"
#include "company/CompanyInfoAccessUtils.h"
#include "company/LogInAccessUtils.h"
#include "company/UserMangerAccessUtils.h"
#include "handheld/PDAPackageManageAccessUtils.h"
#include "handheld/PDAReturnAccessUtils.h"
#include "handheld/PDAUserAccessUtils.h"
#include "handheld/RejectPlanAccessUtils.h"
#include "ordering/OrderAccessUtils.h"
#include "received/PXAccessUtils.h"
#include "received/THAccessUtils.h"
#include "statements/CheckUpAccountAccessUtils.h"
#include "subscription/ZDAccessUtils.h"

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
