#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>

namespace tessaro {

/// A plain-text label of the matching dialogs.
inline QLabel* NewMatchingLabel(QWidget* AParent, const QString& AName, const QString& AText = {}) {
    auto* label = new QLabel(AText, AParent);
    label->setObjectName(AName);
    label->setTextFormat(Qt::PlainText);
    return label;
}

/// A button of the matching dialogs' button bars.
inline QPushButton* NewMatchingButton(QWidget* AParent, const QString& AName, const QString& AText) {
    auto* button = new QPushButton(AText, AParent);
    button->setObjectName(AName);
    button->setMinimumSize(90, 26);
    return button;
}

} // namespace tessaro
