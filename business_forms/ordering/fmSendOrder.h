#pragma once

#include "Dataset.h"
#include "OrderListPage.h"
#include "forms/fmTableForm.h"

#include <QPointer>
#include <QTimer>
#include <memory>

namespace tessaro {

/// The orders the trader sent to suppliers, read from the platform page by page, filtered by supplier,
/// order date and state; deletes orders on the platform and opens one read-only.
class TfrmSendOrder : public TfrmTableForm {
public:
    TfrmSendOrder(QWidget* AOwner, const QVariant& AParam);
    ~TfrmSendOrder() override;

    /// The supplier picker behind "选择".
    TSupplierPickerOpener SelectFactoryByNet;
    /// Set before the first show when the list is a tab of the three-tab ordering form: it loads when
    /// its tab is activated, keeps "全选" at loading, deletes without a question and has its own texts.
    bool AsTab = false;

    QTimer tmrGetData;

    TOrderListPage& Page() const { return *FPage; }
    QString SupplierId() const { return FPage->SupplierId; }
    QString BeginDate() const { return FPage->Begin; }
    QString EndDate() const { return FPage->End; }
    int CurrentPage() const { return FPage->CurrentPage(); }
    Dataset* List() const { return FPage->Rows(); }

    void FormShow() override;
    void InitGrid() override;
    void SetBtnImgByShow() override;

    bool SOSearchData(const QString& ABeginDate, const QString& AEndDate, const QString& AState,
                      const QString& APageNo, const QString& APageSize);
    void SOSetEnable(bool AEnabled) { FPage->SetEnable(AEnabled); }
    QString GetSendOrderIDString() const { return FPage->TickedIdText(); }

    void btnSearchSOClick();
    void cbbQuickFilterSOChange();
    void btnNextPageSOClick() { FPage->NextPage(); }
    void btnPrePageSOClick() { FPage->PreviousPage(); }
    void cxchkCheckAllSOClick() { FPage->TickAll(); }
    void btnDeleteSOClick();
    void btnSelectFactorySOClick() { FPage->SelectSupplier(); }
    void btnClearSupplierSOClick() { FPage->ClearSupplier(); }
    /// "  查看  " of the row (0-based).
    void ViewOrder(int ARow);

private:
    void BindGrid();
    void LayCellPictures();

    std::unique_ptr<TOrderListPage> FPage;
};

extern QPointer<TfrmSendOrder> frmSendOrder;

} // namespace tessaro
