/*
 * Small helpers for panels, group boxes and window opacity; those that take a widget do nothing
 * when it is null.
 */
#include "ui/uFunctionUitls_Widgets.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <typeinfo>

namespace tessaro {

void SetPlanSubEnable(QWidget* APanel, bool AEnabled) {
    if (!APanel)
        return;
    // findChildren also returns subclasses of QPushButton, so typeid compares the exact dynamic
    // type to leave those out.
    for (QPushButton* button : APanel->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (typeid(*button) == typeid(QPushButton))
            button->setEnabled(AEnabled);
}

// The caller supplies the height for either state; the width is kept.
void DoSetExpand(QGroupBox* AGroupBox, int AHeight) {
    if (AGroupBox)
        AGroupBox->resize(AGroupBox->width(), AHeight);
}

void DoSetNoExpand(QGroupBox* AGroupBox, int AHeight) {
    if (AGroupBox)
        AGroupBox->resize(AGroupBox->width(), AHeight);
}

bool WindowOpacitySupported() {
    // The desktop platforms whose windows take an opacity; the others only say they cannot.
    const QString platform = QGuiApplication::platformName();
    // Any platform name not listed here counts as unsupported.
    return platform == u"xcb" || platform == u"windows" || platform == u"cocoa";
}

void SetWindowOpacityWhereSupported(QWidget* AWindow, double AOpacity) {
    if (AWindow && WindowOpacitySupported())
        AWindow->setWindowOpacity(AOpacity);
}

} // namespace tessaro
