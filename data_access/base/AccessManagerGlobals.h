#pragma once

#include "base/BaseAccessUtils.h"

#include <memory>

namespace tessaro {

// The shared access operations for the whole process, assigned by the composition root (tests assign it
// directly). Each feature's access object is declared beside its class in its own folder.
extern std::unique_ptr<TBaseAccess> BaseAccess;

} // namespace tessaro
