#include "ui/uFunctionUitls_Widgets.h"

#include <QGroupBox>
#include <QPushButton>
#include <typeinfo>

namespace tessaro {

void SetPlanSubEnable(QWidget* APanel, bool AEnabled) {
    if (!APanel)
        return;
    for (QPushButton* button : APanel->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (typeid(*button) == typeid(QPushButton))
            button->setEnabled(AEnabled);
}

void DoSetExpand(QGroupBox* AGroupBox, int AHeight) {
    if (AGroupBox)
        AGroupBox->resize(AGroupBox->width(), AHeight);
}

void DoSetNoExpand(QGroupBox* AGroupBox, int AHeight) {
    if (AGroupBox)
        AGroupBox->resize(AGroupBox->width(), AHeight);
}

} // namespace tessaro
