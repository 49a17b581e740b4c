#pragma once

#include "database/uDBUtils.h"

#include <QString>

namespace tessaro {

/// Recomputes GrantAll and PruViewStr from the KX_PurViewInfo rows of the logged-in user; always true.
/// Database failures are raised.
bool GetPruview();
/// The condition that restricts a partner-company column to what the user may see, to append after
/// " and ": "column in ('A','B')", " 1=1 " or " 1=0 ".
QString GetPruviewCondition(const QString& AFieldName);

/// Stores the current local time as the last-run time of the job (settings row of flag 2); true.
/// The connection is not used. Database failures are raised.
bool UpdateDoDateTime(TADOConnection* AConn, const QString& AJobName);
/// The client's set-up date-time, "2010-05-13 00:00:00" when it was never recorded.
QString GetSetUpDateTime();

} // namespace tessaro
