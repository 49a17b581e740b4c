#pragma once

#include <QDate>
#include <QDateTime>
#include <chrono>
#include <functional>

// The program's one clock: the wall-clock "now" of business rules and defaults, and the steady time that
// pauses are measured with. Tests set either; an empty function restores the system's.
namespace tessaro::Clock {

using TNowFunction = std::function<QDateTime()>;
using TSteadyFunction = std::function<std::chrono::steady_clock::time_point()>;

/// The local date and time.
QDateTime Now();
/// The date of Now().
QDate Today();
/// The steady time, for waits and pauses.
std::chrono::steady_clock::time_point Steady();

void SetNow(TNowFunction ANow);
void SetSteady(TSteadyFunction ASteady);

} // namespace tessaro::Clock
