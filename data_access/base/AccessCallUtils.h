#pragma once

#include "TickedRows.h"
#include "base/SqlFilter.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"

#include <QString>
#include <QStringList>
#include <exception>

namespace tessaro::access {

// The steps every platform operation of the access classes repeats. Each call resets the reply and the
// flag first, since an offline or unbound slot leaves both as they were, and returns the flag.

bool RouterGet(const QString& AMethod, const TRouterParams& AParams, QString& AReply);
/// Router POST with error reporting on.
bool RouterPost(const QString& AMethod, const TRouterParams& AParams, QString& AReply);
/// Router POST whose parameters travel as form fields, error reporting on and no progress.
bool RouterPostFields(const QString& AMethod, QStringList ANames, QStringList AValues, QString& AReply);
bool UrlGet(const QString& AUrl, QString& AReply);
bool UrlPost(const QString& AUrl, const QString& AXml, QString& AReply, bool AUpError);
bool UrlPostMulti(const QString& AUrl, const TMultiPartFormDataStream& AForm, QString& AReply);

// The log of the foundation, under the names the access classes have always called it by.
using tessaro::FailureText;
using tessaro::LogFailure;
using tessaro::LogKey;

/// The DELETE of the rows the filter selects, one statement per chunk of its IN list, for a batch that
/// runs them with others in one transaction.
QList<TSqlBatchItem> DeleteStatements(const QString& ATableName, const TSqlFilter& AFilter);

} // namespace tessaro::access
