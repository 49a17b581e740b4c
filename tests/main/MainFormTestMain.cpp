#include "WebEngineStart.h"

#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

// Chromium inside the web engine frees some objects through a base type and keeps caches until exit;
// neither is ours to fix, so those two checks are off for this program only.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0:new_delete_type_mismatch=0";
}

int main(int argc, char** argv) {
    tessaro::test::PrepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
