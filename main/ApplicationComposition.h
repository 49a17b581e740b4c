#pragma once

#include "ApplicationConsole.h"

#include <memory>

namespace tessaro {

class TWindowMessageDispatcher;

/// Everything the program wires together at start: the console with its slots, the URL manager, the
/// access and business globals, the log writers, the window-message dispatcher and the message box.
/// Destroying it unbinds what it bound; the access and business objects stay until the process ends.
class TApplicationComposition {
public:
    TApplicationComposition();
    ~TApplicationComposition();
    TApplicationComposition(const TApplicationComposition&) = delete;
    TApplicationComposition& operator=(const TApplicationComposition&) = delete;

    TApplicationConsole& Console() const { return *FConsole; }

private:
    std::unique_ptr<TApplicationConsole> FConsole;
    std::shared_ptr<TWindowMessageDispatcher> FDispatcher;
};

/// Builds the composition in its order; create it on the GUI thread once the application object exists.
std::unique_ptr<TApplicationComposition> ComposeApplication();

} // namespace tessaro
