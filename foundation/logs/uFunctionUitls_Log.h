#pragma once

#include "database/uDBUtils.h"
#include "platform/BusinessParamUtils.h"

#include <QString>
#include <exception>

namespace tessaro {

// The message log (T_MSG_LOG and trace files under "XmlNode") and the error log (T_Error_LOG). The
// writers run on any thread, always return true and never raise: a failure ends the writer's work and is
// dropped. The connection arguments are not used; rows go through DBAccess.

/// Values of T_Error_LOG.Flag.
enum class TErrorUploadFlag : int { NotSent = 0, Sent = 1 };

/// Records a platform exchange: a T_MSG_LOG row and the trace file "XmlNode/<date>/<id>_<date>.xml"
/// (server date), replaced. Nothing happens when the trimmed message or log id is empty.
bool CreateLogInfo(TADOConnection* AConn, const QString& ALogID, const QString& ARoutine,
                   const QString& ATitle, const QString& AMessage);
/// Appends an entry (a dashed header line with the local time and routine, then the message) to the trace
/// file "XmlNode/<date>/<key>_<date>.xml" (local date). Nothing happens for an empty trimmed message.
bool CreateLogInfoNoSql(const QString& AFileKey, const QString& ARoutine, const QString& ATitle,
                        const QString& AMessage);
/// Records a failure in T_Error_LOG (Flag NotSent) and, with AUpError, reports it to the platform; the row
/// becomes Sent only when the platform accepted the report. A report is never started from inside another
/// report's upload. An entry the table cannot take (the database unreachable) is appended, masked, to the
/// day's error file (ErrorLogFileName) and not reported. Nothing happens for an empty trimmed message.
bool CreateErrorLogInfo(TADOConnection* AConn, const QString& ALogID, const QString& ARoutine,
                        const QString& ATitle, const QString& AMessage, bool AUpError);

/// The key of a log entry: the routine's name followed by a number that no other key of this process
/// repeats, so that entries of one routine stay apart.
QString LogKey(const QString& ARoutine);
/// A failure's text as the logs keep it: the database layer's own message, else what().
QString FailureText(const std::exception& AError);
/// Records the failure in the error log under a fresh key of the routine; AUpError reports it to the
/// platform as well.
void LogFailure(const QString& ARoutine, const QString& ATitle, const std::exception& AError,
                bool AUpError = true);

/// The trace file of a key on a day ("yyyy-mm-dd"): "XmlNode/<day>/<key>_<day>.xml" in the folder for
/// written files. Characters of the key that could leave the folder become "_".
QString TraceFileName(const QString& AKey, const QString& ADay);
/// The file of a day ("yyyy-mm-dd", local date) that keeps the error-log entries the table could not
/// take: each a trace header line with the routine, then the log id and title, the message and the reason.
QString ErrorLogFileName(const QString& ADay);
/// The header line of a CreateLogInfoNoSql entry.
QString TraceHeaderLine(const QString& ADateTime, const QString& ARoutine);
/// The text with the values of password and session-id parameters and attributes, and the current
/// session id and password digest wherever they stand, replaced by "***".
QString MaskSecrets(const QString& AText);

/// Writers in the form of the request managers' callbacks, for the composition root. The error writer
/// makes the log id unique by appending a random number to the routine name it is given.
TWriteErrorLogEvent ErrorLogWriterEvent();
TWriteMessageLogEvent MessageLogWriterEvent();
/// The database layer's writer: CreateErrorLogInfo with the layer's log id.
void WriteDBErrorLog(const QString& ALogID, const QString& ARoutine, const QString& ATitle,
                     const QString& AMessage, bool AUpload);
/// The form of OnWriteErrorLogEvt: CreateErrorLogInfo with the given log id.
void WriteErrorLogEvent(const QString& ALogID, const QString& ARoutine, const QString& ATitle,
                        const QString& AMessage, bool AUpError, bool& AResult);
/// The form of OnWriteMessageLogEvt: CreateLogInfo with the given log id.
void WriteMessageLogEvent(const QString& ALogID, const QString& ARoutine, const QString& ATitle,
                          const QString& AMessage, bool& AResult);

} // namespace tessaro
