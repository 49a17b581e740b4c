/*
 * Runs a book ordering form with three tabs: a supplier catalogue with a cart, a list of
 * subscription sheets, and an embedded form of sent orders. On the catalogue tab the handlers set
 * the supplier, recommendation type and sort key, then end in SearchData, which queries the
 * platform, fills the shared catalogue rows and binds the grid again. The sheet tab leaves paging
 * and its filter row to FSheets, which calls back into ZDSearchData and BindSheetGrid. Sheet
 * states change on the platform first and in the list afterwards.
 */
#include "fmBookOrder.h"

#include "Clock.h"
#include "CommonFunction.h"
#include "MessageRows.h"
#include "OrderingRules.h"
#include "TickedRows.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "fmBookOrderShow.h"
#include "fmLookOrderBook.h"
#include "forms/FormGuard.h"
#include "grid/CellColorDelegate.h"
#include "grid/QVGrid.h"
#include "ordering/OrderAccessUtils.h"
#include "settings/uAppPaths.h"
#include "uMsgUtils.h"
#include "ui/LayoutBuilder.h"
#include "ui/uFormUIUtils.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tessaro {

// A QPointer turns null by itself when the form is destroyed, so code using this global has to
// test it first.
QPointer<TfrmBookOrder> frmBookOrder;

namespace {

const QString kOperateField = QStringLiteral("Operate");
const QString kSheetNothingTicked = QStringLiteral("\r\n您没有选择任何可操作资源！");

// The call has to be qualified: inside this unnamed namespace the plain name finds only this
// overload, which takes a box and not a text.
QString DateCondition(const QLineEdit* ABox) {
    return tessaro::DateCondition(ABox->text());
}

// Reads by row number and so leaves the dataset's cursor alone. A field the rows do not have gives
// an empty text.
QString Text(const Dataset& ARows, int ARow, const char* AField) {
    const int index = ARows.FieldIndex(QString::fromLatin1(AField));
    return index < 0 ? QString() : ARows.ValueAt(ARow, index).toString();
}

QLineEdit* DateBox(QWidget* AParent, const char* AName) {
    auto* box = new QLineEdit(AParent);
    box->setObjectName(QString::fromLatin1(AName));
    box->setFixedWidth(96);
    // This only limits typing to digits and dashes. An impossible date can still be entered, and
    // DateCondition then turns it into an empty condition.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9-]*")), box));
    return box;
}

QPushButton* Button(QWidget* AParent, QHBoxLayout* ABar, const char* AName, const QString& ACaption) {
    auto* button = new QPushButton(ACaption, AParent);
    button->setObjectName(QString::fromLatin1(AName));
    ABar->addWidget(button);
    return button;
}

/// A supplier label: the current one white on RGB(85,187,238), the others on the light label colour.
void SupplierLabelLook(QLabel* ALabel, bool AOn, const QColor& AText = QColor(Qt::blue)) {
    ALabel->setStyleSheet(
        AOn ? QStringLiteral("background: rgb(85,187,238); border: 1px solid rgb(73,184,237); "
                             "color: white;")
            : QStringLiteral("background: %1; border: 1px solid %1; color: %2;")
                  .arg(WinColor(0xFEEED1).name(), AText.name()));
    ALabel->setProperty("chosen", AOn);
}

} // namespace

// Finds the sort button whose ascending or descending key equals the order the platform reports.
// An order that belongs to no button gives index -1, which callers have to check before using it
// as an index.
std::pair<int, TSortPicture> BookOrderDefaultSortPicture(const QString& ADefaultOrderBy) {
    for (int i = 0; i < static_cast<int>(std::size(kBookOrderSortButtons)); ++i) {
        if (ADefaultOrderBy == QLatin1String(kBookOrderSortButtons[i].Ascending))
            return {i, TSortPicture::Ascending};
        if (ADefaultOrderBy == QLatin1String(kBookOrderSortButtons[i].Descending))
            return {i, TSortPicture::Descending};
    }
    return {-1, TSortPicture::Neutral};
}

TfrmBookOrder::TfrmBookOrder(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmBookOrder"));
    setWindowTitle(QStringLiteral("图书报订"));
    pnlPage->hide();
    // ShowSortPictures writes into this list by button index, so it gets one entry per sort button
    // before anything can search.
    FSortPictures.assign(std::size(kBookOrderSortButtons), TSortPicture::Neutral);
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(0, 0, 0, 0);
    cxpgcntrlBookOrder = new QTabWidget(pnlContent);
    cxpgcntrlBookOrder->setObjectName(QStringLiteral("cxpgcntrlBookOrder"));
    layout->addWidget(cxpgcntrlBookOrder);
    cxtbshtComBookOrder = new QWidget(cxpgcntrlBookOrder);
    cxtbshtAfOrder = new QWidget(cxpgcntrlBookOrder);
    cxtbshtSendOrder = new QWidget(cxpgcntrlBookOrder);
    cxpgcntrlBookOrder->addTab(cxtbshtComBookOrder, QStringLiteral(" 根据供应商图书报订 "));
    cxpgcntrlBookOrder->addTab(cxtbshtAfOrder, QStringLiteral("根据供应商征订单报订"));
    cxpgcntrlBookOrder->addTab(cxtbshtSendOrder, QStringLiteral("     我发出的报订单      "));
    BuildCatalogueTab();
    BuildSheetTab();

    auto* sent = new QVBoxLayout(cxtbshtSendOrder);
    sent->setContentsMargins(0, 0, 0, 0);
    frmSendOrderTab = new TfrmSendOrder(cxtbshtSendOrder, QVariant(0));
    // Qt::Widget makes the form a plain child that sits in the tab instead of a window of its own.
    // Qt hides a widget when its flags are set, which is why FormShow shows it explicitly.
    frmSendOrderTab->setWindowFlags(Qt::Widget);
    frmSendOrderTab->AsTab = true;
    RunFormCreate(frmSendOrderTab);
    sent->addWidget(frmSendOrderTab);

    // Gives the catalogue its empty rows at once, because OrderSelectBook reads FCatalogue.Rows
    // even when no search has run yet.
    InitDSBookOrder();
    // Connected last, because TabChanged uses FSheets and frmSendOrderTab without a null check,
    // and adding the first tab already emits this signal.
    connect(cxpgcntrlBookOrder, &QTabWidget::currentChanged, this,
            [this](int AIndex) { RunGuarded(QStringLiteral("TabChanged"), [&] { TabChanged(AIndex); }); });
}

TfrmBookOrder::~TfrmBookOrder() {
    // The form's members are destroyed before QWidget's destructor deletes the child widgets.
    // Without this the grid would for a moment outlive the rows it shows.
    cxgrdBook->SetDataset(nullptr);
}

void TfrmBookOrder::BuildCatalogueTab() {
    auto* layout = new QVBoxLayout(cxtbshtComBookOrder);
    QWidget* tab = cxtbshtComBookOrder;
    TSearchBar bar(tab, nullptr);
    bar.Caption(QStringLiteral("供应商："));
    cxedtSupplier = bar.Edit("cxedtSupplier", 180);
    // Only "选择" or a supplier label fills it, so a search never names a supplier other than the one shown.
    cxedtSupplier->setReadOnly(true);
    btnSelectFactory = bar.Button(QStringLiteral("选择"), "btnSelectFactory");
    btnClearSupplier = bar.Button(QStringLiteral("清除"), "btnClearSupplier");
    cxedtcomplexCond = bar.Edit("cxedtcomplexCond", 220);
    btnSearchBook = bar.Button(QStringLiteral("查询"), "btnSearchBook");
    QWidget* recommend = bar.Panel();
    cbbRecommendFilter = new QComboBox(recommend);
    cbbRecommendFilter->setObjectName(QStringLiteral("cbbRecommendFilter"));
    // The order matters. As long as the platform has sent no types of its own,
    // cbbRecommendFilterChange sends the index less one, so "推荐图书" at index 2 goes out as type
    // "1".
    cbbRecommendFilter->addItems({QStringLiteral("-推荐类型-"), QStringLiteral("独家代理"),
                                  QStringLiteral("推荐图书"), QStringLiteral("新书推荐"),
                                  QStringLiteral("畅销图书"), QStringLiteral("新书热销")});
    recommend->layout()->addWidget(cbbRecommendFilter);
    lblMoreCondition = bar.Caption(QStringLiteral("更多条件"), "lblMoreCondition");
    lblMoreCondition->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter handles the click and the hover look.
    lblMoreCondition->installEventFilter(this);
    layout->addWidget(bar.Finish());

    pnlCondition = new QWidget(tab);
    pnlCondition->setObjectName(QStringLiteral("pnlCondition"));
    auto* conditions = new QHBoxLayout(pnlCondition);
    conditions->setContentsMargins(0, 0, 0, 0);
    const auto range = [this, conditions](const QString& ACaption, QLineEdit* AFrom, QLineEdit* ATo) {
        conditions->addWidget(new QLabel(ACaption, pnlCondition));
        conditions->addWidget(AFrom);
        conditions->addWidget(new QLabel(QStringLiteral("至"), pnlCondition));
        conditions->addWidget(ATo);
    };
    edtBeginPublishDate = DateBox(pnlCondition, "edtBeginPublishDate");
    edtEndPublishDate = DateBox(pnlCondition, "edtEndPublishDate");
    edtBeginShelfDate = DateBox(pnlCondition, "edtBeginShelfDate");
    edtEndShelfDate = DateBox(pnlCondition, "edtEndShelfDate");
    edtBeginPrice = new QLineEdit(pnlCondition);
    edtBeginPrice->setObjectName(QStringLiteral("edtBeginPrice"));
    edtBeginPrice->setFixedWidth(70);
    edtEndPrice = new QLineEdit(pnlCondition);
    edtEndPrice->setObjectName(QStringLiteral("edtEndPrice"));
    edtEndPrice->setFixedWidth(70);
    range(QStringLiteral("出版日期："), edtBeginPublishDate, edtEndPublishDate);
    range(QStringLiteral("上架日期："), edtBeginShelfDate, edtEndShelfDate);
    range(QStringLiteral("定价："), edtBeginPrice, edtEndPrice);
    conditions->addStretch(1);
    layout->addWidget(pnlCondition);

    auto* sorts = new QHBoxLayout();
    sorts->addWidget(new QLabel(QStringLiteral("排序："), tab));
    SortButtons =
        AddSortButtons(tab, *sorts, kBookOrderSortButtons, [this](int AButton) { SortButtonClick(AButton); });
    pnlSupplierLabels = new QWidget(tab);
    pnlSupplierLabels->setObjectName(QStringLiteral("pnlSupplierLabels"));
    auto* labels = new QHBoxLayout(pnlSupplierLabels);
    labels->setContentsMargins(8, 0, 0, 0);
    labels->setSpacing(2);
    // This stretch has to stay the last item of the row, because CreateLabel inserts each supplier
    // label just before it.
    labels->addStretch(1);
    sorts->addWidget(pnlSupplierLabels, 1);
    layout->addLayout(sorts);

    cxgrdBook = NewCatalogueGrid(tab, 140, lblEmptyBook);
    layout->addWidget(cxgrdBook, 1);

    qvpnlBottom = new QWidget(tab);
    qvpnlBottom->setObjectName(QStringLiteral("qvpnlBottom"));
    auto* bottom = new QHBoxLayout(qvpnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    cxbtnPrePage = Button(qvpnlBottom, bottom, "cxbtnPrePage", QStringLiteral("上一页"));
    lblPageNo = new QLabel(qvpnlBottom);
    lblPageNo->setObjectName(QStringLiteral("lblPageNo"));
    bottom->addWidget(lblPageNo);
    bottom->addSpacing(4);
    cxbtnNextPage = Button(qvpnlBottom, bottom, "cxbtnNextPage", QStringLiteral("下一页"));
    bottom->addStretch(1);
    btnLookSelectBook = Button(qvpnlBottom, bottom, "btnLookSelectBook", QStringLiteral("购物车"));
    lblBookCount = AddBookCount(qvpnlBottom, *bottom, this);
    bottom->addWidget(new QLabel(QStringLiteral("种图书"), qvpnlBottom));
    btnOrderSelectBook = Button(qvpnlBottom, bottom, "btnOrderSelectBook", QStringLiteral("报订已选图书"));
    layout->addWidget(qvpnlBottom);
    cxbtnPrePage->setEnabled(false);
    // The entries are matched by position and are plain pointers, so this has to come after all
    // the listed widgets exist and before the catalogue is handed to the connect helpers below.
    FCatalogue.Widgets = {&SortButtons, btnSearchBook, lblEmptyBook, cxbtnPrePage,
                          lblPageNo,    cxbtnNextPage, lblBookCount};

    // The returned closure keeps the AName pointer and runs much later, so callers must pass a
    // string literal and not a temporary text.
    const auto guarded = [this](const char* AName, std::function<void()> AAction) {
        return [this, AName, AAction] { RunGuarded(QString::fromLatin1(AName), AAction); };
    };
    ConnectCatalogueCommands(this, FCatalogue, btnLookSelectBook, btnOrderSelectBook,
                             {[this] { btnSearchBookClick(); }, [this] { cxbtnPrePageClick(); },
                              [this] { cxbtnNextPageClick(); },
                              [this](int AMode) { OrderSelectBook(AMode); }});
    // Enter follows the search button's state, so it cannot start a search while the button is
    // disabled.
    connect(cxedtcomplexCond, &QLineEdit::returnPressed, this, guarded("cxedtcomplexCondKeyPress", [this] {
                if (btnSearchBook->isEnabled())
                    btnSearchBookClick();
            }));
    connect(cxedtSupplier, &QLineEdit::returnPressed, this, guarded("cxedtSupplierKeyPress", [this] {
                if (!btnSearchBook->isEnabled())
                    return;
                // Changing the box would start a search through its signal, and a second one would
                // follow below. The flag silences the first, and since that skips the handler too,
                // the type is cleared by hand.
                FQuietRecommend = true;
                cbbRecommendFilter->setCurrentIndex(0);
                FQuietRecommend = false;
                FCommendType.clear();
                btnSearchBookClick();
            }));
    connect(btnSelectFactory, &QPushButton::clicked, this,
            guarded("btnSelectFactoryClick", [this] { btnSelectFactoryClick(); }));
    connect(btnClearSupplier, &QPushButton::clicked, this,
            guarded("btnClearSupplierClick", [this] { btnClearSupplierClick(); }));
    // This signal also fires when code changes the index or rebuilds the entries, hence the check
    // of FQuietRecommend.
    connect(cbbRecommendFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (!FQuietRecommend)
            RunGuarded(QStringLiteral("cbbRecommendFilterChange"), [this] { cbbRecommendFilterChange(); });
    });
    ConnectCatalogueClicks(this, qvpnlBottom, *cxgrdBook, FCatalogue);
}

void TfrmBookOrder::BuildSheetTab() {
    TOrderListOptions options;
    options.Suffix = QStringLiteral("ZD");
    options.GridName = QStringLiteral("cxgrdAfOrder");
    options.DateCaption = QStringLiteral("征订日期：");
    options.Filters = {QStringLiteral("-快速过滤-"), QStringLiteral("未查看"), QStringLiteral("已查看"),
                       QStringLiteral("已报订")};
    options.EmptyText = QStringLiteral("对不起，没有查到您要的征订单数据！\r\n\r\n");
    options.MoreButtons = {{QStringLiteral("btnSetAlreadyLookZD"), QStringLiteral("标记为已查看"),
                            itSetAlreadyLook, itSetAlreadyLookFocuse}};
    // The fields are read on each call, so the page buttons repeat the last search with its dates
    // and state. FSheets is assigned only below, so this must not run before that.
    options.LoadPage = [this](const QString& APageNo) {
        return ZDSearchData(FSheets->Begin, FSheets->End, FSheets->State, APageNo, FSheets->PageSize);
    };
    // A pointer to the member and not a copy, because the factory sets SelectFactoryByNet only
    // after this constructor has finished.
    options.Picker = &SelectFactoryByNet;
    FSheets = std::make_unique<TOrderListPage>(*this, cxtbshtAfOrder, new QVBoxLayout(cxtbshtAfOrder),
                                               std::move(options));
    // "0" stands for the first filter entry, which ZDSearchData turns into no state condition.
    FSheets->State = QStringLiteral("0");
    btnSetAlreadyLookZD = FSheets->MoreButtons.front();

    const auto guard = [this](const char* AName, void (TfrmBookOrder::*AHandler)()) {
        return
            [this, AName, AHandler] { RunGuarded(QString::fromLatin1(AName), [&] { (this->*AHandler)(); }); };
    };
    connect(FSheets->SearchButton, &QPushButton::clicked, this,
            guard("btnSearchZDClick", &TfrmBookOrder::btnSearchZDClick));
    // The activated signal comes only from a choice by the user, so setting the box in code starts
    // no search, while picking the same entry again does repeat it.
    connect(FSheets->FilterBox, &QComboBox::activated, this,
            guard("cbbQuickFilterZDChange", &TfrmBookOrder::cbbQuickFilterZDChange));
    connect(FSheets->DeleteButton, &QPushButton::clicked, this,
            guard("btnDeleteZDClick", &TfrmBookOrder::btnDeleteZDClick));
    connect(btnSetAlreadyLookZD, &QPushButton::clicked, this,
            guard("btnSetAlreadyLookZDClick", &TfrmBookOrder::btnSetAlreadyLookZDClick));
}

void TfrmBookOrder::SetBtnImgByShow() {
    TfrmTableForm::SetBtnImgByShow();
    FormUI().LoadSkinButton(btnSelectFactory, itPubSelectDate, itPubSelectDateFocuse);
    FormUI().LoadSkinButtonFile(btnSearchBook, QStringLiteral("Public/search.png"),
                                QStringLiteral("Public/SearchFocuse.png"));
    FormUI().LoadSkinButton(btnLookSelectBook, itShoppingCart);
    FormUI().LoadSkinButton(btnOrderSelectBook, itOrderSelectBook, itOrderSelectBookFocuse);
    // Draws from the remembered pictures, so loading the skin again keeps the sort direction on
    // show.
    ShowSortButtonPictures(FormUI(), SortButtons, FSortPictures);
    FSheets->LoadPictures(FormUI());
}

void TfrmBookOrder::FormShow() {
    TfrmTableForm::FormShow();
    cxpgcntrlBookOrder->setCurrentIndex(0);
    pnlCondition->hide();
    SetEnable(false);
    SetBookCount();
    const QString today = Clock::Today().toString(QStringLiteral("yyyy-MM-dd"));
    // Only the end dates get a default here. With no begin date, a search covers everything up to
    // today.
    edtEndPublishDate->setText(today);
    edtEndShelfDate->setText(today);
    // Being disabled doubles as a marker: the first SearchData sees it, loads the recommendation
    // types and enables the box.
    cbbRecommendFilter->setEnabled(false);
    FSheets->Reset();
    frmSendOrderTab->show();
}

// The sheet grid is styled again only once rows have been loaded. Each switch to the third tab
// repeats the sent-orders search, so an order placed on another tab shows up there.
void TfrmBookOrder::TabChanged(int AIndex) {
    if (AIndex == 1 && FSheets->Rows())
        FormUI().IniGridUI(FSheets->Grid->View());
    else if (AIndex == 2)
        frmSendOrderTab->btnSearchSOClick();
}

qintptr TfrmBookOrder::WndProc(const TWindowMessage& AMessage) {
    // When the parameter is 1 the form moves to the sent orders, and the tab change itself
    // triggers the fresh search in TabChanged. If that tab is already current, Qt emits no signal
    // and nothing is reloaded.
    if (AMessage.Msg == WM_CART_REFRESH_CLOSE) {
        if (AMessage.WParam == 1)
            cxpgcntrlBookOrder->setCurrentIndex(2);
        return 0;
    }
    return TfrmTableForm::WndProc(AMessage);
}

bool TfrmBookOrder::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        if (AWatched == lblMoreCondition) {
            pnlCondition->setVisible(!pnlCondition->isVisible());
            // Returning true ends the event here, so neither the label nor the base form sees the
            // click again.
            return true;
        }
        if (AWatched == lblBookCount && lblBookCount->isEnabled()) {
            RunGuarded(QStringLiteral("lblBookCountClick"), [this] { OrderSelectBook(0); });
            return true;
        }
        // A click counts only if the label is still in FSupplierLabels, so the list must never
        // hold a label that has been deleted.
        if (auto* label = qobject_cast<QLabel*>(AWatched);
            label &&
            std::find(FSupplierLabels.begin(), FSupplierLabels.end(), label) != FSupplierLabels.end()) {
            RunGuarded(QStringLiteral("LabelComClick"), [&] { LabelComClick(label); });
            return true;
        }
    } else if ((AEvent->type() == QEvent::Enter || AEvent->type() == QEvent::Leave) &&
               AWatched == lblMoreCondition) {
        // No return follows, so the base form's filter also receives Enter and Leave, unlike the
        // clicks above.
        lblMoreCondition->setStyleSheet(AEvent->type() == QEvent::Enter
                                            ? QStringLiteral("color: blue; text-decoration: underline;")
                                            : QString());
    }
    return TfrmTableForm::eventFilter(AWatched, AEvent);
}

// ---- catalogue tab

void TfrmBookOrder::InitDSBookOrder() {
    // The grid lets go before the rows are renewed. BindBookGrid attaches it again at the end of a
    // search, so a path that calls this and skips the binding leaves an empty grid.
    if (cxgrdBook)
        cxgrdBook->SetDataset(nullptr);
    OrderAccess->GetEmptyOrderData(FCatalogue.Header, FCatalogue.Rows);
    if (!FCatalogue.Rows->FindField(QStringLiteral("IsSelect")))
        FCatalogue.Rows->AddField(QStringLiteral("IsSelect"), FieldType::Boolean);
}

void TfrmBookOrder::SetSupplierName() {
    cxedtSupplier->setText(FSupplierName);
}

void TfrmBookOrder::ShowSortPictures(int AActive, TSortPicture APicture) {
    // BookOrderDefaultSortPicture gives -1 when the platform's order matches no button, and that
    // must not be used as an index.
    if (AActive < 0)
        return;
    FSortPictures[AActive] = APicture;
    ShowSortButtonPictures(FormUI(), SortButtons, FSortPictures);
}

// Runs one catalogue search and shows its result. Each condition is read from the form at the
// moment of the call, so a page turn also picks up edits made since the last search. AFlag 1
// rebuilds the supplier labels from the reply, and any other value keeps them. An empty ASortKey
// asks for the platform's default order.
bool TfrmBookOrder::SearchData(const QString& APageNo, const QString& APageSize, const QString& ASortKey,
                               int AFlag) {
    // The pictures lie over the grid and belong to its current rows, so they go before those rows
    // do.
    DestroyAllGridImg();
    InitDSBookOrder();
    return FCatalogue.Search(ASortKey, [&] {
        TBookOrderRecord record;
        record.SupplierId = FSupplierId;
        record.KeyWord = cxedtcomplexCond->text();
        record.BeginPublishDate = DateCondition(edtBeginPublishDate);
        record.EndPublishDate = DateCondition(edtEndPublishDate);
        record.BeginCreateTime = DateCondition(edtBeginShelfDate);
        record.EndCreateTime = DateCondition(edtEndShelfDate);
        ReadPriceConditions(edtBeginPrice, edtEndPrice, record);
        record.CommendType = FCommendType;
        record.PageNo = APageNo;
        record.PageSize = APageSize;
        record.OrderBy = ASortKey;
        FSupplierSummary.clear();
        const bool ok =
            OrderAccess->GetOrderBook(record, *FCatalogue.Header, *FCatalogue.Rows, FSupplierSummary);
        // This may choose a supplier when none is set, so it has to run before FSupplierId is used
        // for the cart amounts and recommendation types below.
        if (AFlag == 1)
            AnalysisSupplierContent(FSupplierSummary);
        // The key was sent empty, so record.OrderBy now tells which order the platform used, and
        // the matching sort button is marked and focused.
        if (ASortKey.isEmpty()) {
            const auto [button, picture] = BookOrderDefaultSortPicture(record.OrderBy);
            ShowSortPictures(button, picture);
            if (button >= 0)
                SortButtons[button]->setFocus();
        }
        if (!record.SupplierId.isEmpty())
            FSupplierId = record.SupplierId;
        OrderAccess->ShowBookOrderCount(FSupplierId, *FCatalogue.Rows);
        // Binding happens after a failed query too, because InitDSBookOrder has detached the grid.
        BindBookGrid();
        if (!cbbRecommendFilter->isEnabled()) {
            GetComBookType();
            if (cbbRecommendFilter->isEnabled()) {
                // Setting the index must not start another search from inside this one.
                FQuietRecommend = true;
                cbbRecommendFilter->setCurrentIndex(0);
                FQuietRecommend = false;
                FCommendType.clear();
            }
        }
        if (!ok)
            ShowMsgEx(QStringLiteral("\r\n获取商家报订图书失败"), itIcoExcl, this);
        return ok;
    });
}

void TfrmBookOrder::BindBookGrid() {
    // Ticks in this grid go to IsTemp, and an edited amount comes back through OrderAmountSetText,
    // which stores it for the current supplier.
    BindCatalogueGrid(*cxgrdBook, FCatalogue, FormUI(),
                      {.TickField = QStringLiteral("IsTemp"),
                       .Isbn = TGridColumn::Text(QStringLiteral("ISBN"), QStringLiteral("ISBN"), 120),
                       .PublisherFirst = true,
                       .Unpublished = QColor(Qt::red)},
                      [this](int ARow, const QString& AText) { OrderAmountSetText(ARow, AText); });
    QTableView* view = cxgrdBook->View();
    const int flag = FCatalogue.Rows->FieldIndex(QStringLiteral("UnPublished"));
    const int name = cxgrdBook->Model().ColumnOfField(QStringLiteral("RBookName"));
    // Adds a picture to the name cell of each book whose UnPublished value is "1". The rows are
    // read by number, so the cursor stays put.
    for (int row = 0; row < FCatalogue.Rows->RecordCount(); ++row)
        if (FCatalogue.Rows->ValueAt(row, flag).toString().trimmed() == u"1")
            CreateGridImg(view, row, name, QStringLiteral("RBookID"), Text(*FCatalogue.Rows, row, "RBookID"),
                          AppResourcePath(QStringLiteral("Skin/Icon/NotPub.png")), view->viewport(), {});
    view->resizeRowsToContents();
}

void TfrmBookOrder::AnalysisSupplierContent(const QString& AText) {
    // Deleting a label also takes it out of its layout. The list is cleared right after, so
    // eventFilter never compares against a deleted label.
    for (QLabel* label : FSupplierLabels)
        delete label;
    FSupplierLabels.clear();
    const std::vector<TSupplierSummaryEntry> entries = ParseSupplierSummary(AText);
    // A search without a supplier adopts the first one of the reply, so the box, the highlighted
    // label and later searches agree on it.
    if (FSupplierId.isEmpty() && !entries.empty()) {
        FSupplierId = entries.front().Id;
        FSupplierName = entries.front().Name;
        SetSupplierName();
    }
    for (const TSupplierSummaryEntry& entry : entries) {
        if (entry.Id == FSupplierId) {
            FSupplierName = entry.Name;
            SetSupplierName();
        }
        // An entry "12,ABC,30" becomes a label reading "ABC(30)". LabelComClick takes the name
        // back out of this text, so the two must keep the same format.
        CreateLabel(entry.Id == FSupplierId, entry.Id, entry.Name + u'(' + entry.Count + u')');
    }
}

void TfrmBookOrder::CreateLabel(bool AHighlight, const QString& AId, const QString& AText) {
    auto* label = new QLabel(AText, pnlSupplierLabels);
    label->setObjectName(QStringLiteral("Label") + QString::number(FSupplierLabels.size()));
    label->setToolTip(AId);
    // The label's text holds no id, so LabelComClick reads it back from this property.
    label->setProperty("supplierId", AId);
    QFont font = label->font();
    font.setPointSize(10);
    label->setFont(font);
    label->setCursor(Qt::PointingHandCursor);
    label->setContentsMargins(6, 2, 6, 2);
    label->installEventFilter(this);
    SupplierLabelLook(label, AHighlight);
    auto* row = static_cast<QHBoxLayout*>(pnlSupplierLabels->layout());
    // The last item is the stretch. With two labels the row counts three items, so a third label
    // goes in at index 2 and the stretch remains at the end.
    row->insertWidget(row->count() - 1, label);
    FSupplierLabels.push_back(label);
}

void TfrmBookOrder::LabelComClick(QLabel* ALabel) {
    for (QLabel* label : FSupplierLabels)
        SupplierLabelLook(label, label == ALabel, Qt::black);
    const QString text = ALabel->text();
    // Cutting at the last bracket removes only the count, so "A(B)(12)" gives the name "A(B)".
    FSupplierName = text.left(text.lastIndexOf(u'('));
    FSupplierId = ALabel->property("supplierId").toString();
    SetSupplierName();
    // The recommendation title is carried over to the newly clicked supplier if its list has an
    // entry with the same text. Otherwise the box returns to the heading and the type is dropped.
    const QString chosen = FCommendTitle;
    GetComBookType();
    FQuietRecommend = true;
    const int keep = chosen.isEmpty() ? -1 : cbbRecommendFilter->findText(chosen);
    // Index 0 is the heading and findText gives -1 for no match, so only a value above 0 is a real
    // type.
    cbbRecommendFilter->setCurrentIndex(keep > 0 ? keep : 0);
    FQuietRecommend = false;
    if (keep <= 0) {
        FCommendType.clear();
        FCommendTitle.clear();
    }
    // Flag 0 is essential here. Rebuilding the labels would delete the very label whose mouse
    // event is still being handled.
    if (SearchData(QStringLiteral("1"), FCatalogue.PageSize, QString(), 0)) {
        // This search does not go through BookPaging, so the page number and the previous button
        // are set by hand, and only after success.
        lblPageNo->setText(QStringLiteral("1"));
        FCatalogue.CurrentPage = 1;
        cxbtnPrePage->setEnabled(false);
    }
}

void TfrmBookOrder::GetComBookType() {
    FRecommendTypes.clear();
    if (!OrderAccess->GetComBookType(FSupplierId, FRecommendTypes))
        ShowMsgEx(QStringLiteral("\r\n获取商家图书推荐类型失败"), itIcoExcl, this);
    else if (!FRecommendTypes.isEmpty())
        SetcbbRecommendFilter();
    // The box is enabled after a failure as well. SearchData therefore does not ask for the types
    // again by itself, and the next request comes with a change of supplier.
    cbbRecommendFilter->setEnabled(true);
}

void TfrmBookOrder::SetcbbRecommendFilter() {
    // Removing entries can change the current index and emit the signal, which would start a
    // search halfway through the rebuild.
    FQuietRecommend = true;
    const int current = cbbRecommendFilter->currentIndex();
    // Entry 0 is the heading and stays.
    while (cbbRecommendFilter->count() > 1)
        cbbRecommendFilter->removeItem(1);
    // An entry is a type, a comma and a title. Section 1 runs from the first comma to the end, so
    // "3,A,B" shows as "A,B".
    for (const QString& entry : FRecommendTypes.split(u';', Qt::SkipEmptyParts))
        cbbRecommendFilter->addItem(entry.section(u',', 1));
    cbbRecommendFilter->setCurrentIndex(current < cbbRecommendFilter->count() ? current : 0);
    // The flag is cleared outright and not restored, so a caller that needs quiet has to set it
    // after GetComBookType, as LabelComClick does.
    FQuietRecommend = false;
}

void TfrmBookOrder::cbbRecommendFilterChange() {
    if (cxedtSupplier->text().isEmpty() && !FSupplierId.isEmpty())
        SetSupplierName();
    const int index = cbbRecommendFilter->currentIndex();
    if (index <= 0) {
        FCommendType.clear();
        FCommendTitle.clear();
    } else if (FRecommendTypes.isEmpty()) {
        // Without a list from the platform the box holds its built-in entries, and their position
        // less the heading is the type.
        FCommendType = QString::number(index - 1);
        FCommendTitle = cbbRecommendFilter->currentText();
    } else {
        FCommendTitle = cbbRecommendFilter->currentText();
        FCommendType.clear();
        // Looks up the type by the title shown, split the same way as in SetcbbRecommendFilter. If
        // two entries share a title, the first one wins.
        for (const QString& entry : FRecommendTypes.split(u';', Qt::SkipEmptyParts))
            if (entry.section(u',', 1) == FCommendTitle) {
                FCommendType = entry.section(u',', 0, 0);
                break;
            }
    }
    // A search in the platform's default order also drops the stored key, so later pages follow it.
    FCatalogue.SortKey.clear();
    if (SearchData(QStringLiteral("1"), FCatalogue.PageSize, QString(), 1)) {
        FCatalogue.CurrentPage = 1;
        lblPageNo->setText(QStringLiteral("1"));
        cxbtnPrePage->setEnabled(false);
    }
}

void TfrmBookOrder::btnSelectFactoryClick() {
    if (!SelectFactoryByNet)
        return;
    QString id;
    QString name;
    // Any result other than 1 leaves the supplier and the current list untouched.
    if (SelectFactoryByNet(this, 3, id, name) != 1)
        return;
    FSupplierName = name;
    FSupplierId = id;
    // The types are requested by FSupplierId, so the new id has to be in place first. The type and
    // title chosen for the former supplier are then dropped.
    GetComBookType();
    FCommendType.clear();
    FCommendTitle.clear();
    SetSupplierName();
    // Back to the first entry is a change of the box, which searches.
    cbbRecommendFilter->setCurrentIndex(0);
}

// Starts no search. The next one goes out without a supplier, and if it rebuilds the labels,
// AnalysisSupplierContent adopts the first supplier of the reply.
void TfrmBookOrder::btnClearSupplierClick() {
    FSupplierId.clear();
    FSupplierName.clear();
    cxedtSupplier->clear();
}

void TfrmBookOrder::btnSearchBookClick() {
    // An empty box means no supplier, so an id taken over from an earlier reply must not limit
    // this search unseen.
    if (cxedtSupplier->text().isEmpty())
        FSupplierId.clear();
    FirstCataloguePage(BookPaging(1), lblPageNo);
}

void TfrmBookOrder::SortButtonClick(int AButton) {
    QPushButton* button = SortButtons.at(AButton);
    // The button stays disabled during the search so that a second click cannot flip the order
    // meanwhile. Disabling costs it the focus, which is why that is set again at the end.
    button->setEnabled(false);
    // The new key has to be stored before paging starts, because BookPaging's loader reads
    // FCatalogue.SortKey when it runs.
    FCatalogue.SortKey = NextSortKey(FCatalogue.SortKey, kBookOrderSortButtons[AButton]);
    ShowSortPictures(AButton, FCatalogue.SortKey == QLatin1String(kBookOrderSortButtons[AButton].Ascending)
                                  ? TSortPicture::Ascending
                                  : TSortPicture::Descending);
    BookPaging().First();
    button->setEnabled(true);
    button->setFocus();
}

// Builds a pager whose loader ends in SearchData with the stored sort key and page size. AFlag is
// passed along, so a new search can rebuild the supplier labels by giving 1.
TBlindPaging TfrmBookOrder::BookPaging(int AFlag) {
    return FCatalogue.Paging([this, AFlag](const QString& APage) {
        return SearchData(APage, FCatalogue.PageSize, FCatalogue.SortKey, AFlag);
    });
}

void TfrmBookOrder::cxbtnPrePageClick() {
    BookPaging().PreviousPage();
}

void TfrmBookOrder::cxbtnNextPageClick() {
    BookPaging().NextPage();
}

void TfrmBookOrder::OrderAmountSetText(int ARow, const QString& AText) {
    FCatalogue.StoreAmount(ARow, AText, FSupplierId, FSupplierName, false);
}

void TfrmBookOrder::OrderSelectBook(int AMode) {
    // An amount still being edited is written to the rows first, so the cart opens with it.
    if (FCatalogue.Rows->State() != DatasetState::Browse)
        FCatalogue.Rows->Post();
    auto viewer = NewForm<TfrmLookOrderBook>(this, QVariant(0));
    frmLookOrderBook = viewer.get();
    viewer->OrderKind = AMode;
    viewer->exec();
    if (!viewer->CartChanged)
        return;
    // The cart was changed in the viewer, so the amounts shown here may be stale and the list is
    // loaded again from page 1. Flag 0 keeps the supplier labels.
    if (SearchData(QStringLiteral("1"), FCatalogue.PageSize, QString(), 0)) {
        lblPageNo->setText(QStringLiteral("1"));
        FCatalogue.CurrentPage = 1;
    }
    // Refreshed even when the reload above failed, because the cart has changed either way.
    SetBookCount();
}

// ---- subscription sheet tab

bool TfrmBookOrder::ZDSearchData(const QString& ABeginDate, const QString& AEndDate, const QString& AState,
                                 const QString& APageNo, const QString& APageSize) {
    // AState is the index in the filter box, one above the platform's state: "2" (已查看) is sent as
    // "1", and "0" means no condition.
    const QString state = AState == u"0" ? QString() : QString::number(AState.toInt() - 1);
    return FSheets->Load(
        [&](Dataset& ARows) {
            return OrderAccess->QueryAforderBook(FSheets->SupplierId, ABeginDate, AEndDate, state, APageNo,
                                                 APageSize, ARows);
        },
        [this] { BindSheetGrid(); }, QStringLiteral("\r\n查询征订单列表服务失败"));
}

void TfrmBookOrder::BindSheetGrid() {
    const std::vector<TGridColumn> columns = {
        TGridColumn::Select(QStringLiteral("IsSelect")),
        TGridColumn::Text(QStringLiteral("ORDER_NO"), QStringLiteral("征订单号"), 150),
        TGridColumn::Text(QStringLiteral("DetailMemo"), QStringLiteral("征订单名称"), 220),
        TGridColumn::Text(QStringLiteral("NetClient_Name"), QStringLiteral("供应商"), 200),
        TGridColumn::Date(QStringLiteral("CREATE_TIME"), QStringLiteral("征订日期"), 100),
        TGridColumn::Text(QStringLiteral("TOTAL_STATUS"), QStringLiteral("订单状态")),
        TGridColumn::Link(kOperateField, QStringLiteral("操作"), 90),
    };
    FSheets->Grid->SetDataset(FSheets->Rows(), columns);
    FormUI().IniGridUI(FSheets->Grid->View());
    QTableView* view = FSheets->Grid->View();
    // The view does not take ownership of a column delegate, so the view is made its parent. The
    // colour rule returns an invalid colour because only the text rule is wanted.
    auto* state = new TCellColorDelegate([](const QModelIndex&) { return QColor(); }, view);
    // Only the displayed text is translated. The row keeps its code, which the handlers below
    // compare, and a changed state shows at the next repaint.
    state->SetTextRule([this](const QModelIndex& AIndex) {
        return SheetStateText(Text(*FSheets->Rows(), AIndex.row(), "TOTAL_STATUS"));
    });
    view->setItemDelegateForColumn(FSheets->Grid->Model().ColumnOfField(QStringLiteral("TOTAL_STATUS")),
                                   state);
    auto* date = new TCellColorDelegate([](const QModelIndex&) { return QColor(); }, view);
    date->SetTextRule([this](const QModelIndex& AIndex) {
        // The first ten characters are the date part of a "yyyy-MM-dd hh:mm:ss" text.
        return Text(*FSheets->Rows(), AIndex.row(), "CREATE_TIME").left(10);
    });
    view->setItemDelegateForColumn(FSheets->Grid->Model().ColumnOfField(QStringLiteral("CREATE_TIME")), date);
    const int operate = FSheets->Grid->Model().ColumnOfField(kOperateField);
    const int nameColumn = FSheets->Grid->Model().ColumnOfField(QStringLiteral("NetClient_Name"));
    for (int row = 0; row < FSheets->Rows()->RecordCount(); ++row) {
        auto* order = new QPushButton(QStringLiteral("转报订单"));
        order->setObjectName(QStringLiteral("btnToOrder"));
        order->setFlat(true);
        order->setCursor(Qt::PointingHandCursor);
        order->setStyleSheet(QStringLiteral("color: #1a5fb4; text-decoration: underline;"));
        connect(order, &QPushButton::clicked, this,
                [this, row] { RunGuarded(QStringLiteral("ToOrderClick"), [&] { ToOrder(row); }); });
        // The view takes ownership of the button, which was created without a parent for that
        // reason.
        view->setIndexWidget(FSheets->Grid->Model().index(row, operate), order);
        const QString qq = Text(*FSheets->Rows(), row, "QQ").trimmed();
        // Only a supplier with a messenger number gets the clickable picture beside its name.
        if (!qq.isEmpty())
            CreateGridImg(
                view, row, nameColumn, QStringLiteral("ORDER_NO"), Text(*FSheets->Rows(), row, "ORDER_NO"),
                AppResourcePath(QStringLiteral("Skin/Public/QQ.png")), view->viewport(), RetQQClickEvent(qq));
    }
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { DestroyAllGridImg(); });
}

void TfrmBookOrder::btnSearchZDClick() {
    // The dates are taken over only on this click. Page buttons and the quick filter keep using
    // the stored ones, so a half-typed date does not affect them.
    FSheets->Begin = DateCondition(FSheets->BeginBox);
    FSheets->End = DateCondition(FSheets->EndBox);
    FSheets->Paging().First();
}

void TfrmBookOrder::cbbQuickFilterZDChange() {
    // A box without a current entry reports -1, which is treated like the heading, so no state
    // condition is sent.
    FSheets->State = QString::number(std::max(0, FSheets->FilterBox->currentIndex()));
    FSheets->Paging().First();
}

void TfrmBookOrder::btnDeleteZDClick() {
    const QString ids = GetZDOrderIDString();
    if (ids.isEmpty()) {
        ShowMsgEx(kSheetNothingTicked, itIcoExcl, this);
        return;
    }
    // The platform deletes first. If it refuses, the ticked rows stay in the list, which thus
    // still matches the platform.
    if (!OrderAccess->PostDeleteZD(ids)) {
        ShowMsgEx(QStringLiteral("\r\n删除所选征订单记录失败"), itIcoExcl, this);
        return;
    }
    // The pictures are placed by row, so they are removed before the rows shift.
    DestroyAllGridImg();
    DeleteTickedRows(*FSheets->Rows());
}

void TfrmBookOrder::btnSetAlreadyLookZDClick() {
    Dataset* sheets = FSheets->Rows();
    // Sheets already ordered stay as they are; only the others are marked.
    QStringList ids;
    // The list has no rows object until it has been loaded, and then the user gets the same
    // message as with nothing ticked.
    if (sheets)
        for (int row = 0; row < sheets->RecordCount(); ++row)
            if (sheets->ValueAt(row, sheets->FieldIndex(QStringLiteral("IsSelect"))).toBool() &&
                Text(*sheets, row, "TOTAL_STATUS").trimmed() < u"2")
                ids << Text(*sheets, row, "ORDER_ID");
    if (ids.isEmpty()) {
        ShowMsgEx(kSheetNothingTicked, itIcoExcl, this);
        return;
    }
    if (!OrderAccess->UpdateZDStatus(ids.join(u','), QStringLiteral("1")))
        return;
    // A missing list has already returned above because ids would be empty, so sheets is not null
    // here.
    for (int row = 0; row < sheets->RecordCount(); ++row)
        if (ids.contains(Text(*sheets, row, "ORDER_ID"))) {
            // SetRecNo counts from 1 while the loop and ValueAt count from 0.
            sheets->SetRecNo(row + 1);
            EditRow(*sheets, [&] { sheets->FieldByName(QStringLiteral("TOTAL_STATUS")).SetAsString("1"); });
        }
    sheets->First();
}

void TfrmBookOrder::ToOrder(int ARow) {
    const Dataset* shown = FSheets->Rows();
    if (!shown || ARow < 0 || ARow >= shown->RecordCount())
        return;
    // The id and state are copied before the dialog opens. Afterwards the sheet is looked up again
    // by its id, since the row number may no longer fit.
    const QString id = Text(*shown, ARow, "ORDER_ID");
    const QString state = Text(*shown, ARow, "TOTAL_STATUS");
    // The dialog receives a plain list, so the order is the contract: sheet id, sheet name,
    // supplier name, supplier id, messenger number.
    const QVariantList param = {id, Text(*shown, ARow, "DetailMemo"), Text(*shown, ARow, "NetClient_Name"),
                                Text(*shown, ARow, "NetClient_ID"), Text(*shown, ARow, "QQ")};
    const int result = OpenModalByKey ? OpenModalByKey(this, QStringLiteral("TfrmZDtoOrder"), param) : 0;
    // A result of 0 or less is passed as empty. An unviewed sheet then becomes "1", a result of 2
    // makes it "2", and a sheet already at "2" gives an empty text and is left alone.
    const QString next = SheetStateAfterOrder(state, result > 0 ? QString::number(result) : QString());
    // The row moves on only once the platform took the new state.
    if (next.isEmpty() || !OrderAccess->UpdateZDStatus(id, next))
        return;
    Dataset& sheets = *FSheets->Rows();
    for (int row = 0; row < sheets.RecordCount(); ++row)
        if (Text(sheets, row, "ORDER_ID") == id) {
            sheets.SetRecNo(row + 1);
            EditRow(sheets, [&] { sheets.FieldByName(QStringLiteral("TOTAL_STATUS")).SetAsString(next); });
        }
}

} // namespace tessaro
