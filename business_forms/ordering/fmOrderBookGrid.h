#pragma once

#include "Dataset.h"
#include "Definition.h"
#include "WindowMessageDispatcher.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tessaro {

class TQVGrid;
class TfrmBaseForm;

/// One supplier's cart page: its lines with editable amounts and a delete button each, the totals, a
/// message for the supplier, and the send of the page as one order. Amounts and deletions go to the
/// cart at once; the page's own copies follow.
class TFrameQV : public QWidget {
public:
    /// Nothing left to show after a close choice: 0 none, 1 look at the sent orders, 2 go on ordering.
    enum TCloseChoice : int { ccNone = 0, ccSentOrders = 1, ccGoOn = 2 };

    explicit TFrameQV(QWidget* AParent);
    ~TFrameQV() override;

    THandle Handle() const { return FHandle; }

    QString OrderId;
    QString SupplierId;
    QString SupplierName;
    QString QQ;
    /// The viewer's datasets of every cart header and line of the user; only read.
    Dataset* CartHeaders = nullptr;
    Dataset* CartLines = nullptr;
    /// The viewer: its base-form services give the messenger picture.
    TfrmBaseForm* OwnerForm = nullptr;
    /// The window told with WM_CART_REFRESH_CLOSE.
    THandle ViewerHandle = 0;

    /// After a successful order, the supplier id; empty otherwise.
    QString SentSupplier;
    int CloseChoice = ccNone;
    bool Changed = false;

    QLabel* lblSupplierCaption = nullptr;
    QLabel* lblSupplierName = nullptr;
    QLabel* imgQQ = nullptr;
    TQVGrid* cxgrdOrder = nullptr;
    QLabel* lblMemo = nullptr;
    QPlainTextEdit* mmoPostscript = nullptr;
    QLabel* lblTotalCountCaption = nullptr;
    QLabel* lblTotalCount = nullptr;
    QLabel* lblTotalMYCaption = nullptr;
    QLabel* lblTotalMY = nullptr;
    /// Orders are started by the viewer; the page's own button stays hidden.
    QPushButton* btnOrderNow = nullptr;

    Dataset& PageHeader() const { return *FPageHeader; }
    Dataset& PageLines() const { return *FPageLines; }

    /// Copies this page's header and lines from the viewer's datasets and shows them.
    void SetDataSet();
    /// A typed amount for the line in the row (0-based).
    void OnOrderCountSetText(int ARow, const QString& AText);
    /// Deletes the line in the row after the question.
    void DeleteLine(int ARow);
    /// Sends the page as one order.
    void btnOrderNowClick();
    void CalTotalMY();

protected:
    /// The grid was laid out hidden: its widths and cell pictures are set once it shows.
    void showEvent(QShowEvent* AEvent) override;

private:
    qintptr WndProc(const TWindowMessage& AMessage);
    void SetQQ();
    void LayDeleteButtons();
    void LayNotPubPictures();
    void UpOrderRetMsg();
    void HidePage(qintptr AChoice, bool APost);

    THandle FHandle = 0;
    std::unique_ptr<Dataset> FPageHeader;
    std::unique_ptr<Dataset> FPageLines;
};

} // namespace tessaro
