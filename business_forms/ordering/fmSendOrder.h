#pragma once

#include "BlindPaging.h"
#include "Dataset.h"
#include "forms/fmTableForm.h"

#include <QPointer>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

class TQVGrid;

/// Opens the platform supplier picker in a mode; on result 1 the chosen supplier's id and name.
using TSupplierPickerOpener =
    std::function<int(QWidget* AParent, int AShowType, QString& ACompanyId, QString& ACompanyName)>;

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

    QLineEdit* cxedtSupplierSO = nullptr;
    QPushButton* btnSelectFactorySO = nullptr;
    QPushButton* btnClearSupplierSO = nullptr;
    QLineEdit* cxdtdBeginDataSO = nullptr;
    QLineEdit* cxdtdEndDataSO = nullptr;
    QComboBox* cbbQuickFilterSO = nullptr;
    QPushButton* btnSearchSO = nullptr;
    QPushButton* btnDeleteSO = nullptr;
    QCheckBox* cxchkCheckAllSO = nullptr;
    QPushButton* btnPrePageSO = nullptr;
    QLabel* lblPageSO = nullptr;
    QPushButton* btnNextPageSO = nullptr;
    QLabel* lblEmptySO = nullptr;
    TQVGrid* cxgrdSendOrder = nullptr;
    QTimer tmrGetData;

    QString SupplierId() const { return FSupplierId; }
    QString BeginDate() const { return FBeginDate; }
    QString EndDate() const { return FEndDate; }
    int CurrentPage() const { return FCurrentPage; }
    Dataset* List() const { return FList.get(); }

    void FormShow() override;
    void InitGrid() override;
    void SetBtnImgByShow() override;

    bool SOSearchData(const QString& ABeginDate, const QString& AEndDate, const QString& AState,
                      const QString& APageNo, const QString& APageSize);
    void SOSetEnable(bool AEnabled);
    QString GetSendOrderIDString() const;

    void btnSearchSOClick();
    void cbbQuickFilterSOChange();
    void btnNextPageSOClick();
    void btnPrePageSOClick();
    void cxchkCheckAllSOClick();
    void btnDeleteSOClick();
    void btnSelectFactorySOClick();
    void btnClearSupplierSOClick();
    /// "  查看  " of the row (0-based).
    void ViewOrder(int ARow);

private:
    void ShowPage(int APage);
    /// The page buttons over the current search.
    TBlindPaging Paging();
    void LayCellPictures();

    QString FSupplierName;
    QString FSupplierId;
    QString FBeginDate;
    QString FEndDate;
    QString FState;
    QString FPageSize = QStringLiteral("19");
    int FCurrentPage = 0;
    std::unique_ptr<Dataset> FList;
};

extern QPointer<TfrmSendOrder> frmSendOrder;

} // namespace tessaro
