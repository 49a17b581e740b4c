#pragma once

class QGroupBox;
class QWidget;

namespace tessaro {

/// Enables or disables the panel's direct children that are plain push buttons (not subclasses);
/// other children stay as they are.
void SetPlanSubEnable(QWidget* APanel, bool AEnabled);
/// Gives the group box the height (opened).
void DoSetExpand(QGroupBox* AGroupBox, int AHeight);
/// Gives the group box the height (closed).
void DoSetNoExpand(QGroupBox* AGroupBox, int AHeight);
/// True when the windowing platform can make a window translucent (the offscreen one cannot, and
/// would log a complaint at every change).
bool WindowOpacitySupported();
/// Sets the window's opacity where the platform supports it; elsewhere it does nothing.
void SetWindowOpacityWhereSupported(QWidget* AWindow, double AOpacity);

} // namespace tessaro
