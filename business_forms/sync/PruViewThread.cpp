/*
 * Downloads which clients the logged-in user may see and saves them as that user's rights. Run
 * first asks whether the user is granted everything and, only if not, pages through the client
 * list; the outcome then goes to TPurviewAccess through StorePruview. Both downloads return
 * nullopt on failure and Run leaves at once, so a partial list is never saved over the earlier
 * rights.
 */
#include "PruViewThread.h"

#include "CommonXMLInfo.h"
#include "UserInfoXML.h"
#include "base/AccessCallUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"

namespace tessaro {

namespace {

const QString kPurViewMark = QStringLiteral("RECEIVE_PurView_HW");

} // namespace

TPruViewThread::TPruViewThread(int AMode) : FMode(AMode) {
    SetCaption(QStringLiteral("正在下载权限管理"));
    SetName(QStringLiteral("TPruViewThread"));
}

void TPruViewThread::Run() {
    if (!FInternetState.load())
        return;
    const QString userId = LogInInfo.userId;
    if (userId.isEmpty())
        return;
    // The mark is emptied before the first request and Run does not put it back, so it stays empty
    // when a later download fails.
    if (FMode == 1)
        UpdateParamValue(kPurViewMark, QString());
    const std::optional<bool> grantAll = DownloadGrantAll(userId);
    if (!grantAll || Terminated())
        return;
    QStringList clients;
    // A full grant skips the client query, and the rights are then saved with an empty list.
    if (!*grantAll) {
        const std::optional<QStringList> downloaded = DownloadClients();
        if (!downloaded || Terminated())
            return;
        clients = *downloaded;
    }
    // Published in the same step as the commit: a read of the old rows never outlives it.
    StorePruview([&] { TPurviewAccess::SaveRights(userId, TPurview{*grantAll, clients}); });
}

std::optional<bool> TPruViewThread::DownloadGrantAll(const QString& AUserId) {
    QString reply;
    if (!access::RouterPost(QStringLiteral("user.get"), TRouterParams{{"userId", AUserId}}, reply) ||
        reply.isEmpty())
        return std::nullopt;
    const TGetUserInfoXML info(reply, ErrorClass<TXMLErrorMessage>);
    const QVXmlNode user = info.root().child(u"userResponse");
    if (!info.IsSuccess() || !user)
        return std::nullopt;
    // A missing attribute or any other text means "not everything", which leads to the client
    // query; it is not treated as a failed call.
    const QString value = user.attribute(u"isGrantedAll").trimmed();
    return value.compare(u"true", Qt::CaseInsensitive) == 0 || value == u"1";
}

std::optional<QStringList> TPruViewThread::DownloadClients() const {
    QStringList clients;
    for (int page = 1; !Terminated(); ++page) {
        QString reply;
        // An empty user id asks for the clients of the logged-in user.
        if (!access::RouterPost(QStringLiteral("user.client.query"),
                                TRouterParams{{"userId", QString()},
                                              {"clientName", QString()},
                                              {"pageNo", QString::number(page)},
                                              {"pageSize", QString::number(kPageSize)},
                                              {"province", QString()},
                                              {"city", QString()}},
                                reply) ||
            reply.isEmpty())
            return std::nullopt;
        const TGetDistributionClient info(reply, ErrorClass<TXMLErrorMessage>);
        if (!info.IsSuccess())
            return std::nullopt;
        // Counts blank and repeated ids too, because the total is compared with the page size.
        // With 120 companies the pages hold 50, 50 and 20, and the third ends the loop; with
        // exactly 100, an empty third page does.
        int count = 0;
        for (const QVXmlNode& company : info.root().child(u"clients").children(u"company")) {
            ++count;
            const QString id = company.attribute(u"companyId").trimmed();
            if (!id.isEmpty() && !clients.contains(id))
                clients << id;
        }
        if (count < kPageSize)
            return clients;
    }
    // Reached only when the thread was told to stop between pages, so the list collected so far is
    // incomplete and is dropped.
    return std::nullopt;
}

} // namespace tessaro
