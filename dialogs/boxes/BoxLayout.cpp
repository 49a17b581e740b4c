/*
 * Builds the common look of the box forms: BuildBoxFrame lays out title, body and button row, and
 * the helpers then fill the returned frame. Widgets get the form or the body as parent, so Qt
 * frees them with it and callers keep plain pointers. Object names are set for finding the widgets
 * later.
 */
#include "boxes/BoxLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

// Call it once per form and before adding buttons, since a widget takes only one layout. The title
// is the form's own label, restyled and moved into the strip.
TBoxFrame BuildBoxFrame(TfrmNormalForm& AForm) {
    TBoxFrame frame;
    auto* outer = new QVBoxLayout(&AForm);
    outer->setContentsMargins(0, 0, 0, 10);
    outer->setSpacing(8);
    frame.Title = AForm.lblFormTitle;
    frame.Title->setFixedHeight(28);
    frame.Title->setContentsMargins(10, 0, 10, 0);
    // Without this the label would not paint its Window colour and the strip would stay
    // uncoloured.
    frame.Title->setAutoFillBackground(true);
    QPalette titlePalette = frame.Title->palette();
    titlePalette.setColor(QPalette::Window, WinColor(FormBTColor));
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    frame.Title->setPalette(titlePalette);
    outer->addWidget(frame.Title);
    frame.Body = new QWidget(&AForm);
    outer->addWidget(frame.Body, 1);
    frame.Buttons = new QHBoxLayout();
    frame.Buttons->setContentsMargins(10, 0, 14, 0);
    // The stretch comes first, so buttons added later gather at the right in the order of their
    // adding.
    frame.Buttons->addStretch(1);
    outer->addLayout(frame.Buttons);
    return frame;
}

QLabel* AddBoxIcon(QWidget* ABody) {
    auto* icon = new QLabel(ABody);
    icon->setObjectName(QStringLiteral("imgIcon"));
    icon->setFixedSize(32, 32);
    return icon;
}

QLabel* AddBoxText(QWidget* ABody, const QString& AName) {
    auto* text = new QLabel(ABody);
    text->setObjectName(AName);
    text->setWordWrap(true);
    // Keeps message text literal: "<b>" in it is shown as typed, not read as markup.
    text->setTextFormat(Qt::PlainText);
    return text;
}

QPushButton* AddBoxButton(TfrmNormalForm& AForm, TBoxFrame& AFrame, const QString& ACaption, int AResult,
                          const QString& AName) {
    auto* button = new QPushButton(ACaption, &AForm);
    button->setObjectName(AName);
    button->setMinimumSize(80, 26);
    // AResult becomes what exec() returns. The form is both parent of the button and context of
    // the connection, so the captured reference does not outlive it.
    QObject::connect(button, &QPushButton::clicked, &AForm, [&AForm, AResult] { AForm.done(AResult); });
    AFrame.Buttons->addWidget(button);
    return button;
}

QPushButton* AddBoxAction(TfrmNormalForm& AForm, TBoxFrame& AFrame, const QString& ACaption,
                          const QString& AName, std::function<void()> AAction) {
    auto* button = new QPushButton(ACaption, &AForm);
    button->setObjectName(AName);
    button->setMinimumSize(80, 26);
    QObject::connect(button, &QPushButton::clicked, &AForm, std::move(AAction));
    AFrame.Buttons->addWidget(button);
    return button;
}

QLabel* AddValueLabel(QWidget* AParent, const QString& AName) {
    auto* label = new QLabel(AParent);
    label->setObjectName(AName);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace tessaro
