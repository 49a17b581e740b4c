#pragma once

#include "platform/uPurviewUtils.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWebEngineView>
#include <functional>
#include <optional>

class QWebChannel;

namespace tessaro {

/// A link the page hands over: "javascript:verb('arg')".
struct TNavigateLink {
    QString Verb;
    QString Argument;
};

/// Reads a page link: nothing unless its first ten characters are "javascript" in any case; the verb
/// is characters 12 to 16, the argument runs from character 19 to the last two characters.
std::optional<TNavigateLink> ParseNavigateLink(const QString& AUrl);

/// The script call of a page function, every argument a JSON string or number literal.
QString PageCall(const QString& AFunction, const QVariantList& AArguments);

/// The object the page's script reaches through the web channel.
class TNavigateBridge : public QObject {
    Q_OBJECT
public:
    std::function<void(const QString&)> OnLink;
public slots:
    /// The raw text of a clicked "javascript:" link.
    void linkClicked(const QString& AUrl);
};

/// The navigation page: the local page in a web view, its five functions called in order (calls made
/// before the page has loaded wait and follow the load), and its links handed to OnLink. No context
/// menu, no keys.
class TNavigatePage : public QWebEngineView, public TNavigationMenuPage {
public:
    explicit TNavigatePage(QWidget* AParent = nullptr);
    ~TNavigatePage() override;

    /// Loads the page file; the calls queue until it has loaded.
    void LoadPage(const QString& AFileName);
    bool Loaded() const { return FLoaded; }

    void addNumber(const QString& AKey, int ACount);
    void ShowNoti(const QString& AKind, int ACount);
    void addHeadMenu(const QString& AUrl, const QString& ACaption) override;
    void addChildMenu(const QString& AUrl, const QString& AName, const QString& AHeadUrl) override;
    void deleteMenu(const QString& AUrl);

    /// Runs a script (after the load when it has not loaded yet).
    void Call(const QString& AScript);
    /// The number of page calls so far, queued ones included.
    int CallCount() const { return FCallCount; }

    /// A link the page handed over.
    std::function<void(const QString&)> OnLink;
    /// The page has loaded (true) or failed to (false); the first load only.
    std::function<void(bool)> OnLoaded;

protected:
    void contextMenuEvent(QContextMenuEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    bool event(QEvent* AEvent) override;

private:
    void LoadFinished(bool AOk);

    TNavigateBridge FBridge;
    QWebChannel* FChannel = nullptr;
    QStringList FQueue;
    bool FLoaded = false;
    bool FLoadReported = false;
    int FCallCount = 0;
};

} // namespace tessaro
