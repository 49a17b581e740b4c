/*
 * Checks that SetPlanSubEnable switches only plain push buttons placed directly on a panel, and
 * that the group box helpers change the height alone. A single test covers both, under one
 * QApplication.
 */
#include "ui/uFunctionUitls_Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tessaro::test {
namespace {

// Without Q_OBJECT its meta-object still names QPushButton, so telling it apart takes the exact
// C++ type.
class OwnButton : public QPushButton {
    using QPushButton::QPushButton;
};

TEST(WidgetHelpersTest, OnlyPlainButtonsDirectlyOnThePanelChangeState) {
    // Qt reads the platform when QApplication is constructed, so this must come first; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char arg0[] = "WidgetHelpersTest";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);

    QWidget panel;
    auto* plain = new QPushButton(&panel);
    auto* derived = new OwnButton(&panel);
    auto* check = new QCheckBox(&panel);
    auto* inner = new QWidget(&panel);
    auto* nested = new QPushButton(inner);
    SetPlanSubEnable(&panel, false);
    EXPECT_FALSE(plain->isEnabled());
    EXPECT_TRUE(derived->isEnabled());
    EXPECT_TRUE(check->isEnabled());
    EXPECT_TRUE(nested->isEnabled());
    SetPlanSubEnable(&panel, true);
    EXPECT_TRUE(plain->isEnabled());
    SetPlanSubEnable(nullptr, false);

    QGroupBox box;
    box.resize(200, 40);
    DoSetExpand(&box, 180);
    EXPECT_EQ(box.height(), 180);
    DoSetNoExpand(&box, 24);
    EXPECT_EQ(box.height(), 24);
    EXPECT_EQ(box.width(), 200);
}

} // namespace
} // namespace tessaro::test
