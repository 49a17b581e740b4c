#include "RecordingDispatcher.h"
#include "notices/fmPopuForm.h"
#include "notices/fmShowInfo.h"
#include "notices/fmShowMsgForm.h"
#include "platform/uClientComUtils.h"
#include "uMsgUtils.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace tessaro::test {

/// Takes the addresses the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // The desktop services find this by the name given to setUrlHandler(), so it has to remain a
    // slot called open that takes one QUrl.
    void open(const QUrl& AUrl) { urls << AUrl; }
};

namespace {

constexpr THandle MainWindow = 77;
constexpr THandle Target = 91;

class NoticesTest : public ::testing::Test {
protected:
    void SetUp() override { MainFormHandle = MainWindow; }
    // Runs after a failed test too, so a window left open cannot be taken for the next test's.
    // topLevelWidgets() returns a list of its own, which makes deleting inside the loop possible.
    // The desktop message is caught by the first cast, being a TfrmShowInfo too.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<TfrmShowInfo*>(w) || dynamic_cast<TfrmPopuForm*>(w))
                delete w;
        MainFormHandle = 0;
        www.clear();
    }
    /// Lets queued deletions happen.
    static void settle() {
        // processEvents() alone may leave deleteLater() requests waiting, because they depend on
        // the event loop level at which they were made. Naming DeferredDelete carries them out.
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    RecordingDispatcher::Installation messages = RecordingDispatcher::Install();
};

// Label i's top is i * (height + spacing) + top margin; the window adds the margins around them.
void expectLayout(const TfrmShowInfo& AForm, int ALeft, int ATop, int ASpacing) {
    EXPECT_EQ(AForm.LeftMargin(), ALeft);
    EXPECT_EQ(AForm.TopMargin(), ATop);
    EXPECT_EQ(AForm.Spacing(), ASpacing);
    int right = 0;
    const QList<QLabel*>& labels = AForm.Labels();
    for (int i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels.at(i)->x(), ALeft);
        EXPECT_EQ(labels.at(i)->y(), i * labels.at(i)->height() + i * ASpacing + ATop) << i;
        right = std::max(right, labels.at(i)->x() + labels.at(i)->width());
    }
    // Needs at least one label. With margins 5 and 8, spacing 3 and three labels of height 20, the
    // last top is 2 * 20 + 2 * 3 + 8 = 54, the content 20 + 54 + 3 + 8 = 85 and the window 85 + 6
    // + 8 = 99.
    const QLabel* last = labels.last();
    const int content = last->height() + last->y() + ASpacing + ATop;
    EXPECT_EQ(AForm.pnlContent->height(), content);
    EXPECT_EQ(AForm.height(), content + 2 * ASpacing + ATop);
    // right already holds one left margin, so a widest label of 100 at x = 5 gives 15 + 105 = 120.
    EXPECT_EQ(AForm.width(), 3 * ALeft + right);
}

TEST_F(NoticesTest, BlankCaptionsShowNothing) {
    ShowInfoByMsg(QStringLiteral("  "), QStringLiteral("frmLoadOrder"), {WM_APP + 201}, 500, 500);
    ShowMsgFormByMsg(QStringLiteral(" "), Target, {WM_APP + 201}, TShowMsgMode::SendMessage, "x", 0, 0, false,
                     0);
    EXPECT_TRUE(frmShowInfo.isNull());
    EXPECT_TRUE(frmShowMsgForm.isNull());
}

// Three captions meet two messages, so the third line has none and stays plain. The count in
// brackets is not what decides, as the test with 甲;乙 clicks a line without one.
TEST_F(NoticesTest, ThePanelLaysOutItsLinesAndOnlyNumberedLinesAreClickable) {
    ShowInfoByMsg(QStringLiteral(" 本地报订单(3);本地进货单(1);今日无退货"),
                  QStringLiteral("frmLoadOrder;frmLoadRation"), {WM_APP + 201, WM_APP + 202}, 600, 700);
    ASSERT_FALSE(frmShowInfo.isNull());
    ASSERT_EQ(frmShowInfo->Labels().size(), 3);
    // Two spaces are put before the caption and its own leading space is kept, hence three here
    // and two on the last line.
    EXPECT_EQ(frmShowInfo->Labels().at(0)->text(), QStringLiteral("   本地报订单(3)"));
    EXPECT_EQ(frmShowInfo->Labels().at(2)->text(), QStringLiteral("  今日无退货"));
    EXPECT_TRUE(frmShowInfo->IsClickable(0));
    EXPECT_TRUE(frmShowInfo->IsClickable(1));
    EXPECT_FALSE(frmShowInfo->IsClickable(2));
    expectLayout(*frmShowInfo, 5, 8, 3);
    // The panel is centred on x = 600 and its bottom edge rests on y = 700: at 200 by 100 it would
    // go to (500, 600).
    EXPECT_EQ(frmShowInfo->TargetPos(), QPoint(600 - frmShowInfo->width() / 2, 700 - frmShowInfo->height()));
    EXPECT_TRUE(frmShowInfo->windowFlags() & Qt::WindowStaysOnTopHint);

    // A plain line does nothing.
    QTest::mouseClick(frmShowInfo->Labels().at(2), Qt::LeftButton);
    EXPECT_TRUE(messages->Entries().empty());
}

TEST_F(NoticesTest, APanelClickStopsTheFlashOpensTheFormAndThenAsksToBeClosed) {
    ShowInfoByMsg(QStringLiteral("本地报订单(3);本地进货单(1)"), QStringLiteral("frmLoadOrder;frmLoadRation"),
                  {WM_APP + 201, WM_APP + 202}, 0, 0);
    ASSERT_FALSE(frmShowInfo.isNull());
    QTest::mouseClick(frmShowInfo->Labels().at(1), Qt::LeftButton);
    // A send finishes before the click handler goes on, while a post waits in the queue, so the
    // close request is handled after the form has been opened.
    const auto entries = messages->Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].kind, RecordingDispatcher::Kind::Send);
    EXPECT_EQ(entries[0].message.Msg, WM_STOP_TRAY_FLASH);
    EXPECT_EQ(entries[1].kind, RecordingDispatcher::Kind::Send);
    EXPECT_EQ(entries[1].message.Msg, WM_APP + 202);
    EXPECT_EQ(entries[1].message.WText, QStringLiteral("frmLoadRation"));
    EXPECT_EQ(entries[1].message.LParam, 0);
    EXPECT_EQ(entries[2].kind, RecordingDispatcher::Kind::Post);
    EXPECT_EQ(entries[2].message.Msg, WM_CLOSE_INFO_PANEL);
    for (const auto& entry : entries)
        EXPECT_EQ(entry.target, MainWindow);
}

TEST_F(NoticesTest, ALineWithoutItsTextSendsAnEmptyText) {
    ShowInfoByMsg(QStringLiteral("甲;乙"), QStringLiteral("frmA"), {WM_APP + 201, WM_APP + 202}, 0, 0);
    QTest::mouseClick(frmShowInfo->Labels().at(1), Qt::LeftButton);
    ASSERT_EQ(messages->Entries().size(), 3u);
    EXPECT_EQ(messages->Entries()[1].message.WText, QString());
}

TEST_F(NoticesTest, TheDesktopMessageUsesWiderMarginsAndSitsInTheCorner) {
    ShowMsgFormByMsg(QStringLiteral("您有新的报订单;请及时处理"), Target, {WM_APP + 201},
                     TShowMsgMode::SendMessage, "frmLoadOrder", 900, 1200, false, 5);
    ASSERT_FALSE(frmShowMsgForm.isNull());
    expectLayout(*frmShowMsgForm, 10, 20, 3);
    // Here the bottom edge comes first in the call and the right edge second, unlike
    // ShowInfoByMsg(), which takes x before y.
    EXPECT_EQ(frmShowMsgForm->TargetPos(),
              QPoint(1200 - frmShowMsgForm->width(), 900 - frmShowMsgForm->height()));
    EXPECT_FALSE(frmShowMsgForm->tmrClose.isActive());
}

TEST_F(NoticesTest, TheDesktopMessageReactsByItsMode) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    www = QStringLiteral("http://www.example.test/");
    struct Case {
        TShowMsgMode mode;
        QString param;
        bool sends;
        bool opens;
        bool closes;
    };
    // An empty parameter leaves the window open and does nothing, even in a mode that would
    // otherwise send or open.
    const Case cases[] = {
        {TShowMsgMode::None, "frmLoadOrder", false, false, false},
        {TShowMsgMode::SendMessage, "frmLoadOrder", true, false, true},
        {TShowMsgMode::OpenPage, "shop/C9.html", false, true, true},
        {TShowMsgMode::SendMessage, "", false, false, false},
        {TShowMsgMode::OpenPage, "", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        SCOPED_TRACE(c.param.toStdString());
        messages->Clear();
        catcher.urls.clear();
        ShowMsgFormByMsg(QStringLiteral("新消息"), Target, {WM_APP + 208}, c.mode, c.param, 0, 0, false, 0);
        QPointer<TfrmShowMsgForm> form = frmShowMsgForm;
        ASSERT_FALSE(form.isNull());
        QLabel* line = form->Labels().at(0);
        const QColor before = line->palette().color(QPalette::WindowText);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(line, &enter);
        const QColor hovered = line->palette().color(QPalette::WindowText);
        // Hover marking follows the mode alone: a line with an empty parameter still turns red and
        // underlined.
        EXPECT_EQ(hovered, c.mode == TShowMsgMode::None ? before : QColor(Qt::red));
        EXPECT_EQ(line->font().underline(), c.mode != TShowMsgMode::None);
        QTest::mouseClick(line, Qt::LeftButton);
        settle();
        const auto entries = messages->Entries();
        EXPECT_EQ(entries.size(), c.sends ? 1u : 0u);
        if (c.sends && !entries.empty()) {
            EXPECT_EQ(entries[0].target, Target);
            EXPECT_EQ(entries[0].message.Msg, WM_APP + 208);
            EXPECT_EQ(entries[0].message.WText, c.param);
        }
        EXPECT_EQ(catcher.urls,
                  c.opens ? QList<QUrl>{QUrl("http://www.example.test/shop/C9.html")} : QList<QUrl>{});
        EXPECT_EQ(form.isNull(), c.closes);
        // Deletes the window in the cases that leave it open; after a close the pointer is null
        // and delete does nothing.
        delete form.data();
    }
    // catcher is a local, so the handler has to be removed before the function ends.
    QDesktopServices::unsetUrlHandler("http");
}

// Holds the warnings outside the test because the message handler is a plain function pointer, and
// a lambda passed as one can capture nothing.
QStringList& QtWarnings() {
    static QStringList warnings;
    return warnings;
}

TEST_F(NoticesTest, TheDesktopMessageClosesItselfOnlyWhenAsked) {
    ShowMsgFormByMsg(QStringLiteral("新消息"), Target, {}, TShowMsgMode::None, "", 0, 0, true, 3);
    QPointer<TfrmShowMsgForm> form = frmShowMsgForm;
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->tmrClose.isActive());
    EXPECT_EQ(form->tmrClose.interval(), 3000);
    QtWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& AText) { QtWarnings() << AText; });
    form->tmrCloseTimer();
    EXPECT_FALSE(form->tmrClose.isActive());
    // The fade takes a second, then the message is gone.
    QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 5000);
    qInstallMessageHandler(previous);
    // The offscreen platform cannot fade a window: the message slides away without asking it to.
    EXPECT_TRUE(QtWarnings().filter("opacity").isEmpty()) << QtWarnings().join('\n').toStdString();
}

TEST_F(NoticesTest, TheTrayMenuOpensTheMainWindowOrAsksToExit) {
    ShowPopuForm(500, 300);
    QPointer<TfrmPopuForm> popup = frmPopuForm;
    ASSERT_FALSE(popup.isNull());
    // The first argument is the bottom edge and the second the left one.
    EXPECT_EQ(popup->pos(), QPoint(300, 500 - popup->height()));
    EXPECT_EQ(popup->Rows().RecordCount(), 2);
    QTest::mouseMove(popup, QPoint(20, 1 + TfrmPopuForm::RowHeight + 5));
    EXPECT_EQ(popup->HotRow(), 1);
    popup->RowClick(0);
    settle();
    EXPECT_TRUE(popup.isNull());

    ShowPopuForm(500, 300);
    frmPopuForm->RowClick(1);
    const auto entries = messages->Entries();
    // The record was not cleared in between, so entry 0 comes from the first menu and entry 1 from
    // the second.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, RecordingDispatcher::Kind::Send);
    EXPECT_EQ(entries[0].message.Msg, WM_TRAY_NOTIFY);
    EXPECT_EQ(entries[0].message.WParam, 0);
    EXPECT_EQ(entries[0].message.LParam, 0x201);
    EXPECT_EQ(entries[1].kind, RecordingDispatcher::Kind::Post);
    EXPECT_EQ(entries[1].message.Msg, WM_APP_EXIT_OR_UPDATE);
    EXPECT_EQ(entries[1].message.WParam, 1);
    EXPECT_EQ(entries[1].target, MainWindow);
}

} // namespace
} // namespace tessaro::test

#include "NoticesTest.moc"
