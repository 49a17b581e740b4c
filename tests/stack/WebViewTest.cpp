#include "WebEngineStart.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Waits for `done` or the deadline; returns whether `done` came.
template <typename Sender, typename Signal> bool waitFor(Sender* sender, Signal signal, int ms) {
    QEventLoop loop;
    bool fired = false;
    QObject::connect(sender, signal, &loop, [&] {
        fired = true;
        loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return fired;
}

TEST(WebView, LoadsALocalPageAndCallsItsScriptFunction) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("navigate.html"));
    {
        std::ofstream out(page.toStdString());
        out << "<html><head><meta charset='utf-8'><script>"
               "function addCount(a, b) { return a + b; }"
               "</script></head><body>导航</body></html>";
    }

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new QWebEngineView(&window);
    layout->addWidget(view);
    window.resize(400, 300);
    window.show();

    bool loadedOk = false;
    QObject::connect(view, &QWebEngineView::loadFinished, [&](bool ok) { loadedOk = ok; });
    view->load(QUrl::fromLocalFile(page));
    ASSERT_TRUE(waitFor(view, &QWebEngineView::loadFinished, 60000)) << "page did not load in time";
    ASSERT_TRUE(loadedOk);

    QVariant result;
    QEventLoop loop;
    view->page()->runJavaScript(QStringLiteral("addCount(40, 2)"), [&](const QVariant& value) {
        result = value;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(result.toInt(), 42);
}

} // namespace

// Chromium inside the web engine frees some objects through a base type and keeps caches until exit;
// neither is ours to fix, so those two checks are off for this program only.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0:new_delete_type_mismatch=0";
}

int main(int argc, char** argv) {
    tessaro::test::PrepareWebEngine();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
