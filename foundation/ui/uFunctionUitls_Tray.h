#pragma once

#include "desktop/uFunctionUitls_Desktop.h"

#include <QString>

namespace tessaro {

/// A handle standing for the notification area: non-zero while a GUI application runs and the desktop
/// has a system tray.
THandle GetSysTrayWnd();
/// The screen rectangle of the first visible tray icon of this program whose tooltip equals the text
/// (ignoring case); all zero for a handle of 0 or when none matches. Tray icons are found among the
/// children of the application object and of its top-level windows.
TRect GetToolBarButtonRect(THandle AWnd, const QString& AText);
/// GetToolBarButtonRect on GetSysTrayWnd.
TRect GetSysTrayIconRect(const QString& AToolTip);

} // namespace tessaro
