/*
 * Wraps the event slots that carry platform calls, and builds the chunked DELETE for batches. Each
 * wrapper clears the reply, calls the slot if one is bound and returns the flag the slot has set.
 * To the caller an unbound slot therefore looks like a failed call with an empty reply.
 */
#include "base/AccessCallUtils.h"

#include "logs/uFunctionUitls_Log.h"
#include "text/uFunctionUitls_Text.h"

namespace tessaro::access {

bool RouterGet(const QString& AMethod, const TRouterParams& AParams, QString& AReply) {
    AReply.clear();
    bool ok = false;
    if (OnGetStrRemoteEventEx)
        OnGetStrRemoteEventEx(AMethod, AParams, AReply, ok);
    return ok;
}

bool RouterPost(const QString& AMethod, const TRouterParams& AParams, QString& AReply) {
    AReply.clear();
    bool ok = false;
    if (OnPostStrRemoteEventEx)
        OnPostStrRemoteEventEx(AMethod, AParams, AReply, ok, true);
    return ok;
}

// The name and value lists are taken by value, so whatever the slot does to them, the caller's
// lists stay unchanged.
bool RouterPostFields(const QString& AMethod, QStringList ANames, QStringList AValues, QString& AReply) {
    AReply.clear();
    bool ok = false;
    if (OnPostStrRemoteByLoargeEventEx)
        OnPostStrRemoteByLoargeEventEx(AMethod, ANames, AValues, AReply, ok, true, {});
    return ok;
}

bool UrlGet(const QString& AUrl, QString& AReply) {
    AReply.clear();
    bool ok = false;
    if (OnGetStrRemoteEvent)
        OnGetStrRemoteEvent(AUrl, AReply, ok);
    return ok;
}

// AUpError goes to the slot as given, while RouterPost fixes it to true.
bool UrlPost(const QString& AUrl, const QString& AXml, QString& AReply, bool AUpError) {
    AReply.clear();
    bool ok = false;
    if (OnPostStrRemoteEvent)
        OnPostStrRemoteEvent(AUrl, AXml, AReply, ok, AUpError);
    return ok;
}

bool UrlPostMulti(const QString& AUrl, const TMultiPartFormDataStream& AForm, QString& AReply) {
    AReply.clear();
    bool ok = false;
    if (OnPostMultiRemoteEvent)
        OnPostMultiRemoteEvent(AUrl, AForm, AReply, ok);
    return ok;
}

// The parameter limit comes from the current dialect, where the builder in TAccessBase is handed
// one. Nothing is run here.
QList<TSqlBatchItem> DeleteStatements(const QString& ATableName, const TSqlFilter& AFilter) {
    QList<TSqlBatchItem> statements;
    for (const TSqlFragment& part : AFilter.RenderChunks(CurrentSqlDialect().maxBoundParameters()))
        statements << TSqlBatchItem{NumberSqlMarkers("DELETE FROM " + ATableName + " WHERE " + part.Sql),
                                    part.Params};
    return statements;
}

} // namespace tessaro::access
