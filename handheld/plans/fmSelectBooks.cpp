/*
 * Lets the user filter ERP books, tick some of the results and hand the ticked ids back in
 * BookIds. A search gathers the filters, passes them to the virtual Search and puts the dataset it
 * gets into FData, which backs the grid, the select-all box and the final choice. The derived
 * picker replaces just that query and reuses the rest. The supplier filter lives in two places,
 * the visible name and FilterSupplierId, which have to change together. The grid points into
 * FData, so it is detached before that dataset is replaced or destroyed.
 */
#include "plans/fmSelectBooks.h"

#include "TickedRows.h"
#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "business/BookCorvell.h"
#include "plans/RejectPlanRules.h"
#include "plans/fmPDASelectJhRejectSupplier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

namespace {
// The date edit's minimum stands for "any publication date".
const QDate kNoDate(1900, 1, 1);
} // namespace

TfrmSelectBooks::TfrmSelectBooks(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmSelectBooks"));
    setWindowTitle(QStringLiteral("选择退货图书"));
    resize(900, 560);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 4, 10, 4);
    auto* filters = new QGridLayout();
    const auto label = [&](const QString& AText, int ARow, int AColumn) {
        filters->addWidget(new QLabel(AText, frame.Body), ARow, AColumn);
    };
    const auto edit = [&](const QString& AName) {
        auto* e = new QLineEdit(frame.Body);
        e->setObjectName(AName);
        return e;
    };
    edtISBN = edit(QStringLiteral("edtISBN"));
    edtBookName = edit(QStringLiteral("edtBookName"));
    edtSupplier = edit(QStringLiteral("edtSupplier"));
    // The name can't be typed, because the query uses the id that comes with a picked supplier.
    // The event filter on the next line still lets Backspace and Delete empty the field.
    edtSupplier->setReadOnly(true);
    edtSupplier->installEventFilter(this);
    edtInsideId = edit(QStringLiteral("edtInsideId"));
    btnSelectSupplier = new QPushButton(QStringLiteral("选择"), frame.Body);
    btnSelectSupplier->setObjectName(QStringLiteral("btnSelectSupplier"));
    cbbBookType = new QComboBox(frame.Body);
    cbbBookType->setObjectName(QStringLiteral("cbbBookType"));
    dtpPublishDate = new QDateEdit(frame.Body);
    dtpPublishDate->setObjectName(QStringLiteral("dtpPublishDate"));
    dtpPublishDate->setCalendarPopup(true);
    dtpPublishDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpPublishDate->setMinimumDate(kNoDate);
    dtpPublishDate->setSpecialValueText(QStringLiteral(" "));
    dtpPublishDate->setDate(kNoDate);
    label(QStringLiteral("ISBN"), 0, 0);
    filters->addWidget(edtISBN, 0, 1);
    label(QStringLiteral("图书名称"), 0, 2);
    filters->addWidget(edtBookName, 0, 3);
    label(QStringLiteral("供应商"), 0, 4);
    auto* supplier = new QHBoxLayout();
    supplier->addWidget(edtSupplier, 1);
    supplier->addWidget(btnSelectSupplier);
    filters->addLayout(supplier, 0, 5);
    label(QStringLiteral("图书类别"), 1, 0);
    filters->addWidget(cbbBookType, 1, 1);
    label(QStringLiteral("出版时间"), 1, 2);
    filters->addWidget(dtpPublishDate, 1, 3);
    label(QStringLiteral("内部编码"), 1, 4);
    filters->addWidget(edtInsideId, 1, 5);
    body->addLayout(filters);
    auto* actions = new QHBoxLayout();
    chkAll = new QCheckBox(QStringLiteral("全选"), frame.Body);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    actions->addWidget(chkAll);
    actions->addStretch(1);
    btnSearch = new QPushButton(QStringLiteral("查询"), frame.Body);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnReset = new QPushButton(QStringLiteral("重置"), frame.Body);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    actions->addWidget(btnSearch);
    actions->addWidget(btnReset);
    body->addLayout(actions);
    cxgrdBooks = new TQVGrid(frame.Body);
    cxgrdBooks->setObjectName(QStringLiteral("cxgrdBooks"));
    body->addWidget(cxgrdBooks, 1);
    btnOK =
        AddBoxAction(*this, frame, QStringLiteral("确定"), QStringLiteral("btnOK"), [this] { btnOKClick(); });
    // There is nothing to confirm until a search has returned rows; btnSearchClick switches the
    // button on and off from then on.
    btnOK->setEnabled(false);
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 2, QStringLiteral("btnCancel"));
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(btnSelectSupplier, &QPushButton::clicked, this, [this] { btnSelectSupplierClick(); });
    // Qt emits clicked on a user's action but not on setChecked, so changing the box from code
    // would leave the rows' ticks as they are.
    connect(chkAll, &QCheckBox::clicked, this, [this] { chkAllClick(); });
}

TfrmSelectBooks::~TfrmSelectBooks() {
    // FData is destroyed right after this body, while the grid, a child widget, lives until the
    // base destructor. Without the detach the grid would hold a dangling pointer in between.
    cxgrdBooks->SetDataset(nullptr);
}

void TfrmSelectBooks::FormShow() {
    TfrmBaseForm::FormShow();
    lblFormTitle->setText(windowTitle());
    cbbBookType->clear();
    // The blank first entry means no type filter: it reaches Search as an empty type name, and
    // btnResetClick returns to it through index 0.
    cbbBookType->addItem(QString());
    if (BookBussiness) {
        std::unique_ptr<Dataset> types;
        BookBussiness->PDAGetBookTypeInfo(types);
        for (int row = 0; types && row < types->RecordCount(); ++row)
            cbbBookType->addItem(types->ValueAt(row, 0).toString().trimmed());
    }
}

void TfrmSelectBooks::Search(std::unique_ptr<Dataset>& AData, const QString& AISBN, const QString& ATitle,
                             const QString& ATypeName, const QString& APublishDate,
                             const QString& AInsideId) {
    // The supplier id comes from the member and not from a parameter, so an override has to read
    // FilterSupplierId itself. Without BookBussiness AData stays null, which btnSearchClick treats
    // as no result.
    if (BookBussiness)
        BookBussiness->PDAGetERPBookInfo(AData, AISBN, ATitle, FilterSupplierId, ATypeName, APublishDate,
                                         AInsideId);
}

void TfrmSelectBooks::btnSearchClick() {
    const QDate date = dtpPublishDate->date();
    // The blank date goes out as an empty string and a real one as text, for example 2024-03-05;
    // otherwise 1900-01-01 would be sent as a real filter value.
    const QString publish = date == kNoDate ? QString() : date.toString(QStringLiteral("yyyy-MM-dd"));
    std::unique_ptr<Dataset> data;
    Search(data, edtISBN->text(), edtBookName->text(), cbbBookType->currentText().trimmed(), publish,
           edtInsideId->text().trimmed());
    // The move below destroys the previous dataset, so the grid has to let go of it first. If the
    // search gave no dataset, the grid stays detached and empty.
    cxgrdBooks->SetDataset(nullptr);
    FData = std::move(data);
    btnOK->setEnabled(FData && !FData->IsEmpty());
    if (!FData)
        return;
    plan::ClearNullSelection(*FData);
    cxgrdBooks->SetDataset(FData.get(),
                           {TGridColumn::Select(QStringLiteral("IsSelect")),
                            TGridColumn::Text(QStringLiteral("h_isbn"), QStringLiteral("ISBN"), 120),
                            TGridColumn::Text(QStringLiteral("h_name"), QStringLiteral("图书名称"), 220),
                            TGridColumn::Money(QStringLiteral("h_output_price"), QStringLiteral("价格"), 70),
                            TGridColumn::Text(QStringLiteral("f_department"), QStringLiteral("供应商"), 150),
                            TGridColumn::Text(QStringLiteral("type_name"), QStringLiteral("图书类型"), 90),
                            TGridColumn::Date(QStringLiteral("h_publish_date"), QStringLiteral("出版时间"))});
}

// Resets the filters but leaves the listed books and their ticks alone until the next search. Name
// and id of the supplier are cleared together, since a leftover id would go on filtering behind an
// empty field.
void TfrmSelectBooks::btnResetClick() {
    edtISBN->clear();
    edtBookName->clear();
    edtSupplier->clear();
    FilterSupplierId.clear();
    cbbBookType->setCurrentIndex(0);
    dtpPublishDate->setDate(kNoDate);
    edtInsideId->clear();
}

void TfrmSelectBooks::btnSelectSupplierClick() {
    auto picker = NewForm<TfrmPDASelectSupplier>(this);
    // Any result but 6 keeps the supplier chosen earlier, both name and id.
    if (picker->exec() != 6)
        return;
    FilterSupplierId = picker->SupplierId;
    edtSupplier->setText(picker->SupplierName);
}

void TfrmSelectBooks::chkAllClick() {
    if (FData)
        plan::SetAllSelected(*FData, chkAll->isChecked());
}

void TfrmSelectBooks::btnOKClick() {
    // No search yet and no ticked row both end as an empty string, so one check covers the two
    // cases.
    const QString ids = FData ? QuotedIdList(TickedIds(*FData, QStringLiteral("h_id"))) : QString();
    if (ids.isEmpty()) {
        ShowMsgEx(QStringLiteral("请选择要添加的退货图书!"), itIcoExcl, this);
        return;
    }
    // Set before done, so that the caller finds the ids as soon as exec returns 6.
    BookIds = ids;
    done(6);
}

bool TfrmSelectBooks::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == edtSupplier && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        // Clears the id along with the name and swallows the key; the read-only edit would ignore
        // it anyway.
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            edtSupplier->clear();
            FilterSupplierId.clear();
            return true;
        }
    }
    return TfrmBaseForm::eventFilter(AWatched, AEvent);
}

TfrmPDAJhRejectSelectBook::TfrmPDAJhRejectSelectBook(QWidget* AOwner) : TfrmSelectBooks(AOwner) {
    setObjectName(QStringLiteral("frmPDAJhRejectSelectBook"));
}

// Passes two supplier ids: FilterSupplierId is the user's filter, PlanSupplierId the supplier
// whose plan is being filled, to be set by the opener before the first search. PlanSupplierId goes
// before AInsideId, and as both are strings the compiler would not notice a swap.
void TfrmPDAJhRejectSelectBook::Search(std::unique_ptr<Dataset>& AData, const QString& AISBN,
                                       const QString& ATitle, const QString& ATypeName,
                                       const QString& APublishDate, const QString& AInsideId) {
    if (BookBussiness)
        BookBussiness->PDAGetAllERPBookInfo(AData, AISBN, ATitle, FilterSupplierId, ATypeName, APublishDate,
                                            PlanSupplierId, AInsideId);
}

} // namespace tessaro
