#pragma once

#include "BlindPaging.h"
#include "CatalogueGrid.h"
#include "CataloguePage.h"
#include "Dataset.h"
#include "forms/fmTableForm.h"
#include "ordering/OrderAccessUtils.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tessaro {

class TQVGrid;

inline constexpr TSortKeys kSortButtons[] = {
    {"btnCreateTime", "localCreateTime", "localCreateTime_desc"},
    {"btnPublistDate", "publishDate", "publishDate_desc"},
    {"btnPrice", "price", "price_desc"},
    {"btnErpBookCode", "localBookCode", "localBookCode_desc"},
    {"btnStoreTime", "stockTime", "stockTime_desc"},
};
/// What a sort button shows: neutral, ascending active or descending active.
enum class TSortPicture { Neutral, Ascending, Descending };
/// The key a click on the button gives after the current key.
QString NextSortKey(const QString& ACurrent, const TSortKeys& AButton);
/// The button (index into kSortButtons, -1 for none) and picture that show the platform's default order.
std::pair<int, TSortPicture> DefaultSortPicture(const QString& ADefaultOrderBy);
/// A price condition: "%.2f" of a value above 0, else empty (and the box is cleared).
QString PriceCondition(const QString& AText);
/// The record's price bounds from the two boxes; a box that gives no condition is cleared.
void ReadPriceConditions(QLineEdit* ABegin, QLineEdit* AEnd, TBookOrderRecord& ARecord);
/// Each sort button's skin picture: neutral, or the highlighted ascending or descending one. The buttons
/// stand in the order of the shelf-time, publication-date, price, own-code and stock-time keys.
void ShowSortButtonPictures(const TFormUI& AUI, const std::vector<QPushButton*>& AButtons,
                            const std::vector<TSortPicture>& APictures);

/// Ordering from one supplier's platform catalogue: the supplier choice, then the catalogue page by page
/// with keyword, conditions, recommendation type and category; ticked books and typed amounts go to the
/// local cart at once.
class TfrmBookOrderNew : public TfrmTableForm {
public:
    static inline const QString kKeywordHint = QStringLiteral("图书名称/拼音谐音/ISBN/出版社/作者");
    static inline const QString kEmptyResult = QStringLiteral(
        "对不起，没有查到您要报订的图书！\r\n\r\n ·可能供应商没有相应图书或启用了限购 \r\n\r\n "
        "·您可以添加供应商以查询更多图书.");

    TfrmBookOrderNew(QWidget* AOwner, const QVariant& AParam);
    ~TfrmBookOrderNew() override;

    // The supplier choice face.
    QWidget* qvpnlSelectCompany = nullptr;
    QWidget* qvpnlCompany = nullptr;
    QLabel* lblRecentCaption = nullptr;
    QLineEdit* cxedtSupplierName = nullptr;
    QPushButton* btnCompanySearch = nullptr;
    TQVGrid* cxgrdSupplier = nullptr;

    // The catalogue face.
    QWidget* pnlTop = nullptr;
    QPushButton* btnReturn = nullptr;
    QLabel* lblSupplierName = nullptr;
    QLabel* imgQQ = nullptr;
    QWidget* pnlType = nullptr;
    QLabel* lblTypeCaption = nullptr;
    QLineEdit* cxedtKeyWord = nullptr;
    QPushButton* btnSearchBook = nullptr;
    QLabel* lblMoreCondition = nullptr;
    QWidget* pnlCondition = nullptr;
    QLineEdit* edtBookName = nullptr;
    QLineEdit* edtISBN = nullptr;
    QLineEdit* edtErpBookCode = nullptr;
    QLineEdit* edtPublishCompany = nullptr;
    QLineEdit* edtAuthor = nullptr;
    QLineEdit* edtBeginPublishDate = nullptr;
    QLineEdit* edtEndPublishDate = nullptr;
    QLineEdit* edtBeginCreateTime = nullptr;
    QLineEdit* edtEndCreateTime = nullptr;
    QLineEdit* edtBeginPrice = nullptr;
    QLineEdit* edtEndPrice = nullptr;
    QComboBox* cbbBkFirstCategory = nullptr;
    QComboBox* cbbBkSecondCategory = nullptr;
    QComboBox* cbbBkThreeCategory = nullptr;
    std::vector<QPushButton*> SortButtons;
    TQVGrid* cxgrdBook = nullptr;
    QLabel* lblEmptyBook = nullptr;
    QWidget* pnlBottom = nullptr;
    QCheckBox* cxchckbxCheckAll = nullptr;
    QPushButton* cxbtnPrePage = nullptr;
    QLabel* lblPageNo = nullptr;
    QPushButton* cxbtnNextPage = nullptr;
    QLabel* lblBookCount = nullptr;
    QPushButton* btnLookSelectBook = nullptr;
    QPushButton* btnOrderSelectBook = nullptr;
    QTimer tmrLoad;

    QString SupplierId() const { return FSupplierId; }
    QString SupplierName() const { return FSupplierName; }
    QString SupplierQQ() const { return FSupplierQQ; }
    QString SortKey() const { return FCatalogue.SortKey; }
    QString CommendType() const { return FCommendType; }
    int CurrentPage() const { return FCatalogue.CurrentPage; }
    QString BookCount() const { return FCatalogue.BookCount; }
    Dataset& BookRows() const { return *FCatalogue.Rows; }
    Dataset& Suppliers() const { return *FSuppliers; }
    /// The recommendation-type labels in order; the highlighted one has the property "chosen".
    const std::vector<QLabel*>& TypeLabels() const { return FTypeLabels; }
    /// The recent-supplier labels in order (tag 2 is the chosen one).
    const std::vector<QLabel*>& SupplierLabels() const { return FSupplierLabels; }
    TSortPicture SortPicture(int AButton) const;

    void FormShow() override;
    void SetBtnImgByShow() override;

    bool SearchData(const QString& APageNo, const QString& APageSize, const QString& ASortKey);
    void RefreshDataBySupplier(const QString& AId, const QString& AName, const QString& AQQ);
    void SearchDataBySupplierStr(QString& AText);
    void RefreshSearchData();
    void SetBookCount() { FCatalogue.SetBookCount(); }
    void GetComBookType();
    void GetComBookCatalog(const QString& ASupplierId, QComboBox* ACombo, QStringList& ANames,
                           QStringList& ACodes);
    void OrderSelectBook(int AMode);
    void SetEnable(bool AEnabled) { FCatalogue.SetEnable(AEnabled); }
    void SetVisible(bool AChoice);
    // The supplier choice.
    void GetSupplierInfo();
    void GetRecentSupplier();
    void SearchSupplier(const QString& AName);
    void AnalysisSupplierContent(const QString& AText);
    void LabelComClick(QLabel* ALabel);
    void BookOrderByGrid(int ARow);

    void btnSearchBookClick();
    void SortButtonClick(int AButton);
    void TypeLabelClick(int AIndex);
    void cxbtnPrePageClick();
    void cxbtnNextPageClick();
    void CheckAllClick(bool ATick);
    /// The tick of a row (0-based) changed by the user.
    void TickRow(int ARow, bool ATick);
    /// An amount typed into a row's "报订数量".
    void OrderAmountSetText(int ARow, const QString& AText);
    void btnReturnClick();
    void CategoryChange(int ALevel, int AIndex);

protected:
    qintptr WndProc(const TWindowMessage& AMessage) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    /// The catalogue's page buttons over the current search.
    TBlindPaging BookPaging();
    void BuildChoiceFace();
    void BuildCatalogueFace();
    void BindBookGrid();
    void SetLblSupplierName();
    void ShowSortPictures(int AActive, TSortPicture APicture);
    void Highlight(QLabel* ALabel, bool AOn) const;
    void ResetKeyword();
    QString KeyWord() const;
    TBookOrderRecord MakeRecord(const QString& APageNo, const QString& APageSize, const QString& ASortKey);

    QString FSupplierId;
    QString FSupplierName;
    QString FSupplierQQ;
    QString FCommendType;
    QString FCategoryCode;
    QStringList FTypeCodes;
    QStringList FTypeTitles;
    QStringList FNames[3];
    QStringList FCodes[3];
    TCataloguePage FCatalogue;
    std::vector<TSortPicture> FSortPictures;
    std::unique_ptr<Dataset> FSuppliers;
    std::vector<QLabel*> FTypeLabels;
    std::vector<QLabel*> FSupplierLabels;
    bool FInTick = false;
};

extern QPointer<TfrmBookOrderNew> frmBookOrderNew;

} // namespace tessaro
