/*
 * Builds the common frame of a tab page: a content area, a paging bar under it and a wait box
 * floating over both. SetPageInfo updates the paging numbers, the label and the buttons together;
 * the buttons' clicks go through MoveToPage, which calls it and then raises OnPageChange. The wait
 * box runs in the order show, step, hide, either by direct calls or by the window messages that
 * WndProc maps onto the same methods.
 */
#include "forms/fmTableForm.h"

#include "uMsgUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

namespace {

// A tab form fills a page of the main window's tab strip; this is that page at the window's own size.
constexpr QSize kTabPageSize{893, 527};

} // namespace

TfrmTableForm::TfrmTableForm(QWidget* AOwner, const QVariant& AParam) : TfrmBaseForm(AOwner), FParam(AParam) {
    resize(kTabPageSize);
    lblFormTitle->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlContent = new QWidget(this);
    pnlContent->setObjectName(QStringLiteral("pnlContent"));
    layout->addWidget(pnlContent, 1);

    pnlPage = new QWidget(this);
    pnlPage->setObjectName(QStringLiteral("pnlPage"));
    pnlPage->setFixedHeight(32);
    auto* page = new QHBoxLayout(pnlPage);
    page->setContentsMargins(8, 2, 8, 2);
    page->addStretch(1);
    btnPrior = new QPushButton(QStringLiteral("上一页"), pnlPage);
    btnPrior->setObjectName(QStringLiteral("btnPrior"));
    lblPage = new QLabel(pnlPage);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    btnNext = new QPushButton(QStringLiteral("下一页"), pnlPage);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    page->addWidget(btnPrior);
    page->addWidget(lblPage);
    page->addWidget(btnNext);
    layout->addWidget(pnlPage);
    QObject::connect(btnPrior, &QPushButton::clicked, this, [this] { MoveToPage(FPageIndex - 1); });
    QObject::connect(btnNext, &QPushButton::clicked, this, [this] { MoveToPage(FPageIndex + 1); });
    // With no rows and no page size this gives page 1 of 1, so both buttons start disabled until a
    // real total is set.
    SetPageInfo(1, 0, 0);

    // The wait box stays out of the layout so that it can lie over the content; WaitShow and
    // resizeEvent therefore centre it by hand.
    pnlWait = new QWidget(this);
    pnlWait->setObjectName(QStringLiteral("pnlWait"));
    pnlWait->setAutoFillBackground(true);
    pnlWait->setFixedSize(320, 70);
    auto* wait = new QVBoxLayout(pnlWait);
    lblWait = new QLabel(QStringLiteral("正在处理，请稍候..."), pnlWait);
    lblWait->setObjectName(QStringLiteral("lblWait"));
    pbWait = new QProgressBar(pnlWait);
    pbWait->setObjectName(QStringLiteral("pbWait"));
    wait->addWidget(lblWait);
    wait->addWidget(pbWait);
    pnlWait->setStyleSheet(QStringLiteral("#pnlWait { background: white; border: 1px solid #7d99a5; }"));
    pnlWait->hide();
}

// Rounds up in whole numbers: 41 rows at 20 a page give (41 + 19) / 20 = 3. The result is at least
// 1 for empty input, which keeps the clamp range in SetPageInfo valid.
int TfrmTableForm::GetTotalPage(int APageSize, int ATotal) {
    if (APageSize <= 0 || ATotal <= 0)
        return 1;
    return (ATotal + APageSize - 1) / APageSize;
}

void TfrmTableForm::SetPageInfo(int APageIndex, int ATotal, int APageSize) {
    FPageTotal = ATotal;
    FPageSize = APageSize;
    FPageCount = GetTotalPage(APageSize, ATotal);
    // The count has to be computed first because it is the upper bound: page 5 of 41 rows at 20 a
    // page becomes page 3.
    FPageIndex = std::clamp(APageIndex, 1, FPageCount);
    lblPage->setText(QStringLiteral("第 %1/%2 页，共 %3 条").arg(FPageIndex).arg(FPageCount).arg(ATotal));
    btnPrior->setEnabled(FPageIndex > 1);
    btnNext->setEnabled(FPageIndex < FPageCount);
}

// The bar already shows the new page when the handler runs, with the old total still in place.
// SetPageInfo itself raises nothing, so a handler may call it without coming back here.
void TfrmTableForm::MoveToPage(int APage) {
    if (APage < 1 || APage > FPageCount || APage == FPageIndex)
        return;
    SetPageInfo(APage, FPageTotal, FPageSize);
    if (OnPageChange)
        OnPageChange(FPageIndex);
}

bool TfrmTableForm::Waiting() const {
    // This reads the panel's own hidden flag, so a wait still counts while the whole form is off
    // screen.
    return !pnlWait->isHidden();
}

void TfrmTableForm::WaitShow(int ASteps) {
    // A range of 0 to 0 makes Qt draw a busy bar without a percentage, which is the result for
    // zero or negative step counts.
    pbWait->setRange(0, std::max(0, ASteps));
    pbWait->setValue(0);
    pnlWait->move((width() - pnlWait->width()) / 2, (height() - pnlWait->height()) / 2);
    pnlWait->show();
    pnlWait->raise();
}

void TfrmTableForm::WaitStep() {
    // Steps that come after WaitHide are ignored, and extra ones stop at the maximum.
    if (Waiting())
        pbWait->setValue(std::min(pbWait->maximum(), pbWait->value() + 1));
}

void TfrmTableForm::WaitHide() {
    pnlWait->hide();
}

qintptr TfrmTableForm::WndProc(const TWindowMessage& AMessage) {
    switch (AMessage.Msg) {
    case WM_WAIT_SHOW:
        WaitShow(static_cast<int>(AMessage.LParam));
        return 1;
    case WM_LOCAL_BOOK_UPLOAD_DONE:
        WaitStep();
        return 1;
    case WM_WAIT_HIDE:
        WaitHide();
        return 1;
    default:
        return TfrmBaseForm::WndProc(AMessage);
    }
}

void TfrmTableForm::resizeEvent(QResizeEvent* AEvent) {
    TfrmBaseForm::resizeEvent(AEvent);
    pnlWait->move((width() - pnlWait->width()) / 2, (height() - pnlWait->height()) / 2);
}

} // namespace tessaro
