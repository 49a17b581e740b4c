#pragma once

#include <QString>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tessaro {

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
