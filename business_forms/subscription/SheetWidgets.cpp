/*
 * Supplies the widgets that sheet lists share: cell texts, link buttons, an overlay label for
 * empty grids and a page bar. The bar keeps its state in its widgets: Show writes page and count
 * into the labels, and JumpPage reads the count back from lblTotalPage. Build creates those
 * widgets, so it has to run before Show, JumpPage or IsJumpKey.
 */
#include "SheetWidgets.h"

#include "Dataset.h"
#include "boxes/MsgBoxUtils.h"
#include "catalogue/BookQueryRules.h"
#include "forms/ActionBar.h"
#include "forms/fmTableForm.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessaro {

QString CellText(const Dataset& ARows, int ARow, const QString& AField) {
    const int index = ARows.FieldIndex(AField);
    return index < 0 ? QString() : ARows.ValueAt(ARow, index).toString();
}

QPushButton* NewLinkButton(const QString& ACaption, const char* AObjectName) {
    auto* button = new QPushButton(ACaption);
    button->setObjectName(QString::fromLatin1(AObjectName));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
    return button;
}

QLabel* NewEmptyLabel(QWidget* AGrid, const char* AObjectName, int AWidth) {
    auto* label = new QLabel(AGrid);
    label->setObjectName(QString::fromLatin1(AObjectName));
    label->setAlignment(Qt::AlignCenter);
    // No layout places the label, so it gets a fixed rectangle inside the grid, 40 pixels below
    // the top.
    label->setGeometry(0, 40, AWidth, 80);
    label->hide();
    return label;
}

void ShowEmptyText(QLabel* ALabel, bool AEmpty, const QString& AText) {
    if (!AEmpty) {
        ALabel->hide();
        return;
    }
    ALabel->setText(AText);
    ALabel->show();
    // Raised so that sibling widgets inside the grid do not cover it.
    ALabel->raise();
}

int TSheetPageBar::PageCount(int ATotal) {
    // With 17 sheets to a page, 35 sheets need 3 pages.
    return ATotal > 0 ? TfrmTableForm::GetTotalPage(PageSize, ATotal) : 0;
}

void TSheetPageBar::Build(QWidget* AParent, QBoxLayout* ALayout) {
    const TActionBar row(AParent, ALayout);
    btnPrePage = row.Button("btnPrePage", QStringLiteral("上页"));
    lblCurPage = row.Label(QStringLiteral("0"));
    lblCurPage->setObjectName(QStringLiteral("lblCurPage"));
    row.Label(QStringLiteral("/"));
    lblTotalPage = row.Label(QStringLiteral("0"));
    lblTotalPage->setObjectName(QStringLiteral("lblTotalPage"));
    btnNextPage = row.Button("btnNextPage", QStringLiteral("下页"));
    row.Label(QStringLiteral("到第"));
    edtPage = row.Edit("edtPage", 40);
    row.Label(QStringLiteral("页"));
    btnOk = row.Button("btnOk", QStringLiteral("确定"));
    // Starts the bar in its state without pages, so the buttons are set before the first load.
    Show(0, 0);
}

void TSheetPageBar::Show(int APage, int APageCount) {
    // Without pages the label reads "0" whatever APage says, so page 1 of no pages is not shown as
    // 1.
    lblCurPage->setText(APageCount < 1 ? QStringLiteral("0") : QString::number(APage));
    lblTotalPage->setText(QString::number(std::max(APageCount, 0)));
    const TPageBarRules::TButtons buttons = TPageBarRules::Buttons(APage, APageCount);
    btnPrePage->setEnabled(buttons.Previous);
    btnNextPage->setEnabled(buttons.Next);
    btnOk->setEnabled(buttons.Jump);
}

int TSheetPageBar::JumpPage(QWidget* AOwner) const {
    int page = 0;
    // The limit is the count on display, so a jump is checked against what the last Show wrote.
    const QString refusal = TPageBarRules::CheckJump(edtPage->text(), lblTotalPage->text().toInt(), page);
    if (refusal.isEmpty())
        return page;
    ShowMsgEx(refusal, itIcoExcl, AOwner);
    return 0;
}

bool TSheetPageBar::IsJumpKey(const QWidget* AWatched, int AKey) const {
    // Return and the keypad's Enter are separate key codes in Qt, so both are tested.
    return AWatched == btnOk && (AKey == Qt::Key_Return || AKey == Qt::Key_Enter) && btnOk->isEnabled();
}

} // namespace tessaro
