#pragma once

#include "fmMainForm.h"

#include <map>

namespace tessaro {

/// Attaches the hidden maintenance commands to the main window: its hidden buttons and help menu, its
/// count pass, data reset, home-page messages and running-task dialog. The installer of the window.
void InstallMainFormMaintenance(TfrmMainForm& AWindow);
/// The maintenance tools the help menu opens, by class name.
void RegisterMaintenanceModals(std::map<QString, TModalOpener>& ARegistry);

} // namespace tessaro
