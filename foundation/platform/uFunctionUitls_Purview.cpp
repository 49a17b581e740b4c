#include "platform/uFunctionUitls_Purview.h"

#include "Clock.h"
#include "Definition.h"
#include "TickedRows.h"
#include "WindowMessageDispatcher.h"
#include "database/OtherSetTable.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"
#include "text/uFunctionUitls_Text.h"
#include "uMsgUtils.h"

#include <QDateTime>
#include <mutex>

namespace tessaro {

namespace {

const QString kSeeAll = QStringLiteral(" 1=1 ");
const QString kSeeNothing = QStringLiteral(" 1=0 ");

} // namespace

namespace {

// Worker threads build conditions while the rights download replaces the pair.
std::mutex g_pruviewLock;
// Orders the reads of the rights against the download's commit: held from a read's first row to its
// publication, and from a download's commit to its publication. Kept apart from g_pruviewLock, so that
// conditions are handed out while the database is read.
std::mutex g_pruviewReadLock;
TPruviewReadPause* g_readPause = nullptr;
// Whether the user was told that the downloaded rights are none; kept with the pair it is about.
bool g_noRightsTold = false;

const QString kNoRightsText =
    QStringLiteral("当前账号没有任何客户的权限，不会为任何客户生成单据，请联系管理员分配客户权限");

/// Publishes the pair; true when the user is to be told now that the downloaded rights are none.
bool PublishPruview(const QString& APruViewStr, const QString& AGrantAll, bool ADownloadedNone) {
    std::lock_guard lock(g_pruviewLock);
    PruViewStr = APruViewStr;
    GrantAll = AGrantAll;
    const bool tell = ADownloadedNone && !g_noRightsTold;
    g_noRightsTold = ADownloadedNone;
    return tell;
}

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
    const auto rows = DBAccess->OpenDataSet("SELECT COMPANY_ID, GrantAll FROM " +
                                                DataTable->GetKX_PurViewInfo() + " WHERE UserID = :user",
                                            {LogInInfo.userId});
    QString pruViewStr = kSeeNothing;
    QString grantAll = QStringLiteral("3");
    if (!rows->IsEmpty()) {
        rows->First();
        grantAll = rows->FieldByName("GrantAll").AsString().trimmed();
        QStringList companies;
        for (; !rows->Eof(); rows->Next()) {
            const QString id = rows->FieldByName("COMPANY_ID").AsString().trimmed();
            if (!id.isEmpty())
                companies << id;
        }
        if (grantAll == QLatin1String("1")) {
            pruViewStr = kSeeAll;
        } else if (grantAll == QLatin1String("0")) {
            if (!companies.isEmpty())
                pruViewStr = '(' + QuotedIdList(companies) + ')';
            else
                grantAll = QStringLiteral("3");
        }
        // An unknown grant must not widen the user's view: callers append the text after " and ".
    }
    if (g_readPause)
        g_readPause->Run();
    // No rows before the rights were ever downloaded are no news; after a download they are.
    const bool downloadedNone = grantAll == QLatin1String("3") &&
                                !GetParamValue(QStringLiteral("RECEIVE_PurView_HW")).trimmed().isEmpty();
    return PublishPruview(pruViewStr, grantAll, downloadedNone);
}

} // namespace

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

QString GetPruviewCondition(const QString& AFieldName) {
    std::lock_guard lock(g_pruviewLock);
    if (GrantAll == QLatin1String("0"))
        return PruViewStr.trimmed().isEmpty() ? QString() : AFieldName + " in " + PruViewStr;
    return PruViewStr;
}

bool UpdateDoDateTime(TADOConnection* /*AConn*/, const QString& AJobName) {
    const QString table = DataTable->GetKX_OtherSet();
    const QString now = Clock::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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
