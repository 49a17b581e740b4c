#include "AccessManagerGlobals.h"

namespace tessaro {

std::unique_ptr<TBaseAccess> BaseAccess;
std::unique_ptr<TLogInAccess> LogInAccess;
std::unique_ptr<TOrderAccess> OrderAccess;
std::unique_ptr<TPXAccess> PXAccess;
std::unique_ptr<TTHAccess> THAccess;

} // namespace tessaro
