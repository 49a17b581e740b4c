/*
 * Shows the books of one return plan in a grid and passes every change on to RejectPlanAccess.
 * IsSupplierPlan chooses throughout between the supplier calls, which also take SupplierId, and
 * the client calls, so the owner must set both before the first Search. Search loads a new dataset
 * into FData and binds the grid to it. Adding books, setting a deadline for ticked rows and
 * deleting change the stored plan and then search again, while a deadline or remark edited on a
 * single row is stored and then copied into the loaded row without a reload.
 */
#include "plans/RejectPlanPanel.h"

#include "TickedRows.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "boxes/fmMemo.h"
#include "business/BookCorvell.h"
#include "forms/ActionBar.h"
#include "handheld/RejectPlanAccessUtils.h"
#include "plans/RejectPlanRules.h"
#include "plans/fmPDASetRejectDateTime.h"
#include "plans/fmSelectBooks.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tessaro {

namespace {

const QString kBookId = QStringLiteral("lbook_id");
const QString kDeadline = QStringLiteral("reject_deadline");
const QString kMemo = QStringLiteral("memo");

// The deadline cell is edited as text: a date, or blank to take the deadline away.
class TDeadlineDelegate : public QStyledItemDelegate {
public:
    // The panel is also the QObject parent, because a Qt view does not own its delegates; it
    // therefore outlives every use of FPanel.
    explicit TDeadlineDelegate(TRejectPlanPanel& APanel) : QStyledItemDelegate(&APanel), FPanel(APanel) {}
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* editor = new QLineEdit(AParent);
        editor->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
        return editor;
    }
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override {
        // Ten characters are just the date part: a cell shown as "2024-05-01 00:00:00" opens as
        // "2024-05-01".
        static_cast<QLineEdit*>(AEditor)->setText(AIndex.data(Qt::DisplayRole).toString().left(10));
    }
    void setModelData(QWidget* AEditor, QAbstractItemModel*, const QModelIndex& AIndex) const override {
        // Bypasses the model, because the text has to be checked and stored in the plan before the
        // dataset changes; EnterDeadline does all three.
        FPanel.EnterDeadline(AIndex.row(), static_cast<QLineEdit*>(AEditor)->text());
    }

private:
    TRejectPlanPanel& FPanel;
};

} // namespace

TRejectPlanPanel::TRejectPlanPanel(QWidget* AParent) : QWidget(AParent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* filters = new QHBoxLayout();
    // The lambda captures locals by reference and so may run only inside the constructor; the
    // connection it makes captures just the panel and stays valid afterwards.
    const auto edit = [&](const QString& ACaption, const QString& AName, bool AEnterSearches) {
        filters->addWidget(new QLabel(ACaption, this));
        auto* e = new QLineEdit(this);
        e->setObjectName(AName);
        filters->addWidget(e, 1);
        if (AEnterSearches)
            connect(e, &QLineEdit::returnPressed, this, [this] { Search(); });
        return e;
    };
    edtISBN = edit(QStringLiteral("ISBN"), QStringLiteral("edtISBN"), true);
    edtBookName = edit(QStringLiteral("图书名称"), QStringLiteral("edtBookName"), true);
    // Enter does not search from this box; its text counts at the next search started elsewhere.
    edtInsideId = edit(QStringLiteral("内部编码"), QStringLiteral("edtInsideId"), false);
    btnSearch = new QPushButton(QStringLiteral("查询"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    filters->addWidget(btnSearch);
    layout->addLayout(filters);
    auto* actions = new QHBoxLayout();
    const TActionBar bar(this, actions);
    chkAll = bar.CheckAll(QStringLiteral("chkAll"));
    bar.Stretch();
    btnAddBook = bar.Button(QStringLiteral("btnAddBook"), QStringLiteral("添加退货图书"));
    btnSetDate = bar.Button(QStringLiteral("btnSetDate"), QStringLiteral("设置退货期限"));
    btnDelete = bar.Button(QStringLiteral("btnDelete"), QStringLiteral("删除"));
    layout->addLayout(actions);
    cxgrdPlan = new TQVGrid(this);
    cxgrdPlan->setObjectName(QStringLiteral("cxgrdPlan"));
    layout->addWidget(cxgrdPlan, 1);

    connect(btnSearch, &QPushButton::clicked, this, [this] { Search(); });
    connect(chkAll, &QCheckBox::clicked, this, [this] { chkAllClick(); });
    connect(btnAddBook, &QPushButton::clicked, this, [this] { btnAddBookClick(); });
    connect(btnSetDate, &QPushButton::clicked, this, [this] { btnSetDateClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    // Looks the column up by field, so the remark still opens if the column list in Search is
    // reordered.
    connect(cxgrdPlan->View(), &QTableView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        if (AIndex.isValid() && AIndex.column() == cxgrdPlan->Model().ColumnOfField(kMemo))
            EditRemark(AIndex.row());
    });
}

// The grid is a child widget and is destroyed by the QWidget base, after FData is already gone, so
// it has to let go of the dataset here.
TRejectPlanPanel::~TRejectPlanPanel() {
    cxgrdPlan->SetDataset(nullptr);
}

void TRejectPlanPanel::Search() {
    if (!BookBussiness)
        return;
    std::unique_ptr<Dataset> data;
    const QString isbn = edtISBN->text();
    const QString title = edtBookName->text();
    // Only the inside id is trimmed; ISBN and title go to the query exactly as typed.
    const QString inside = edtInsideId->text().trimmed();
    if (IsSupplierPlan)
        BookBussiness->PDAGetJhRejectBook(data, SupplierId, isbn, title, inside);
    else
        BookBussiness->PDAGetRejectPlanInfo(data, isbn, title, inside);
    // The grid must be detached before the move, which frees the dataset it was showing. If the
    // query returns nothing, the grid stays empty and FData null, which is why the other methods
    // test FData first.
    cxgrdPlan->SetDataset(nullptr);
    FData = std::move(data);
    if (!FData)
        return;
    plan::ClearNullSelection(*FData);
    cxgrdPlan->SetDataset(FData.get(),
                          {TGridColumn::Select(QStringLiteral("IsSelect")),
                           TGridColumn::Text(QStringLiteral("h_isbn"), QStringLiteral("ISBN"), 120),
                           TGridColumn::Text(QStringLiteral("h_name"), QStringLiteral("图书名称"), 220),
                           TGridColumn::Money(QStringLiteral("h_output_price"), QStringLiteral("定价"), 70),
                           TGridColumn::Text(QStringLiteral("pub_Name"), QStringLiteral("出版社"), 140),
                           TGridColumn::Date(QStringLiteral("h_publish_date"), QStringLiteral("出版日期")),
                           TGridColumn::Date(kDeadline, QStringLiteral("退货期限"), 100).Editable(),
                           TGridColumn::Text(kMemo, QStringLiteral("备注"), 160)});
    // The deadline column gets its own text editor, and its position is again found by field
    // rather than by a fixed index.
    const int column = cxgrdPlan->Model().ColumnOfField(kDeadline);
    if (column >= 0)
        cxgrdPlan->View()->setItemDelegateForColumn(column, new TDeadlineDelegate(*this));
}

void TRejectPlanPanel::chkAllClick() {
    if (FData)
        plan::SetAllSelected(*FData, chkAll->isChecked());
}

// Lets the user pick books in the dialog that fits the plan and adds them. The ids stay empty
// unless the dialog closes with 6, so a cancelled pick adds nothing, though the list is still
// reloaded.
void TRejectPlanPanel::btnAddBookClick() {
    // A supplier plan stores its books under SupplierId, so picking makes no sense before one is
    // set.
    if (IsSupplierPlan && SupplierId.trimmed().isEmpty()) {
        ShowMsgEx(QStringLiteral("请先选择供应商!"), itIcoExcl, this);
        return;
    }
    QString ids;
    if (IsSupplierPlan) {
        auto picker = NewForm<TfrmPDAJhRejectSelectBook>(this);
        picker->PlanSupplierId = SupplierId;
        if (picker->exec() == 6)
            ids = picker->BookIds;
    } else {
        auto picker = NewForm<TfrmSelectBooks>(this);
        if (picker->exec() == 6)
            ids = picker->BookIds;
    }
    if (!ids.isEmpty() && RejectPlanAccess) {
        if (IsSupplierPlan)
            RejectPlanAccess->AddJhRejectBook(ids, SupplierId);
        else
            RejectPlanAccess->AddRejectPlan(ids);
    }
    Search();
}

void TRejectPlanPanel::btnSetDateClick() {
    // A plan that never loaded gives the same empty string as a plan without ticks, so both end in
    // the message below.
    const QString ids = FData ? QuotedIdList(TickedIds(*FData, kBookId)) : QString();
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("请选择要设置退货期限的图书!"), itIcoExcl, this);
        return;
    }
    auto dialog = NewForm<TfrmPDASetRejectDateTime>(this);
    // Cancelling, or confirming without a date, leaves the plan and the current ticks as they are;
    // only a real update reloads the list.
    if (dialog->exec() != 6 || dialog->DateTime.isEmpty() || !RejectPlanAccess)
        return;
    if (IsSupplierPlan)
        RejectPlanAccess->UpdateJhRejectPlan(ids, SupplierId, dialog->DateTime);
    else
        RejectPlanAccess->UpdateRejectPlan(ids, dialog->DateTime);
    Search();
}

void TRejectPlanPanel::btnDeleteClick() {
    const QString ids = FData ? QuotedIdList(TickedIds(*FData, kBookId)) : QString();
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("请选择要删除的图书退货计划单!"), itIcoExcl, this);
        return;
    }
    const QString question = IsSupplierPlan ? QStringLiteral("确定删除所图书退货计划单？")
                                            : QStringLiteral("确定删除所选图书退货计划单？");
    if (!ShowMsgBox(QStringLiteral("提示"), question, QString(), this))
        return;
    // A missing RejectPlanAccess, a false result and a std::exception all leave this false and
    // lead to the same message. The list is not reloaded then, so the ticks remain for another
    // try.
    bool done = false;
    try {
        done = RejectPlanAccess && (IsSupplierPlan ? RejectPlanAccess->DeleteJhRejectPlan(ids, SupplierId)
                                                   : RejectPlanAccess->DeleteRejectPlan(ids));
    } catch (const std::exception&) {
        done = false;
    }
    if (!done) {
        ShowMsgEx(QStringLiteral("删除失败。"), itIcoExcl, this);
        return;
    }
    Search();
}

// Returns an empty string without data, for a row out of range or for a blank id; the callers take
// that as "do nothing".
QString TRejectPlanPanel::BookIdAt(int ARow) const {
    if (!FData || ARow < 0 || ARow >= FData->RecordCount())
        return QString();
    return FData->ValueAt(ARow, FData->FieldIndex(kBookId)).toString().trimmed();
}

void TRejectPlanPanel::EnterDeadline(int ARow, const QString& AText) {
    const QString book = BookIdAt(ARow);
    QDate date;
    // Text that is no date is dropped here and the cell keeps its old value. Blank text passes
    // with an invalid date, which clears the deadline further down.
    if (book.isEmpty() || !plan::ParseDeadlineText(AText, date))
        return;
    if (RejectPlanAccess)
        RejectPlanAccess->SavePlanDeadline(IsSupplierPlan ? SupplierId : QString(), book, date);
    // Grid rows count from 0 and record numbers from 1, so row 0 is record 1.
    FData->SetRecNo(ARow + 1);
    FData->Edit();
    // The field takes a date with time, so the deadline is written as midnight of that day.
    if (date.isValid())
        FData->FieldByName(kDeadline).SetValue(QDateTime(date, QTime(0, 0)));
    else
        FData->FieldByName(kDeadline).Clear();
    FData->Post();
}

void TRejectPlanPanel::EditRemark(int ARow) {
    const QString book = BookIdAt(ARow);
    if (book.isEmpty())
        return;
    // The cursor must be on this row both for reading the remark here and for the Edit after the
    // dialog.
    FData->SetRecNo(ARow + 1);
    QString memo = FData->FieldByName(kMemo).AsString();
    if (!ShowMemo(QStringLiteral("备注"), 200, memo, false, this))
        return;
    // Caps the text at the same 200 characters given to the dialog, so the stored remark and the
    // grid row get the same cut text.
    memo = memo.left(200);
    if (RejectPlanAccess)
        RejectPlanAccess->SavePlanMemo(IsSupplierPlan ? SupplierId : QString(), book, memo);
    FData->Edit();
    FData->FieldByName(kMemo).SetAsString(memo);
    FData->Post();
}

} // namespace tessaro
