#pragma once

#include "MainFormXMLInfo.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

namespace tessaro {

/// The navigation page of the main window as the menu drawing sees it: its two script functions.
class TNavigationMenuPage {
public:
    virtual ~TNavigationMenuPage() = default;
    virtual void addHeadMenu(const QString& AUrl, const QString& ACaption) = 0;
    virtual void addChildMenu(const QString& AUrl, const QString& AName, const QString& AHeadUrl) = 0;
};

/// The privilege set of the logged-in account and the main menu drawn from it.
class TPurviewManager {
public:
    TPurviewManager() = default;
    TPurviewManager(const TPurviewManager&) = delete;
    TPurviewManager& operator=(const TPurviewManager&) = delete;

    /// Replaces the privilege set by the platform's current one ("company.privilegeset.get"); after a
    /// failed query or an error reply the set is empty. For the user-interface thread.
    void LoadMenu();
    /// Clears the three lists and fills them from the platform's reply. An error reply is shown by its
    /// error object; a reply that is not well-formed XML raises EXmlParseError.
    static void LoadMenuInfo(TMenuNodeList& AMenuList, TMenuNodeList& AUrlList, QStringList& AFunctionList);

    /// Draws the menu into the page; nothing without a page or a menu.
    void ShowMainMenu(TNavigationMenuPage* ABrowser) const;
    void AddHeadMenu(TNavigationMenuPage& ABrowser, const TMenuNodeInfo& ANode) const;
    /// Entries of the screens the menu never offers are left out; the handheld package screen needs
    /// the handheld right.
    void AddChildMenu(TNavigationMenuPage& ABrowser, const TMenuNodeInfo& ANode,
                      const QString& AHeadUrl) const;

    /// Handheld returns: the right "FUN:QVN_PDA_ON" and an ERP of type code "1".
    bool CheckHasPDA() const;
    /// Upload to the B2C shop: the right "FUN:QVN_B2C_ON".
    bool CheckB2CBookUpLoad() const;

    // Copies of the lists, safe to take from any thread.
    TMenuNodeList MenuList() const;
    TMenuNodeList UrlList() const;
    QStringList FunctionList() const;

private:
    bool HasFunction(const QString& ACode) const;

    // Worker threads ask the privilege checks while a second login may replace the set.
    mutable std::mutex FLock;
    TMenuNodeList FMenuList;
    TMenuNodeList FUrlList;
    QStringList FFunctionList;
};

/// The process-wide privilege manager, created at load.
extern std::unique_ptr<TPurviewManager> PurviewManager;

} // namespace tessaro
