#pragma once

#include "fmMainForm.h"

#include <map>

namespace tessaro {

/// Adds every tab form the program has, by class name or key; the one place new areas are wired in.
void RegisterAllForms(std::map<QString, TFormFactory>& ARegistry);
/// Adds every modal dialog the keys and buttons of the main window open, by class name.
void RegisterAllModals(std::map<QString, TModalOpener>& ARegistry);

} // namespace tessaro
