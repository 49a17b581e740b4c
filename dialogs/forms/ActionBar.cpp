/*
 * Each helper creates a widget as a child of FParent, which frees it, and appends it to FRow, so
 * the order of calls is the order on screen.
 */
#include "forms/ActionBar.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessaro {

QPushButton* TActionBar::Button(const QString& AName, const QString& ACaption) const {
    auto* button = new QPushButton(ACaption, FParent);
    button->setObjectName(AName);
    FRow->addWidget(button);
    return button;
}

QCheckBox* TActionBar::CheckAll(const QString& AName) const {
    auto* box = new QCheckBox(QStringLiteral("全选"), FParent);
    box->setObjectName(AName);
    FRow->addWidget(box);
    return box;
}

QLabel* TActionBar::Label(const QString& AText) const {
    auto* label = new QLabel(AText, FParent);
    FRow->addWidget(label);
    return label;
}

QLineEdit* TActionBar::Edit(const QString& AName, int AWidth) const {
    auto* edit = new QLineEdit(FParent);
    edit->setObjectName(AName);
    edit->setFixedWidth(AWidth);
    FRow->addWidget(edit);
    return edit;
}

void TActionBar::Stretch() const {
    // The stretch takes up the row's free width; a second one with the same factor would share it
    // equally.
    FRow->addStretch(1);
}

} // namespace tessaro
