#include "company/PurviewAccess.h"

#include "Definition.h"
#include "WindowMessageDispatcher.h"
#include "database/uDBUtils.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"
#include "uMsgUtils.h"

#include <mutex>
#include <soci/soci.h>

namespace tessaro {

namespace {

const QString kPurViewMark = QStringLiteral("RECEIVE_PurView_HW");

// Orders the reads of the rights against the download's commit: held from a read's first row to its
// publication, and from a download's commit to its publication. Kept apart from the publication's own
// lock, so that conditions are handed out while the database is read.
std::mutex g_pruviewReadLock;
TPruviewReadPause* g_readPause = nullptr;

const QString kNoRightsText =
    QStringLiteral("当前账号没有任何客户的权限，不会为任何客户生成单据，请联系管理员分配客户权限");

// Said once per loss of every right, not on each refresh: in the log and to the main window (the login
// window while there is none), posted so that the rights download does not wait for the box.
void TellNoRights() {
    CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("GetPruview")), QStringLiteral("GetPruview"),
                       QStringLiteral("权限管理"), kNoRightsText, false);
    const THandle main = MainFormHandle.load();
    const THandle target = main != 0 ? main : LogInFormHandle.load();
    if (const auto dispatcher = GetWindowMessageDispatcher(); dispatcher && target != 0)
        dispatcher->Post(target, TWindowMessage{WM_PLATFORM_ERROR_TEXT, 0, 0, std::nullopt, kNoRightsText});
}

/// Reads the stored rights and publishes them; the caller holds g_pruviewReadLock. True when the user
/// is to be told that the downloaded rights are none.
bool ReadAndPublishPruview() {
    const TStoredPurview stored = TPurviewAccess::ReadRights(LogInInfo.userId);
    if (g_readPause)
        g_readPause->Run();
    // No rows before the rights were ever downloaded are no news; after a download they are.
    const bool downloadedNone = stored.NoClient && TPurviewAccess::RightsDownloaded();
    return PublishPurview(stored.Rights, downloadedNone);
}

} // namespace

TStoredPurview TPurviewAccess::ReadRights(const QString& AUserId) {
    const auto rows = DBAccess->OpenDataSet("SELECT COMPANY_ID, GrantAll FROM " +
                                                DataTable->GetKX_PurViewInfo() + " WHERE UserID = :user",
                                            {AUserId});
    TStoredPurview stored;
    if (rows->IsEmpty()) {
        stored.NoClient = true;
        return stored;
    }
    rows->First();
    const QString grant = rows->FieldByName("GrantAll").AsString().trimmed();
    if (grant == QLatin1String("1")) {
        stored.Rights.All = true;
    } else if (grant == QLatin1String("0")) {
        for (; !rows->Eof(); rows->Next()) {
            const QString id = rows->FieldByName("COMPANY_ID").AsString().trimmed();
            if (!id.isEmpty())
                stored.Rights.Ids << id;
        }
        stored.NoClient = stored.Rights.Ids.isEmpty();
    }
    // An unknown grant must not widen the user's view: it sees nothing.
    return stored;
}

bool TPurviewAccess::RightsDownloaded() {
    return !GetParamValue(kPurViewMark).trimmed().isEmpty();
}

void TPurviewAccess::SaveRights(const QString& AUserId, const TPurview& ARights) {
    const QString table = DataTable->GetKX_PurViewInfo();
    const TPooledConn conn;
    soci::session& session = conn.Session();
    soci::transaction transaction(session);
    DBAccess->DoExcSql(session, "DELETE FROM " + table + " WHERE UserID = :user", false, {AUserId});
    const QString insert =
        "INSERT INTO " + table + " (UserID, COMPANY_ID, GrantAll) VALUES (:user, :company, :grant)";
    if (ARights.All)
        DBAccess->DoExcSql(session, insert, false, {AUserId, QString(), QStringLiteral("1")});
    else
        for (const QString& client : ARights.Ids)
            DBAccess->DoExcSql(session, insert, false, {AUserId, client, QStringLiteral("0")});
    // The mark moves with the rows it stands for.
    const TSqlBatchItem mark = UpdateParamValueStatement(kPurViewMark, GetTodayDateTime());
    DBAccess->DoExcSql(session, mark.Sql, false, mark.Params);
    transaction.commit();
}

bool GetPruview() {
    bool tell = false;
    {
        std::lock_guard lock(g_pruviewReadLock);
        tell = ReadAndPublishPruview();
    }
    if (tell)
        TellNoRights();
    return true;
}

void StorePruview(const std::function<void()>& AStore) {
    bool tell = false;
    {
        std::lock_guard lock(g_pruviewReadLock);
        AStore();
        tell = ReadAndPublishPruview();
    }
    if (tell)
        TellNoRights();
}

TPruviewReadPause::TPruviewReadPause(std::function<void()> AAction) : FAction(std::move(AAction)) {
    g_readPause = this;
}

TPruviewReadPause::~TPruviewReadPause() {
    if (g_readPause == this)
        g_readPause = nullptr;
}

} // namespace tessaro
