#include "base/AccessManagerGlobals.h"

namespace tessaro {

std::unique_ptr<TBaseAccess> BaseAccess;
std::unique_ptr<TLogInAccess> LogInAccess;
std::unique_ptr<TOrderAccess> OrderAccess;
std::unique_ptr<TPXAccess> PXAccess;
std::unique_ptr<TTHAccess> THAccess;
std::unique_ptr<TComMsgAcess> ComMsgAcess;
std::unique_ptr<TBookEditAccessBase> BookEditAccess;
std::unique_ptr<TUserManager> UserManagerAccess;
std::unique_ptr<TZDAccess> ZDAccess;
std::unique_ptr<TCompanyInfoAccess> CompanyInfoAccess;
std::unique_ptr<TRejectPlanAccess> RejectPlanAccess;
std::unique_ptr<TPDAPackageManageAccess> PDAPackageManageAccess;
std::unique_ptr<TPDAReturnAccess> PDAReturnAccess;
std::unique_ptr<TPDAUserAccess> PDAUserAccess;
std::unique_ptr<TCheckUpAccount> CheckUpAccountAccess;

} // namespace tessaro
