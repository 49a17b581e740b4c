#pragma once

#include "BaseAccessUtils.h"
#include "LogInAccessUtils.h"
#include "OrderAccessUtils.h"
#include "PXAccessUtils.h"
#include "THAccessUtils.h"

#include <memory>

namespace tessaro {

// One instance of each access class for the whole process, assigned by the composition root (tests
// assign them directly). Callers reach the access objects only through these.
extern std::unique_ptr<TBaseAccess> BaseAccess;
extern std::unique_ptr<TLogInAccess> LogInAccess;
extern std::unique_ptr<TOrderAccess> OrderAccess;
extern std::unique_ptr<TPXAccess> PXAccess;
extern std::unique_ptr<TTHAccess> THAccess;

} // namespace tessaro
