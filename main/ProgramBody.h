#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace tessaro {

class TApplicationComposition;

/// Creates the main window, not yet shown.
using TMainFormFactory = std::function<std::unique_ptr<QWidget>(TApplicationComposition&)>;

/// The stand-in main window.
std::unique_ptr<QWidget> CreateStandInMainForm(TApplicationComposition& AComposition);
/// The main window, with every form the program has in its registries.
std::unique_ptr<QWidget> CreateMainForm(TApplicationComposition& AComposition);

/// The program after its composition: the icon, the check of the parameter file (an unreadable one
/// ends the program with 0 unless the user starts afresh), the modal login, the single-instance guard with
/// the user name, then the main window and the event loop. Returns the program's exit code; a cancelled or
/// refused login ends it with 0 and no main window.
int RunProgramBody(TApplicationComposition& AComposition,
                   const TMainFormFactory& ACreateMainForm = CreateMainForm);

} // namespace tessaro
