#pragma once

namespace tessaro {

/// Sets the pauses of the ERP document creation from the parameter file (OtherSet/CreateNumberPause
/// between two document numbers of the general numbering, 200 ms; OtherSet/CreateCodePause before each
/// exclusive code, 10 ms; both in milliseconds, 0 for none, blank or unreadable for the default) on
/// the process-wide numbering and creation objects.
void ApplyCreatePauses();

} // namespace tessaro
