#pragma once

#include "BlindPaging.h"
#include "CataloguePage.h"
#include "Dataset.h"
#include "fmBookOrderNew.h"
#include "fmSendOrder.h"
#include "forms/fmTableForm.h"
#include "ordering/OrderAccessUtils.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tessaro {

class TQVGrid;

/// Opens a modal dialog by its key; the dialog's result.
using TModalByKeyOpener = std::function<int(QWidget* AParent, const QString& AKey, const QVariant& AParam)>;

/// The sort buttons of the three-tab form and their keys.
inline constexpr TSortKeys kBookOrderSortButtons[] = {
    {"btnCreateTime", "localCreateTime", "localCreateTime_desc"},
    {"btnPublistDate", "publishDate", "publishDate_desc"},
    {"btnPrice", "price", "price_desc"},
    {"btnErpBookCode", "localBookCodeForSort", "localBookCodeForSort_desc"},
    {"btnStoreTime", "stockTime", "stockTime_desc"},
};
/// The button (index into kBookOrderSortButtons, -1 for none) and picture of a reply's default key.
std::pair<int, TSortPicture> BookOrderDefaultSortPicture(const QString& ADefaultOrderBy);

/// One tab form for the three ways of ordering: a supplier's catalogue with cart amounts, the
/// subscription sheets suppliers sent, and the orders sent.
class TfrmBookOrder : public TfrmTableForm {
public:
    TfrmBookOrder(QWidget* AOwner, const QVariant& AParam);
    ~TfrmBookOrder() override;

    /// The supplier picker behind each tab's "选择".
    TSupplierPickerOpener SelectFactoryByNet;
    /// Opens "TfrmZDtoOrder" for "转报订单"; the result is the state the dialog hands back (0: none).
    TModalByKeyOpener OpenModalByKey;

    QTabWidget* cxpgcntrlBookOrder = nullptr;
    QWidget* cxtbshtComBookOrder = nullptr;
    QWidget* cxtbshtAfOrder = nullptr;
    QWidget* cxtbshtSendOrder = nullptr;

    // Catalogue tab.
    QLineEdit* cxedtSupplier = nullptr;
    QPushButton* btnSelectFactory = nullptr;
    QPushButton* btnClearSupplier = nullptr;
    QLineEdit* cxedtcomplexCond = nullptr;
    QPushButton* btnSearchBook = nullptr;
    QComboBox* cbbRecommendFilter = nullptr;
    QLabel* lblMoreCondition = nullptr;
    QWidget* pnlCondition = nullptr;
    QLineEdit* edtBeginPublishDate = nullptr;
    QLineEdit* edtEndPublishDate = nullptr;
    QLineEdit* edtBeginShelfDate = nullptr;
    QLineEdit* edtEndShelfDate = nullptr;
    QLineEdit* edtBeginPrice = nullptr;
    QLineEdit* edtEndPrice = nullptr;
    QWidget* pnlSupplierLabels = nullptr;
    std::vector<QPushButton*> SortButtons;
    TQVGrid* cxgrdBook = nullptr;
    QLabel* lblEmptyBook = nullptr;
    QWidget* qvpnlBottom = nullptr;
    QPushButton* cxbtnPrePage = nullptr;
    QLabel* lblPageNo = nullptr;
    QPushButton* cxbtnNextPage = nullptr;
    QLabel* lblBookCount = nullptr;
    QPushButton* btnLookSelectBook = nullptr;
    QPushButton* btnOrderSelectBook = nullptr;

    // Subscription sheet tab.
    QPushButton* btnSetAlreadyLookZD = nullptr;

    // Sent-order tab.
    TfrmSendOrder* frmSendOrderTab = nullptr;

    QString SupplierId() const { return FSupplierId; }
    QString SupplierName() const { return FSupplierName; }
    QString SortKey() const { return FCatalogue.SortKey; }
    QString CommendType() const { return FCommendType; }
    int CurrentPage() const { return FCatalogue.CurrentPage; }
    QString BookCount() const { return FCatalogue.BookCount; }
    Dataset& BookRows() const { return *FCatalogue.Rows; }
    const std::vector<QLabel*>& SupplierLabels() const { return FSupplierLabels; }
    TSortPicture SortPicture(int AButton) const { return FSortPictures.at(AButton); }
    TOrderListPage& Sheets() const { return *FSheets; }
    Dataset* SheetList() const { return FSheets->Rows(); }
    int SheetPage() const { return FSheets->CurrentPage(); }

    void FormShow() override;
    void SetBtnImgByShow() override;

    bool SearchData(const QString& APageNo, const QString& APageSize, const QString& ASortKey, int AFlag);
    void SetEnable(bool AEnabled) { FCatalogue.SetEnable(AEnabled); }
    void SetBookCount() { FCatalogue.SetBookCount(); }
    void SetSupplierName();
    void AnalysisSupplierContent(const QString& AText);
    void GetComBookType();
    void InitDSBookOrder();
    void btnSearchBookClick();
    void btnSelectFactoryClick();
    void btnClearSupplierClick();
    void SortButtonClick(int AButton);
    void LabelComClick(QLabel* ALabel);
    void cbbRecommendFilterChange();
    void cxbtnPrePageClick();
    void cxbtnNextPageClick();
    /// An amount typed into a row's "报订数量".
    void OrderAmountSetText(int ARow, const QString& AText);
    /// The cart viewer to look at (0) or order (1) the chosen books.
    void OrderSelectBook(int AMode);

    bool ZDSearchData(const QString& ABeginDate, const QString& AEndDate, const QString& AState,
                      const QString& APageNo, const QString& APageSize);
    void ZDSetEnable(bool AEnabled) { FSheets->SetEnable(AEnabled); }
    QString GetZDOrderIDString() const { return FSheets->TickedIdText(); }
    void btnSelectFactoryZDClick() { FSheets->SelectSupplier(); }
    void btnClearSupplierZDClick() { FSheets->ClearSupplier(); }
    void btnSearchZDClick();
    void cbbQuickFilterZDChange();
    void btnNextPageZDClick() { FSheets->NextPage(); }
    void btnPrePageZDClick() { FSheets->PreviousPage(); }
    void cxchkCheckAllZDClick() { FSheets->TickAll(); }
    void btnDeleteZDClick();
    void btnSetAlreadyLookZDClick();
    /// "转报订单" of the sheet row (0-based).
    void ToOrder(int ARow);

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    /// The catalogue's page buttons over the current search; AFlag as SearchData takes it.
    TBlindPaging BookPaging(int AFlag = 0);
    void BuildCatalogueTab();
    void BuildSheetTab();
    void BindBookGrid();
    void BindSheetGrid();
    void ShowSortPictures(int AActive, TSortPicture APicture);
    void CreateLabel(bool AHighlight, const QString& AId, const QString& AText);
    void SetcbbRecommendFilter();
    void SetRecommendIndex(int AIndex);
    void TabChanged(int AIndex);

    QString FSupplierId;
    QString FSupplierName;
    QString FCommendType;
    QString FCommendTitle;
    QString FRecommendTypes;
    QString FSupplierSummary;
    TCataloguePage FCatalogue;
    std::vector<TSortPicture> FSortPictures;
    std::vector<QLabel*> FSupplierLabels;
    bool FQuietRecommend = false;

    std::unique_ptr<TOrderListPage> FSheets;
};

extern QPointer<TfrmBookOrder> frmBookOrder;

} // namespace tessaro
