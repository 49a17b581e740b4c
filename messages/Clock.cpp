/*
 * Gives the wall-clock and steady time, from a set function or else from the system. Now and
 * Steady copy the function under the mutex and call it after release, so a function that itself
 * uses this clock does not deadlock.
 */
#include "Clock.h"

#include <mutex>

namespace tessaro::Clock {

namespace {

// Worker threads read the clock while a test may set it.
std::mutex g_lock;
TNowFunction g_now;
// Independent of g_now: setting the wall clock does not move measured pauses.
TSteadyFunction g_steady;

} // namespace

QDateTime Now() {
    TNowFunction now;
    {
        const std::lock_guard lock(g_lock);
        now = g_now;
    }
    return now ? now() : QDateTime::currentDateTime();
}

QDate Today() {
    return Now().date();
}

std::chrono::steady_clock::time_point Steady() {
    TSteadyFunction steady;
    {
        const std::lock_guard lock(g_lock);
        steady = g_steady;
    }
    return steady ? steady() : std::chrono::steady_clock::now();
}

void SetNow(TNowFunction ANow) {
    const std::lock_guard lock(g_lock);
    g_now = std::move(ANow);
}

void SetSteady(TSteadyFunction ASteady) {
    const std::lock_guard lock(g_lock);
    g_steady = std::move(ASteady);
}

} // namespace tessaro::Clock
