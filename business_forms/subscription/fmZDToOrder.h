#pragma once

#include "Dataset.h"
#include "forms/fmTableForm.h"

#include <QPointer>
#include <QTimer>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tessaro {

class TQVGrid;

/// One subscription sheet received from a supplier: its books with the counts of the supplier's cart,
/// each typed count written to the cart at once; ordering goes through the cart viewer. Tells the
/// opener the sheet's new state and, with modal result 9, the supplier to go on ordering from.
class TfrmZDtoOrder : public TfrmTableForm {
public:
    TfrmZDtoOrder(QWidget* AOwner, const QVariant& AParam);
    ~TfrmZDtoOrder() override;

    // Set by the opener before showing.
    QString AforderId;
    QString Title;
    QString Postscript;
    QString SupplierName;
    QString SupplierId;
    QString QQ;

    // Read by the opener afterwards.
    /// Empty, "1" (seen) or "2" (ordered from the sheet's supplier).
    QString ResultState;
    QString ReturnSupplierId;
    QString ReturnSupplierName;
    /// 0 at show; 1 the user looks at the sent order of the sheet's supplier, 2 goes on adding.
    int CloseFlag = 0;

    QLabel* lblTitle = nullptr;
    QLabel* lblSupplier = nullptr;
    QLabel* lblMessage = nullptr;
    QPlainTextEdit* mmoPostscript = nullptr;
    QLabel* imgQQ = nullptr;
    TQVGrid* cxgrdZDToOrder = nullptr;
    QLabel* lblEmpty = nullptr;
    QPushButton* btnReturn = nullptr;
    QPushButton* btnOrderBook = nullptr;
    QTimer tmrGetData;

    Dataset& Lines() const { return *FLines; }
    /// The popup's book, as the last click fetched it.
    Dataset& Book() const { return *FBook; }

    void FormShow() override;
    void SetQQ();
    void tmrGetDataTimer();
    /// A count typed into the line (0-based).
    void OnZDOrederCountSetText(int ARow, const QString& AText);
    /// "删除" of the line: the book leaves the cart and the list, not the sheet.
    void cxtvZDToOrderDeletePropertiesButtonClick(int ARow);
    /// The book popup of the line at the screen position.
    void ShowImgDetail(int ARow, const QPoint& AScreenPos);
    void btnOrderBookClick();
    void btnReturnClick();
    /// Closing by the title bar or Escape returns, as the return button does.
    void reject() override { btnReturnClick(); }

private:
    void GetBookInfo(int ARow);
    void ShowCartCounts();
    void BindGrid();
    void LayNotPubPictures();
    /// The "删除" buttons, laid again whenever the rows were rebuilt.
    void LayRowButtons();
    void ShowEmpty();

    std::unique_ptr<Dataset> FLines;
    std::shared_ptr<Dataset> FBook;
    std::unique_ptr<Dataset> FHead;
    QSize FShownSize;
};

extern QPointer<TfrmZDtoOrder> frmZDToOrder;

/// The dialog for a sheet AParam = [sheet id, title, supplier name, supplier id, messenger number,
/// message (optional)], shown modally; returns the sheet's result state as a number (0 for none).
int OpenZDtoOrder(QWidget* AParent, const QVariant& AParam);

} // namespace tessaro
