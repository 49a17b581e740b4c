#pragma once

#include <functional>

namespace tessaro {

/// How the program ends; the default stops the background tasks with a bounded wait and ends the event
/// loops. Tests put their own in its place.
using TTerminateHandler = std::function<void()>;

/// Ends the program through the installed handler, once; later calls do nothing.
void TerminateApplication();
/// True once TerminateApplication ran, so that start-up steps still to come are skipped.
bool ApplicationTerminating();
/// Installs a handler (an empty one restores the default) and forgets an earlier termination.
void SetTerminateHandler(TTerminateHandler AHandler);

/// The program's one bound on waiting for its background tasks when it ends (5 s): every wait on the way
/// out takes what is left of it, so that a task that does not stop delays the end once, not at each wait.
/// StartStopWait starts the clock anew; StopWaitLeftMs starts it when nothing did.
void StartStopWait();
int StopWaitLeftMs();

} // namespace tessaro
