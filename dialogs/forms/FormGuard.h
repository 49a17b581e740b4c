#pragma once

#include <QString>
#include <functional>

namespace tessaro {

/// Runs an event handler so that no exception leaves it: a failure is written to the error log (the
/// handler's name and a random number) and its text shown in a warning box titled "提示". True when
/// the handler ran through.
bool RunGuarded(const QString& AHandler, const std::function<void()>& AHandlerBody);

} // namespace tessaro
