/*
 * Shows the local navigation page in a web view and carries calls both ways between program and
 * page. Towards the page, each menu or counter function becomes a script text through PageCall and
 * goes through Call, which runs it at once or queues it until LoadFinished. From the page, a
 * clicked link reaches FBridge over the web channel and is passed on to OnLink. Input is filtered
 * on the view's child widgets, where the web engine receives it.
 */
#include "NavigatePage.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMouseEvent>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>

namespace tessaro {

std::optional<TNavigateLink> ParseNavigateLink(const QString& AUrl) {
    if (AUrl.left(10).compare(QStringLiteral("javascript"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    TNavigateLink link;
    link.Verb = AUrl.mid(11, 5);
    // The 18 characters before the argument are "javascript:", the five of the verb and "('"; the
    // 2 after it are "')". For "javascript:visit('a1')" the size is 22, so the length is 2 and the
    // argument "a1". The check below matters because mid() takes a length of -1 as "up to the
    // end".
    const qsizetype argumentLength = AUrl.size() - 18 - 2;
    if (argumentLength > 0)
        link.Argument = AUrl.mid(18, argumentLength);
    return link;
}

QString PageCall(const QString& AFunction, const QVariantList& AArguments) {
    // A JSON array's text is a script array literal: captions from the platform stay data.
    const QByteArray arguments =
        QJsonDocument(QJsonArray::fromVariantList(AArguments)).toJson(QJsonDocument::Compact);
    // For addNumber with "k" and 3 this gives window.addNumber.apply(window, ["k",3]);. Both
    // places are filled by one arg() call, so a "%1" inside a caption is not replaced. The
    // function name goes in as plain script, so it has to be a fixed name.
    return QStringLiteral("window.%1.apply(window, %2);").arg(AFunction, QString::fromUtf8(arguments));
}

void TNavigateBridge::linkClicked(const QString& AUrl) {
    if (OnLink)
        OnLink(AUrl);
}

TNavigatePage::TNavigatePage(QWidget* AParent) : QWebEngineView(AParent) {
    setObjectName(QStringLiteral("wbNavigate"));
    setContextMenuPolicy(Qt::NoContextMenu);
    FChannel = new QWebChannel(this);
    FChannel->registerObject(QStringLiteral("tessaro"), &FBridge);
    page()->setWebChannel(FChannel);
    // OnLink is looked up at each click, so the owner may set it after the page is constructed.
    FBridge.OnLink = [this](const QString& AUrl) {
        if (OnLink)
            OnLink(AUrl);
    };
    connect(this, &QWebEngineView::loadFinished, this, [this](bool AOk) { LoadFinished(AOk); });
}

TNavigatePage::~TNavigatePage() = default;

void TNavigatePage::LoadPage(const QString& AFileName) {
    FLoaded = false;
    load(QUrl::fromLocalFile(AFileName));
}

void TNavigatePage::LoadFinished(bool AOk) {
    // After a failed load the queue stays as it is and waits for a load that succeeds.
    FLoaded = AOk;
    if (AOk) {
        // The body fills the panel without scroll bars, border or margin.
        page()->runJavaScript(
            QStringLiteral("document.body.scroll='no';document.body.style.borderStyle='none';"
                           "document.body.style.margin='0px';"));
        // The queue is emptied as it is taken, so a second load does not run the same calls again.
        const QStringList queued = std::exchange(FQueue, {});
        for (const QString& script : queued)
            page()->runJavaScript(script);
    }
    if (!FLoadReported) {
        FLoadReported = true;
        if (OnLoaded)
            OnLoaded(AOk);
    }
}

void TNavigatePage::Call(const QString& AScript) {
    ++FCallCount;
    if (FLoaded)
        page()->runJavaScript(AScript);
    else
        FQueue.append(AScript);
}

void TNavigatePage::addNumber(const QString& AKey, int ACount) {
    Call(PageCall(QStringLiteral("addNumber"), {AKey, ACount}));
}

void TNavigatePage::ShowNoti(const QString& AKind, int ACount) {
    Call(PageCall(QStringLiteral("ShowNoti"), {AKind, ACount}));
}

void TNavigatePage::addHeadMenu(const QString& AUrl, const QString& ACaption) {
    Call(PageCall(QStringLiteral("addHeadMenu"), {AUrl, ACaption}));
}

void TNavigatePage::addChildMenu(const QString& AUrl, const QString& AName, const QString& AHeadUrl) {
    Call(PageCall(QStringLiteral("addChildMenu"), {AUrl, AName, AHeadUrl}));
}

void TNavigatePage::deleteMenu(const QString& AUrl) {
    Call(PageCall(QStringLiteral("deleteMenu"), {AUrl}));
}

void TNavigatePage::contextMenuEvent(QContextMenuEvent* AEvent) {
    AEvent->accept();
}

// A child can still be under construction when ChildAdded arrives, so only its QObject functions
// are used here.
bool TNavigatePage::event(QEvent* AEvent) {
    // The web engine draws into a child widget created later; it gets the same input filter.
    if (AEvent->type() == QEvent::ChildAdded)
        if (auto* child = static_cast<QChildEvent*>(AEvent)->child(); child && child->isWidgetType())
            child->installEventFilter(this);
    return QWebEngineView::event(AEvent);
}

// Returning true swallows the event before the child sees it. Left clicks pass, or the page's
// links would stop working.
bool TNavigatePage::eventFilter(QObject* AWatched, QEvent* AEvent) {
    switch (AEvent->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(AEvent)->button() == Qt::RightButton)
            return true;
        break;
    default:
        break;
    }
    return QWebEngineView::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
