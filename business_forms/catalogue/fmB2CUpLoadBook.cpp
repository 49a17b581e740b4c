/*
 * Shows the ERP books page by page with their shop category and uploads the selected ones to the
 * shop. FetchPage blanks the category columns, then PageLoaded asks the platform for the
 * categories and ApplyLookupReply fills them in when the answer arrives. The user can also set a
 * category: ChooseType opens the pop-up, whose choice returns through WndProc, or the modal tree,
 * and both end in ApplyType. FHandSet connects the two ways, as it names the rows set by hand that
 * a late reply must leave alone. An upload ends with a new search, which loads the page again.
 */
#include "catalogue/fmB2CUpLoadBook.h"

#include "BookBussiness.h"
#include "Definition.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "business/BookCorvell.h"
#include "catalogue/B2CUpLoadRules.h"
#include "catalogue/BookEditAcessUtils.h"
#include "catalogue/fmB2CSelectBookType.h"
#include "catalogue/fmBookTypeTree.h"
#include "fmUpOrLoadFunction.h"
#include "forms/FormGuard.h"
#include "grid/CellColorDelegate.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "settings/uFunctionUitls_Param.h"
#include "threads/WindowRegistry.h"
#include "uMsgUtils.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

namespace tessaro {

QPointer<TfrmB2CUpLoadBook> frmB2CUpLoadBook;

namespace {

const QString kTypeName = QStringLiteral("type_name");

/// A cell with a "…" button at its right edge; a click on the button runs the action for the row.
class TEllipsisDelegate : public QStyledItemDelegate {
public:
    TEllipsisDelegate(std::function<void(int)> AClick, QObject* AParent)
        : QStyledItemDelegate(AParent), FClick(std::move(AClick)) {}

    // Used for both painting and hit testing, so the drawn button and the clickable area agree.
    // For a cell with left 100, width 120, top 0 and height 24, right() is 219, so the button
    // starts at x 199, y 2 and is 18 wide and 20 high, covering x 199 to 216.
    static QRect ButtonRect(const QRect& ACell) {
        return QRect(ACell.right() - 20, ACell.top() + 2, 18, ACell.height() - 4);
    }
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override {
        // Runs first so that the text and the button are drawn over whatever it paints.
        PaintTickedRow(APainter, AOption, AIndex);
        QStyleOptionViewItem text = AOption;
        // The text ends 22 pixels before the cell's right edge, clear of the button that begins 20
        // pixels before it, so a long category name does not run under the button.
        text.rect.setRight(text.rect.right() - 22);
        QStyledItemDelegate::paint(APainter, text, AIndex);
        const QRect button = ButtonRect(AOption.rect);
        APainter->save();
        APainter->setPen(QColor(150, 150, 150));
        APainter->setBrush(QColor(240, 240, 240));
        // A one pixel outline drawn by drawRect reaches one pixel beyond the given width and
        // height; the adjustment keeps it inside the button.
        APainter->drawRect(button.adjusted(0, 0, -1, -1));
        APainter->setPen(Qt::black);
        APainter->drawText(button, Qt::AlignCenter, QStringLiteral("…"));
        APainter->restore();
    }
    bool editorEvent(QEvent* AEvent, QAbstractItemModel* AModel, const QStyleOptionViewItem& AOption,
                     const QModelIndex& AIndex) override {
        // The type is tested before the cast, because the event is a QMouseEvent only then. The
        // release is what triggers the action, and returning true marks it as handled; a click
        // elsewhere in the cell takes the normal path.
        if (AEvent->type() == QEvent::MouseButtonRelease &&
            ButtonRect(AOption.rect).contains(static_cast<QMouseEvent*>(AEvent)->position().toPoint())) {
            FClick(AIndex.row());
            return true;
        }
        return QStyledItemDelegate::editorEvent(AEvent, AModel, AOption, AIndex);
    }

private:
    std::function<void(int)> FClick;
};

// Searches depth first for the layout that holds the widget directly. Items that are widgets or
// spacers have no layout, so the recursion gets null and returns at once. If the direct holder is
// not a box layout, the cast gives null and that branch yields nothing. Layouts installed on child
// widgets are not entered.
QBoxLayout* LayoutHolding(QLayout* ALayout, QWidget* AWidget) {
    if (!ALayout)
        return nullptr;
    if (ALayout->indexOf(AWidget) >= 0)
        return qobject_cast<QBoxLayout*>(ALayout);
    for (int i = 0; i < ALayout->count(); ++i)
        if (QBoxLayout* found = LayoutHolding(ALayout->itemAt(i)->layout(), AWidget))
            return found;
    return nullptr;
}

} // namespace

TfrmB2CUpLoadBook::TfrmB2CUpLoadBook(QWidget* AOwner, const QVariant& AParam)
    : TfrmNoMatchBook(AOwner, AParam) {
    setObjectName(QStringLiteral("frmB2CUpLoadBook"));
    chkUnpublished->setText(QStringLiteral("未同步图书"));
    btnUpload->setText(QStringLiteral("同步"));
    btnPriorPage->setText(QStringLiteral("<上50条"));
    btnNextPage->setText(QStringLiteral("下50条>"));
    // Publication dates are no condition of the shop list.
    for (QWidget* hidden : {static_cast<QWidget*>(edtPublishFrom), static_cast<QWidget*>(edtPublishTo),
                            findChild<QWidget*>(QStringLiteral("lblPublishDate")),
                            findChild<QWidget*>(QStringLiteral("lblPublishTo"))})
        if (hidden)
            hidden->hide();
    for (QLabel* label : pnlContent->findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("此处列出")))
            label->hide();
        else if (label->text() == QStringLiteral("供应商"))
            label->setText(QStringLiteral("供货商"));
    btnBatchType = new QPushButton(QStringLiteral("批量设置类别"), pnlContent);
    btnBatchType->setObjectName(QStringLiteral("btnBatchType"));
    if (QBoxLayout* bottom = LayoutHolding(pnlContent->layout(), btnUpload)) {
        // With btnUpload at index 3, btnBatchType goes to 4 and the stretch to 5.
        bottom->insertWidget(bottom->indexOf(btnUpload) + 1, btnBatchType);
        // The hidden hint took the room between the buttons and the page labels; the labels keep together.
        bottom->insertStretch(bottom->indexOf(btnBatchType) + 1, 1);
    }
    connect(btnBatchType, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnBatchTypeClick"), [this] { btnBatchTypeClick(); }); });
    FormUI().LoadSkinButton(btnUpload, itBaseB2CUpBook, itBaseB2CUpBookFocuse);
    FormUI().LoadSkinButton(btnBatchType, itBaseB2CSetBookType, itBaseB2CSetBookTypeFocuse);
    cxgrdBook->View()->setMouseTracking(true);
}

TfrmB2CUpLoadBook::~TfrmB2CUpLoadBook() {
    // The pop-up shows the recent list, which goes before the form's children do.
    for (TfrmB2CSelectBookType* popup : findChildren<TfrmB2CSelectBookType*>(Qt::FindDirectChildrenOnly))
        delete popup;
}

void TfrmB2CUpLoadBook::FormShow() {
    TfrmNoMatchBook::FormShow();
    // Cleared after the base call, so that a date set there cannot remain in a field the user does
    // not see.
    edtPublishTo->clear();
}

void TfrmB2CUpLoadBook::FormDestroy() {
    TfrmNoMatchBook::FormDestroy();
    // FRecent is null if no category was ever asked for on this page; then there is nothing to
    // write and the stored list stays as it is.
    if (FRecent && !FRecent->IsEmpty() && BookEditAccess) {
        try {
            BookEditAccess->SaveHasSelectBookType(*FRecent);
        } catch (const std::exception& e) {
            // A parameter file held by another instance must not break closing the page.
            CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("SaveHasSelectBookType")),
                               QStringLiteral("TfrmB2CUpLoadBook.FormDestroy"),
                               QStringLiteral("保存已选商城类别"), QString::fromUtf8(e.what()), false);
        }
    }
    // The global pop-up may have been created by another page, which then remains responsible for
    // it.
    if (frmB2CSelectBookType && frmB2CSelectBookType->parent() == this)
        frmB2CSelectBookType->DestroyForm();
    if (frmB2CUpLoadBook == this)
        frmB2CUpLoadBook = nullptr;
}

int TfrmB2CUpLoadBook::PageSize() const {
    return TB2CUpLoadRules::PageSize;
}

void TfrmB2CUpLoadBook::FetchPage(std::unique_ptr<Dataset>& ABooks, std::unique_ptr<Dataset>& AWork,
                                  int APage) {
    BookBussiness->GetUplocalBookDataSetByB2C(ABooks, AWork, FCondition, APage);
    // The category column holds the shop's category here, never the ERP's.
    ABooks->DisableControls();
    // Name and id are both cleared, so a row has no category until the lookup reply or the user
    // supplies one. Controls are disabled during the loop to spare the bound views an update per
    // row, and the cursor returns to the first row before they are enabled.
    for (ABooks->First(); !ABooks->Eof(); ABooks->Next()) {
        ABooks->Edit();
        ABooks->FieldByName(kTypeName).Clear();
        ABooks->FieldByName(QStringLiteral("TempUniqueID")).Clear();
        ABooks->Post();
    }
    ABooks->First();
    ABooks->EnableControls();
}

int TfrmB2CUpLoadBook::FetchCount() {
    // The count is asked of the concrete ERP class; with another implementation behind
    // BookBussiness the result is 0.
    if (auto* erp = dynamic_cast<erp::TBookBussiness*>(BookBussiness.get()))
        return erp->GetUplocalBookCount(FCondition, true);
    return 0;
}

QString TfrmB2CUpLoadBook::StateText(bool ALinked) const {
    return ALinked ? QStringLiteral("已同步") : QStringLiteral("未同步");
}

void TfrmB2CUpLoadBook::BindGrid() {
    BindColumns({TGridColumn::Select(QStringLiteral("IsSelect")),
                 TGridColumn::Text(QStringLiteral("H_Name"), QStringLiteral("图书名称"), 220),
                 TGridColumn::Text(QStringLiteral("H_ISBN"), QStringLiteral("ISBN"), 120),
                 TGridColumn::Money(QStringLiteral("h_output_price"), QStringLiteral("定价"), 70),
                 TGridColumn::Text(QStringLiteral("pub_Name"), QStringLiteral("出版社"), 140),
                 TGridColumn::Text(QStringLiteral("h_writer"), QStringLiteral("作者"), 90),
                 TGridColumn::Date(QStringLiteral("h_publish_date"), QStringLiteral("出版日期")),
                 TGridColumn::Date(QStringLiteral("h_input_date"), QStringLiteral("建档日期")),
                 TGridColumn::Text(QStringLiteral("type_name"), QStringLiteral("商城类别"), 120),
                 TGridColumn::Number(QStringLiteral("h_amount"), QStringLiteral("库存")),
                 TGridColumn::Text(QStringLiteral("UpStateText"), QStringLiteral("同步状态"), 70)});
    QTableView* view = cxgrdBook->View();
    const auto column = [&](const char* AField) {
        return cxgrdBook->Model().ColumnOfField(QString::fromLatin1(AField));
    };
    view->setColumnHidden(column("h_publish_date"), true);
    // Column numbers come from the model, so the delegate is installed after BindColumns. The view
    // is its parent and deletes it, since setItemDelegateForColumn takes no ownership.
    auto* ellipsis = new TEllipsisDelegate(
        [this](int ARow) {
            RunGuarded(QStringLiteral("BookTypeButtonClick"), [&] {
                // Makes the clicked row current before the choice starts, because a single choice
                // is applied to the current record. Row 0 of the view is record 1.
                FBooks->SetRecNo(ARow + 1);
                BookTypeButtonClick();
            });
        },
        view);
    view->setItemDelegateForColumn(column("type_name"), ellipsis);
}

void TfrmB2CUpLoadBook::PageLoaded() {
    // The marks belong to the rows of the page just replaced; kept, they could shield a row of the
    // new page from its lookup reply.
    FHandSet.clear();
    // Each load has a receiver of its own, so a late reply for an earlier page finds nobody.
    delete FLookup.data();
    if (!FBooks || FBooks->IsEmpty())
        return;
    auto* receiver = new QObject(this);
    FLookup = receiver;
    // The receiver is registered before the request goes out, since the request carries its
    // handle. Its parent is the form, so it goes with the form at the latest. Messages other than
    // WM_REFRESH_DATA are ignored.
    WindowRegistry().Register(receiver, [this](const TWindowMessage& AMessage) -> qintptr {
        if (AMessage.Msg == WM_REFRESH_DATA)
            RunGuarded(QStringLiteral("WMRefreshData"),
                       [&] { ApplyLookupReply(AMessage.LText.value_or(QString())); });
        return 0;
    });
    const TB2CLookupLists lists = TB2CUpLoadRules::LookupLists(*FBooks);
    if (!lists.BookIds.isEmpty() && MainFormFunc)
        MainFormFunc->B2CLoadBookType(lists.BookIds, lists.Isbns, LookupHandle());
}

THandle TfrmB2CUpLoadBook::LookupHandle() const {
    // Also 0 after an empty page, because PageLoaded removes the old receiver and returns before
    // creating another.
    return FLookup ? WindowRegistry().HandleOf(FLookup) : 0;
}

void TfrmB2CUpLoadBook::ApplyLookupReply(const QString& AReply) {
    if (AReply.isEmpty() || !FBooks || !BookEditAccess)
        return;
    TB2CBookCatelogByIdList byId;
    TB2CBookCatelogByIsbnList byIsbn;
    // The reply is split into categories found by platform id and categories found by ISBN,
    // matching the two lists sent by PageLoaded. FHandSet goes along so that choices made while
    // the request was running survive.
    BookEditAccess->QueryB2CBookCatelogByIdRsp(AReply, byId, byIsbn);
    TB2CUpLoadRules::ApplyCategories(*FBooks, byId, byIsbn, FHandSet);
}

// Creates the list once and then returns the same object, which matters because the pop-up keeps a
// pointer to it. Without BookEditAccess it starts as an empty list in memory with the three fields
// the pop-up uses, and FormDestroy does not save it.
Dataset& TfrmB2CUpLoadBook::RecentTypes() {
    if (!FRecent) {
        if (BookEditAccess) {
            BookEditAccess->GetSelectBookTypeLayout(FRecent);
            BookEditAccess->GetHasSelectBookType(*FRecent);
        } else {
            FRecent = std::make_unique<Dataset>(
                std::vector<FieldDef>{{"TempUniqueID"}, {"NetClient"}, {"ExpireTime"}});
        }
    }
    return *FRecent;
}

qintptr TfrmB2CUpLoadBook::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_B2C_BOOKTYPE_SINGLE || AMessage.Msg == WM_B2C_BOOKTYPE_BATCH) {
        const QString id = AMessage.WText.value_or(QString());
        const QString name = AMessage.LText.value_or(QString());
        // A choice lacking its id or its name is dropped, so a row cannot end up with half a
        // category; the message still counts as handled.
        if (!id.isEmpty() && !name.isEmpty())
            RunGuarded(QStringLiteral("WMB2CBookType"),
                       [&] { ApplyType(id, name, AMessage.Msg == WM_B2C_BOOKTYPE_BATCH); });
        return 0;
    }
    return TfrmNoMatchBook::WndProc(AMessage);
}

void TfrmB2CUpLoadBook::BookTypeButtonClick() {
    if (FUploading || !FBooks || FBooks->IsEmpty())
        return;
    ChooseType(false);
}

void TfrmB2CUpLoadBook::btnBatchTypeClick() {
    if (FUploading || !FBooks)
        return;
    // Reads the values by row index and does not move the cursor itself, so the current row stays.
    // An empty page leaves any false and gets the same message as a page without ticks.
    bool any = false;
    for (int row = 0, column = FBooks->FieldIndex(QStringLiteral("IsSelect")); row < FBooks->RecordCount();
         ++row)
        any = any || FBooks->ValueAt(row, column).toBool();
    if (!any) {
        ShowMsgEx(QStringLiteral("请选择要批处理的图书！"), itIcoExcl, this, QStringLiteral("提示"));
        return;
    }
    ChooseType(true);
}

// The two ways differ in timing. The pop-up is shown without waiting, so this method returns at
// once and the choice arrives later as a message to Handle(). The tree runs modally and its choice
// is applied here, if the result is 6.
void TfrmB2CUpLoadBook::ChooseType(bool ABatch) {
    Dataset& recent = RecentTypes();
    if (!recent.IsEmpty()) {
        if (!frmB2CSelectBookType)
            frmB2CSelectBookType = RunFormCreate(new TfrmB2CSelectBookType(this));
        TfrmB2CSelectBookType* popup = frmB2CSelectBookType;
        popup->SetTypes(&recent, Handle(), ABatch);
        // The position is worked out in the form's coordinates, where the button height and the
        // panel's bottom edge are known, and then mapped to the screen, as the pop-up is a window
        // of its own.
        const QPoint pointer = mapFromGlobal(QCursor::pos());
        const QPoint at = TB2CUpLoadRules::PopupPos(pointer, popup->width(), ABatch, btnBatchType->height(),
                                                    pnlContent->geometry().bottom());
        popup->move(mapToGlobal(at));
        popup->show();
        return;
    }
    TFormPtr<TfrmBookTypeTree> tree = NewForm<TfrmBookTypeTree>(this);
    if (tree->exec() == 6)
        ApplyType(tree->SelectTypeID(), tree->SelectTypeName(), ABatch);
}

void TfrmB2CUpLoadBook::ApplyType(const QString& AId, const QString& AName, bool ABatch) {
    // Checked again because a pop-up's choice arrives as a message, and the page may have been
    // emptied since the pop-up was opened.
    if (!FBooks || FBooks->IsEmpty())
        return;
    // Both calls receive FHandSet to record the rows they change. The single case works on the
    // dataset's cursor, which the ellipsis click placed on its row.
    if (ABatch)
        TB2CUpLoadRules::ApplyToSelected(*FBooks, AId, AName, FHandSet);
    else
        TB2CUpLoadRules::ApplyToCurrent(*FBooks, AId, AName, FHandSet);
    // The time given here is what puts this category ahead of older ones when the pop-up next
    // sorts its list.
    TB2CUpLoadRules::Remember(RecentTypes(), AId, AName, GetTodayDateTime());
}

void TfrmB2CUpLoadBook::SetCommandsEnabled(bool AEnabled) {
    TfrmNoMatchBook::SetCommandsEnabled(AEnabled);
    // Needs rows as well as permission: on an empty page the button stays off even when the
    // commands are enabled.
    btnBatchType->setEnabled(AEnabled && FBooks && !FBooks->IsEmpty());
    // A disabled grid takes no clicks, so ticks and categories cannot be changed through it while
    // the commands are off.
    cxgrdBook->setEnabled(AEnabled);
}

void TfrmB2CUpLoadBook::btnUploadClick() {
    if (FUploading || !FBooks || FBooks->IsEmpty())
        return;
    if (TB2CUpLoadRules::MissingCategory(*FBooks)) {
        ShowMsgEx(QStringLiteral("图书类别不能为空，请选择类别后再上传！"), itIcoExcl, this,
                  QStringLiteral("提示"));
        return;
    }
    // Starts from an empty copy of the work layout, which is then filled with the selected books;
    // the page's own rows are not handed to the upload.
    std::unique_ptr<Dataset> selected = FWork->CloneLayout();
    BookBussiness->GetSelectBookDataByB2C(*FBooks, selected);
    if (!selected || selected->IsEmpty()) {
        ShowMsgEx(QStringLiteral("请选择要同步的图书！"), itIcoExcl, this, QStringLiteral("图书同步"));
        return;
    }
    if (!ShowMsgBox(QStringLiteral("提示"), TB2CUpLoadRules::UploadQuestion(LogInInfo.companyType), QString(),
                    this, itIcoQues))
        return;
    // Read before the upload starts, so the success text gives the number of books sent.
    const int count = selected->RecordCount();
    QStringList conflicts;
    const bool ok = RunUpload(*selected, conflicts, true);
    if (ok) {
        TB2CUpLoadRules::MarkSelected(*FBooks, QStringLiteral("已同步"));
        ShowMsgEx(TB2CUpLoadRules::SuccessText(count), itIcoOk, this, QStringLiteral("提示"));
    }
    // Also after a partial failure: the books the shop took show as synchronised or leave the list.
    FCondition = BookBussiness->SearchUpBookData(TUpBookListRules::Fill(Inputs()));
    RunSearch(std::max(1, FCurrentPage));
}

} // namespace tessaro
