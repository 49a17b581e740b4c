/*
 * Drives an ordering form with two faces: one to choose a supplier, one to search that supplier's
 * books, tick them and set cart amounts. The current supplier, type code, category code and sort
 * key live in members, and MakeRecord gathers them with the condition boxes into a search record.
 * A supplier can come from a recent label, the supplier grid, the form's parameter, a window
 * message or the cart viewer, and each way sets the supplier members before searching. FormShow
 * must run before the load timer fires, because it creates the supplier dataset the timer's work
 * uses. The grids show member datasets directly, so a grid is detached before its dataset is
 * emptied and bound again afterwards.
 */
#include "fmBookOrderNew.h"

#include "Clock.h"
#include "CommonFunction.h"
#include "CommonSearchCondition.h"
#include "FellowXMLInfo.h"
#include "FlowLabelRow.h"
#include "MessageRows.h"
#include "NumberText.h"
#include "OrderingRules.h"
#include "QVXMLBaseUtils.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "business/TClientCorvell.h"
#include "catalogue/BookEditAcessUtils.h"
#include "company/fmCompanyFirstPage.h"
#include "fmBookOrderShow.h"
#include "fmLookOrderBook.h"
#include "forms/FormGuard.h"
#include "grid/CellColorDelegate.h"
#include "grid/QVGrid.h"
#include "logs/uFunctionUitls_Log.h"
#include "ordering/OrderAccessUtils.h"
#include "platform/BusinessParamUtils.h"
#include "platform/uClientComUtils.h"
#include "uMsgUtils.h"
#include "ui/LayoutBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tessaro {

// The QPointer turns null by itself when the form is destroyed, so it must be tested before use.
QPointer<TfrmBookOrderNew> frmBookOrderNew;

namespace {

// A field added to the supplier dataset only to give the grid a column where the order buttons can
// sit.
const QString kOperateField = QStringLiteral("Operate");
const QColor kHintColour(151, 151, 151);
constexpr int kLabelGap = 20;
constexpr int kLabelHeight = 21;

QDate BoxDate(const QLineEdit* ABox) {
    return DateOfText(ABox->text());
}

QString DateCondition(const QLineEdit* ABox) {
    return tessaro::DateCondition(ABox->text());
}

} // namespace

// Toggles between a button's two keys. With the keys "price" and "price_desc", the current key
// "price" gives "price_desc", while "price_desc", an empty key or another button's key gives
// "price". A newly chosen button therefore starts ascending.
QString NextSortKey(const QString& ACurrent, const TSortKeys& AButton) {
    return ACurrent == QLatin1String(AButton.Ascending) ? QString::fromLatin1(AButton.Descending)
                                                        : QString::fromLatin1(AButton.Ascending);
}

// Matches exact keys and returns a button index in the order of the picture table in
// ShowSortButtonPictures. A plain "localCreateTime" or "publishDate" is shown as descending here,
// unlike the same kind of key set by a button click. An unmatched or empty key gives -1, which
// makes ShowSortPictures turn every button neutral.
std::pair<int, TSortPicture> DefaultSortPicture(const QString& ADefaultOrderBy) {
    if (ADefaultOrderBy == u"localCreateTime")
        return {0, TSortPicture::Descending};
    if (ADefaultOrderBy == u"publishDate")
        return {1, TSortPicture::Descending};
    if (ADefaultOrderBy == u"localBookCode")
        return {3, TSortPicture::Ascending};
    return {-1, TSortPicture::Neutral};
}

// Empty means no price limit. "0", a blank box and text that is not a number, such as "1.2.3"
// (which the box's validator lets through), all give empty; "12.5" is formatted by FixedText with
// 2 as its digit argument.
QString PriceCondition(const QString& AText) {
    bool ok = false;
    const double price = AText.trimmed().toDouble(&ok);
    return ok && price > 0 ? FixedText(price, 2) : QString();
}

// Reading also changes the form: a box whose text gives no condition is cleared, so after a search
// the boxes show only the limits that were really applied.
void ReadPriceConditions(QLineEdit* ABegin, QLineEdit* AEnd, TBookOrderRecord& ARecord) {
    for (auto [box, condition] :
         {std::pair{ABegin, &ARecord.BeginPrice}, std::pair{AEnd, &ARecord.EndPrice}}) {
        *condition = PriceCondition(box->text());
        if (condition->isEmpty())
            box->clear();
    }
}

// APictures needs an entry for each button visited, as it is indexed without a check; buttons
// beyond the picture table keep what they have. The chosen picture is also stored in the button's
// "ImgType" property.
void ShowSortButtonPictures(const TFormUI& AUI, const std::vector<QPushButton*>& AButtons,
                            const std::vector<TSortPicture>& APictures) {
    struct Pictures {
        TImgType Neutral, Ascending, Descending;
    };
    // The row order must match the order of the buttons and the indexes returned by
    // DefaultSortPicture, since position is the only link between them.
    static constexpr Pictures pictures[] = {
        {itCreateTimedesc, itCreateTimeF, itCreateTimedescF},
        {itPublistDatedesc, itPublistDateF, itPublistDatedescF},
        {itPricedesc, itPriceF, itPricedescF},
        {itErpBookCodedesc, itErpBookCodeF, itErpBookCodedescF},
        {itStoreTimedesc, itStoreTimeF, itStoreTimedescF},
    };
    for (std::size_t i = 0; i < AButtons.size() && i < std::size(pictures); ++i) {
        const TImgType picture = APictures[i] == TSortPicture::Ascending    ? pictures[i].Ascending
                                 : APictures[i] == TSortPicture::Descending ? pictures[i].Descending
                                                                            : pictures[i].Neutral;
        AUI.LoadSkinButton(AButtons[i], picture);
        AButtons[i]->setProperty("ImgType", static_cast<int>(picture));
    }
}

// Builds both faces into one layout and leaves SetVisible to choose between them. No supplier is
// loaded here; that waits for the timer which FormShow starts.
TfrmBookOrderNew::TfrmBookOrderNew(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmBookOrderNew"));
    setWindowTitle(QStringLiteral("图书报订"));
    pnlPage->hide();
    FSortPictures.assign(std::size(kSortButtons), TSortPicture::Neutral);
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildChoiceFace();
    BuildCatalogueFace();
    layout->addWidget(qvpnlSelectCompany, 1);
    layout->addWidget(pnlTop);
    layout->addWidget(cxgrdBook, 1);
    layout->addWidget(pnlBottom);
    OrderAccess->GetEmptyOrderData(FCatalogue.Header, FCatalogue.Rows);
    // TickRow and the grid's tick column look up IsSelect by name, so the field is added when the
    // empty dataset comes without it.
    if (!FCatalogue.Rows->FindField(QStringLiteral("IsSelect")))
        FCatalogue.Rows->AddField(QStringLiteral("IsSelect"), FieldType::Boolean);
    // A single shot shortly after the form is shown, so the remote calls do not hold up its first
    // display. The supplier choice is loaded first; a non-blank parameter then goes straight on to
    // that supplier's catalogue.
    tmrLoad.setInterval(50);
    tmrLoad.setSingleShot(true);
    connect(&tmrLoad, &QTimer::timeout, this, [this] {
        RunGuarded(QStringLiteral("tmrLoad"), [this] {
            GetSupplierInfo();
            // A local copy, because SearchDataBySupplierStr empties the text it is given.
            QString text = Param().toString();
            if (!text.trimmed().isEmpty())
                SearchDataBySupplierStr(text);
        });
    });
}

// Members are destroyed before the base class deletes its child widgets, so the grids must let go
// of the datasets first or they would outlive the data they point to.
TfrmBookOrderNew::~TfrmBookOrderNew() {
    cxgrdBook->SetDataset(nullptr);
    cxgrdSupplier->SetDataset(nullptr);
}

// Builds the supplier choice: recent contacts on top, a name search and the result grid. A double
// click on a grid row takes the same path as the order button in that row.
void TfrmBookOrderNew::BuildChoiceFace() {
    qvpnlSelectCompany = new QWidget(pnlContent);
    qvpnlSelectCompany->setObjectName(QStringLiteral("qvpnlSelectCompany"));
    auto* layout = new QVBoxLayout(qvpnlSelectCompany);
    qvpnlCompany = new QWidget(qvpnlSelectCompany);
    qvpnlCompany->setObjectName(QStringLiteral("qvpnlCompany"));
    qvpnlCompany->setMinimumHeight(40);
    lblRecentCaption = new QLabel(QStringLiteral("最近联系供应商："), qvpnlCompany);
    lblRecentCaption->move(10, 10);
    lblRecentCaption->adjustSize();
    layout->addWidget(qvpnlCompany);
    TSearchBar search(qvpnlSelectCompany, nullptr);
    search.Caption(QStringLiteral("供应商名称"));
    cxedtSupplierName = search.Edit("cxedtSupplierName", 260);
    btnCompanySearch = search.Button(QStringLiteral("搜索"), "btnCompanySearch");
    layout->addWidget(search.Finish());
    cxgrdSupplier = new TQVGrid(qvpnlSelectCompany);
    cxgrdSupplier->setObjectName(QStringLiteral("cxgrdSupplier"));
    layout->addWidget(cxgrdSupplier, 1);
    layout->addWidget(new QLabel(QStringLiteral("·请先选择供应商"), qvpnlSelectCompany));
    layout->addWidget(new QLabel(
        QStringLiteral("·您可以在搜索框中输入您想要查找的供应商名称，也可以直接点击选择最近联系供应商"),
        qvpnlSelectCompany));
    const auto search_ = [this] {
        RunGuarded(QStringLiteral("btnCompanySearchClick"),
                   [this] { SearchSupplier(cxedtSupplierName->text()); });
    };
    connect(btnCompanySearch, &QPushButton::clicked, this, search_);
    connect(cxedtSupplierName, &QLineEdit::returnPressed, this, [this, search_] {
        if (btnSearchBook->isEnabled())
            search_();
    });
    connect(cxgrdSupplier->View(), &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& AIndex) {
                RunGuarded(QStringLiteral("BookOrderByGrid"), [&] { BookOrderByGrid(AIndex.row()); });
            });
}

// Builds the search area, the book grid and the bottom bar, then connects them. The shared
// catalogue state receives its widgets only after they all exist, and the commands are connected
// after that.
void TfrmBookOrderNew::BuildCatalogueFace() {
    pnlTop = new QWidget(pnlContent);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QVBoxLayout(pnlTop);
    top->setContentsMargins(6, 4, 6, 4);
    top->setSpacing(4);

    pnlType = new QWidget(pnlTop);
    pnlType->setObjectName(QStringLiteral("pnlType"));
    pnlType->setMinimumHeight(32);
    btnReturn = new QPushButton(QStringLiteral("<<返回"), pnlType);
    btnReturn->setObjectName(QStringLiteral("btnReturn"));
    btnReturn->setFlat(true);
    btnReturn->setGeometry(4, 5, 60, kLabelHeight);
    lblSupplierName = new QLabel(pnlType);
    lblSupplierName->setObjectName(QStringLiteral("lblSupplierName"));
    lblSupplierName->setCursor(Qt::PointingHandCursor);
    lblSupplierName->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    lblSupplierName->installEventFilter(this);
    lblTypeCaption = new QLabel(QStringLiteral("推荐类别："), pnlType);
    lblTypeCaption->adjustSize();
    top->addWidget(pnlType);

    TSearchBar bar(pnlTop, nullptr);
    cxedtKeyWord = bar.Edit("cxedtKeyWord", 360);
    cxedtKeyWord->installEventFilter(this);
    btnSearchBook = bar.Button(QStringLiteral("搜索"), "btnSearchBook");
    lblMoreCondition = bar.Caption(QStringLiteral("更多条件"), "lblMoreCondition");
    lblMoreCondition->setCursor(Qt::PointingHandCursor);
    lblMoreCondition->setStyleSheet(QStringLiteral("color: blue;"));
    lblMoreCondition->installEventFilter(this);
    bar.Gap(20);
    bar.Caption(QStringLiteral("分类："));
    QWidget* categories = bar.Panel();
    // Loops over the addresses of the members, so that each new combo box is stored in the member
    // itself.
    for (QComboBox** combo : {&cbbBkFirstCategory, &cbbBkSecondCategory, &cbbBkThreeCategory}) {
        *combo = new QComboBox(categories);
        (*combo)->setMinimumWidth(110);
        categories->layout()->addWidget(*combo);
    }
    cbbBkFirstCategory->setObjectName(QStringLiteral("cbbBkFirstCategory"));
    cbbBkSecondCategory->setObjectName(QStringLiteral("cbbBkSecondCategory"));
    cbbBkThreeCategory->setObjectName(QStringLiteral("cbbBkThreeCategory"));
    // The lower levels stay hidden until GetComBookCatalog finds entries for the category chosen
    // above them.
    cbbBkSecondCategory->hide();
    cbbBkThreeCategory->hide();
    QWidget* keywordBar = bar.Finish();
    // The rows of the top area stand 4 pixels apart, and so do the pieces of this one.
    keywordBar->layout()->setSpacing(4);
    categories->layout()->setSpacing(4);
    top->addWidget(keywordBar);

    pnlCondition = new QWidget(pnlTop);
    pnlCondition->setObjectName(QStringLiteral("pnlCondition"));
    auto* conditions = new QGridLayout(pnlCondition);
    conditions->setContentsMargins(0, 0, 0, 0);
    // Each logical column takes two grid cells, caption then box: column 3 puts its caption in
    // cell 6 and its edit in cell 7.
    const auto field = [this, conditions](int ARow, int AColumn, const QString& ACaption, const char* AName) {
        conditions->addWidget(new QLabel(ACaption, pnlCondition), ARow, AColumn * 2);
        auto* edit = new QLineEdit(pnlCondition);
        edit->setObjectName(QString::fromLatin1(AName));
        conditions->addWidget(edit, ARow, AColumn * 2 + 1);
        return edit;
    };
    edtBookName = field(0, 0, QStringLiteral("图书名称"), "edtBookName");
    edtISBN = field(0, 1, QStringLiteral("ISBN"), "edtISBN");
    edtErpBookCode = field(0, 2, QStringLiteral("自编码"), "edtErpBookCode");
    edtPublishCompany = field(0, 3, QStringLiteral("出版社"), "edtPublishCompany");
    // Each range keeps its two boxes side by side: the price under the author, the two date ranges
    // one above the other on the right.
    edtAuthor = field(1, 0, QStringLiteral("作者"), "edtAuthor");
    edtBeginPublishDate = field(1, 2, QStringLiteral("出版日期"), "edtBeginPublishDate");
    edtEndPublishDate = field(1, 3, QStringLiteral("至"), "edtEndPublishDate");
    edtBeginPrice = field(2, 0, QStringLiteral("定价"), "edtBeginPrice");
    edtEndPrice = field(2, 1, QStringLiteral("至"), "edtEndPrice");
    edtBeginCreateTime = field(2, 2, QStringLiteral("上架日期"), "edtBeginCreateTime");
    edtEndCreateTime = field(2, 3, QStringLiteral("至"), "edtEndCreateTime");
    // Limits typing to a set of characters, not to a valid value; "2024-99" still passes, so the
    // dates and prices are parsed again when they are used. The edit owns its validator.
    const auto only = [](QLineEdit* AEdit, const char* APattern) {
        AEdit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(APattern)), AEdit));
    };
    for (QLineEdit* date : {edtBeginPublishDate, edtEndPublishDate, edtBeginCreateTime, edtEndCreateTime}) {
        only(date, "[0-9-]*");
        // Lets eventFilter check the date when the box loses the focus.
        date->installEventFilter(this);
    }
    only(edtBeginPrice, "[0-9.]*");
    only(edtEndPrice, "[0-9.]*");
    only(edtISBN, "[A-Za-z0-9]*");
    only(edtErpBookCode, "[A-Za-z0-9]*");
    top->addWidget(pnlCondition);
    pnlCondition->hide();

    auto* sort = new QHBoxLayout();
    sort->addWidget(new QLabel(QStringLiteral("排序"), pnlTop));
    // The button index handed to SortButtonClick is also the index into kSortButtons and
    // FSortPictures, so the three must keep the same order.
    SortButtons =
        AddSortButtons(pnlTop, *sort, kSortButtons, [this](int AButton) { SortButtonClick(AButton); });
    sort->addStretch(1);
    top->addLayout(sort);

    cxgrdBook = NewCatalogueGrid(pnlContent, 120, lblEmptyBook);

    pnlBottom = new QWidget(pnlContent);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottom = new QHBoxLayout(pnlBottom);
    cxchckbxCheckAll = new QCheckBox(QStringLiteral("全选"), pnlBottom);
    cxchckbxCheckAll->setObjectName(QStringLiteral("cxchckbxCheckAll"));
    bottom->addWidget(cxchckbxCheckAll);
    lblBookCount = AddBookCount(pnlBottom, *bottom, this);
    btnLookSelectBook = new QPushButton(QStringLiteral("查看已选图书"), pnlBottom);
    btnLookSelectBook->setObjectName(QStringLiteral("btnLookSelectBook"));
    bottom->addWidget(btnLookSelectBook);
    btnOrderSelectBook = new QPushButton(QStringLiteral("报订已选图书"), pnlBottom);
    btnOrderSelectBook->setObjectName(QStringLiteral("btnOrderSelectBook"));
    bottom->addWidget(btnOrderSelectBook);
    bottom->addStretch(1);
    cxbtnPrePage = new QPushButton(QStringLiteral("上一页"), pnlBottom);
    cxbtnPrePage->setObjectName(QStringLiteral("cxbtnPrePage"));
    lblPageNo = new QLabel(pnlBottom);
    lblPageNo->setObjectName(QStringLiteral("lblPageNo"));
    cxbtnNextPage = new QPushButton(QStringLiteral("下一页"), pnlBottom);
    cxbtnNextPage->setObjectName(QStringLiteral("cxbtnNextPage"));
    bottom->addWidget(cxbtnPrePage);
    bottom->addWidget(lblPageNo);
    bottom->addSpacing(4);
    bottom->addWidget(cxbtnNextPage);
    cxbtnPrePage->setEnabled(false);
    // Filled only now because it copies the widget pointers, which must already be set;
    // SortButtons is passed by address.
    FCatalogue.Widgets = {&SortButtons, btnSearchBook, lblEmptyBook, cxbtnPrePage,
                          lblPageNo,    cxbtnNextPage, lblBookCount};

    ConnectCatalogueCommands(this, FCatalogue, btnLookSelectBook, btnOrderSelectBook,
                             {[this] { btnSearchBookClick(); }, [this] { cxbtnPrePageClick(); },
                              [this] { cxbtnNextPageClick(); },
                              [this](int AMode) { OrderSelectBook(AMode); }});
    // Wraps a handler in RunGuarded. The name is kept as a bare pointer, so it has to be a string
    // literal that outlives the connection.
    const auto guarded = [](const char* AName, std::function<void()> ABody) {
        return [AName, ABody] { RunGuarded(QString::fromLatin1(AName), ABody); };
    };
    // Enter follows the state of the search button, so it cannot start a search while that button
    // is disabled.
    connect(cxedtKeyWord, &QLineEdit::returnPressed, this, guarded("cxedtKeyWordEnter", [this] {
                if (btnSearchBook->isEnabled())
                    btnSearchBookClick();
            }));
    // clicked comes only from the user and not from setChecked, so changing the box in code does
    // not run through all the rows.
    connect(cxchckbxCheckAll, &QCheckBox::clicked, this, [this](bool ATick) {
        RunGuarded(QStringLiteral("CheckAllClick"), [&] { CheckAllClick(ATick); });
    });
    connect(btnReturn, &QPushButton::clicked, this, guarded("btnReturnClick", [this] { btnReturnClick(); }));
    int level = 0;
    for (QComboBox* combo : {cbbBkFirstCategory, cbbBkSecondCategory, cbbBkThreeCategory}) {
        // level is captured by value, so each combo keeps its own 0, 1 or 2. activated fires only
        // on a user's choice, which lets GetComBookCatalog refill a combo without causing another
        // CategoryChange.
        connect(combo, &QComboBox::activated, this, [this, level](int AIndex) {
            RunGuarded(QStringLiteral("CategoryChange"), [&] { CategoryChange(level, AIndex); });
        });
        ++level;
    }
    // A click on a row reports its index, and the tick is flipped from the value the dataset holds
    // at that moment.
    ConnectCatalogueClicks(this, pnlBottom, *cxgrdBook, FCatalogue, [this](int ARow) {
        const int field = FCatalogue.Rows->FieldIndex(QStringLiteral("IsSelect"));
        TickRow(ARow, !FCatalogue.Rows->ValueAt(ARow, field).toBool());
    });
}

// Handles the clickable labels, the keyword hint, hover highlighting and the date check. The
// keyword box is tested first, so its focus events never reach the date branch. A handled click
// returns true and stops there; everything else goes on to the base class.
bool TfrmBookOrderNew::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == cxedtKeyWord) {
        // The "hint" property, not the text, tells whether the box holds the grey hint, so a user
        // who types the same words still has them kept as a keyword.
        if (AEvent->type() == QEvent::FocusIn && cxedtKeyWord->property("hint").toBool()) {
            cxedtKeyWord->clear();
            cxedtKeyWord->setStyleSheet(QString());
            cxedtKeyWord->setProperty("hint", false);
        } else if (AEvent->type() == QEvent::FocusOut && cxedtKeyWord->text().isEmpty()) {
            ResetKeyword();
        }
    } else if (AEvent->type() == QEvent::MouseButtonRelease) {
        if (AWatched == lblMoreCondition) {
            pnlCondition->setVisible(!pnlCondition->isVisible());
            return true;
        }
        if (AWatched == lblBookCount && lblBookCount->isEnabled()) {
            RunGuarded(QStringLiteral("lblBookCountClick"), [this] { OrderSelectBook(0); });
            return true;
        }
        if (AWatched == lblSupplierName && !FSupplierId.isEmpty()) {
            RunGuarded(QStringLiteral("lblSupplierNameClick"), [this] {
                auto page = NewForm<TfrmCompanyFirstPage>(this);
                page->CompanyID = FSupplierId;
                page->exec();
            });
            return true;
        }
        // Type labels are matched by position, as the index also selects the code in FTypeCodes;
        // supplier labels carry their own data and are passed as they are.
        if (auto* label = qobject_cast<QLabel*>(AWatched)) {
            for (int i = 0; i < static_cast<int>(FTypeLabels.size()); ++i)
                if (FTypeLabels[i] == label) {
                    RunGuarded(QStringLiteral("TypeLabelClick"), [&] { TypeLabelClick(i); });
                    return true;
                }
            for (QLabel* supplier : FSupplierLabels)
                if (supplier == label) {
                    RunGuarded(QStringLiteral("LabelComClick"), [&] { LabelComClick(label); });
                    return true;
                }
        }
    } else if (AEvent->type() == QEvent::Enter || AEvent->type() == QEvent::Leave) {
        // Only labels marked "flow" react to the mouse, and the chosen one is left out so that
        // leaving it does not remove its highlight.
        if (auto* label = qobject_cast<QLabel*>(AWatched);
            label && label->property("flow").toBool() && !label->property("chosen").toBool())
            Highlight(label, AEvent->type() == QEvent::Enter);
    } else if (AEvent->type() == QEvent::FocusOut) {
        auto* box = qobject_cast<QLineEdit*>(AWatched);
        const QDate date = box ? BoxDate(box) : QDate();
        // Blank or unreadable dates pass without a message. Today's date is accepted; tomorrow's
        // brings the message and sends the focus back to the box.
        if (box && date.isValid() && date > Clock::Today()) {
            const bool publish = box == edtBeginPublishDate || box == edtEndPublishDate;
            ShowMsgEx(publish ? QStringLiteral("\n\r出版日期不能超过当前日期！")
                              : QStringLiteral("\n\r上架日期不能超过当前日期！"),
                      itIcoExcl, this);
            box->setFocus();
        }
    }
    return TfrmTableForm::eventFilter(AWatched, AEvent);
}

void TfrmBookOrderNew::Highlight(QLabel* ALabel, bool AOn) const {
    HighlightFlowLabel(ALabel, AOn);
}

// Text, colour and the "hint" property are set together; KeyWord relies on the property to tell
// the hint from real input.
void TfrmBookOrderNew::ResetKeyword() {
    cxedtKeyWord->setText(kKeywordHint);
    cxedtKeyWord->setStyleSheet(QStringLiteral("color: rgb(151,151,151);"));
    cxedtKeyWord->setProperty("hint", true);
}

// Gives empty while the hint is shown, so the hint text is never sent as a search word.
QString TfrmBookOrderNew::KeyWord() const {
    return cxedtKeyWord->property("hint").toBool() ? QString() : cxedtKeyWord->text().trimmed();
}

// Prepares the supplier dataset before starting the timer, because GetSupplierInfo uses FSuppliers
// without a null check. The form opens on the choice face with the catalogue commands switched
// off.
void TfrmBookOrderNew::FormShow() {
    TfrmTableForm::FormShow();
    TDataSetPtr suppliers;
    OrderAccess->GetFellowOfSupplierDataSet(suppliers);
    FSuppliers = std::move(suppliers);
    // SearchSupplier finds its button column through this field, so it must exist before the first
    // binding.
    FSuppliers->AddField(kOperateField, FieldType::String);
    SetVisible(true);
    pnlCondition->hide();
    SetEnable(false);
    SetBookCount();
    ResetKeyword();
    tmrLoad.start();
}

// Redraws the sort buttons from FSortPictures, so loading the skin does not lose the current sort
// direction.
void TfrmBookOrderNew::SetBtnImgByShow() {
    TfrmTableForm::SetBtnImgByShow();
    for (QPushButton* search : {btnCompanySearch, btnSearchBook})
        FormUI().LoadSkinButtonFile(search, QStringLiteral("Public/search.png"),
                                    QStringLiteral("Public/SearchFocuse.png"));
    FormUI().LoadSkinButton(btnLookSelectBook, itLookSelectBook, itLookSelectBookFocuse);
    FormUI().LoadSkinButton(btnOrderSelectBook, itOrderSelectBook, itOrderSelectBookFocuse);
    ShowSortButtonPictures(FormUI(), SortButtons, FSortPictures);
}

// True shows the supplier choice, false the three parts of the catalogue. The two faces share one
// layout, so they must be switched together.
void TfrmBookOrderNew::SetVisible(bool AChoice) {
    qvpnlSelectCompany->setVisible(AChoice);
    pnlTop->setVisible(!AChoice);
    cxgrdBook->setVisible(!AChoice);
    pnlBottom->setVisible(!AChoice);
}

// An index outside the buttons throws std::out_of_range.
TSortPicture TfrmBookOrderNew::SortPicture(int AButton) const {
    return FSortPictures.at(AButton);
}

// At most one button is active; with AActive at -1 no index matches and all become neutral. The
// state is stored first, so SetBtnImgByShow can draw it again later.
void TfrmBookOrderNew::ShowSortPictures(int AActive, TSortPicture APicture) {
    for (int i = 0; i < static_cast<int>(FSortPictures.size()); ++i)
        FSortPictures[i] = i == AActive ? APicture : TSortPicture::Neutral;
    ShowSortButtonPictures(FormUI(), SortButtons, FSortPictures);
}

// Combines the boxes with the supplier, category and type held in members. It is not a pure read:
// ReadPriceConditions may clear price boxes that hold no usable price.
TBookOrderRecord TfrmBookOrderNew::MakeRecord(const QString& APageNo, const QString& APageSize,
                                              const QString& ASortKey) {
    TBookOrderRecord record;
    record.SupplierId = FSupplierId;
    record.KeyWord = KeyWord();
    record.BookName = edtBookName->text();
    record.Isbn = edtISBN->text();
    record.ErpBookCode = edtErpBookCode->text();
    record.PublishCompany = edtPublishCompany->text();
    record.BeginPublishDate = DateCondition(edtBeginPublishDate);
    record.EndPublishDate = DateCondition(edtEndPublishDate);
    record.BeginCreateTime = DateCondition(edtBeginCreateTime);
    record.EndCreateTime = DateCondition(edtEndCreateTime);
    record.Author = edtAuthor->text();
    ReadPriceConditions(edtBeginPrice, edtEndPrice, record);
    record.CodeErpCatalog = FCategoryCode;
    record.CommendType = FCommendType;
    record.PageNo = APageNo;
    record.PageSize = APageSize;
    record.OrderBy = ASortKey;
    return record;
}

// Loads one page into the shared dataset and returns false for a reversed date range or a failed
// request. The ranges are checked before anything is emptied, so a refused search leaves the page
// on screen as it was.
bool TfrmBookOrderNew::SearchData(const QString& APageNo, const QString& APageSize, const QString& ASortKey) {
    for (auto [from, to, text] : {std::tuple{edtBeginPublishDate, edtEndPublishDate,
                                             QStringLiteral("\n\r出版日期项起始日期不能超过结束日期！")},
                                  std::tuple{edtBeginCreateTime, edtEndCreateTime,
                                             QStringLiteral("\n\r上架日期项起始日期不能超过结束日期！")}}) {
        const QDate begin = BoxDate(from);
        const QDate end = BoxDate(to);
        // A range is compared only when both ends are filled and readable, so one end alone is a
        // valid open range. Equal dates pass, giving a single day.
        if (!from->text().trimmed().isEmpty() && !to->text().trimmed().isEmpty() && begin.isValid() &&
            end.isValid() && end < begin) {
            ShowMsgEx(text, itIcoExcl, this);
            return false;
        }
    }
    // The grid must let go of the rows before they are emptied, since it reads them directly.
    cxgrdBook->SetDataset(nullptr);
    DestroyAllGridImg();
    FCatalogue.Rows->EmptyDataSet();
    FCatalogue.Header->EmptyDataSet();
    return FCatalogue.Search(ASortKey, [&] {
        TBookOrderRecord record = MakeRecord(APageNo, APageSize, ASortKey);
        QString suppliers;
        const bool ok = OrderAccess->GetOrderBook(record, *FCatalogue.Header, *FCatalogue.Rows, suppliers);
        // An empty key leaves the order to the platform. The picture then follows the key found in
        // the record after the request; if that is still empty, all the buttons turn neutral.
        if (ASortKey.isEmpty()) {
            const auto [button, picture] = DefaultSortPicture(record.OrderBy);
            ShowSortPictures(button, picture);
        }
        // Runs before the binding, so the grid is built over rows that have already been through
        // this step.
        OrderAccess->ShowBookOrderCount(FSupplierId, *FCatalogue.Rows);
        // Done on failure as well, because the grid was detached above and would otherwise stay
        // without a dataset.
        BindBookGrid();
        return ok;
    });
}

// Adds this form's choices to the shared catalogue columns: a tick field, a combined code column
// and a colour for unpublished books. Typed amounts come back through OrderAmountSetText.
void TfrmBookOrderNew::BindBookGrid() {
    BindCatalogueGrid(*cxgrdBook, FCatalogue, FormUI(),
                      {.TickField = QStringLiteral("IsSelect"),
                       .Isbn = TGridColumn::Text(QStringLiteral("ISBN"), QStringLiteral("ISBN/自编码"), 150),
                       .PublisherFirst = false,
                       .Unpublished = QColor(200, 90, 20)},
                      [this](int ARow, const QString& AText) { OrderAmountSetText(ARow, AText); });
    QTableView* view = cxgrdBook->View();
    const int isbn = cxgrdBook->Model().ColumnOfField(QStringLiteral("ISBN"));
    auto* codes = new TCellColorDelegate([](const QModelIndex&) { return QColor(); }, view);
    // Shows two dataset fields in one cell. ISBN "9787" with LOGISTICS_NO "K5" becomes "9787/" and
    // "K5" on the next line; without a LOGISTICS_NO the ISBN stands alone. The dataset itself is
    // not changed.
    codes->SetTextRule([this](const QModelIndex& AIndex) {
        const QString code =
            FCatalogue.Rows
                ->ValueAt(AIndex.row(), FCatalogue.Rows->FieldIndex(QStringLiteral("LOGISTICS_NO")))
                .toString()
                .trimmed();
        const QString number =
            FCatalogue.Rows->ValueAt(AIndex.row(), FCatalogue.Rows->FieldIndex(QStringLiteral("ISBN")))
                .toString()
                .trimmed();
        return code.isEmpty() ? number : number + QStringLiteral("/\n") + code;
    });
    view->setItemDelegateForColumn(isbn, codes);
    // Must follow the delegate, as its two-line text decides the row heights.
    view->resizeRowsToContents();
}

// Returns to the first page before renewing the chosen-book count, for use after the supplier or
// the cart has changed.
void TfrmBookOrderNew::RefreshSearchData() {
    btnSearchBookClick();
    SetBookCount();
}

void TfrmBookOrderNew::btnSearchBookClick() {
    FirstCataloguePage(BookPaging(), lblPageNo);
}

// Steps the sort key and searches again from the first page. The picture is drawn from the new key
// before the search, and as that key is not empty, SearchData leaves it alone.
void TfrmBookOrderNew::SortButtonClick(int AButton) {
    QPushButton* button = SortButtons.at(AButton);
    button->setEnabled(false);
    FCatalogue.SortKey = NextSortKey(FCatalogue.SortKey, kSortButtons[AButton]);
    ShowSortPictures(AButton, FCatalogue.SortKey == QLatin1String(kSortButtons[AButton].Ascending)
                                  ? TSortPicture::Ascending
                                  : TSortPicture::Descending);
    btnSearchBookClick();
    // The button was disabled against a second click during the search; it comes back only if
    // there are rows to sort.
    button->setEnabled(!FCatalogue.Rows->IsEmpty());
}

// Moves the highlight to one label and searches with its code. The index must be valid for
// FTypeLabels, otherwise at() throws.
void TfrmBookOrderNew::TypeLabelClick(int AIndex) {
    for (QLabel* label : FTypeLabels) {
        label->setProperty("chosen", false);
        Highlight(label, false);
    }
    FTypeLabels.at(AIndex)->setProperty("chosen", true);
    Highlight(FTypeLabels.at(AIndex), true);
    const QString code = FTypeCodes.value(AIndex);
    // "X" is the form's own entry for all types, and goes into the search as an empty type.
    FCommendType = code == u"X" ? QString() : code;
    // The platform's default order for this and the following pages.
    FCatalogue.SortKey.clear();
    btnSearchBookClick();
}

// A new paging object is made for each command. Its callback reads the page size and sort key when
// it is called, so every page uses the sort order in force at that time.
TBlindPaging TfrmBookOrderNew::BookPaging() {
    return FCatalogue.Paging(
        [this](const QString& APage) { return SearchData(APage, FCatalogue.PageSize, FCatalogue.SortKey); });
}

void TfrmBookOrderNew::cxbtnPrePageClick() {
    BookPaging().PreviousPage();
}

void TfrmBookOrderNew::cxbtnNextPageClick() {
    BookPaging().NextPage();
}

// Ticks or unticks one row and keeps its cart amount in step. ARow counts from 0 and record
// numbers from 1, so row 0 is record 1. Rows out of range and calls made while a tick is being
// processed are ignored.
void TfrmBookOrderNew::TickRow(int ARow, bool ATick) {
    if (ARow < 0 || ARow >= FCatalogue.Rows->RecordCount() || FInTick)
        return;
    FInTick = true;
    // Clears the flag on every way out, exceptions included; a flag left set would make all later
    // ticks do nothing.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FInTick};
    FCatalogue.Rows->SetRecNo(ARow + 1);
    Field& amount = FCatalogue.Rows->FieldByName(QStringLiteral("ORDER_AMOUNT"));
    const QString current = amount.AsString().trimmed();
    if (ATick) {
        // Ticking only supplies a missing amount: empty or "0" becomes "1" and is passed to
        // SetOrderNum, while a row that already holds "5" keeps it and no call is made.
        if (current.isEmpty() || current == u"0") {
            EditRow(*FCatalogue.Rows, [&] { amount.SetAsString(QStringLiteral("1")); });
            FCatalogue.Rows->SetRecNo(ARow + 1);
            OrderAccess->SetOrderNum(FSupplierId, FSupplierName, QStringLiteral("1"), *FCatalogue.Rows,
                                     false);
        }
    } else {
        // The amount is first set to 0 through SetOrderNum, then the field is cleared so that the
        // row shows a blank, not a zero.
        OrderAccess->SetOrderNum(FSupplierId, FSupplierName, QStringLiteral("0"), *FCatalogue.Rows, false);
        FCatalogue.Rows->SetRecNo(ARow + 1);
        EditRow(*FCatalogue.Rows, [&] { amount.Clear(); });
    }
    // The record is selected again before each edit, so that it lands on this row even if the
    // steps before moved the cursor.
    FCatalogue.Rows->SetRecNo(ARow + 1);
    EditRow(*FCatalogue.Rows,
            [&] { FCatalogue.Rows->FieldByName(QStringLiteral("IsSelect")).SetAsBoolean(ATick); });
    SetBookCount();
}

void TfrmBookOrderNew::OrderAmountSetText(int ARow, const QString& AText) {
    FCatalogue.StoreAmount(ARow, AText, FSupplierId, FSupplierName, true);
}

// Works on the rows of the loaded page only. Each goes through TickRow, so unticking makes one
// SetOrderNum call per row. The cursor ends on the first record, not on the last one processed.
void TfrmBookOrderNew::CheckAllClick(bool ATick) {
    for (int row = 0; row < FCatalogue.Rows->RecordCount(); ++row)
        TickRow(row, ATick);
    if (!FCatalogue.Rows->IsEmpty())
        FCatalogue.Rows->First();
}

// The supplier members are set first, since the name label, the types and the search all read
// them. The label must be placed before the types are loaded, because they are laid out to the
// right of its caption.
void TfrmBookOrderNew::RefreshDataBySupplier(const QString& AId, const QString& AName, const QString& AQQ) {
    FSupplierId = AId;
    FSupplierName = AName;
    FSupplierQQ = AQQ;
    SetLblSupplierName();
    GetComBookType();
    // Needed besides the reset in GetComBookType, which returns early when the types cannot be
    // loaded and would leave the last supplier's type in the search.
    FCommendType.clear();
    FCatalogue.SortKey.clear();
    RefreshSearchData();
}

// Opens the catalogue for a supplier given as text. The text is emptied even if it cannot be
// parsed, so callers pass a local copy; on a failed parse the form keeps its current supplier and
// face.
void TfrmBookOrderNew::SearchDataBySupplierStr(QString& AText) {
    const std::optional<TSupplierText> supplier = ParseSupplierText(AText);
    AText.clear();
    if (!supplier)
        return;
    if (qvpnlSelectCompany->isVisible())
        SetVisible(false);
    RefreshDataBySupplier(supplier->Id, supplier->Name, supplier->QQ);
    // GetComBookCatalog passes FCategoryCode along as the starting category, so it has to be empty
    // when the first level is loaded.
    FCategoryCode.clear();
    GetComBookCatalog(FSupplierId, cbbBkFirstCategory, FNames[0], FCodes[0]);
    ResetKeyword();
}

// Places the name, the optional picture and the type caption from left to right. The return button
// ends at x = 63, so the name starts at 83; with a text width of 100 the label is 160 wide and
// ends at 242. The caption then stands at 252, or further right if there is a picture.
void TfrmBookOrderNew::SetLblSupplierName() {
    lblSupplierName->setText(u' ' + FSupplierName.trimmed() + u' ');
    lblSupplierName->setToolTip(FSupplierId);
    const int width = lblSupplierName->fontMetrics().horizontalAdvance(lblSupplierName->text()) + 60;
    lblSupplierName->setGeometry(btnReturn->geometry().right() + 20, 5, width, kLabelHeight);
    // The picture belongs to the previous supplier; the pointer is reset at once because the new
    // supplier may have none.
    delete imgQQ;
    imgQQ = nullptr;
    int next = lblSupplierName->geometry().right() + 10;
    try {
        if (!FSupplierQQ.isEmpty()) {
            imgQQ = GetQQPic(pnlType, FSupplierQQ, QPoint(lblSupplierName->geometry().right() + 2, 7));
            if (imgQQ) {
                imgQQ->show();
                next = imgQQ->geometry().right() + 10;
            }
        }
    } catch (const std::exception&) {
        imgQQ = nullptr; // the name stays shown
    }
    lblTypeCaption->move(next, 7);
}

// Rebuilds the type labels for the current supplier. Codes and titles start with an "all types"
// entry and are matched by position. On failure the members are untouched, so the old labels still
// fit the old codes.
void TfrmBookOrderNew::GetComBookType() {
    QStringList codes{QStringLiteral("X")};
    QStringList titles{QStringLiteral("全部类型")};
    if (!OrderAccess->GetComBookType(FSupplierId, codes, titles)) {
        ShowMsgEx(QStringLiteral("\r\n获取商家图书推荐类型失败！"), itIcoExcl, this);
        return;
    }
    FTypeCodes = codes;
    FTypeTitles = titles;
    FCommendType.clear();
    for (QLabel* label : FTypeLabels)
        delete label;
    FTypeLabels.clear();
    for (const QString& title : titles) {
        auto* label = new QLabel(u' ' + title + u' ', pnlType);
        label->setObjectName(QStringLiteral("lblType"));
        label->setProperty("flow", true);
        label->setProperty("normal", QStringLiteral("blue"));
        label->setCursor(Qt::PointingHandCursor);
        label->setFixedHeight(kLabelHeight);
        Highlight(label, false);
        label->installEventFilter(this);
        FTypeLabels.push_back(label);
    }
    TFlowRow row;
    // Starts after the caption, so SetLblSupplierName must have moved it for the current name
    // first.
    row.Left = lblTypeCaption->geometry().right() + 4;
    row.Top = 5;
    row.Gap = kLabelGap;
    row.RowStep = kLabelHeight + 5;
    row.Font = font();
    row.SeparatorName = QStringLiteral("lblTypeSeparator");
    const int last = LayFlowLabels(pnlType, FTypeLabels, row);
    // Makes room when the labels wrap. If the last row lies at 5, the Top given above, this is 5 +
    // 21 + 6 = 32, the panel's normal height.
    pnlType->setMinimumHeight(last + kLabelHeight + 6);
    if (!FTypeLabels.empty()) {
        // Marks the first entry, in line with the type code emptied above.
        FTypeLabels.front()->setProperty("chosen", true);
        Highlight(FTypeLabels.front(), true);
    }
}

// Loads the entries below FCategoryCode into one combo. Names and codes are emptied first, so no
// stale code can be picked after a failure. A failed request hides the combo unless it is the
// first level, which stays visible.
void TfrmBookOrderNew::GetComBookCatalog(const QString& ASupplierId, QComboBox* ACombo, QStringList& ANames,
                                         QStringList& ACodes) {
    ANames.clear();
    ACodes.clear();
    if (!BookEditAccess || !BookEditAccess->DoGetComBookCatalog(FCategoryCode, ASupplierId, ANames, ACodes)) {
        if (ACombo != cbbBkFirstCategory)
            ACombo->hide();
        return;
    }
    if (!ANames.isEmpty()) {
        ACombo->clear();
        // The extra entry at index 0 shifts the rest by one: name 0 stands at combo index 1, which
        // is why CategoryChange subtracts 1.
        ACombo->addItem(QStringLiteral("-请选择-"));
        ACombo->addItems(ANames);
        ACombo->setCurrentIndex(0);
        ACombo->show();
        return;
    }
    // No entries under the chosen category: this level has nothing to offer, so it is hidden, and
    // with the second level the third goes too.
    if (ACombo == cbbBkSecondCategory) {
        cbbBkSecondCategory->hide();
        cbbBkThreeCategory->hide();
    } else if (ACombo == cbbBkThreeCategory) {
        cbbBkThreeCategory->hide();
    }
}

// Records the chosen category and opens the next level. It does not search; the code takes effect
// with the next search.
void TfrmBookOrderNew::CategoryChange(int ALevel, int AIndex) {
    QComboBox* combos[] = {cbbBkFirstCategory, cbbBkSecondCategory, cbbBkThreeCategory};
    if (AIndex <= 0) {
        FCategoryCode.clear();
        for (int level = ALevel + 1; level < 3; ++level)
            combos[level]->hide();
        return;
    }
    // Combo index 3 reads code 2. value() gives an empty string if the list is shorter, so no bad
    // index can throw here.
    FCategoryCode = FCodes[ALevel].value(AIndex - 1).trimmed();
    // Choosing on level 0 fills level 1 and choosing on level 1 fills level 2; the last level has
    // nothing below it.
    if (ALevel < 2)
        GetComBookCatalog(FSupplierId, combos[ALevel + 1], FNames[ALevel + 1], FCodes[ALevel + 1]);
}

// Opens the cart viewer for the current supplier, with AMode passed on as its OrderKind. A count
// of "0" stops with a message, so the viewer does not open on an empty choice.
void TfrmBookOrderNew::OrderSelectBook(int AMode) {
    if (FCatalogue.BookCount.trimmed() == u"0") {
        ShowMsgEx(QStringLiteral("\r\n您没有已选图书,请先选择要报订的图书！"), itIcoExcl, this);
        return;
    }
    // An amount still being edited is posted first, so the dataset is not left in the middle of an
    // edit while the dialog runs.
    if (FCatalogue.Rows->State() != DatasetState::Browse)
        FCatalogue.Rows->Post();
    auto viewer = NewForm<TfrmLookOrderBook>(this, QVariant(0));
    frmLookOrderBook = viewer.get();
    viewer->SupplierId = FSupplierId;
    viewer->ShowType = 2;
    viewer->OrderKind = AMode;
    const int result = viewer->exec();
    // Result 9 means the viewer hands back a supplier to go to. An empty one or the current one
    // changes nothing. No QQ value is handed back, so the name is then shown without a picture.
    if (result == 9) {
        if (!viewer->ReturnSupplierId.isEmpty() && viewer->ReturnSupplierId != FSupplierId)
            RefreshDataBySupplier(viewer->ReturnSupplierId, viewer->ReturnSupplierName, QString());
        return;
    }
    if (viewer->CartChanged)
        RefreshSearchData();
}

// Reloads the recent suppliers, as the list may have changed since, and takes back the extra
// height GetComBookType may have given the type panel.
void TfrmBookOrderNew::btnReturnClick() {
    GetRecentSupplier();
    SetVisible(true);
    pnlType->setMinimumHeight(32);
}

// Lets another part of the program open a supplier in this form: a refresh message with WParam 11
// and a text is treated like a form parameter. Other refresh messages are swallowed with 0 and do
// not reach the base class.
qintptr TfrmBookOrderNew::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_REFRESH_DATA) {
        if (AMessage.WParam == 11 && AMessage.LText && !AMessage.LText->isEmpty()) {
            // Copied because the search empties its argument, and the message's text belongs to
            // the sender.
            QString text = *AMessage.LText;
            SearchDataBySupplierStr(text);
        }
        return 0;
    }
    return TfrmTableForm::WndProc(AMessage);
}

// Fills the choice face. The search with an empty name runs only while the supplier list has no
// rows, so existing results are kept.
void TfrmBookOrderNew::GetSupplierInfo() {
    GetRecentSupplier();
    if (FSuppliers->IsEmpty())
        SearchSupplier(QString());
}

// The recent list is a convenience: without a handler, on a failed call or with an empty reply it
// returns quietly and the labels already shown stay.
void TfrmBookOrderNew::GetRecentSupplier() {
    if (!OnGetStrRemoteEventEx)
        return;
    QString reply;
    bool ok = false;
    OnGetStrRemoteEventEx(QStringLiteral("lastcontact.suppliers.get"), TRouterParams(), reply, ok);
    if (!ok || reply.isEmpty())
        return;
    CreateLogInfoNoSql(QStringLiteral("lastcontactsuppliersget"), QStringLiteral("lastcontactsuppliersget"),
                       QStringLiteral("最近联系供应商服务 "), reply);
    const TGetRectentCompanyInfo recent(reply, ErrorClass<TGetRectentCompanyInfoErr>);
    QString text;
    if (recent.CheckRecentCompanyInfo(text))
        AnalysisSupplierContent(text);
}

// Rebuilds the recent labels from entries separated by ";", each holding id, name and optionally
// QQ with "SupplierSplitInfo" between them. An entry without an id or a name is skipped. Empty
// text leaves the present labels in place.
void TfrmBookOrderNew::AnalysisSupplierContent(const QString& AText) {
    if (AText.isEmpty())
        return;
    // Supplier labels have a tag of 1 or 2, while the caption has none and reads as 0, so it
    // survives. findChildren returns a separate list, which makes deleting inside the loop
    // possible.
    for (QLabel* label : qvpnlCompany->findChildren<QLabel*>())
        if (label->property("tag").toInt() > 0 || label->objectName() == u"lblSupplierSeparator")
            delete label;
    FSupplierLabels.clear();
    int number = 0;
    for (const QString& entry : AText.split(u';')) {
        const QStringList parts = SplitString(entry, QStringLiteral("SupplierSplitInfo"));
        const QString id = parts.value(0).trimmed();
        const QString name = parts.value(1).trimmed();
        const QString qq = parts.size() > 2 ? parts.value(2).trimmed() : QString();
        if (id.isEmpty() || name.isEmpty())
            continue;
        auto* label = new QLabel(u' ' + name + u' ', qvpnlCompany);
        label->setObjectName(QStringLiteral("Label%1").arg(number++));
        label->setFont(QFont(QStringLiteral("宋体"), 10));
        label->setProperty("tag", 1);
        label->setProperty("flow", true);
        label->setProperty("normal", QStringLiteral("black"));
        // Carries the id and QQ on the label itself; LabelComClick splits them again with the same
        // separator, so the two must match.
        label->setProperty("hintText", id + QStringLiteral("QQSPLITSTR") + qq);
        label->setCursor(Qt::PointingHandCursor);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedHeight(kLabelHeight);
        Highlight(label, false);
        label->installEventFilter(this);
        FSupplierLabels.push_back(label);
    }
    TFlowRow row;
    row.Left = lblRecentCaption->geometry().right() + kLabelGap;
    row.Top = lblRecentCaption->y();
    row.Gap = kLabelGap;
    row.RowStep = lblRecentCaption->height() + 15;
    row.Font = QFont(QStringLiteral("宋体"), 10);
    row.SeparatorName = QStringLiteral("lblSupplierSeparator");
    const int last = LayFlowLabels(qvpnlCompany, FSupplierLabels, row);
    qvpnlCompany->setMinimumHeight(last + kLabelHeight + 15);
}

// Opens the catalogue for a clicked recent supplier. All labels are reset before this one is
// marked, so only one stays chosen.
void TfrmBookOrderNew::LabelComClick(QLabel* ALabel) {
    SetVisible(false);
    for (QLabel* label : FSupplierLabels) {
        label->setProperty("tag", 1);
        label->setProperty("chosen", false);
        Highlight(label, false);
    }
    ALabel->setProperty("tag", 2);
    ALabel->setProperty("chosen", true);
    Highlight(ALabel, true);
    // Takes off the padding spaces added when the label was made: " Abcd " has 6 characters, and
    // mid(1, 4) gives "Abcd".
    FSupplierName = ALabel->text().mid(1, ALabel->text().size() - 2);
    const QStringList parts =
        SplitString(ALabel->property("hintText").toString(), QStringLiteral("QQSPLITSTR"));
    FSupplierId = parts.value(0);
    FSupplierQQ = parts.size() > 1 ? parts.value(1) : QString();
    SetLblSupplierName();
    pnlCondition->hide();
    GetComBookType();
    btnSearchBookClick();
    SetBookCount();
    FCategoryCode.clear();
    GetComBookCatalog(FSupplierId, cbbBkFirstCategory, FNames[0], FCodes[0]);
    ResetKeyword();
}

// Fetches the first page, up to 50 suppliers, and puts an order button in each row. Without
// ClientBussiness the grid is still bound, but with no rows.
void TfrmBookOrderNew::SearchSupplier(const QString& AName) {
    cxgrdSupplier->SetDataset(nullptr);
    FSuppliers->EmptyDataSet();
    TCompanySearchCondition condition;
    condition.Number1 = 1;
    condition.ClientName() = AName.trimmed();
    condition.PageNo() = QStringLiteral("1");
    condition.PageSize() = QStringLiteral("50");
    condition.Number2 = 0;
    if (ClientBussiness)
        ClientBussiness->GetClientByNet(*FSuppliers, condition);
    cxgrdSupplier->SetDataset(
        FSuppliers.get(),
        {TGridColumn::Text(QStringLiteral("company_name"), QStringLiteral("供应商名称"), 300),
         TGridColumn::Text(QStringLiteral("LINKMAN"), QStringLiteral("联系人"), 120),
         TGridColumn::Text(QStringLiteral("TEL_CODE"), QStringLiteral("联系电话"), 140),
         TGridColumn::Text(kOperateField, QString(), 90)});
    const int operate = cxgrdSupplier->Model().ColumnOfField(kOperateField);
    for (int row = 0; row < FSuppliers->RecordCount(); ++row) {
        auto* order = new QPushButton(QStringLiteral("报订图书"));
        order->setObjectName(QStringLiteral("btnOrderBook"));
        // The row number is captured when the button is made. It stays right because each search
        // empties the list and builds the buttons anew.
        connect(order, &QPushButton::clicked, this, [this, row] {
            RunGuarded(QStringLiteral("BookOrderByGrid"), [&] { BookOrderByGrid(row); });
        });
        // The view takes ownership of the widget, so the button is created without a parent. This
        // must come after the binding, which supplies the model's rows.
        cxgrdSupplier->View()->setIndexWidget(cxgrdSupplier->Model().index(row, operate), order);
    }
}

// Joins the row into an "id;name;qq" text, so that a grid choice takes the same path as a form
// parameter or message. Out-of-range rows, such as the -1 of an invalid index, are ignored.
void TfrmBookOrderNew::BookOrderByGrid(int ARow) {
    if (ARow < 0 || ARow >= FSuppliers->RecordCount())
        return;
    const auto value = [this, ARow](const char* AField) {
        return FSuppliers->ValueAt(ARow, FSuppliers->FieldIndex(QString::fromLatin1(AField))).toString();
    };
    QString text = value("company_id") + u';' + value("company_name") + u';' + value("qq");
    SearchDataBySupplierStr(text);
    // The supplier came from the grid, so a highlight left on a recent label would point to the
    // wrong one.
    for (QLabel* label : FSupplierLabels) {
        label->setProperty("tag", 1);
        label->setProperty("chosen", false);
        Highlight(label, false);
    }
}

} // namespace tessaro
