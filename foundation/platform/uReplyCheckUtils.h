#pragma once

#include "DateTimeValue.h"

#include <QString>

namespace tessaro {

// Checks of the replies to URL-style calls: a root "message" whose "head" carries "successful",
// "errorCode", "sessionId" and "currTime".

/// True when the head says "successful" = "1" (blanks around it allowed); a non-blank "sessionId" then
/// becomes the session id of the process. On "0" the text of "errorCode" is shown when AShow is set
/// (user-interface thread only). Never raises: an unreadable reply gives false without a message.
bool CheckUpSuccess(const QString& AReply, bool AShow);
/// The log-in form of the check: on success and with AFill, takes the head's session id and the
/// account of the body's "user" element into LogInInfo and its "b2cWebsiteName" into AWebsiteName; on
/// "0" shows the error text. Raises EXmlParseError or EConvertError for a reply it cannot read.
bool CheckUpSuccess(const QString& AReply, bool AFill, QString& AWebsiteName);
/// The head's "currTime" (yyyyMMddHHmmss). Raises EXmlParseError or EConvertError when the reply has no
/// readable head or time.
TDateTime GetXMLDateTime(const QString& AReply);
/// AText := the text of the platform error code (empty for codes without one). With AShow and a text,
/// shows it through OnShowMessageEvent while IsMainProcessTerm is set; after code 998 has been shown,
/// asks the main window for an update check at once.
void ErrShowMessage(int ACode, bool AShow, QString& AText);

} // namespace tessaro
