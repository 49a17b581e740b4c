#pragma once

#include "forms/fmBaseForm.h"

#include <QVariant>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tessaro {

/// Base of the tab forms: created with an owner and a form argument, it has a refresh message number
/// (0: none, refresh through RefreshForm), a paging bar and a wait state driven by WM_WAIT_SHOW (W 1,
/// L the number of steps), WM_LOCAL_BOOK_UPLOAD_DONE (one step) and WM_WAIT_HIDE.
class TfrmTableForm : public TfrmBaseForm {
public:
    TfrmTableForm(QWidget* AOwner, const QVariant& AParam);

    const QVariant& Param() const { return FParam; }
    int RefreshMsg() const { return FRefreshMsg; }
    void SetRefreshMsg(int AMsg) { FRefreshMsg = AMsg; }
    /// What CreateQVForm and ShowQVForm were given, kept unchanged.
    int TabNumber = 0;
    int ShowMode = 0;
    QString QVText;

    /// The number of pages that hold ATotal rows at APageSize a page (one page when not paged).
    static int GetTotalPage(int APageSize, int ATotal);

    /// The form's own content goes here, above the paging bar.
    QWidget* pnlContent = nullptr;
    QWidget* pnlPage = nullptr;
    QLabel* lblPage = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    /// Shows the page (1-based) of a total at a page size.
    void SetPageInfo(int APageIndex, int ATotal, int APageSize);
    int PageIndex() const { return FPageIndex; }
    int PageCount() const { return FPageCount; }
    /// Raised with the page the user moved to.
    std::function<void(int)> OnPageChange;

    QWidget* pnlWait = nullptr;
    QLabel* lblWait = nullptr;
    QProgressBar* pbWait = nullptr;
    bool Waiting() const;
    void WaitShow(int ASteps);
    void WaitStep();
    void WaitHide();

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void MoveToPage(int APage);
    QVariant FParam;
    int FRefreshMsg = 0;
    int FPageIndex = 1;
    int FPageCount = 1;
    int FPageTotal = 0;
    int FPageSize = 0;
};

} // namespace tessaro
