/*
 * Runs the page of books on sale on top of TfrmComBookPage. The constructor adds three commands
 * and wires the search boxes. Condition turns the boxes, the category and the sort key into a
 * query record, while BeforeQuery and AfterQuery bring the grid and buttons in line with the
 * outcome. FDefaultOrder carries from BeforeQuery to AfterQuery whether the search went out
 * without a chosen sort key. The commands work on the ids of the selected books, and the recommend
 * and edit dialogs lead to a new search only when they return 6.
 */
#include "catalogue/fmBookOfPublished.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "catalogue/BookEditAcessUtils.h"
#include "catalogue/fmBookEditShow.h"
#include "catalogue/fmCommendTypeShow.h"
#include "catalogue/fmEditBookDetail.h"
#include "forms/FormGuard.h"
#include "grid/QVGrid.h"
#include "settings/uAppPaths.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

namespace tessaro {

QPointer<TfrmBookOfPublished> frmBookOfPublished;

namespace {

/// The picture column: "有图片" for a book with its own cover, "无图片" without.
class TPictureFlagDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base fills the option first, then the text is replaced. Values other than 1 read as no
    // picture, and so does an empty or non-numeric one, because toInt gives 0 for it.
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        AOption->text = AIndex.data().toInt() == 1 ? QStringLiteral("有图片") : QStringLiteral("无图片");
    }
};

const QString kEmptyPublished = QStringLiteral("您未发布任何图书,请从“未发布图书”挑选图书发布");

} // namespace

// The command buttons must exist before LoadSkinButton gets them.
TfrmBookOfPublished::TfrmBookOfPublished(QWidget* AOwner, const QVariant& AParam)
    : TfrmComBookPage(AOwner, AParam) {
    setObjectName(QStringLiteral("frmBookOfPublished"));
    setWindowTitle(QStringLiteral("发布的图书"));
    edtKeyWord->setPlaceholderText(QStringLiteral("请输入图书名称/ISBN/出版社/作者"));
    AddSortButtons();
    btnCommend =
        AddCommand(QStringLiteral("推荐到..."), QStringLiteral("btnCommend"), [this] { btnCommendClick(); });
    btnDownShelf =
        AddCommand(QStringLiteral("下架"), QStringLiteral("btnDownShelf"), [this] { btnDownShelfClick(); });
    btnDelete = AddCommand(QStringLiteral("删除"), QStringLiteral("btnDelete"), [this] { btnDeleteClick(); });
    FormUI().LoadSkinButton(btnDownShelf, itBaseBanUpSale, itBaseBanUpSaleFocuse);
    FormUI().LoadSkinButton(btnDelete, itPubDelete, itPubDeleteFocuse);
    for (QLineEdit* edit : {edtKeyWord, edtBookName, edtISBN, edtErpBookCode, edtPublisher, edtAuthor})
        SearchOnEnter(edit, true);
    WatchFutureDate(edtPublishBegin, QStringLiteral("\n\r出版日期不能超过当前日期！"));
    WatchFutureDate(edtPublishEnd, QStringLiteral("\n\r出版日期不能超过当前日期！"));
    WatchFutureDate(edtCreateBegin, QStringLiteral("\n\r上架日期不能超过当前日期！"));
    WatchFutureDate(edtCreateEnd, QStringLiteral("\n\r上架日期不能超过当前日期！"));
    SetSearchPicture(itPubSearchMutil);
    QTableView* view = cxtvComBook->View();
    connect(view, &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        // The lambda holds AIndex by reference, so it may only run within this signal call and
        // must not be stored.
        RunGuarded(QStringLiteral("cxtvComBookClick"), [&] { CellClicked(AIndex); });
    });
    RelayBadgesOnScroll();
}

// The base runs first, so the collapsed detail panel and the disabled sort buttons override
// whatever state it sets up.
void TfrmBookOfPublished::FormShow() {
    TfrmComBookPage::FormShow();
    SetDetailCollapsed(true);
    for (QPushButton* button : FSortButtons)
        button->setEnabled(false);
}

void TfrmBookOfPublished::FormDestroy() {
    TfrmComBookPage::FormDestroy();
    // The global is cleared only while it still points at this form; another instance registered
    // since then stays reachable.
    if (frmBookOfPublished == this)
        frmBookOfPublished = nullptr;
}

// VERSION has to stay second: AfterQuery sets the picture delegate on column index 1. Clicks are
// matched by field name, so BOOK_NAME and RESUME can move freely.
std::vector<TGridColumn> TfrmBookOfPublished::Columns() const {
    return {
        TGridColumn::Select(QStringLiteral("IsLoadDown")),
        TGridColumn::Text(QStringLiteral("VERSION"), QStringLiteral("图片"), 70),
        TGridColumn::Text(QStringLiteral("BOOK_NAME"), QStringLiteral("图书名称"), 240),
        TGridColumn::Text(QStringLiteral("ISBN"), QStringLiteral("ISBN"), 110),
        TGridColumn::Money(QStringLiteral("PRICE"), QStringLiteral("定价"), 70),
        TGridColumn::Text(QStringLiteral("PUBLISH_COMPANY"), QStringLiteral("出版社"), 150),
        TGridColumn::Number(QStringLiteral("STOCK"), QStringLiteral("库存")),
        TGridColumn::Number(QStringLiteral("PACKAGESIZE"), QStringLiteral("包册数")),
        TGridColumn::Link(QStringLiteral("RESUME"), QStringLiteral("操作"), 60).Centred(),
    };
}

// The sort buttons are returned with the three commands, so code that walks this list treats both
// alike.
QList<QPushButton*> TfrmBookOfPublished::CommandButtons() const {
    QList<QPushButton*> buttons{btnCommend, btnDownShelf, btnDelete};
    for (QPushButton* button : FSortButtons)
        buttons << button;
    return buttons;
}

TBookQueryCondRecord TfrmBookOfPublished::Condition() {
    bool cleared[2] = {false, false};
    // Fill reports through the two flags which price it dropped, and the matching box is emptied
    // below so the screen agrees with the condition that is sent.
    TBookQueryCondRecord record =
        TBookQueryRules::Fill(Inputs(), QStringLiteral("1"), FPager.PageText(), cleared);
    if (cleared[0])
        edtPriceBegin->clear();
    if (cleared[1])
        edtPriceEnd->clear();
    // Category and sort key are written after Fill, so they replace whatever it left in these two
    // fields.
    record.ComCodeCatalog = FCascade.Code();
    record.OrderBy = FSortKey;
    return record;
}

void TfrmBookOfPublished::BeforeQuery() {
    DestroyAllGridImg();
    // Noted before the query so that AfterQuery can tell a search without a chosen key, where the
    // key in the returned condition is to be shown.
    FDefaultOrder = FSortKey.isEmpty();
    if (FDefaultOrder)
        SetCommandsEnabled(true);
}

void TfrmBookOfPublished::AfterQuery(bool, bool AHasRows) {
    // A view does not take ownership of its delegates, so the view is also passed as parent to tie
    // the delegate's life to it.
    cxtvComBook->View()->setItemDelegateForColumn(1, new TPictureFlagDelegate(cxtvComBook->View()));
    // Both outcomes set the commands and the next-page button, since otherwise the state of the
    // previous search would remain. Without rows there are no badges to lay and no order to show.
    if (!AHasRows) {
        SetEmptyText(kEmptyPublished);
        SetCommandsEnabled(false);
        btnNextPage->setEnabled(false);
        return;
    }
    SetCommandsEnabled(true);
    if (FDefaultOrder)
        ShowDefaultOrder();
    btnNextPage->setEnabled(true);
    LayBadges();
}

void TfrmBookOfPublished::ShowDefaultOrder() {
    // The record carries the platform's default key back: the creation time, descending.
    ShowSortKey(FCondition.OrderBy);
}

void TfrmBookOfPublished::btnDownShelfClick() {
    // The arguments are the question, the action on the selected ids, the success text and the
    // failure text.
    RunConfirmedCommand(
        QStringLiteral("\r\n  确认下架所选图书？"),
        [](const QString& AIds) { return BookEditAccess->DoDownShelfComBook(AIds); },
        QStringLiteral("\r\n所选图书下架成功。"), QStringLiteral("\r\n所选图书下架失败！"));
}

void TfrmBookOfPublished::btnDeleteClick() {
    RunConfirmedCommand(
        QStringLiteral("\r\n  确认删除所选图书？"),
        [](const QString& AIds) { return BookEditAccess->DoDeleteComBook(AIds); },
        QStringLiteral("\r\n所选图书删除成功。"), QStringLiteral("\r\n所选图书删除失败！"));
}

void TfrmBookOfPublished::btnCommendClick() {
    const QString ids = SelectedIds();
    if (ids.isEmpty())
        return;
    // A result other than 6 leaves the list as it is, without a new query.
    if (OpenCommendTypeShow(this, ids) == 6)
        Search();
}

void TfrmBookOfPublished::EditBook(int ARow) {
    // Rows count from 0 and record numbers from 1. With 20 records, row 19 becomes record 20, and
    // row 20 is refused.
    if (!FBooks || ARow < 0 || ARow >= FBooks->RecordCount())
        return;
    // This moves the dataset's current record, which the field read below depends on.
    FBooks->SetRecNo(ARow + 1);
    const QString id = FBooks->FieldByName(QStringLiteral("BOOK_ID")).AsString();
    if (id.isEmpty())
        return;
    if (OpenEditBookDetail(this, id) == 6)
        Search();
}

void TfrmBookOfPublished::CellClicked(const QModelIndex& AIndex) {
    const TDatasetTableModel& model = cxtvComBook->Model();
    // Columns are looked up by field name, so the click follows a changed column order. Cells of
    // other columns do nothing here.
    if (AIndex.column() == model.ColumnOfField(QStringLiteral("BOOK_NAME")))
        ShowBookPopup(AIndex.row(), QCursor::pos());
    else if (AIndex.column() == model.ColumnOfField(QStringLiteral("RESUME")))
        EditBook(AIndex.row());
}

} // namespace tessaro
