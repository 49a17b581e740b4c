/*
 * Runs the dialog in which one downloaded document is matched to ERP records, corrected and then
 * closed with a result. FormShow expects DocKind, ListState and the two datasets to be set
 * already, and builds head, grid and footer from them. Handlers work on the current record of
 * DetailData, so a grid row is turned into a record position before anything is changed.
 * TLoadOrderDealRules decides, computes and saves, while the form keeps the totals and their
 * labels in step. Longer calls go through RunPlatformJob, which blocks closing until they end, and
 * FormClose settles what was changed but not yet saved or confirmed.
 */
#include "matching/fmLoadOrderDeal.h"

#include "Definition.h"
#include "NumberText.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/fmMemo.h"
#include "company/ComMsgAcessUtils.h"
#include "fmUpOrLoadFunction.h"
#include "forms/FormGuard.h"
#include "grid/CellColorDelegate.h"
#include "grid/QVGrid.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "matching/LoadOrderDealRules.h"
#include "matching/MatchingWidgets.h"
#include "matching/fmSelectBookByLocal.h"
#include "matching/fmUpOrLoadFunction_Dialogs.h"
#include "partners/CompanyMapping.h"
#include "pickers/fmSelectClientByLocal.h"
#include "platform/uClientComUtils.h"
#include "platform/uURLUtils.h"
#include "settings/uAppPaths.h"
#include "text/uFunctionUitls_Text.h"
#include "threads/BaseThread.h"
#include "threads/FormJobThread.h"
#include "uMsgUtils.h"
#include "uThreadUtils_TableStatus.h"
#include "ui/uFormUIUtils.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace tessaro {

namespace {

// This text is written into BOOK_NAME by FormShow and compared by both grid delegates, so it is
// data as well as a caption. Changing it in one place only would lose the red marking.
const QString kNotMatched = QStringLiteral("未匹配");

/// Prices with the currency sign, and no stock shown for a line without an ERP book; typed amounts go
/// through the workbench's amount rule.
class TDealCellDelegate : public QStyledItemDelegate {
public:
    // The column arguments are zero-based grid positions and must agree with the column list built
    // in FormShow. The lines are addressed by grid row, which works because grid and dataset keep
    // the same order.
    TDealCellDelegate(TfrmLoadOrderDeal* AForm, Dataset* ALines, int APriceColumn, int AStockColumn,
                      int AAmountColumn, int ADeleteColumn)
        : QStyledItemDelegate(AForm), FForm(AForm), FLines(ALines), FPrice(APriceColumn),
          FStock(AStockColumn), FAmount(AAmountColumn), FDelete(ADeleteColumn) {}

    /// The text a cell shows.
    QString TextOf(const QModelIndex& AIndex) const {
        // Building the style option without painting runs the same adjustments as drawing does, so
        // the returned text includes the currency form, the blanked stock and the delete caption.
        QStyleOptionViewItem option;
        initStyleOption(&option, AIndex);
        return option.text;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override {
        // The base call must come first: it fills the option from the model, and the branches
        // below then replace parts of it.
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        if (AIndex.column() == FPrice) {
            AOption->text =
                TLoadOrderDealRules::PriceText(FLines->ValueAt(AIndex.row(), FieldIndex("PRICE")));
        } else if (AIndex.column() == FStock) {
            // IsProblem equal to 1 means the line has an ERP book, whatever the name suggests. A
            // stock of "0" is therefore blanked for IsProblem 0 but stays "0" for IsProblem 1,
            // where it is a real figure; an unmatched line showing "5" keeps its text.
            const bool matched = FLines->ValueAt(AIndex.row(), FieldIndex("IsProblem")).toInt() == 1;
            if (!matched && AOption->text.trimmed() == u"0")
                AOption->text.clear();
        } else if (AIndex.column() == 1 && AOption->text == kNotMatched) {
            AOption->palette.setColor(QPalette::Text, Qt::red);
        } else if (AIndex.column() == FDelete) {
            // The cell is bound to the line's key field, so its own text would be an id. The
            // caption replaces it here, while the value in the dataset stays as it is.
            AOption->text = QStringLiteral("删除");
            AOption->displayAlignment = Qt::AlignCenter;
            AOption->palette.setColor(QPalette::Text, Qt::blue);
        }
    }
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                      const QModelIndex& AIndex) const override {
        // Every column but the amount is stored in the usual way through the model.
        if (AIndex.column() != FAmount) {
            QStyledItemDelegate::setModelData(AEditor, AModel, AIndex);
            return;
        }
        const auto* edit = qobject_cast<QLineEdit*>(AEditor);
        // Without a line edit there is no typed text to judge, so the amount stays unchanged.
        if (!edit)
            return;
        // Records count from 1 and grid rows from 0, so row 4 selects record 5. This must happen
        // before the form is called, because OnOrderCountSetText changes whichever record is
        // current. The amount is not written to the model here, so the form can refuse the text
        // and recompute its totals.
        FLines->SetRecNo(AIndex.row() + 1);
        FForm->OnOrderCountSetText(edit->text());
    }

private:
    int FieldIndex(const char* AName) const { return FLines->FieldIndex(QString::fromLatin1(AName)); }
    TfrmLoadOrderDeal* FForm;
    Dataset* FLines;
    int FPrice;
    int FStock;
    int FAmount;
    int FDelete;
};

/// The columns shown only on demand, for looking into a line's ids.
const QStringList kDiagnosticFields = {QStringLiteral("EXT_ISBN"), QStringLiteral("BOOK_ID"),
                                       QStringLiteral("RBOOKID"), QStringLiteral("logistics_no"),
                                       QStringLiteral("Sort_Number")};
// The position of the delete button in the column list of FormShow, counted from 0. Inserting a
// column before it means changing this number as well as the ones passed to TDealCellDelegate; the
// diagnostic columns are appended after it and do not shift it.
constexpr int kDeleteColumn = 9;
/// How much wider the ERP title is than the platform title.
constexpr int kErpTitleExtra = 28;
/// The hidden column whose button matches the line again.
const QString kCancelMatchField = QStringLiteral("CancelMatch");

} // namespace

// Builds the widgets and connections only. Everything that depends on the document, such as
// captions, visibility, columns and totals, is set in FormShow, since the document's fields are
// not yet known here.
TfrmLoadOrderDeal::TfrmLoadOrderDeal(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmLoadOrderDeal"));
    setWindowTitle(QStringLiteral("处理下载数据"));
    resize(960, 620);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFormTitle);

    auto* head = new QWidget(this);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    lblPartnerCaption = NewMatchingLabel(head, QStringLiteral("lblPartnerCaption"));
    lblPartnerName = NewMatchingLabel(head, QStringLiteral("lblPartnerName"));
    lblStatus = NewMatchingLabel(head, QStringLiteral("lblStatus"));
    lblLocalCaption = NewMatchingLabel(head, QStringLiteral("lblLocalCaption"));
    edtLocalPartner = new QLineEdit(head);
    edtLocalPartner->setObjectName(QStringLiteral("edtLocalPartner"));
    edtLocalPartner->setReadOnly(true);
    btnSelectClient = NewMatchingButton(head, QStringLiteral("btnSelectClient"), QStringLiteral("选择"));
    imgSelect = new QPushButton(head);
    imgSelect->setObjectName(QStringLiteral("imgSelect"));
    imgSelect->setToolTip(QStringLiteral("选择"));
    FormUI().LoadSkinButtonFile(imgSelect, QStringLiteral("Match/PickPartner.png"),
                                QStringLiteral("Match/PickPartner.png"));
    for (QWidget* widget : {static_cast<QWidget*>(lblPartnerCaption), static_cast<QWidget*>(lblPartnerName),
                            static_cast<QWidget*>(lblStatus), static_cast<QWidget*>(imgSelect)})
        headRow->addWidget(widget);
    headRow->addStretch(1);
    headRow->addWidget(lblLocalCaption);
    headRow->addWidget(edtLocalPartner);
    headRow->addWidget(btnSelectClient);
    layout->addWidget(head);

    auto* contact = new QWidget(this);
    auto* contactRow = new QHBoxLayout(contact);
    contactRow->setContentsMargins(0, 0, 0, 0);
    lblAddress = NewMatchingLabel(contact, QStringLiteral("lblAddress"));
    lblLinkMan = NewMatchingLabel(contact, QStringLiteral("lblLinkMan"));
    lblTelephone = NewMatchingLabel(contact, QStringLiteral("lblTelephone"));
    contactRow->addWidget(lblAddress, 1);
    contactRow->addWidget(lblLinkMan);
    contactRow->addWidget(lblTelephone);
    layout->addWidget(contact);

    // The stretch of 1 gives the grid all spare height; the postscript box below is capped at 60
    // pixels.
    grdBook = new TQVGrid(this);
    grdBook->setObjectName(QStringLiteral("grdBook"));
    layout->addWidget(grdBook, 1);

    memPostscript = new QPlainTextEdit(this);
    memPostscript->setObjectName(QStringLiteral("memPostscript"));
    memPostscript->setMaximumHeight(60);
    layout->addWidget(memPostscript);

    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    lblTotalCount = NewMatchingLabel(bar, QStringLiteral("lblTotalCount"));
    lblTotalMY = NewMatchingLabel(bar, QStringLiteral("lblTotalMY"));
    lblTotalSY = NewMatchingLabel(bar, QStringLiteral("lblTotalSY"));
    lblWait = NewMatchingLabel(bar, QStringLiteral("lblWait"));
    lblWait->setText(QStringLiteral("正在处理，请稍候..."));
    lblWait->hide();
    for (QLabel* label : {lblTotalCount, lblTotalMY, lblTotalSY, lblWait})
        barRow->addWidget(label);
    barRow->addStretch(1);
    btnMatchBook = NewMatchingButton(bar, QStringLiteral("btnMatchBook"), QStringLiteral("批量匹配"));
    btnEditAmount = NewMatchingButton(bar, QStringLiteral("btnEditAmount"), QStringLiteral("修改订货数"));
    btnHasDis = NewMatchingButton(bar, QStringLiteral("btnHasDis"), QStringLiteral("已配货"));
    btnErrorCount = NewMatchingButton(bar, QStringLiteral("btnErrorCount"), QStringLiteral("数量差错汇报"));
    btnOk = NewMatchingButton(bar, QStringLiteral("btnOk"), QStringLiteral("生成单据"));
    btnClose = NewMatchingButton(bar, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    for (QPushButton* button : {btnMatchBook, btnEditAmount, btnHasDis, btnErrorCount, btnOk, btnClose})
        barRow->addWidget(button);
    FormUI().LoadSkinButton(btnSelectClient, itPubSelectDate, itPubSelectDateFocuse);
    FormUI().LoadSkinButton(btnMatchBook, itMatchBatch, itMatchBatchMove);
    FormUI().LoadSkinButton(btnHasDis, itHasDis, itHasDisFocuse);
    FormUI().LoadSkinButton(btnErrorCount, itPubImageErrorCount, itPubImageErrorCountFocuse);
    // No Tag has been set yet, so Editing() is false and the button starts with its "change"
    // picture.
    ShowEditAmountPicture();
    layout->addWidget(bar);

    // Wraps a member function so that it runs through RunGuarded under the given name. Qt does not
    // support exceptions leaving a slot, and RunPlatformJob rethrows what its job throws, so a new
    // handler should be connected the same way. AName is kept as a bare pointer and must be a
    // string literal.
    const auto guarded = [this](const char* AName, void (TfrmLoadOrderDeal::*AHandler)()) {
        return
            [this, AName, AHandler] { RunGuarded(QString::fromLatin1(AName), [&] { (this->*AHandler)(); }); };
    };
    connect(btnOk, &QPushButton::clicked, this, guarded("btnOkClick", &TfrmLoadOrderDeal::btnOkClick));
    // The close button goes through done(), so it has no effect while a platform job is running.
    connect(btnClose, &QPushButton::clicked, this, [this] { done(7); });
    connect(btnEditAmount, &QPushButton::clicked, this,
            guarded("btnEditAmountClick", &TfrmLoadOrderDeal::btnEditAmountClick));
    connect(btnErrorCount, &QPushButton::clicked, this,
            guarded("btnErrorCountClick", &TfrmLoadOrderDeal::btnErrorCountClick));
    connect(btnHasDis, &QPushButton::clicked, this,
            guarded("btnHasDisClick", &TfrmLoadOrderDeal::btnHasDisClick));
    connect(btnSelectClient, &QPushButton::clicked, this,
            guarded("btnSelectClientClick", &TfrmLoadOrderDeal::btnSelectClientClick));
    // The icon beside the partner name and the button beside the local name share one handler, and
    // with it one guard name.
    connect(imgSelect, &QPushButton::clicked, this,
            guarded("btnSelectClientClick", &TfrmLoadOrderDeal::btnSelectClientClick));
    connect(btnMatchBook, &QPushButton::clicked, this,
            guarded("btnMatchBookClick", &TfrmLoadOrderDeal::btnMatchBookClick));
    // A double click matches the line, with two exceptions: on the delete column the click handler
    // already answers, and during amount editing a double click has to open the cell editor.
    connect(grdBook->View(), &QTableView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        if (AIndex.column() != kDeleteColumn && !Editing())
            RunGuarded(QStringLiteral("SingleBookMatch"), [this] { SingleBookMatch(); });
    });
    connect(grdBook->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        RunGuarded(QStringLiteral("GridClicked"), [this, AIndex] { GridClicked(AIndex); });
    });
    // The key chord and the sharing out of the title widths in eventFilter depend on this filter.
    grdBook->View()->installEventFilter(this);
}

bool TfrmLoadOrderDeal::Editing() const {
    // The edit mode lives in the button's Tag property: 1 while amounts are being edited, 0
    // otherwise. A property that was never set reads as 0, so the form starts outside edit mode.
    return btnEditAmount->property("Tag").toInt() == 1;
}

// A field without a column gives a negative position and is skipped. That lets callers name
// diagnostic fields that the dataset does not have.
void TfrmLoadOrderDeal::SetColumnVisible(const QString& AField, bool AVisible) {
    const int column = grdBook->Model().ColumnOfField(AField);
    if (column >= 0)
        grdBook->View()->setColumnHidden(column, !AVisible);
}

// Fills the form from the document. The order matters: lines are marked and sorted before the grid
// gets them, and columns must exist before delegates, visibility and footer sums can refer to
// them.
void TfrmLoadOrderDeal::FormShow() {
    TfrmBaseForm::FormShow();
    // Cleared for this showing; DeleteCurrentLine sets it again, and FormClose saves the totals
    // only when it is set.
    AmountsChanged = false;
    const TLoadOrderDealKind& kind = TLoadOrderDealRules::Kind(DocKind);
    ItemKeyField = kind.ItemKeyField;
    lblFormTitle->setText(kind.Title);
    QFont title = lblFormTitle->font();
    title.setPointSize(11);
    lblFormTitle->setFont(title);

    // DocKind 0 is an order and 2 a reject; the remaining case, 1, is the allot document, whose
    // partner is a supplier. Amount editing and the "已配货" button exist only for orders with
    // ListState 0.
    const bool order = DocKind == 0;
    const bool reject = DocKind == 2;
    btnEditAmount->setVisible(order && ListState == 0);
    btnHasDis->setVisible(order && ListState == 0);
    btnErrorCount->setVisible(!order);
    // A processed document is not created again; the error report takes the create button's place.
    btnOk->setVisible(ListState != 2);
    // The create button names the ERP document it writes.
    if (order) {
        const QString orderType = OrderType.get();
        FormUI().LoadSkinButton(btnOk, TLoadOrderDealRules::OrderCreatePicture(orderType, false),
                                TLoadOrderDealRules::OrderCreatePicture(orderType, true));
    } else if (reject) {
        FormUI().LoadSkinButton(btnOk, itTHCreateLocalXT, itTHCreateLocalXTFocuse);
    } else {
        FormUI().LoadSkinButton(btnOk, itJHCreateLocalJH, itJHCreateLocalJHFocuse);
    }

    // Head.
    lblPartnerCaption->setText(kind.PartnerCaption);
    lblLocalCaption->setText(kind.LocalPartnerCaption);
    lblPartnerName->setText(NetPartnerName);
    lblAddress->setText(TLoadOrderDealRules::AddressText(PartnerCity, PartnerAddress));
    lblLinkMan->setText(PartnerLinkMan);
    lblTelephone->setText(PartnerTelephone);
    edtLocalPartner->setText(LocalPartnerName);
    // IsClient true means that the partner still has to be matched: it shows the red status and
    // both picker buttons, and btnSelectClientClick sets it to false once a partner was chosen.
    lblStatus->setVisible(IsClient);
    btnSelectClient->setVisible(IsClient);
    imgSelect->setVisible(IsClient);
    if (IsClient) {
        lblStatus->setText(QStringLiteral("|未匹配|"));
        lblStatus->setStyleSheet(QStringLiteral("color: red;"));
    }

    // Lines.
    TotalCount = 0;
    if (DetailData) {
        // Controls are off during the loop so that the grid does not follow every step and every
        // post. They must be switched on again after the loop, before the grid relies on the
        // dataset.
        DetailData->DisableControls();
        for (DetailData->First(); !DetailData->Eof(); DetailData->Next()) {
            // Adds up the amount field of this kind of document, so lines of 2, 5 and 1 give a
            // TotalCount of 8.
            TotalCount += DetailData->FieldByName(kind.AmountField).AsInteger();
            DetailData->Edit();
            DetailData->FieldByName(QStringLiteral("IsSelect")).SetAsBoolean(false);
            // Only a line that is both unmatched and nameless gets the marker; a name that is
            // already there is kept.
            if (DetailData->FieldByName(QStringLiteral("IsProblem")).AsInteger() != 1 &&
                DetailData->FieldByName(QStringLiteral("BOOK_NAME")).AsString().isEmpty())
                DetailData->FieldByName(QStringLiteral("BOOK_NAME")).SetAsString(kNotMatched);
            DetailData->Post();
        }
        DetailData->EnableControls();
        // When books still need matching, the lines are ordered by IsProblem downwards, so lines
        // with 1 come before lines with 0, and by logistics_no within each group. Otherwise they
        // follow Sort_Number. Sorting waits until the loop is over, so that no record moves while
        // it is being walked.
        if (IsBook)
            DetailData->Sort(QStringLiteral("IsProblem DESC;logistics_no"));
        else
            DetailData->Sort(QStringLiteral("Sort_Number"));
        DetailData->First();
    }
    // IsBook governs batch matching as IsClient governs the partner: the button is offered only
    // while it is true.
    btnMatchBook->setVisible(IsBook);

    // The order is binding. Counted from 0, the ERP title is 1, stock 2, price 3, amount 6 and
    // delete 9; TDealCellDelegate, GridClicked and the double-click handler use these positions.
    // New columns belong at the end unless those numbers are changed too.
    std::vector<TGridColumn> columns = {
        TGridColumn::Text(QStringLiteral("RBookName"), QStringLiteral("单据图书"), 220),
        TGridColumn::Text(QStringLiteral("BOOK_NAME"), QStringLiteral("对应本地图书"), 248),
        TGridColumn::Number(QStringLiteral("ErpStockAmount"), QStringLiteral("库存")),
        TGridColumn::Money(QStringLiteral("PRICE"), QStringLiteral("定价")),
        TGridColumn::Percent(QStringLiteral("DISCOUNT"), QStringLiteral("折扣")),
        TGridColumn::Percent(QStringLiteral("PXDiscount"), QStringLiteral("批销折扣"), 70),
        TGridColumn::Number(kind.AmountField, kind.AmountCaption, 70),
        TGridColumn::Number(QStringLiteral("ErpActionTHAmount"), QStringLiteral("可退数")),
        TGridColumn::Text(QStringLiteral("ISBN"), QStringLiteral("ISBN"), 110),
        TGridColumn::Button(kind.ItemKeyField, QStringLiteral("删除"), 50),
        TGridColumn::Picture(kCancelMatchField, QStringLiteral("取消匹配"), 70)};
    // A diagnostic column is added only when the dataset has the field, since the set of fields
    // can differ between documents.
    for (const QString& field : kDiagnosticFields)
        if (DetailData && DetailData->FindField(field))
            columns.push_back(TGridColumn::Text(field, field, 90));
    grdBook->SetDataset(DetailData, columns);
    // The numbers are price 3, stock 2, amount 6 and delete 9. CellText casts the view's general
    // delegate to this type, so nothing else may be installed in its place.
    grdBook->View()->setItemDelegate(new TDealCellDelegate(this, DetailData, 3, 2, 6, kDeleteColumn));
    // This needs the columns from SetDataset, because it looks up positions by field name.
    // Delegates set for a single column take precedence over the general one in Qt.
    SetMatchButtons();
    // The delete column is bound to the key field, so hiding it by that name removes the delete
    // button from a processed document.
    SetColumnVisible(kind.ItemKeyField, ListState != 2);
    // Setting the flag to true and toggling once leaves it false and hides the diagnostic columns
    // together with the cancel-match column.
    FDiagnostic = true;
    ToggleDiagnosticColumns();
    SetColumnVisible(QStringLiteral("ErpStockAmount"), order);
    SetColumnVisible(QStringLiteral("DISCOUNT"), !order);
    SetColumnVisible(QStringLiteral("PXDiscount"), reject);
    SetColumnVisible(QStringLiteral("ErpActionTHAmount"), reject);
    // Cells are read-only until btnEditAmountClick opens the grid for typing.
    grdBook->View()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Clearing first keeps a repeated showing from adding to the sums of the previous document.
    grdBook->ClearFooterSummaries();
    grdBook->SetFooterSummary(QStringLiteral("ISBN"), TFooterSummary::Count, QStringLiteral("合计："));
    grdBook->SetFooterSummary(kind.AmountField, TFooterSummary::Sum);
    WidenErpTitle();

    // Footer.
    TotalMY = ReadNumber(TotalMYText).value_or(0);
    TotalSY = ReadNumber(TotalSYText).value_or(0);
    lblTotalCount->setText(TLoadOrderDealRules::CountText(TotalCount));
    lblTotalMY->setText(TLoadOrderDealRules::MYText(TotalMY));
    lblTotalSY->setText(TLoadOrderDealRules::SYText(TotalSY));
    lblTotalSY->setVisible(!order);
    if (MasterData)
        memPostscript->setPlainText(MasterData->FieldByName(QStringLiteral("postscript")).AsString());
    memPostscript->setEnabled(false);
    if (DetailData)
        TLoadOrderDealRules::FillErpFigures(MasterData, *DetailData, DocKind);
    if (!PartnerQQ.isEmpty()) {
        try {
            // Right after the picker icon, or after the partner name once the partner is matched.
            QWidget* anchor = imgSelect->isVisibleTo(this) ? static_cast<QWidget*>(imgSelect)
                                                           : static_cast<QWidget*>(lblPartnerName);
            // An icon left from an earlier showing is removed first; deleting null is harmless,
            // and deleting a widget also takes it out of its layout.
            delete imgQQ;
            imgQQ =
                GetQQPic(anchor->parentWidget(), PartnerQQ, anchor->geometry().topRight() + QPoint(2, -2));
            // The head row lays it out, so that it follows its anchor whatever the window's width.
            if (auto* row = qobject_cast<QBoxLayout*>(anchor->parentWidget()->layout()); row && imgQQ)
                row->insertWidget(row->indexOf(anchor) + 1, imgQQ);
        } catch (const std::exception& e) {
            // The icon is only decoration, so a failure is logged and the form still opens.
            CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("GetQQPic")), QStringLiteral("GetQQPic"),
                               QStringLiteral("聊天图标"), QString::fromUtf8(e.what()), false);
        }
    }
}

// The second selector matches by object name, so the colour depends on the name given in the
// constructor.
void TfrmLoadOrderDeal::SetFormColor() {
    // Set at creation, so that a failure while the form is shown leaves it in its colour.
    setStyleSheet(QStringLiteral("TfrmLoadOrderDeal, QDialog#frmLoadOrderDeal { background: %1; }")
                      .arg(WinColor(16641745).name()));
}

// Gives the text of a cell as TDealCellDelegate shapes it. The cast is valid only after FormShow
// has installed that delegate, and AField must have a column.
QString TfrmLoadOrderDeal::CellText(int ARow, const QString& AField) const {
    const auto* delegate = static_cast<const TDealCellDelegate*>(grdBook->View()->itemDelegate());
    return delegate->TextOf(grdBook->View()->model()->index(ARow, grdBook->Model().ColumnOfField(AField)));
}

void TfrmLoadOrderDeal::btnOkClick() {
    // The check reads both flags from the master record instead of the form's IsClient and IsBook.
    // A non-empty answer is the message to show, and the form then stays open.
    const QString blocked =
        TLoadOrderDealRules::CreateCheck(DocKind, MasterData->FieldByName("IsClient").AsBoolean(),
                                         MasterData->FieldByName("IsBook").AsBoolean());
    if (!blocked.isEmpty()) {
        ShowMsgEx(blocked, itIcoExcl, this);
        return;
    }
    // "已配货" also closes the form with 6, so DealResult is what tells the two outcomes apart: 1
    // here, 2 there.
    DealResult = 1;
    done(6);
}

// Undoes what entering edit mode did. Tag is reset before the picture is chosen, because
// ShowEditAmountPicture asks Editing().
void TfrmLoadOrderDeal::EndEditing() {
    btnEditAmount->setProperty("Tag", 0);
    btnEditAmount->setText(QStringLiteral("修改订货数"));
    ShowEditAmountPicture();
    grdBook->View()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnOk->setEnabled(true);
    btnHasDis->setEnabled(true);
}

void TfrmLoadOrderDeal::ShowEditAmountPicture() {
    if (Editing())
        FormUI().LoadSkinButton(btnEditAmount, itUpdateOk, itUpdateOkFocuse);
    else
        FormUI().LoadSkinButton(btnEditAmount, itUpdateOrderAMount, itUpdateOrderAMountFocuse);
}

// One button serves two steps: the first click opens the amounts for editing, the next one
// confirms them.
void TfrmLoadOrderDeal::btnEditAmountClick() {
    if (!Editing()) {
        btnEditAmount->setProperty("Tag", 1);
        btnEditAmount->setText(QStringLiteral("确认修改"));
        ShowEditAmountPicture();
        grdBook->View()->setEditTriggers(QAbstractItemView::AllEditTriggers);
        // No document may be created or marked while amounts are typed but not confirmed;
        // EndEditing enables both buttons again.
        btnOk->setEnabled(false);
        btnHasDis->setEnabled(false);
        return;
    }
    // The rule receives the way to run its platform call as a function, so that call gets the
    // form's wait label and its block on closing.
    const auto onWorker = [this](const std::function<void()>& AJob) {
        RunPlatformJob(QStringLiteral("UpdateOrderAmount"), AJob);
    };
    // On failure the form stays in edit mode with the typed amounts in place, so the user can
    // confirm again.
    if (!TLoadOrderDealRules::ConfirmAmounts(*MasterData, *DetailData, TotalMY, onWorker)) {
        ShowMsgEx(QStringLiteral("修改失败！"), itIcoExcl, this);
        return;
    }
    EndEditing();
    ShowMsgEx(QStringLiteral("修改成功。"), itIcoOk, this);
}

// Takes the text typed into an amount cell and applies it to the current record, which the caller
// has to select first. Ignore leaves line and totals alone, Store writes the parsed value, and
// Recompute keeps the stored amount but still refreshes the totals.
void TfrmLoadOrderDeal::OnOrderCountSetText(const QString& AText) {
    Field& amount = DetailData->FieldByName(TLoadOrderDealRules::Kind(DocKind).AmountField);
    int value = 0;
    switch (TLoadOrderDealRules::AmountTextAction(AText, amount.Value(), value)) {
    case TAmountTextAction::Ignore:
        return;
    case TAmountTextAction::Store:
        DetailData->Edit();
        amount.SetAsInteger(value);
        DetailData->Post();
        break;
    case TAmountTextAction::Recompute:
        break;
    }
    CalTotalMYSY();
}

// Recomputes all three totals from the lines and shows them. Call it after each change to amounts
// or to the number of lines, as FormClose saves TotalMY and TotalSY as they stand.
void TfrmLoadOrderDeal::CalTotalMYSY() {
    const TDealTotals totals =
        TLoadOrderDealRules::Totals(*DetailData, TLoadOrderDealRules::Kind(DocKind).AmountField);
    TotalMY = totals.TotalMY;
    TotalSY = totals.TotalSY;
    TotalCount = totals.TotalCount;
    lblTotalCount->setText(TLoadOrderDealRules::CountText(TotalCount));
    lblTotalMY->setText(TLoadOrderDealRules::MYText(TotalMY));
    lblTotalSY->setText(TLoadOrderDealRules::SYText(TotalSY));
}

// Deletes the current record, so GridClicked selects the clicked one first. The question comes
// before any change, and a processed document or an empty list is left alone.
void TfrmLoadOrderDeal::DeleteCurrentLine() {
    if (ListState == 2 || DetailData->IsEmpty())
        return;
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("确定需要删除？"), QString(), this))
        return;
    TLoadOrderDealRules::DeleteLine(*DetailData, DocKind);
    // The totals follow the deletion so that they no longer include the line. AmountsChanged then
    // makes FormClose save them.
    CalTotalMYSY();
    DetailData->First();
    AmountsChanged = true;
    // Removing a line can take away the last unmatched book, so the document's matching state is
    // checked again.
    TLoadOrderDealRules::CheckBookMapping(*MasterData, *DetailData, DocKind);
}

void TfrmLoadOrderDeal::btnHasDisClick() {
    if (ShowMsgBox(QStringLiteral("提示"), QStringLiteral("确定将本单修改为已配货。"), QString(), this))
        DealResult = 2;
    done(6);
}

void TfrmLoadOrderDeal::btnErrorCountClick() {
    QString typed;
    if (!ShowMemo(QStringLiteral("图书数量差错汇报"), 0, typed, false, this))
        return;
    // The report button is hidden for orders, so the kind is either allot (1) or reject (2), and
    // the other branch of each choice below stands for the reject.
    const bool allot = DocKind == 1;
    const QString erpId =
        MasterData
            ->FieldByName(allot ? QStringLiteral("supplierErpAllotId") : QStringLiteral("clientErpRejectid"))
            .AsString();
    const QString report = TLoadOrderDealRules::ReportText(DocKind, erpId, typed);

    auto thread = std::make_unique<TTableStatusThread>();
    thread->DocType = allot ? QStringLiteral("GR") : QStringLiteral("XT");
    thread->DocIds = DocId;
    thread->ResultCode = 4;
    thread->Postscript = report;
    // The thread gets this window's handle for its answer; WndProc shows the outcome when
    // WM_REFRESH_DATA arrives with WParam 10.
    thread->ReplyHandle = Handle();
    // Ownership passes to the thread list, so the thread object must not be touched after this
    // line.
    ActiveThreadList.LaunchUnguarded(std::move(thread));

    std::unique_ptr<Dataset> message;
    ComMsgAcess->GetCompanyMsgDataSet(message);
    message->Append();
    // The company message reuses book fields: BOOK_NAME holds the partner's name, BOOK_ID the
    // partner's id and RBOOKID the id of the logged-in user.
    message->FieldByName(QStringLiteral("BOOK_NAME")).SetAsString(NetPartnerName);
    message->FieldByName(QStringLiteral("BOOK_ID")).SetAsString(NetPartnerId);
    message->FieldByName(QStringLiteral("PublishDate")).SetAsString(GetTodayDateTime());
    message->FieldByName(QStringLiteral("MESSAGE")).SetAsString(report);
    message->FieldByName(QStringLiteral("RBOOKID")).SetAsString(LogInInfo.userId);
    message->Post();
    // The job gets a bare pointer while the dataset stays owned by this method, so RunPlatformJob
    // must not return before the job is finished.
    Dataset* sent = message.get();
    RunPlatformJob(QStringLiteral("DoUpComMsg"), [sent] { ComMsgAcess->DoUpComMsg(*sent); });
}

void TfrmLoadOrderDeal::RunPlatformJob(const QString& ACaption, const std::function<void()>& AJob) {
    // The same job twice at once would send twice; other jobs of the form may nest.
    const TFormAction action(this, ACaption);
    if (!action.Started())
        return;
    // The guard objects undo themselves at the end of the scope, also when an exception passes.
    // FBusy and the wait label do not, which is why the catch block resets them before it
    // rethrows.
    const TButtonsOff off(this);
    FBusy = true;
    lblWait->show();
    try {
        RunFormJob(ACaption, AJob);
    } catch (...) {
        FBusy = false;
        lblWait->hide();
        throw;
    }
    FBusy = false;
    lblWait->hide();
}

// While a job runs the form ignores every result, including the rejection Qt sends for Escape or
// the window's close button. The running job still uses the form and its datasets.
void TfrmLoadOrderDeal::done(int AResult) {
    if (FBusy)
        return;
    TfrmBaseForm::done(AResult);
}

qintptr TfrmLoadOrderDeal::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_RETURN_MATCH_BOOK_INFO) {
        // The message is dropped unless LParam is 1, a text came with it and there is a line to
        // receive the book.
        if (AMessage.LParam != 1 || !AMessage.WText || !DetailData || DetailData->IsEmpty())
            return 0;
        // The text is book id, name and price separated by semicolons: "1024;Some title;39.50"
        // becomes id 1024, that title and the price 39.50. Fewer than three parts are ignored. The
        // book goes to the line that is current when the message arrives.
        const QStringList parts = AMessage.WText->split(u';');
        if (parts.size() >= 3)
            RunGuarded(QStringLiteral("WM_RETURN_MATCH_BOOK_INFO"),
                       [&] { ApplyLineBook(parts[0], parts[1], parts[2]); });
        return 0;
    }
    if (AMessage.Msg == WM_REFRESH_DATA && AMessage.WParam == 10) {
        if (AMessage.LParam == 0)
            ShowMsgEx(QStringLiteral("发送失败！"), itIcoExcl, this);
        else
            ShowMsgEx(QStringLiteral("发送成功。"), itIcoOk, this);
        return 1;
    }
    return TfrmBaseForm::WndProc(AMessage);
}

void TfrmLoadOrderDeal::FormClose() {
    TfrmBaseForm::FormClose();
    // The totals are stored only if a change was flagged, and only when there is a master record
    // to carry them.
    if (AmountsChanged && MasterData)
        TLoadOrderDealRules::SaveMySy(*MasterData, DocKind, TotalMY, TotalSY);
    // If Tag is still 1 the amounts were never confirmed, because EndEditing runs only after a
    // successful ConfirmAmounts. The typed figures are therefore taken back.
    if (Editing() && DetailData)
        TLoadOrderDealRules::RevertAmounts(*DetailData, TLoadOrderDealRules::Kind(DocKind).AmountField);
}

void TfrmLoadOrderDeal::btnSelectClientClick() {
    auto picker = NewForm<TfrmSelectClientByLocal>(this);
    frmSelectClientByLocal = picker.get();
    picker->Mode = DocKind;
    picker->NetCompanyName = NetPartnerName;
    if (picker->exec() != 6)
        return;
    edtLocalPartner->setText(picker->LocalName);
    NewLocalPartnerId = picker->LocalID;
    // Id and name are copied before the picker is destroyed, as they are needed in all the steps
    // that follow.
    const QString localId = NewLocalPartnerId.trimmed();
    const QString localName = picker->LocalName.trimmed();
    picker.reset();
    if (localId.isEmpty())
        return;
    const bool supplier = DocKind == 1;
    const int flag = TLoadOrderDealRules::Kind(DocKind).PartnerFlag;
    const QString netId =
        MasterData->FieldByName(supplier ? QStringLiteral("NetSUPPLIER_ID") : QStringLiteral("NetCLIENT_ID"))
            .AsString();
    // The mapping is recorded first. If this throws, the statements below are skipped, so the
    // master record and IsClient do not claim a match that was not made.
    TCompanyMapping::MatchDownloadPartner(netId, NetPartnerName, localId, flag);

    SetMatchedPartner(*MasterData, DocKind, localId, localName);
    MasterData->Post();
    IsClient = false;
    lblStatus->setText(QStringLiteral("| 已匹配 |"));
    lblStatus->setStyleSheet(QStringLiteral("color: green;"));
    lblStatus->show();

    const QString docId = MasterData->FieldByName(MatchIdField(DocKind)).AsString().trimmed();
    SetOtherClient(*MasterData, DocKind, docId, NetPartnerId, localId, localName);
    // LocalPartnerId still holds the previous partner at this point and is passed as the one to
    // move from. It takes the new id only when the call reports success, so a later choice starts
    // from the right partner.
    if (TLoadOrderDealRules::MovePartnerStartDate(LocalPartnerId, localId, flag))
        LocalPartnerId = localId;
}

// Opens the book picker for one line and stores the chosen book there. It is reached by a double
// click and by the buttons in the grid.
void TfrmLoadOrderDeal::SingleBookMatch() {
    if (!DetailData || DetailData->IsEmpty() || !MasterData)
        return;
    // The highlighted grid row decides the line: row 0 is record 1. Without a current cell the row
    // is -1, and the dataset's own position is used.
    const int row = grdBook->View()->currentIndex().row();
    if (row >= 0 && row < DetailData->RecordCount())
        DetailData->SetRecNo(row + 1);
    const auto text = [this](const char* AField) {
        return DetailData->FieldByName(QString::fromLatin1(AField)).AsString().trimmed();
    };
    const bool supplier = DocKind == 1;
    auto dialog = NewForm<TfrmSelectBookByLocal>(this);
    dialog->SingleMode = true;
    dialog->NetIsbn = text("ISBN");
    dialog->NetPrice = text("PRICE");
    dialog->NetBookName = text("RBOOKNAME");
    dialog->NetPublisher = text("PublishComName");
    dialog->NetAuthor = text("Author");
    dialog->NetPublishDate = text("PublishDate");
    dialog->NetBookId = text("RBOOKID");
    dialog->ExtIsbn = text("EXT_ISBN");
    dialog->CurrentBookId = text("BOOK_ID");
    dialog->InsideCode = text("LOGISTICS_NO");
    dialog->MatchCode = DetailData->FieldByName(QStringLiteral("IsProblem")).AsInteger();
    dialog->DocKind = DocKind;
    // With this handle the picker can also send its choice as WM_RETURN_MATCH_BOOK_INFO, which
    // WndProc applies through the same ApplyLineBook.
    dialog->CallerHandle = Handle();
    dialog->LocalPartnerId =
        MasterData->FieldByName(supplier ? QStringLiteral("SUPPLIER_ID") : QStringLiteral("CLIENT_ID"))
            .AsString();
    dialog->NetPartnerId =
        MasterData->FieldByName(supplier ? QStringLiteral("NetSUPPLIER_ID") : QStringLiteral("NetCLIENT_ID"))
            .AsString();
    dialog->MasterData = MasterData;
    dialog->DetailData = DetailData;
    if (dialog->exec() != 6)
        return;
    // The choice is copied out first because the picker and its strings are gone after the reset.
    const QString id = dialog->ChosenBookId;
    const QString name = dialog->ChosenBookName;
    const QString price = dialog->ChosenPrice;
    dialog.reset();
    ApplyLineBook(id, name, price);
}

// Writes a chosen book into the current line, both for the picker's result and for the window
// message. The ERP price replaces the line's price, and a price that cannot be read becomes 0.
void TfrmLoadOrderDeal::ApplyLineBook(const QString& ABookId, const QString& ABookName,
                                      const QString& APrice) {
    DetailData->Edit();
    // From here on the line counts as matched, so the grid shows its stock even when that is 0.
    DetailData->FieldByName(QStringLiteral("IsProblem")).SetAsInteger(1);
    DetailData->FieldByName(QStringLiteral("BOOK_ID")).SetAsString(ABookId);
    DetailData->FieldByName(QStringLiteral("BOOK_NAME")).SetAsString(ABookName);
    DetailData->FieldByName(QStringLiteral("PRICE")).SetValue(ReadNumber(APrice).value_or(0));
    DetailData->Post();
    // Saving comes after Post, so that the rule reads the finished record.
    TLoadOrderDealRules::SaveLineBook(*DetailData, DocKind);
    // The check gets the whole dataset and may move through it, so the position is kept and
    // restored; the user stays on the line just matched.
    const int current = DetailData->RecNo();
    TLoadOrderDealRules::CheckBookMapping(*MasterData, *DetailData, DocKind);
    DetailData->SetRecNo(current);
}

void TfrmLoadOrderDeal::btnMatchBookClick() {
    BookBatchMatch(*MasterData, *DetailData, DocKind, QStringLiteral("1"), QString());
}

void TfrmLoadOrderDeal::OpenBookPage(int ARow) {
    if (!DetailData || ARow < 0 || ARow >= DetailData->RecordCount())
        return;
    // The id is read by row, so opening the page does not move the current record.
    const QString id =
        DetailData->ValueAt(ARow, DetailData->FieldIndex(QStringLiteral("RBOOKID"))).toString().trimmed();
    if (id.isEmpty())
        return;
    // The id is platform text: one path segment, whatever it holds.
    OpenUrl(TempWWW + QStringLiteral("/book/item/") + UrlEncoded(id) + QStringLiteral(".html"));
}

void TfrmLoadOrderDeal::GridClicked(const QModelIndex& AIndex) {
    if (!AIndex.isValid() || !DetailData)
        return;
    // A click on the platform title opens the book's page. A click on the delete button first
    // makes its line current, as DeleteCurrentLine takes no row.
    if (AIndex.column() == 0) {
        OpenBookPage(AIndex.row());
    } else if (AIndex.column() == kDeleteColumn && ListState != 2) {
        DetailData->SetRecNo(AIndex.row() + 1);
        DeleteCurrentLine();
    }
}

// Shows or hides the id columns and the cancel-match column together; FDiagnostic holds the state
// after the switch.
void TfrmLoadOrderDeal::ToggleDiagnosticColumns() {
    FDiagnostic = !FDiagnostic;
    for (const QString& field : kDiagnosticFields)
        SetColumnVisible(field, FDiagnostic);
    SetColumnVisible(kCancelMatchField, FDiagnostic);
}

// Installs the delegates for the two columns with picture buttons. Both buttons open the same
// picker, so "取消匹配" means choosing another book for the line, not clearing it.
void TfrmLoadOrderDeal::SetMatchButtons() {
    QTableView* view = grdBook->View();
    const auto match = [this](const QModelIndex& AIndex) {
        if (Editing())
            return;
        // SingleBookMatch takes its line from the current cell, so the clicked cell must become
        // current first.
        grdBook->View()->setCurrentIndex(AIndex);
        RunGuarded(QStringLiteral("SingleBookMatch"), [this] { SingleBookMatch(); });
    };
    // The ERP title ends in its "匹配" button; an unmatched line reads red.
    auto* title = new TCellColorDelegate(
        [](const QModelIndex& AIndex) {
            // An invalid QColor stands for no special colour, so only lines with the marker text
            // turn red.
            return AIndex.data().toString() == kNotMatched ? QColor(Qt::red) : QColor();
        },
        view);
    const QPixmap button(AppResourcePath(QStringLiteral("Skin/Grid/MatchButton.png")));
    // The picture is captured by value because the rule is still called long after this method has
    // returned; copies of a QPixmap share their data.
    title->SetPictureRule([button](const QModelIndex&) { return button; }, match);
    view->setItemDelegateForColumn(grdBook->Model().ColumnOfField(QStringLiteral("BOOK_NAME")), title);
    auto* cancel = new TCellColorDelegate({}, view);
    const QPixmap cancelButton(AppResourcePath(QStringLiteral("Skin/Grid/CancelMatch.png")));
    cancel->SetPictureRule([cancelButton](const QModelIndex&) { return cancelButton; }, match);
    view->setItemDelegateForColumn(grdBook->Model().ColumnOfField(kCancelMatchField), cancel);
}

void TfrmLoadOrderDeal::WidenErpTitle() {
    QTableView* view = grdBook->View();
    const int net = grdBook->Model().ColumnOfField(QStringLiteral("RBookName"));
    const int erp = grdBook->Model().ColumnOfField(QStringLiteral("BOOK_NAME"));
    if (net < 0 || erp < 0)
        return;
    // The two titles share the width the grid gave them, the ERP title 28 pixels the wider.
    const int both = view->columnWidth(net) + view->columnWidth(erp);
    // With widths of 220 and 248 the sum is 468, so the platform title gets (468 - 28) / 2 = 220
    // and the ERP title 248 again. If the grid has spread them to 640 together, they become 306
    // and 334. The column floor wins when the result would be narrower, and the pair may then
    // exceed its former sum.
    const int netWidth = std::max((both - kErpTitleExtra) / 2, TFormUI::ColumnFloor(view, net));
    std::vector<int> widths;
    // The widths of all columns are passed on, indexed by column, so the others keep the width
    // they have now.
    for (int c = 0; c < grdBook->Model().columnCount(); ++c)
        widths.push_back(view->columnWidth(c));
    widths[static_cast<std::size_t>(net)] = netWidth;
    widths[static_cast<std::size_t>(erp)] = netWidth + kErpTitleExtra;
    grdBook->FormUI().SetColumnWidths(view, widths);
}

// Watches the grid's view for layout changes and for the diagnostic key chord.
bool TfrmLoadOrderDeal::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The grid spreads its widths when it shows or grows; the titles are shared out after it.
    if (AWatched == grdBook->View() && (AEvent->type() == QEvent::Show || AEvent->type() == QEvent::Resize))
        QTimer::singleShot(0, this, [this] { WidenErpTitle(); });
    if (AWatched == grdBook->View() && AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
        // Ctrl, Alt and Shift must all be down together with D. Other modifiers, such as the
        // keypad flag, are masked out and do not prevent the match.
        if (key->key() == Qt::Key_D && (key->modifiers() & chord) == chord) {
            ToggleDiagnosticColumns();
            // Returning true consumes the key, so the grid does not treat it as typing or as a
            // search.
            return true;
        }
    }
    return TfrmBaseForm::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
