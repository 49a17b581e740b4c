#pragma once

#include "BaseAccessUtils.h"
#include "LogInAccessUtils.h"

#include <memory>

namespace tessaro {

// One instance of each access class for the whole process, assigned by the composition root (tests
// assign them directly). Callers reach the access objects only through these.
extern std::unique_ptr<TBaseAccess> BaseAccess;
extern std::unique_ptr<TLogInAccess> LogInAccess;

} // namespace tessaro
