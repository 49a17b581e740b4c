/*
 * Holds the company rights published for the process and turns them into SQL conditions, either as
 * readable text or with bound values. Each condition is built from one copy of the rights, so a
 * new publication in the meantime cannot mix two sets in it. The last two functions write a job's
 * run time to the settings table and look up the set-up time there, with a fixed fallback.
 */
#include "platform/uFunctionUitls_Purview.h"

#include "Clock.h"
#include "Definition.h"
#include "TickedRows.h"
#include "database/OtherSetTable.h"
#include "database/SqlDialect.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <QDateTime>
#include <mutex>

namespace tessaro {

namespace {

// Worker threads build conditions while the rights download replaces the rights.
std::mutex g_pruviewLock;
std::optional<TPurview> g_purview;
// Whether the user was told that the downloaded rights are none; kept with the rights it is about.
bool g_noRightsTold = false;

} // namespace

bool PublishPurview(const std::optional<TPurview>& ARights, bool ADownloadedNone) {
    std::lock_guard lock(g_pruviewLock);
    g_purview = ARights;
    // Downloads that give none, none, some, none return true, false, false, true: any publication
    // without the flag makes the next loss worth telling again.
    const bool tell = ADownloadedNone && !g_noRightsTold;
    g_noRightsTold = ADownloadedNone;
    return tell;
}

std::optional<TPurview> CurrentPurview() {
    std::lock_guard lock(g_pruviewLock);
    return g_purview;
}

QString GetPruviewCondition(const QString& AFieldName) {
    const std::optional<TPurview> rights = CurrentPurview();
    // Rights not yet published and an empty list are different cases: the first adds no condition,
    // the second matches no row.
    if (!rights)
        return {};
    if (rights->All)
        return QStringLiteral(" 1=1 ");
    if (rights->Ids.isEmpty())
        return QStringLiteral(" 1=0 ");
    return AFieldName + QStringLiteral(" in (") + QuotedIdList(rights->Ids) + u')';
}

TSqlBatchItem PurviewCondition(const QString& AColumn, const SqlDialect& ADialect,
                               const std::optional<TPurview>& ARights) {
    // Left free in the statement for the terms beside the rights.
    constexpr int kOtherTermsReserve = 100;
    if (!ARights || ARights->All)
        return {};
    if (ARights->Ids.isEmpty())
        return {QStringLiteral("1 = 0"), {}};
    // With a limit of 1000 parameters, 900 ids are still bound one by one, while 901 switch to the
    // subselect, which binds only the user id. It reads the stored rights instead of ARights, so
    // the table has to hold the same set.
    if (ARights->Ids.size() > ADialect.maxBoundParameters() - kOtherTermsReserve)
        return {AColumn + QStringLiteral(" IN (SELECT COMPANY_ID FROM ") + DataTable->GetKX_PurViewInfo() +
                    QStringLiteral(" WHERE UserID = ?)"),
                {LogInInfo.userId}};
    TSqlBatchItem condition{AColumn + QStringLiteral(" IN ("), {}};
    for (const QString& id : ARights->Ids) {
        // Params is still empty at the first id, which therefore gets no comma: two ids give "IN
        // (?, ?)", with the values in the same order as the markers.
        condition.Sql += condition.Params.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        condition.Params << id;
    }
    condition.Sql += u')';
    return condition;
}

bool UpdateDoDateTime(TADOConnection* /*AConn*/, const QString& AJobName) {
    const QString table = DataTable->GetKX_OtherSet();
    const QString now = Clock::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The upsert is put together as plain SQL text, so both strings have to be quoted by the
    // dialect first.
    const QString name = CurrentSqlDialect().quoteLiteral(AJobName);
    const QString value = CurrentSqlDialect().quoteLiteral(now);
    const int flag = static_cast<int>(TOtherSetFlag::Version);
    DBAccess->ExcSql(CurrentSqlDialect().upsert(table, "SetValue = " + value, "SetName, Flag, SetValue",
                                                name + ", " + QString::number(flag) + ", " + value,
                                                "SetName = " + name + " AND Flag = " + QString::number(flag)),
                     false);
    return true;
}

QString GetSetUpDateTime() {
    return GetOtherSetValue(OtherSetKeys::QVSetUp, QStringLiteral("2010-05-13 00:00:00"));
}

} // namespace tessaro
