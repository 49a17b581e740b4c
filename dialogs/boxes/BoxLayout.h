#pragma once

#include "forms/fmNormalForm.h"

#include <functional>

class QLabel;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace tessaro {

/// The frame the boxes share: a coloured title strip, a body and a button row at the bottom right.
struct TBoxFrame {
    QLabel* Title = nullptr;
    QWidget* Body = nullptr;
    QHBoxLayout* Buttons = nullptr;
};

/// Lays the frame out on the form around its title label.
TBoxFrame BuildBoxFrame(TfrmNormalForm& AForm);
/// The 32 x 32 icon and the word-wrapped plain-text label of a box body.
QLabel* AddBoxIcon(QWidget* ABody);
QLabel* AddBoxText(QWidget* ABody, const QString& AName);
/// A button of the button row that closes the form with the result.
QPushButton* AddBoxButton(TfrmNormalForm& AForm, TBoxFrame& AFrame, const QString& ACaption, int AResult,
                          const QString& AName);

/// A button of the button row that runs the action; it closes nothing by itself.
QPushButton* AddBoxAction(TfrmNormalForm& AForm, TBoxFrame& AFrame, const QString& ACaption,
                          const QString& AName, std::function<void()> AAction);
/// A named label that shows a value as plain text.
QLabel* AddValueLabel(QWidget* AParent, const QString& AName);

} // namespace tessaro
