/*
 * Assembles one-row search bars and caption/value grids from Qt widgets. TSearchBar appends each
 * widget to the right of the last, so the order of calls is the order on screen and Finish belongs
 * at the end. TLabelGrid places by row and column, in any order. The widgets created inside the
 * bar belong to it, and callers must not delete the pointers they get.
 */
#include "ui/LayoutBuilder.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessaro {
namespace {

// Hands the same widget back, so that creation and naming fit in one expression; a null name
// leaves the object name empty.
template <typename TWidget> TWidget* named(TWidget* AWidget, const char* AName) {
    if (AName)
        AWidget->setObjectName(QString::fromLatin1(AName));
    return AWidget;
}

} // namespace

TSearchBar::TSearchBar(QWidget* AParent, const char* AName) : FBar(named(new QWidget(AParent), AName)) {
    FRow = new QHBoxLayout(FBar);
    FRow->setContentsMargins(0, 0, 0, 0);
}

QLabel* TSearchBar::Caption(const QString& AText, const char* AName) {
    auto* label = named(new QLabel(AText, FBar), AName);
    FRow->addWidget(label);
    return label;
}

QLineEdit* TSearchBar::Edit(const char* AName, int AWidth) {
    auto* edit = named(new QLineEdit(FBar), AName);
    edit->setFixedWidth(AWidth);
    FRow->addWidget(edit);
    return edit;
}

std::pair<QLineEdit*, QLineEdit*> TSearchBar::DateRange(const char* ABeginName, const char* AEndName,
                                                        int AWidth) {
    auto* begin = named(new QLineEdit(FBar), ABeginName);
    auto* end = named(new QLineEdit(FBar), AEndName);
    for (QLineEdit* edit : {begin, end}) {
        // Only a hint: no validator or mask is set, so the caller has to check the text entered.
        edit->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
        edit->setFixedWidth(AWidth);
    }
    FRow->addWidget(begin);
    FRow->addWidget(new QLabel(QStringLiteral("~"), FBar));
    FRow->addWidget(end);
    return {begin, end};
}

QWidget* TSearchBar::Panel(const char* AName) {
    auto* panel = named(new QWidget(FBar), AName);
    // The panel comes with an empty row of its own; callers reach it through the panel's layout()
    // to add widgets.
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    FRow->addWidget(panel);
    return panel;
}

QPushButton* TSearchBar::Button(const QString& ACaption, const char* AName) {
    auto* button = named(new QPushButton(ACaption, FBar), AName);
    FRow->addWidget(button);
    return button;
}

void TSearchBar::Gap(int APixels) {
    FRow->addSpacing(APixels);
}

QWidget* TSearchBar::Finish() {
    // The stretch takes up the spare width and keeps the row packed to the left; a widget added
    // later would land at the right edge.
    FRow->addStretch(1);
    return FBar;
}

TLabelGrid::TLabelGrid(QBoxLayout& AInto, QWidget* AParent) : FParent(AParent), FGrid(new QGridLayout()) {
    // The outer layout takes ownership of the grid, which was created without a parent.
    AInto.addLayout(FGrid);
}

void TLabelGrid::Caption(int ARow, int AColumn, const QString& AText) {
    FGrid->addWidget(new QLabel(AText, FParent), ARow, AColumn, Qt::AlignRight);
}

void TLabelGrid::Value(int ARow, int AColumn, QWidget* AValue, int ASpan) {
    FGrid->addWidget(AValue, ARow, AColumn, 1, ASpan);
}

void TLabelGrid::Field(int ARow, int AColumn, const QString& ACaption, QWidget* AValue, int ASpan) {
    Caption(ARow, AColumn, ACaption);
    // The span counts value columns only: a field at column 2 with span 3 has its caption in 2 and
    // its value in 3 to 5, so the next one in that row starts at 6.
    Value(ARow, AColumn + 1, AValue, ASpan);
}

} // namespace tessaro
