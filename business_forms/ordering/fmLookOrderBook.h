#pragma once

#include "Dataset.h"
#include "forms/fmTableForm.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;

namespace tessaro {

class TFrameQV;

/// The user's whole cart, one page per supplier; sends the active page as an order, deletes a
/// supplier's cart, and tells its opener a supplier to go back to (modal result 9) or what happened.
class TfrmLookOrderBook : public TfrmTableForm {
public:
    /// A page whose order was sent and what the user chose afterwards: "0" look at the sent orders,
    /// "1" go on ordering, empty neither.
    struct TSentSupplier {
        QString SupplierId;
        QString Choice;
        bool operator==(const TSentSupplier&) const = default;
    };
    /// The supplier whose page never sends an order.
    static inline const QString kTestSupplierName = QStringLiteral("测试默认供应商");

    TfrmLookOrderBook(QWidget* AOwner, const QVariant& AParam);
    ~TfrmLookOrderBook() override;

    /// 0 look at the cart, 1 order the chosen books, 2 confirm an order from a subscription sheet.
    int OrderKind = 0;
    /// 1 from the subscription-to-order form (its button shows), 2 the main window or the ordering form.
    int ShowType = 0;
    /// The supplier whose page is shown first; may be empty.
    QString SupplierId;

    QString ReturnSupplierId;
    QString ReturnSupplierName;
    bool CartChanged = false;
    std::vector<TSentSupplier> SentSuppliers;

    QTabWidget* cxpgcntrl = nullptr;
    QPushButton* btnReturnComOrder = nullptr;
    QPushButton* btnDeleteAllBook = nullptr;
    QPushButton* btnOrderNow = nullptr;
    QPushButton* btnSelectZDBook = nullptr;
    QLabel* lblEmpty = nullptr;
    /// Builds the pages once, after the dialog was painted.
    QTimer tmrPages;

    /// One entry per cart header, in the headers' order: order id, supplier id, name and messenger
    /// number joined by ";"; a header already listed is not added again.
    static QStringList BuildPageList(Dataset& AHeaders);
    const QStringList& PageList() const { return FPageList; }
    /// The cart page on a tab; nullptr when none.
    TFrameQV* PageOf(int ATab) const;
    TFrameQV* ActivePage() const;
    int VisibleTabCount() const;

    void FormShow() override;
    void SetBtnImgByShow() override;
    void btnReturnComOrderClick();
    void btnDeleteAllBookClick();
    void btnOrderNowClick();
    void done(int AResult) override;
    /// Closing by the title bar or Escape gives 7.
    void reject() override { done(7); }

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;

private:
    void BuildPages();
    void TabChanged();
    void CartRefreshClose(qintptr AChoice);

    std::unique_ptr<Dataset> FHeaders;
    std::unique_ptr<Dataset> FLines;
    QStringList FPageList;
    bool FTabEvents = true;
    bool FDone = false;
};

extern QPointer<TfrmLookOrderBook> frmLookOrderBook;

/// The main window's cart button: the viewer over the whole cart (look, from the main window). On
/// modal result 9 the supplier goes to the ordering form: WM_REFRESH_DATA (11) to the open form, and
/// WM_OPEN_BOOK_ORDER (11) to the main window when no open form took it. Returns the modal result.
int OpenLookOrderBook(QWidget* AParent, const QVariant& AParam);

/// Asks for the ordering form of the supplier ("id;name"): WM_REFRESH_DATA (11) to the open form, and
/// WM_OPEN_BOOK_ORDER (11) to the main window when no open form took it.
void HandSupplierToOrdering(const QString& ASupplierText);

} // namespace tessaro
