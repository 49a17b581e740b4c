#pragma once

class QWidget;

namespace tessaro {

/// Run at start, before the parameter file is written: an unreadable file is set aside and the user
/// chooses between starting afresh with empty settings (true: the copy stays where it was set aside)
/// and putting the file back and ending the program (false). True when the file is readable or missing;
/// false as well when the file can be neither set aside nor put back, so that nothing replaces it.
bool CheckParamFileAtStart(QWidget* AOwner = nullptr);

} // namespace tessaro
