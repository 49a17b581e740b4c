/*
 * Lets the user search the catalogue, tick books across pages and open the sheet detail with the
 * chosen ones. Each search, sort, type or page command sets its part of the query state, calls
 * Search and then ShowPageBar; Condition reads that state when the query is built. FSelection
 * holds the chosen books and outlives each page: AfterQuery restores the ticks from it, and a
 * dataset listener writes the user's ticks into it. FRestoring separates the two directions, as
 * ticks set by the code must not be taken for the user's.
 */
#include "subscription/fmAddZD.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "catalogue/BookEditAcessUtils.h"
#include "catalogue/UpBookListRules.h"
#include "desktop/uFunctionUitls_Desktop.h"
#include "forms/FormGuard.h"
#include "grid/QVGrid.h"
#include "ordering/FlowLabelRow.h"
#include "subscription/ZDComposeRules.h"
#include "subscription/fmSendZDDetail.h"
#include "uMsgUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace tessaro {

// A QPointer turns null by itself when the form is deleted, so it does not dangle even if
// FormDestroy has not run.
QPointer<TfrmAddZD> frmAddZD;

namespace {

// ShowPageBar divides the total by this, so the page count is right only while a query returns
// this many rows per page.
constexpr int kPageSize = 17;
// Serves as caption and as marker: LabelComClick compares the clicked text with it to search
// without a type.
const QString kAllTypes = QStringLiteral("全部类型");

/// The picture column: a small picture glyph for a book with its own cover, nothing without.
class TPictureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override {
        QStyleOptionViewItem option = AOption;
        initStyleOption(&option, AIndex);
        // The cell's text is dropped before the style draws it, so the raw number does not show
        // but the selection and hover background still do.
        option.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &option, APainter, widget);
        // Only the value 1 gets the glyph; an empty cell reads as 0.
        if (AIndex.data(Qt::EditRole).toInt() != 1)
            return;
        // Centres a 16 by 12 frame in the cell: a centre of (50, 20) puts its top left corner at
        // (42, 14).
        const QRect frame = QRect(0, 0, 16, 12).translated(AOption.rect.center() - QPoint(8, 6));
        // The view uses one painter for many cells, so pen, brush and render hint have to be put
        // back afterwards.
        APainter->save();
        APainter->setRenderHint(QPainter::Antialiasing);
        APainter->setPen(QColor(0x3c, 0x6e, 0xa8));
        APainter->setBrush(QColor(0xe8, 0xf1, 0xfb));
        APainter->drawRect(frame);
        APainter->setBrush(QColor(0x4c, 0x9a, 0x4c));
        const QPolygon hill{frame.bottomLeft() + QPoint(2, -1), frame.center() + QPoint(-1, 0),
                            frame.bottomRight() + QPoint(-2, -1)};
        APainter->drawPolygon(hill);
        APainter->restore();
    }
};

/// The book name in a link's look: underlined while the mouse is over it.
class TLinkLookDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Changing the option instead of the painting leaves the drawing to the base class, and only
    // the font differs under the mouse.
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        if (AOption->state & QStyle::State_MouseOver)
            AOption->font.setUnderline(true);
    }
};

} // namespace

TfrmAddZD::TfrmAddZD(QWidget* AOwner, const QVariant& AParam) : TfrmComBookPage(AOwner, AParam) {
    setObjectName(QStringLiteral("frmAddZD"));
    setWindowTitle(QStringLiteral("新增征订单"));
    edtKeyWord->setPlaceholderText(QStringLiteral("请输入图书名称/ISBN/出版社/作者"));

    // The paging here knows the total: the blind paging of the catalogue pages gives way to its own.
    for (QObject* sender : {static_cast<QObject*>(btnSearch), static_cast<QObject*>(btnPriorPage),
                            static_cast<QObject*>(btnNextPage)})
        QObject::disconnect(sender, nullptr, this, nullptr);
    // These connections must follow the disconnect above, which removes everything from these
    // senders to this form and would take them too.
    connect(btnSearch, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnSearchBookClick"), [this] { btnSearchBookClick(); }); });
    connect(btnPriorPage, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnPrePageClick"), [this] { btnPrePageClick(); }); });
    connect(btnNextPage, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnNextPageClick"), [this] { btnNextPageClick(); }); });
    connect(edtKeyWord, &QLineEdit::returnPressed, this, [this] {
        // Return takes the same path as the button, so it must also respect the button being
        // disabled.
        if (btnSearch->isEnabled())
            RunGuarded(QStringLiteral("btnSearchBookClick"), [this] { btnSearchBookClick(); });
    });

    // The cast is unchecked: pnlTop must have a vertical layout with at least one item, since the
    // first is used just below.
    auto* topLayout = static_cast<QVBoxLayout*>(pnlTop->layout());
    cxbtnReturn = new QPushButton(QStringLiteral("<<返回"), pnlTop);
    cxbtnReturn->setObjectName(QStringLiteral("cxbtnReturn"));
    cxbtnReturn->setFlat(true);
    if (auto* first = qobject_cast<QHBoxLayout*>(topLayout->itemAt(0)->layout()))
        first->insertWidget(0, cxbtnReturn);
    connect(cxbtnReturn, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("cxbtnReturnClick"), [this] { cxbtnReturnClick(); }); });

    pnlType = new QWidget(pnlTop);
    pnlType->setObjectName(QStringLiteral("pnlType"));
    pnlType->setMinimumHeight(28);
    auto* typeCaption = new QLabel(QStringLiteral("推荐类型:"), pnlType);
    typeCaption->setObjectName(QStringLiteral("lblTypeCaption"));
    typeCaption->move(0, 5);
    // Position 1 puts the type row directly below the first row of the top panel.
    topLayout->insertWidget(1, pnlType);

    AddSortButtons();

    btnPriorPage->setText(QStringLiteral("上页"));
    btnNextPage->setText(QStringLiteral("下页"));
    // The slash and the total go right behind the page label. The positions are taken before the
    // widgets at the front of the row are inserted, because those shift everything after them.
    const int pageAt = ButtonRow->indexOf(lblPageNo);
    ButtonRow->insertWidget(pageAt + 1, new QLabel(QStringLiteral("/"), pnlBottom));
    lblTotalPage = new QLabel(QStringLiteral("0"), pnlBottom);
    lblTotalPage->setObjectName(QStringLiteral("lblTotalPage"));
    ButtonRow->insertWidget(pageAt + 2, lblTotalPage);
    ButtonRow->addSpacing(8);
    ButtonRow->addWidget(new QLabel(QStringLiteral("到第"), pnlBottom));
    edtPage = new QLineEdit(pnlBottom);
    edtPage->setObjectName(QStringLiteral("edtPage"));
    edtPage->setFixedWidth(40);
    ButtonRow->addWidget(edtPage);
    ButtonRow->addWidget(new QLabel(QStringLiteral("页"), pnlBottom));
    btnOk = new QPushButton(QStringLiteral("确定"), pnlBottom);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    ButtonRow->addWidget(btnOk);
    connect(btnOk, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnOkClick"), [this] { btnOkClick(); }); });
    connect(edtPage, &QLineEdit::returnPressed, this, [this] {
        if (btnOk->isEnabled())
            RunGuarded(QStringLiteral("btnOkClick"), [this] { btnOkClick(); });
    });

    chkbxCheckAll = new QCheckBox(QStringLiteral("全选"), pnlBottom);
    chkbxCheckAll->setObjectName(QStringLiteral("chkbxCheckAll"));
    lblSelectCount = new QLabel(QStringLiteral("0"), pnlBottom);
    lblSelectCount->setObjectName(QStringLiteral("lblSelectCount"));
    lblSelectCount->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // Positions 0 to 6 are filled in rising order, which pushes the paging widgets to the right.
    // The spacing at position 1 counts as an item, so the caption follows at 2.
    ButtonRow->insertWidget(0, chkbxCheckAll);
    ButtonRow->insertSpacing(1, 12);
    ButtonRow->insertWidget(2, new QLabel(QStringLiteral("您已选择"), pnlBottom));
    ButtonRow->insertWidget(3, lblSelectCount);
    ButtonRow->insertWidget(4, new QLabel(QStringLiteral("种图书"), pnlBottom));
    btnZDSelectBook = new QPushButton(QStringLiteral("生成征订单"), pnlBottom);
    btnZDSelectBook->setObjectName(QStringLiteral("btnZDSelectBook"));
    btnLookSelectBook = new QPushButton(QStringLiteral("查看已选图书"), pnlBottom);
    btnLookSelectBook->setObjectName(QStringLiteral("btnLookSelectBook"));
    ButtonRow->insertWidget(5, btnLookSelectBook);
    ButtonRow->insertWidget(6, btnZDSelectBook);
    // Uses clicked and not toggled, so only the user's click selects all; setting the box from
    // code would not.
    connect(chkbxCheckAll, &QCheckBox::clicked, this,
            [this] { RunGuarded(QStringLiteral("chkbxCheckAllClick"), [this] { chkbxCheckAllClick(); }); });
    // Both buttons open the sheet detail with the current selection.
    for (QPushButton* button : {btnZDSelectBook, btnLookSelectBook})
        connect(button, &QPushButton::clicked, this, [this] {
            RunGuarded(QStringLiteral("btnZDSelectBookClick"), [this] { btnZDSelectBookClick(); });
        });

    SetSearchPicture(itPubSearchMutil);
    FormUI().LoadSkinButton(btnLookSelectBook, itLookZDSelBook, itLookZDSelBookFocus);
    FormUI().LoadSkinButton(btnZDSelectBook, itZDSelBook, itZDSelBookFocus);
    FormUI().LoadSkinButton(cxbtnReturn, itReturnListZD, itReturnListFocuseZD);
    QTableView* view = cxtvComBook->View();
    // Without mouse tracking the view gets no moves while no button is pressed, and the hover
    // underline would not follow the mouse.
    view->setMouseTracking(true);
    // Columns 1 and 2 are VERSION and BOOK_NAME in Columns(); reordering that list means changing
    // these numbers and the one in AfterQuery.
    view->setItemDelegateForColumn(1, new TPictureDelegate(view));
    view->setItemDelegateForColumn(2, new TLinkLookDelegate(view));
    connect(view, &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        RunGuarded(QStringLiteral("cxtvComBookClick"), [&] { CellClicked(AIndex); });
    });
    RelayBadgesOnScroll();

    // The call sets up a page dataset and the selection together. Only the selection is kept here;
    // the page dataset is dropped at the end of the constructor.
    std::unique_ptr<Dataset> page;
    BookEditAccess->InitDSBookQuery(page, FSelection);
    frmAddZD = this;
}

TfrmAddZD::~TfrmAddZD() {
    // The listener captures this form, so it is removed while the form still exists and the
    // dataset cannot call into a destroyed one.
    if (FBooks && FListener)
        FBooks->RemoveListener(FListener);
}

void TfrmAddZD::FormShow() {
    TfrmComBookPage::FormShow();
    SetDetailCollapsed(true);
    FPage = 1;
    FCommendType.clear();
    // No pages are known before the first search, so the paging buttons are set for a count of 0.
    SetBtnPageEnable(1, 0);
    ShowCount();
}

void TfrmAddZD::FormDestroy() {
    TfrmComBookPage::FormDestroy();
    // A newer form may have taken the global pointer already; only the form it still points to
    // clears it.
    if (frmAddZD == this)
        frmAddZD = nullptr;
}

// Fills the type row, lets the base page do its own loading and then runs the first search, which
// also sets the page bar.
void TfrmAddZD::DataTimer() {
    GetCommendType();
    TfrmComBookPage::DataTimer();
    btnSearchBookClick();
}

// The order matters beyond the display: the constructor and AfterQuery address columns by number.
// IsLoadDown is the tick that OnIsSelectChange reads.
std::vector<TGridColumn> TfrmAddZD::Columns() const {
    return {
        TGridColumn::Select(QStringLiteral("IsLoadDown")),
        TGridColumn::Text(QStringLiteral("VERSION"), QString(), 30).Centred(),
        TGridColumn::Text(QStringLiteral("BOOK_NAME"), QStringLiteral("图书名称"), 250).Wrapped(),
        TGridColumn::Text(QStringLiteral("ISBN"), QStringLiteral("ISBN"), 110),
        TGridColumn::Money(QStringLiteral("PRICE"), QStringLiteral("定价"), 70),
        TGridColumn::Text(QStringLiteral("PUBLISH_COMPANY"), QStringLiteral("出版社"), 150),
        TGridColumn::Number(QStringLiteral("PACKAGESIZE"), QStringLiteral("包册数")),
        TGridColumn::Number(QStringLiteral("STOCK"), QStringLiteral("库存")),
    };
}

QList<QPushButton*> TfrmAddZD::CommandButtons() const {
    QList<QPushButton*> buttons;
    for (QPushButton* button : FSortButtons)
        buttons << button;
    return buttons;
}

void TfrmAddZD::SetEnable(bool AEnabled) {
    SetCommandsEnabled(AEnabled);
}

TBookQueryCondRecord TfrmAddZD::Condition() {
    bool cleared[2] = {false, false};
    TBookQueryCondRecord record =
        TAddZDRules::Condition(Inputs(), FPage, FCascade.Code(), FCommendType, FSortKey, cleared);
    // The flags report which price bound the query dropped; emptying the edit keeps the screen in
    // line with what was really searched.
    if (cleared[0])
        edtPriceBegin->clear();
    if (cleared[1])
        edtPriceEnd->clear();
    return record;
}

bool TfrmAddZD::Search() {
    const bool ran = TfrmComBookPage::Search();
    // BeforeQuery sets the flag and AfterQuery normally clears it. Clearing it here as well keeps
    // later ticks from being ignored when the base search returns without reaching AfterQuery.
    FRestoring = false;
    return ran;
}

void TfrmAddZD::BeforeQuery() {
    DestroyAllGridImg();
    // Held until the ticks of the new page are restored, so the listener ignores the changes made
    // while loading.
    FRestoring = true;
    // Without a sort key of its own the form leaves the order to the query and shows the key that
    // comes back, see AfterQuery.
    FShowPlatformKey = FSortKey.isEmpty();
    if (FShowPlatformKey)
        SetEnable(true);
    // Kept as a plain address for comparison only: once FBooks holds another dataset, notices from
    // the old one are ignored, as their row numbers would point into the wrong page.
    const Dataset* books = FBooks.get();
    FListener = FBooks->AddListener([this, books](DatasetEvent AEvent, int ARow) {
        if (AEvent == DatasetEvent::RecordChanged && !FRestoring && FBooks.get() == books)
            OnIsSelectChange(ARow);
    });
}

void TfrmAddZD::AfterQuery(bool, bool AHasRows) {
    // Must run while FRestoring is still set; otherwise each restored tick would come back through
    // the listener as a user's change.
    TAddZDRules::CheckSelectBook(*FBooks, *FSelection);
    FRestoring = false;
    ShowCount();
    if (!AHasRows) {
        SetEmptyText(QStringLiteral("对不起，没有查找任何图书。"));
        // With no rows there is nothing to sort, so the sort buttons go off until a search finds
        // books again.
        SetEnable(false);
        return;
    }
    SetEnable(true);
    if (FShowPlatformKey) {
        // The key is taken over, so later searches send it themselves and this branch is not
        // entered again while FSortKey stays filled.
        FSortKey = FCondition.OrderBy;
        ShowSortKey(FSortKey);
        FShowPlatformKey = false;
    }
    LayBadges();
    cxtvGetCellHeight(cxtvComBook->View(), 2);
}

// Brings the selection in line with one row's tick. Calling it again for an unchanged row does no
// harm, as adding skips a known id and removing a missing id changes nothing; chkbxCheckAllClick
// depends on that.
void TfrmAddZD::OnIsSelectChange(int ARow) {
    if (ARow < 0 || ARow >= FBooks->RecordCount())
        return;
    const bool ticked = FBooks->ValueAt(ARow, FBooks->FieldIndex(QStringLiteral("IsLoadDown"))).toBool();
    if (ticked)
        TAddZDRules::AddSelectBookInfo(*FSelection, *FBooks, ARow);
    else
        TAddZDRules::DelSelectBookInfo(
            *FSelection, FBooks->ValueAt(ARow, FBooks->FieldIndex(QStringLiteral("BOOK_ID"))).toString());
    ShowCount();
}

void TfrmAddZD::ShowCount() {
    lblSelectCount->setText(QString::number(FSelection->RecordCount()));
}

void TfrmAddZD::ShowPageBar() {
    // TotalResult comes from the last query, so this has to run after Search. With 17 rows to a
    // page, 18 results make 2 pages.
    FPageCount = FCondition.TotalResult > 0 ? GetTotalPage(kPageSize, FCondition.TotalResult) : 0;
    if (FPageCount < 1) {
        lblPageNo->setText(QStringLiteral("0"));
        lblTotalPage->setText(QStringLiteral("0"));
    } else {
        lblPageNo->setText(QString::number(FPage));
        lblTotalPage->setText(QString::number(FPageCount));
    }
    SetBtnPageEnable(FPage, FPageCount);
}

void TfrmAddZD::SetBtnPageEnable(int APage, int APageCount) {
    const TPageBarRules::TButtons buttons = TPageBarRules::Buttons(APage, APageCount);
    btnPriorPage->setEnabled(buttons.Previous);
    btnNextPage->setEnabled(buttons.Next);
    btnOk->setEnabled(buttons.Jump);
}

void TfrmAddZD::btnSearchBookClick() {
    // Set before Search, because Condition reads FPage while the query is built.
    FPage = 1;
    Search();
    ShowPageBar();
}

void TfrmAddZD::btnPrePageClick() {
    // Checked here too, so that the page number cannot drop below 1 whatever the button's state.
    if (FPage <= 1)
        return;
    --FPage;
    Search();
    ShowPageBar();
}

void TfrmAddZD::btnNextPageClick() {
    // There is no upper limit here; ShowPageBar's setting of the button is what keeps the user
    // from going past the last page.
    ++FPage;
    Search();
    ShowPageBar();
}

void TfrmAddZD::btnOkClick() {
    int page = FPage;
    // The check fills a local variable, so a refused entry leaves FPage and the typed text as they
    // were.
    const QString refusal = TPageBarRules::CheckJump(edtPage->text(), FPageCount, page);
    if (!refusal.isEmpty()) {
        ShowMsgEx(refusal, itIcoExcl, this);
        return;
    }
    FPage = page;
    Search();
    ShowPageBar();
    edtPage->clear();
}

void TfrmAddZD::SortSearch() {
    // A new order puts other books on each page, so the list starts again at the first one.
    FPage = 1;
    Search();
    ShowPageBar();
}

void TfrmAddZD::GetCommendType() {
    // Both lists start with the entry for all types before they go to the platform call. Codes and
    // names belong together by index.
    FTypeCodes = QStringList{QStringLiteral("AllCode")};
    FTypeNames = QStringList{kAllTypes};
    BookEditAccess->GetCommendType(FTypeCodes, FTypeNames);
    CreateCommendType();
}

void TfrmAddZD::DeleteCommendType() {
    for (QLabel* label : FTypeLabels)
        delete label;
    FTypeLabels.clear();
    // The pointer refers to one of the labels just deleted and would dangle in LabelComClick and
    // eventFilter.
    FFocused = nullptr;
}

void TfrmAddZD::CreateCommendType() {
    DeleteCommendType();
    const QFont font(QStringLiteral("宋体"), 10);
    for (int i = 0; i < FTypeNames.size(); ++i) {
        auto* label = new QLabel(u' ' + FTypeNames[i] + u' ', pnlType);
        // value() gives an empty code where the code list is shorter than the names, instead of
        // reading past its end.
        label->setObjectName(QStringLiteral("Label") + FTypeCodes.value(i).trimmed());
        label->setFont(font);
        label->setProperty("flow", true);
        label->setProperty("normal", QStringLiteral("black"));
        label->setCursor(Qt::PointingHandCursor);
        label->setFixedHeight(20);
        SetLableFocuse(label, false);
        // A QLabel has no clicked signal, so clicks and hovering reach the form through
        // eventFilter.
        label->installEventFilter(this);
        label->show();
        FTypeLabels.push_back(label);
    }
    TFlowRow row;
    // Leaves room for the caption, which sits at the left edge of the same panel.
    row.Left = 64;
    row.Top = 4;
    row.Gap = 14;
    row.RowStep = 24;
    row.Font = font;
    row.SeparatorName = QStringLiteral("lblTypeSeparator");
    const int last = LayFlowLabels(pnlType, FTypeLabels, row);
    // The panel grows with the rows the labels wrap into: a returned 28 gives a minimum height of
    // 54.
    pnlType->setMinimumHeight(last + 26);
    if (!FTypeLabels.empty()) {
        // The first label stands for all types, which matches the empty FCommendType that FormShow
        // sets.
        FFocused = FTypeLabels.front();
        SetLableFocuse(FFocused, true);
    }
}

void TfrmAddZD::SetLableFocuse(QLabel* ALabel, bool AOn) {
    HighlightFlowLabel(ALabel, AOn);
}

void TfrmAddZD::LabelComClick(int AIndex) {
    if (AIndex < 0 || AIndex >= static_cast<int>(FTypeLabels.size()))
        return;
    QLabel* label = FTypeLabels[AIndex];
    // Off until the method ends; eventFilter ignores a release on a disabled label, so the same
    // label cannot start a second search while this one runs.
    label->setEnabled(false);
    if (FFocused)
        SetLableFocuse(FFocused, false);
    FFocused = label;
    SetLableFocuse(label, true);
    // The platform may pad its type names and codes; they are compared trimmed.
    const QString name = label->text().trimmed();
    int index = -1;
    for (int i = 0; i < FTypeNames.size() && index < 0; ++i)
        if (FTypeNames[i].trimmed() == name)
            index = i;
    if (index >= 0)
        FCommendType = name == kAllTypes ? QString() : FTypeCodes.value(index).trimmed();
    // The page number is kept; a new selection that ends before it shows its first page rather than
    // an empty page that says no book was found.
    Search();
    // For example, page 5 is shown and the new type has 20 books: page 5 comes back empty, the
    // total is above 0, and the search is repeated for page 1. With a total of 0 the empty result
    // stands.
    if (FPage > 1 && FBooks->IsEmpty() && FCondition.TotalResult > 0) {
        FPage = 1;
        Search();
    }
    // The bar counts the new selection's pages.
    ShowPageBar();
    label->setEnabled(true);
}

// Turns mouse events on the type labels into clicks and hover highlights. A release is consumed
// even when the label is disabled, while Enter and Leave still go on to the base class.
bool TfrmAddZD::eventFilter(QObject* AWatched, QEvent* AEvent) {
    auto* label = qobject_cast<QLabel*>(AWatched);
    // The cast gives null for other watched objects, so the pointer is tested together with the
    // search result before it is used.
    const auto found = std::find(FTypeLabels.begin(), FTypeLabels.end(), label);
    if (label && found != FTypeLabels.end()) {
        const int index = static_cast<int>(found - FTypeLabels.begin());
        switch (AEvent->type()) {
        case QEvent::MouseButtonRelease:
            if (label->isEnabled())
                RunGuarded(QStringLiteral("LabelComClick"), [&] { LabelComClick(index); });
            return true;
        case QEvent::Enter:
        case QEvent::Leave:
            // The chosen label keeps its highlight when the mouse leaves it.
            if (label != FFocused)
                SetLableFocuse(label, AEvent->type() == QEvent::Enter);
            break;
        default:
            break;
        }
    }
    return TfrmComBookPage::eventFilter(AWatched, AEvent);
}

void TfrmAddZD::chkbxCheckAllClick() {
    // No page has been loaded before the first search, so there is nothing to tick.
    if (!FBooks)
        return;
    // The rows change with the grid's notices held back, so each row is taken into the selection here.
    TUpBookListRules::SelectAll(*FBooks, QStringLiteral("IsLoadDown"), chkbxCheckAll->isChecked());
    for (int row = 0; row < FBooks->RecordCount(); ++row)
        OnIsSelectChange(row);
    // Each row has updated the count already; this call also covers a page without rows.
    ShowCount();
}

void TfrmAddZD::CellClicked(const QModelIndex& AIndex) {
    // The column is found by its field, so only a click on the book name opens the popup, wherever
    // that column stands.
    if (AIndex.column() == cxtvComBook->Model().ColumnOfField(QStringLiteral("BOOK_NAME")))
        ShowBookPopup(AIndex.row(), QCursor::pos());
}

void TfrmAddZD::btnZDSelectBookClick() {
    if (FSelection->IsEmpty()) {
        ShowMsgEx(QStringLiteral("请选择需要征订的图书。"), itIcoQues, this);
        return;
    }
    TSendZDDetailArgs args;
    args.Mode = 0;
    // The detail gets a plain pointer to the selection, which this form still owns. Lines may be
    // deleted through it, which LinesDeleted reports.
    args.Books = FSelection.get();
    const TSendZDDetailResult result = OpenSendZDDetail(this, args);
    if (result.ModalResult == 6)
        FSelection->EmptyDataSet();
    // In both cases the selection may differ from the ticks on the page, so they are set again.
    // FRestoring keeps the listener from writing those changes back into the selection.
    if (result.ModalResult == 6 || result.LinesDeleted) {
        if (FBooks) {
            FRestoring = true;
            TAddZDRules::CheckSelectBook(*FBooks, *FSelection);
            FRestoring = false;
        }
        ShowCount();
    }
    if (result.ModalResult == 6) {
        // Result 6 leads back to the first tab; the sent list is told to refresh only if the sheet
        // was really sent.
        cxbtnReturnClick();
        if (result.Sent)
            SendMessageByFormName(QStringLiteral("frmSendZD"), WM_REFRESH_DATA, 0, QStringLiteral("0"));
    }
}

void TfrmAddZD::cxbtnReturnClick() {
    // Climbs to the nearest tab widget around the form and shows its first tab; outside a tab
    // widget nothing happens.
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            tabs->setCurrentIndex(0);
            return;
        }
}

qintptr TfrmAddZD::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_REFRESH_DATA) {
        RefreshData();
        // A result of 1 ends the handling here; other messages go to the base page.
        return 1;
    }
    return TfrmComBookPage::WndProc(AMessage);
}

} // namespace tessaro
