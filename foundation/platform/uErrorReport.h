#pragma once

#include "platform/fmXMLFrame.h"

#include <QString>

namespace tessaro {

// The error report (CreateErrorLogXML of fmXMLFrame) sent to the platform path "/errorReport.html".

/// The message as it may leave the machine: SQL text, connection settings, the password digest and the
/// session id are cut out.
QString ScrubErrorText(const QString& AMessage);
/// Posts the report of one error (local time, scrubbed message) through OnPostStrRemoteEvent. True only
/// when the platform accepted it; false while offline, with no slot bound, or on any failure. Never raises.
bool PostErrorReport(const QString& AFunctionName, const QString& AMessage);

} // namespace tessaro
