#pragma once

#include <QString>

namespace tessaro {

// The error report sent to the platform path "/errorReport.html".

/// The error-report document: the request envelope with, under "body", "errorReports" (osName, osVersion,
/// erpName, erpVersion, pluginName, pluginVersion) holding one "item" (className, functionName,
/// errorTime) whose content is the message as CDATA. The document is written to the message log.
QString CreateErrorLogXML(const QString& AClassName, const QString& AFunctionName, const QString& AErrorTime,
                          const QString& AMessage);
/// The message as it may leave the machine: SQL text, connection settings, the password digest and the
/// session id are cut out.
QString ScrubErrorText(const QString& AMessage);
/// Posts the report of one error (local time, scrubbed message) through OnPostStrRemoteEvent. True only
/// when the platform accepted it; false while offline, with no slot bound, or on any failure. Never raises.
bool PostErrorReport(const QString& AFunctionName, const QString& AMessage);

} // namespace tessaro
