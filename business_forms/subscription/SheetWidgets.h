#pragma once

#include <QString>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tessaro {

class Dataset;

/// The text of a row's field; empty when the list has no such field.
QString CellText(const Dataset& ARows, int ARow, const QString& AField);
/// A row command drawn as a link (the grids' index widgets).
QPushButton* NewLinkButton(const QString& ACaption, const char* AObjectName);
/// The hidden label that tells an empty grid, laid over its top.
QLabel* NewEmptyLabel(QWidget* AGrid, const char* AObjectName, int AWidth);
/// Shows the text over an empty grid and raises it, or hides it.
void ShowEmptyText(QLabel* ALabel, bool AEmpty, const QString& AText);

/// The page bar of the sheet lists: "上页", page "/" count, "下页", "到第" … "页", "确定".
class TSheetPageBar {
public:
    static constexpr int PageSize = 17;
    /// The pages that hold ATotal sheets; 0 for none.
    static int PageCount(int ATotal);

    /// Adds the bar's widgets to the layout; AOnJump runs for "确定" and for Enter on it while enabled.
    void Build(QWidget* AParent, QBoxLayout* ALayout);
    /// The labels (both "0" without pages) and the buttons for the page.
    void Show(int APage, int APageCount);
    /// The page the jump field asks for, or 0 after the refusal was shown (owner AOwner).
    int JumpPage(QWidget* AOwner) const;
    /// Whether the key event on "确定" is Enter while it is enabled.
    bool IsJumpKey(const QWidget* AWatched, int AKey) const;

    QPushButton* btnPrePage = nullptr;
    QLabel* lblCurPage = nullptr;
    QLabel* lblTotalPage = nullptr;
    QPushButton* btnNextPage = nullptr;
    QLineEdit* edtPage = nullptr;
    QPushButton* btnOk = nullptr;
};

} // namespace tessaro
