#pragma once

#include <QString>
#include <utility>

class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tessaro {

/// Builds a search bar: a borderless row of captions, edits, panels and buttons, left to right, ending in
/// a stretch. Every piece is a child of the bar; names are object names (none when null).
class TSearchBar {
public:
    TSearchBar(QWidget* AParent, const char* AName);

    QLabel* Caption(const QString& AText, const char* AName = nullptr);
    QLineEdit* Edit(const char* AName, int AWidth);
    /// Two date edits of the width, "yyyy-mm-dd" as their hint, with "~" between.
    std::pair<QLineEdit*, QLineEdit*> DateRange(const char* ABeginName, const char* AEndName, int AWidth);
    /// A borderless panel with a row layout of its own, for what a derived form adds.
    QWidget* Panel(const char* AName = nullptr);
    QPushButton* Button(const QString& ACaption, const char* AName);
    void Gap(int APixels);
    /// Closes the row with its stretch and returns the bar.
    QWidget* Finish();

private:
    QWidget* FBar;
    QHBoxLayout* FRow;
};

/// Builds the header grid of a detail dialog: right-aligned captions, each followed by its value. The grid
/// goes into AInto at once; captions are children of AParent.
class TLabelGrid {
public:
    TLabelGrid(QBoxLayout& AInto, QWidget* AParent);

    QGridLayout& Grid() const { return *FGrid; }
    /// A caption at the cell, aligned right.
    void Caption(int ARow, int AColumn, const QString& AText);
    /// A value at the cell, spanning the columns.
    void Value(int ARow, int AColumn, QWidget* AValue, int ASpan = 1);
    /// A caption at the cell and its value in the next column.
    void Field(int ARow, int AColumn, const QString& ACaption, QWidget* AValue, int ASpan = 1);

private:
    QWidget* FParent;
    QGridLayout* FGrid;
};

} // namespace tessaro
