/*
 * Defines two of the process-wide access pointers, both empty until assigned.
 */
#include "AccessManagerGlobals.h"

namespace tessaro {

std::unique_ptr<TBaseAccess> BaseAccess;
std::unique_ptr<TLogInAccess> LogInAccess;

} // namespace tessaro
