/*
 * Turns a received subscription sheet into an order with its supplier. OpenZDtoOrder fills in the
 * sheet's values, FormShow binds the still empty FLines and starts a timer, and tmrGetDataTimer
 * loads the lines and adds cart counts, delete buttons and pictures. Typed counts and deletions go
 * to the cart through OrderAccess, which is handed FLines positioned on the line concerned, so the
 * record pointer must be set before such a call. The order button opens the cart viewer over this
 * dialog and folds what was sent there into ResultState and CloseFlag. ResultState is what the
 * caller finally gets as a number.
 */
#include "fmZDToOrder.h"

#include "MessageRows.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "catalogue/BookEditAcessUtils.h"
#include "catalogue/BookQueryRules.h"
#include "catalogue/fmBookEditShow.h"
#include "forms/FormGuard.h"
#include "grid/QVGrid.h"
#include "ordering/AmountEditDelegate.h"
#include "ordering/OrderAccessUtils.h"
#include "ordering/OrderingRules.h"
#include "ordering/fmLookOrderBook.h"
#include "settings/uAppPaths.h"
#include "subscription/SheetWidgets.h"
#include "subscription/SubscriptionRules.h"
#include "subscription/ZDAccessUtils.h"
#include "ui/uFunctionUitls_Widgets.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessaro {

// Set by OpenZDtoOrder, not by the constructor; it becomes null by itself when the dialog is
// destroyed.
QPointer<TfrmZDtoOrder> frmZDToOrder;

namespace {

const QString kNameField = QStringLiteral("book_name");
const QString kCountField = QStringLiteral("TempNum");
// Identifies a line independently of its row, which shifts when a line above it is deleted.
const QString kKeyField = QStringLiteral("item_id");

// Only "1", apart from surrounding blanks, marks a book as unpublished; an empty flag counts as
// published.
bool Unpublished(const Dataset& ALines, int ARow) {
    return CellText(ALines, ARow, QStringLiteral("UnPublished")).trimmed() == u"1";
}

/// The title column: a link look, red for a book not yet published, underlined under the mouse.
class TBookNameDelegate : public TCellColorDelegate {
public:
    // The colour is worked out at paint time through the captured reference, so the same dataset
    // object has to live as long as the view paints. Refilling it is fine, replacing it is not.
    TBookNameDelegate(const Dataset& ALines, QTableView* AView)
        : TCellColorDelegate(
              [&ALines](const QModelIndex& AIndex) {
                  return Unpublished(ALines, AIndex.row()) ? QColor(Qt::red) : QColor(0x1a, 0x5f, 0xb4);
              },
              AView) {}
    // Written by the hover handler in BindGrid. No row has the number -1, so that value underlines
    // nothing.
    int HoverRow = -1;

protected:
    // The underline is set on top of what the base class prepared, and explicitly switched off for
    // the other rows.
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override {
        TCellColorDelegate::initStyleOption(AOption, AIndex);
        AOption->font.setUnderline(AIndex.row() == HoverRow);
    }
};

/// The count column: Enter ends the entry and moves to the next line's count; Up and Down as in the
/// ordering grids.
class TSheetCountDelegate : public TAmountEditDelegate {
public:
    using TAmountEditDelegate::TAmountEditDelegate;

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override {
        auto* editor = qobject_cast<QWidget*>(AObject);
        if (editor && AEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(AEvent)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Row and column are read before closeEditor, since the editor may be gone after
                // it. An editor in row 3 leads on to row 4; in the last row the entry is stored
                // and closed without a move.
                const int row = editor->property("amountRow").toInt() + 1;
                const int column = editor->property("amountColumn").toInt();
                auto* view = qobject_cast<QTableView*>(parent());
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // With the edit triggers set in BindGrid, making the cell current also opens its
                // editor, so counts can be typed line after line.
                if (view && view->model() && row < view->model()->rowCount())
                    view->setCurrentIndex(view->model()->index(row, column));
                // Stops the key here, so neither the base filter nor the editor handles the same
                // Enter again.
                return true;
            }
        }
        return TAmountEditDelegate::eventFilter(AObject, AEvent);
    }
};

} // namespace

TfrmZDtoOrder::TfrmZDtoOrder(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmZDToOrder"));
    setWindowTitle(QStringLiteral("征订单转报订单"));
    pnlPage->hide();
    resize(900, 560);

    // FLines is created once and afterwards emptied and refilled, so the grid and the title
    // delegate can keep referring to the same object.
    ZDAccess->IniItemData(FLines);
    ZDAccess->IniData(FHead);
    // InitDSBookQuery fills a unique_ptr, so the dataset is made in a local one and then handed
    // over to FBook.
    std::unique_ptr<Dataset> book;
    BookEditAccess->InitDSBookQuery(book);
    FBook = std::move(book);

    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(10, 30, 10, 8);
    lblFormTitle->setGeometry(10, 4, 300, 22);
    auto* header = new QHBoxLayout();
    lblTitle = new QLabel(pnlContent);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblSupplier = new QLabel(pnlContent);
    lblSupplier->setObjectName(QStringLiteral("lblSupplier"));
    lblMessage = new QLabel(QStringLiteral("留言："), pnlContent);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    mmoPostscript = new QPlainTextEdit(pnlContent);
    mmoPostscript->setObjectName(QStringLiteral("mmoPostscript"));
    mmoPostscript->setReadOnly(true);
    mmoPostscript->setFixedHeight(44);
    header->addWidget(lblTitle, 0, Qt::AlignTop);
    header->addSpacing(50);
    header->addWidget(lblSupplier, 0, Qt::AlignTop);
    header->addSpacing(50);
    header->addWidget(lblMessage, 0, Qt::AlignTop);
    header->addSpacing(5);
    header->addWidget(mmoPostscript, 1);
    layout->addLayout(header);

    cxgrdZDToOrder = new TQVGrid(pnlContent);
    cxgrdZDToOrder->setObjectName(QStringLiteral("cxgrdZDToOrder"));
    layout->addWidget(cxgrdZDToOrder, 1);
    lblEmpty = NewEmptyLabel(cxgrdZDToOrder, "lblEmpty", 860);

    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    btnOrderBook = new QPushButton(QStringLiteral("报订"), pnlContent);
    btnOrderBook->setObjectName(QStringLiteral("btnOrderBook"));
    btnReturn = new QPushButton(QStringLiteral("返回"), pnlContent);
    btnReturn->setObjectName(QStringLiteral("btnReturn"));
    bottom->addWidget(btnOrderBook);
    bottom->addWidget(btnReturn);
    FormUI().LoadSkinButton(btnOrderBook, itOrderBookZD, itOrderBookFocuseZD);
    FormUI().LoadSkinButton(btnReturn, itReturnListZD, itReturnListFocuseZD);
    layout->addLayout(bottom);

    connect(btnOrderBook, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnOrderBookClick"), [this] { btnOrderBookClick(); }); });
    connect(btnReturn, &QPushButton::clicked, this, [this] { btnReturnClick(); });
    // One shot, started at the end of FormShow, so the lines are loaded from the event loop and
    // not during showing.
    tmrGetData.setInterval(100);
    tmrGetData.setSingleShot(true);
    connect(&tmrGetData, &QTimer::timeout, this,
            [this] { RunGuarded(QStringLiteral("tmrGetDataTimer"), [this] { tmrGetDataTimer(); }); });
}

TfrmZDtoOrder::~TfrmZDtoOrder() {
    // The grid is a child widget and is destroyed after the members, so it has to let go of FLines
    // first.
    cxgrdZDToOrder->SetDataset(nullptr);
}

// Copies the opener's values into the widgets, so they must be set before exec. It also clears the
// outcome of an earlier showing and binds the grid before the timer brings the data.
void TfrmZDtoOrder::FormShow() {
    TfrmTableForm::FormShow();
    lblFormTitle->setText(QStringLiteral("征订单转报订单"));
    QFont bold = lblFormTitle->font();
    bold.setBold(true);
    lblFormTitle->setFont(bold);
    lblFormTitle->show();
    lblTitle->setText(QStringLiteral("标题：") + Title);
    lblSupplier->setText(QStringLiteral("供应商：") + SupplierName);
    lblSupplier->setProperty("supplierId", SupplierId);
    mmoPostscript->setPlainText(Postscript);
    SetQQ();
    ResultState.clear();
    CloseFlag = 0;
    BindGrid();
    FShownSize = size();
    FBook->EmptyDataSet();
    tmrGetData.start();
}

// Adds the picture at most once, and not at all when QQ is blank.
void TfrmZDtoOrder::SetQQ() {
    if (imgQQ || QQ.trimmed().isEmpty())
        return;
    // The picture's place is derived from the label's width and position, which are out of date
    // until the label is resized to its new text and both layouts have run.
    lblSupplier->adjustSize();
    layout()->activate();
    pnlContent->layout()->activate();
    // Two pixels right of the label and two above its top, in the coordinates of pnlContent, the
    // picture's parent.
    const QPoint at = lblSupplier->mapTo(pnlContent, QPoint(lblSupplier->width() + 2, -2));
    imgQQ = GetQQPic(pnlContent, QQ, at);
}

// Binds FLines to the columns and attaches the delegates and mouse handlers. The count is the one
// editable column; the last one holds the buttons from LayRowButtons.
void TfrmZDtoOrder::BindGrid() {
    std::vector<TGridColumn> columns = {
        TGridColumn::Text(kNameField, QStringLiteral("图书名称"), 220),
        TGridColumn::Text(QStringLiteral("ISBN"), QStringLiteral(" ISBN "), 110),
        TGridColumn::Money(QStringLiteral("price"), QStringLiteral("定价"), 70),
        TGridColumn::Text(QStringLiteral("publish_name"), QStringLiteral("出版社"), 140),
        TGridColumn::Date(QStringLiteral("publish_date"), QStringLiteral("出版日期")),
        TGridColumn::Number(QStringLiteral("inventamount"), QStringLiteral("库存")),
        TGridColumn::Number(kCountField, QStringLiteral("报订数量"), 80).Editable(),
        TGridColumn::Button(QStringLiteral("Memo"), QStringLiteral("操作"), 70),
    };
    cxgrdZDToOrder->SetDataset(FLines.get(), columns);
    FormUI().IniGridUI(cxgrdZDToOrder->View());
    QTableView* view = cxgrdZDToOrder->View();
    const TDatasetTableModel& model = cxgrdZDToOrder->Model();
    // Includes the trigger for a changed current cell, on which moving on with Enter relies.
    view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // A finished entry goes to OnZDOrederCountSetText, which decides what reaches the cart and the
    // cell.
    view->setItemDelegateForColumn(
        model.ColumnOfField(kCountField),
        new TSheetCountDelegate(view, [this](const QModelIndex& AIndex, const QString& AText) {
            RunGuarded(QStringLiteral("OnZDOrederCountSetText"),
                       [&] { OnZDOrederCountSetText(AIndex.row(), AText); });
        }));
    auto* names = new TBookNameDelegate(*FLines, view);
    view->setItemDelegateForColumn(model.ColumnOfField(kNameField), names);
    // Without mouse tracking the entered signal would come only while a mouse button is held down.
    view->setMouseTracking(true);
    connect(view, &QTableView::entered, this, [this, view, names](const QModelIndex& AIndex) {
        // Any column other than the title gives -1, which removes the underline. The repaint is
        // limited to real changes of the row.
        const int row =
            AIndex.column() == cxgrdZDToOrder->Model().ColumnOfField(kNameField) ? AIndex.row() : -1;
        if (row != names->HoverRow) {
            names->HoverRow = row;
            view->viewport()->update();
        }
    });
    connect(view, &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        if (AIndex.column() == cxgrdZDToOrder->Model().ColumnOfField(kNameField))
            RunGuarded(QStringLiteral("cxtvZDToOrderCellClick"),
                       [&] { ShowImgDetail(AIndex.row(), QCursor::pos()); });
    });
    // The pictures sit on the viewport at fixed positions, so they are laid again whenever the
    // view scrolls.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { LayNotPubPictures(); });
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { LayNotPubPictures(); });
}

// Loads the sheet's lines and then completes the grid. The old pictures go before FLines is
// emptied because they belong to its rows, and the new ones come after the fill, when the rows are
// known.
void TfrmZDtoOrder::tmrGetDataTimer() {
    tmrGetData.stop();
    DestroyAllGridImg();
    FLines->EmptyDataSet();
    ZDAccess->GetReceiveZDItemData(*FLines, AforderId);
    // The reply carries the stock in Code and the unpublished flag in temp_book; the grid and the cart's
    // sheet-line layout read them from inventamount and UnPublished.
    for (FLines->First(); !FLines->Eof(); FLines->Next())
        EditRow(*FLines, [this] {
            FLines->FieldByName(QStringLiteral("inventamount"))
                .SetAsString(FLines->FieldByName(QStringLiteral("Code")).AsString());
            // A flag that is already filled wins; temp_book is used only when it is blank.
            Field& flag = FLines->FieldByName(QStringLiteral("UnPublished"));
            if (flag.AsString().trimmed().isEmpty())
                flag.SetAsString(FLines->FieldByName(QStringLiteral("temp_book")).AsString());
        });
    ShowCartCounts();
    LayRowButtons();
    LayNotPubPictures();
    ShowEmpty();
}

// Puts a delete button on each line. The button remembers item_id and looks up the row when
// clicked: with lines A, B, C, the button of B finds row 1, and row 0 once A is gone.
void TfrmZDtoOrder::LayRowButtons() {
    QTableView* view = cxgrdZDToOrder->View();
    const int operate = cxgrdZDToOrder->Model().ColumnOfField(QStringLiteral("Memo"));
    for (int row = 0; row < FLines->RecordCount(); ++row) {
        QPushButton* remove = NewLinkButton(QStringLiteral("删除"), "btnDeleteLine");
        const QString key = CellText(*FLines, row, kKeyField);
        connect(remove, &QPushButton::clicked, this, [this, key] {
            for (int at = 0; at < FLines->RecordCount(); ++at)
                if (CellText(*FLines, at, kKeyField) == key) {
                    RunGuarded(QStringLiteral("cxtvZDToOrderDeletePropertiesButtonClick"),
                               [&] { cxtvZDToOrderDeletePropertiesButtonClick(at); });
                    // The handler may just have deleted this line, so the search must not go on
                    // over the changed rows.
                    return;
                }
        });
        view->setIndexWidget(cxgrdZDToOrder->Model().index(row, operate), remove);
    }
}

// Has the cart counts of this supplier brought into the lines, then repaints, so the grid shows
// the values as the call left them. An empty sheet skips the request.
void TfrmZDtoOrder::ShowCartCounts() {
    if (FLines->IsEmpty())
        return;
    OrderAccess->ShowBookOrderCountByZD(SupplierId, *FLines);
    cxgrdZDToOrder->View()->viewport()->update();
}

void TfrmZDtoOrder::ShowEmpty() {
    ShowEmptyText(lblEmpty, FLines->IsEmpty(), QStringLiteral("没有查询条件的数据！\r\n\r\n"));
}

// Starts by removing the existing pictures, so calling it again after scrolling, loading or
// deleting does not pile them up.
void TfrmZDtoOrder::LayNotPubPictures() {
    DestroyAllGridImg();
    QTableView* view = cxgrdZDToOrder->View();
    const int column = cxgrdZDToOrder->Model().ColumnOfField(kNameField);
    for (int row = 0; row < FLines->RecordCount(); ++row)
        if (Unpublished(*FLines, row))
            CreateGridImg(view, row, column, kKeyField, CellText(*FLines, row, kKeyField),
                          AppResourcePath(QStringLiteral("Skin\\Icon\\NotPub.png")), view->viewport(), {});
}

// Stores a typed count in the cart first and then in the cell. A rejected text changes neither. An
// accepted one is trimmed, so " 5 " would go to both as "5"; the remaining case sends "0" to the
// cart and leaves the cell blank.
void TfrmZDtoOrder::OnZDOrederCountSetText(int ARow, const QString& AText) {
    if (ARow < 0 || ARow >= FLines->RecordCount())
        return;
    const TAmountAction action = CheckOrderAmount(AText);
    if (action == TAmountAction::Reject) {
        // The cell keeps the cart's count.
        cxgrdZDToOrder->View()->viewport()->update();
        return;
    }
    const QString amount = action == TAmountAction::Store ? AText.trimmed() : QStringLiteral("0");
    // SetOrderNum gets the dataset without a row, so the line must be the current record. Records
    // count from 1: row 0 is record 1.
    FLines->SetRecNo(ARow + 1);
    OrderAccess->SetOrderNum(SupplierId, SupplierName, amount, *FLines, true);
    // Positions again in case the call moved the record pointer; the edit has to hit the same
    // line.
    FLines->SetRecNo(ARow + 1);
    EditRow(*FLines, [&] {
        Field& count = FLines->FieldByName(kCountField);
        if (action == TAmountAction::Store)
            count.SetAsString(amount);
        else
            count.Clear();
    });
    cxgrdZDToOrder->View()->viewport()->update();
}

// Removes a line from the sheet view and its count from the cart. Declining the question leaves
// both as they were.
void TfrmZDtoOrder::cxtvZDToOrderDeletePropertiesButtonClick(int ARow) {
    if (ARow < 0 || ARow >= FLines->RecordCount())
        return;
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("\r\n  确定需要删除？"), QString(), this,
                    itIcoQues))
        return;
    FLines->SetRecNo(ARow + 1);
    // Has to come before Delete, because the call takes the book from the line itself.
    OrderAccess->SetOrderNum(SupplierId, SupplierName, QStringLiteral("0"), *FLines, true);
    FLines->SetRecNo(ARow + 1);
    // Pictures are tied to rows, and the rows below move up with the deletion. They are removed
    // first, then buttons and pictures are laid for the new rows.
    DestroyAllGridImg();
    FLines->Delete();
    LayRowButtons();
    LayNotPubPictures();
    ShowEmpty();
}

// Emptied first, so that a lookup without a result does not leave the previously shown book in
// FBook.
void TfrmZDtoOrder::GetBookInfo(int ARow) {
    FBook->EmptyDataSet();
    BookEditAccess->DoGetComBookById(CellText(*FLines, ARow, QStringLiteral("Book_ID")), *FBook, SupplierId);
    FBook->First();
}

// Loads the clicked line's book and opens its detail window near the mouse, above the click when
// PopupOpensAbove says so.
void TfrmZDtoOrder::ShowImgDetail(int ARow, const QPoint& AScreenPos) {
    if (ARow < 0 || ARow >= FLines->RecordCount())
        return;
    GetBookInfo(ARow);
    // The comparison needs both heights in form coordinates, while the window itself is placed in
    // screen coordinates.
    const QPoint client = mapFromGlobal(AScreenPos);
    const int bottom = btnReturn->mapTo(this, QPoint(0, btnReturn->height())).y();
    QPoint position = AScreenPos;
    // Moves the window up by 313 pixels: a click at screen height 600 puts its top at 287.
    if (PopupOpensAbove(bottom, client.y()))
        position.ry() -= 313;
    OpenBookEditShow(this, FBook, position, 3);
}

// Stores a pending entry, shrinks this dialog out of sight, runs the cart viewer and then derives
// this dialog's own result from what happened there. A result of 0 means it stays open and
// reappears.
void TfrmZDtoOrder::btnOrderBookClick() {
    // A count still being typed goes to the cart before the viewer reads it.
    QTableView* view = cxgrdZDToOrder->View();
    const QModelIndex current = view->currentIndex();
    // For a cell being edited, indexWidget returns the open editor. The column check keeps a
    // delete button from being taken for one.
    if (QWidget* editor = current.isValid() ? view->indexWidget(current) : nullptr;
        editor && current.column() == cxgrdZDToOrder->Model().ColumnOfField(kCountField)) {
        QAbstractItemDelegate* delegate = view->itemDelegateForIndex(current);
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // Out of sight but still running: hiding a modal dialog would end its loop.
    FShownSize = size();
    const QSize minimum = minimumSize();
    // The minimum has to go first, as it would otherwise limit the resize to zero.
    setMinimumSize(0, 0);
    SetWindowOpacityWhereSupported(this, 0.0);
    resize(0, 0);
    // Restores size and visibility on every way out, exceptions included. It is declared before
    // the viewer and so runs after the viewer is gone; it also runs after done below, so a closing
    // dialog is not made visible again first.
    struct TRestore {
        TfrmZDtoOrder* Form;
        QSize Size, Minimum;
        ~TRestore() {
            Form->setMinimumSize(Minimum);
            Form->resize(Size);
            SetWindowOpacityWhereSupported(Form, 1.0);
        }
    } restore{this, FShownSize, minimum};

    auto viewer = NewForm<TfrmLookOrderBook>(this, QVariant(0));
    frmLookOrderBook = viewer.get();
    viewer->OrderKind = 2;
    viewer->SupplierId = SupplierId;
    viewer->ShowType = 1;
    const int result = viewer->exec();
    int modalResult = 0;
    // With 9 the supplier chosen in the viewer is passed on through these fields.
    if (result == 9) {
        ReturnSupplierId = viewer->ReturnSupplierId;
        ReturnSupplierName = viewer->ReturnSupplierName;
        modalResult = 9;
    }
    // Starts from the present state, so results of earlier viewer rounds in the same showing carry
    // over. Each supplier sent to is then taken in, in the order of the list.
    TSheetOrderOutcome outcome{ResultState, CloseFlag};
    for (const TfrmLookOrderBook::TSentSupplier& sent : viewer->SentSuppliers)
        outcome.Take(SupplierId, sent.SupplierId, sent.Choice);
    ResultState = outcome.State;
    CloseFlag = outcome.CloseFlag;
    // The later checks win: a CloseFlag of 1 turns a 9 into 6, and a viewer result of 7 overrides
    // both. The supplier fields set for 9 keep their values even then.
    if (CloseFlag == 1)
        modalResult = 6;
    if (viewer->CartChanged)
        ShowCartCounts();
    if (result == 7)
        modalResult = 7;
    if (modalResult != 0)
        done(modalResult);
}

// Closes with 7, the same result as when the viewer itself ended with 7.
void TfrmZDtoOrder::btnReturnClick() {
    done(7);
}

// AParam is a list read by position, in the order of the assignments below.
int OpenZDtoOrder(QWidget* AParent, const QVariant& AParam) {
    const QVariantList values = AParam.toList();
    // A position beyond the end gives an empty text: with four values QQ and Postscript stay
    // empty, so no picture is added.
    const auto value = [&values](int AIndex) {
        return AIndex < values.size() ? values.at(AIndex).toString() : QString();
    };
    auto dialog = NewForm<TfrmZDtoOrder>(AParent, QVariant(0));
    frmZDToOrder = dialog.get();
    dialog->AforderId = value(0);
    dialog->Title = value(1);
    dialog->SupplierName = value(2);
    dialog->SupplierId = value(3);
    dialog->QQ = value(4);
    dialog->Postscript = value(5);
    dialog->exec();
    // The sending outcome is returned, not the modal result. A state that was not set or is not a
    // number comes out as 0.
    return dialog->ResultState.toInt();
}

} // namespace tessaro
