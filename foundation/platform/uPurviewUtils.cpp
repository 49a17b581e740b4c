/*
 * Fetches the account's privilege set from the platform, keeps it as three lists and draws the
 * main menu from one of them. The lists start empty, so LoadMenu has to run before the menu or the
 * feature checks yield anything. New lists are built outside the lock and moved in under it, and
 * readers take copies, so neither the remote call nor the drawing holds up other threads.
 */
#include "platform/uPurviewUtils.h"

#include "Definition.h"
#include "logs/uFunctionUitls_Log.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "text/uFunctionUitls_Text.h"

#include <array>

namespace tessaro {

// Built during static initialisation, so static initialisers of other units cannot count on it
// being there yet.
std::unique_ptr<TPurviewManager> PurviewManager = std::make_unique<TPurviewManager>();

namespace {

// Screens reached from elsewhere in the program, never from the main menu.
constexpr std::array<const char*, 9> kHiddenMenuUrls = {
    "frmLoadTH",      "frmPDAPXReturnTable", "frmPDAPurchaseRejectPlan",
    "frmUpTH",        "frmPDAPurchaseTH",    "frmPDAJhRejectPlan",
    "frmPDAJhReturn", "frmUserInfo",         "frmPDAUserInfo"};

bool IsHiddenMenuUrl(const QString& AUrl) {
    for (const char* url : kHiddenMenuUrls)
        if (AUrl.compare(QLatin1String(url), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Without a bound slot the entry is skipped, and the slot's written flag is ignored, so an entry
// that was not written does not affect the load.
void WriteMessageLog(const QString& ALogID, const QString& ARoutine, const QString& ATitle,
                     const QString& AMessage) {
    if (!OnWriteMessageLogEvt)
        return;
    bool written = false;
    OnWriteMessageLogEvt(ALogID, ARoutine, ATitle, AMessage, written);
}

} // namespace

void TPurviewManager::LoadMenu() {
    TMenuNodeList menus, urls;
    QStringList functions;
    LoadMenuInfo(menus, urls, functions);
    // Locked only once the reply has been read. The three lists change together, and an exception
    // from LoadMenuInfo leaves the previous set in place.
    std::lock_guard lock(FLock);
    FMenuList = std::move(menus);
    FUrlList = std::move(urls);
    FFunctionList = std::move(functions);
}

void TPurviewManager::LoadMenuInfo(TMenuNodeList& AMenuList, TMenuNodeList& AUrlList,
                                   QStringList& AFunctionList) {
    // A second login must not keep the rights of the account before it.
    AMenuList.clear();
    AUrlList.clear();
    AFunctionList.clear();

    QString reply;
    bool success = false;
    // With no slot bound, success stays false and the lists stay empty, just as after a failed
    // query.
    if (OnGetStrRemoteEventEx)
        OnGetStrRemoteEventEx(QStringLiteral("company.privilegeset.get"), TRouterParams(), reply, success);
    WriteMessageLog(LogKey(QStringLiteral("LoadMenuInfo")), QStringLiteral("LoadMenuInfo"),
                    QStringLiteral("获取权限集返回"), reply);
    if (!success || reply.isEmpty())
        return;
    const TLoadMenuInfoXML info(reply, ErrorClass<TXMLErrorMessage>);
    if (info.IsSuccess())
        info.GetMenuInfoEx(AMenuList, AUrlList, AFunctionList);
}

void TPurviewManager::ShowMainMenu(TNavigationMenuPage* ABrowser) const {
    if (!ABrowser)
        return;
    const TMenuNodeList menus = MenuList();
    QString headCode, headUrl;
    bool haveHead = false;
    for (const auto& [code, node] : menus) {
        // A node can start a new head when its type is "1" or its code has two characters. Of the
        // others, type "2" goes under the latest head and the rest are left out.
        if (node->type != QLatin1String("1") && node->code.size() != 2) {
            if (node->type == QLatin1String("2"))
                AddChildMenu(*ABrowser, *node, headUrl);
            continue;
        }
        // A candidate whose code begins with the current head's code is still a child: after head
        // "01", a type "1" node "0102" goes beneath it, while "02" starts the next head. The list
        // must therefore hold each head ahead of its children. haveHead covers the first node,
        // whose code would otherwise match the empty headCode.
        if (haveHead && node->code.startsWith(headCode, Qt::CaseInsensitive)) {
            AddChildMenu(*ABrowser, *node, headUrl);
        } else {
            AddHeadMenu(*ABrowser, *node);
            headCode = node->code;
            headUrl = node->url;
            haveHead = true;
        }
    }
}

void TPurviewManager::AddHeadMenu(TNavigationMenuPage& ABrowser, const TMenuNodeInfo& ANode) const {
    QString caption = ANode.name;
    // Only this entry is captioned by company type; for a company that is neither publisher nor
    // retail store it keeps the platform's name too.
    if (ANode.url == QLatin1String("PX_Purchase_Manager")) {
        if (IsPublisher(LogInInfo.companyType))
            caption = QStringLiteral("批销管理");
        else if (IsRetailStore(LogInInfo.companyType))
            caption = QStringLiteral("进货管理");
    }
    ABrowser.addHeadMenu(ANode.url, caption);
}

void TPurviewManager::AddChildMenu(TNavigationMenuPage& ABrowser, const TMenuNodeInfo& ANode,
                                   const QString& AHeadUrl) const {
    if (IsHiddenMenuUrl(ANode.url))
        return;
    if (ANode.url.compare(QLatin1String("frmPDAPackageManage"), Qt::CaseInsensitive) == 0 && !CheckHasPDA())
        return;
    ABrowser.addChildMenu(ANode.url, ANode.name, AHeadUrl);
}

// Takes FLock itself, and std::mutex is not recursive, so a method that already holds the lock
// must not call this.
bool TPurviewManager::HasFunction(const QString& ACode) const {
    std::lock_guard lock(FLock);
    return FFunctionList.contains(ACode, Qt::CaseInsensitive);
}

bool TPurviewManager::CheckHasPDA() const {
    return HasFunction(QStringLiteral("FUN:QVN_PDA_ON")) && UserEnvir.ERPTypeCode == QLatin1String("1");
}

bool TPurviewManager::CheckB2CBookUpLoad() const {
    return HasFunction(QStringLiteral("FUN:QVN_B2C_ON"));
}

TMenuNodeList TPurviewManager::MenuList() const {
    std::lock_guard lock(FLock);
    return FMenuList;
}

TMenuNodeList TPurviewManager::UrlList() const {
    std::lock_guard lock(FLock);
    return FUrlList;
}

QStringList TPurviewManager::FunctionList() const {
    std::lock_guard lock(FLock);
    return FFunctionList;
}

} // namespace tessaro
