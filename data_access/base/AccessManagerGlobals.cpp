/*
 * Defines the shared TBaseAccess pointer, which is null until assigned.
 */
#include "base/AccessManagerGlobals.h"

namespace tessaro {

std::unique_ptr<TBaseAccess> BaseAccess;

} // namespace tessaro
