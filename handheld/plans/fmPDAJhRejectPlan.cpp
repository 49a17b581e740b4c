/*
 * Lists the suppliers that have a return plan and leads to each plan's detail. Showing the form
 * runs the search, which replaces FData, writes the link captions into two of its fields and binds
 * the grid. Both the add button and opening a row run a modal form and then search again, because
 * the plans may have changed meanwhile. Rows are therefore valid only until the next search.
 */
#include "plans/fmPDAJhRejectPlan.h"

#include "business/TFactoryCorvell.h"
#include "plans/fmPDAJhRejectPlanDetail.h"
#include "plans/fmPDASelectJhRejectSupplier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

// A QPointer turns null by itself when the form is destroyed.
QPointer<TfrmPDAJhRejectPlan> frmPDAJhRejectPlan;

namespace {
// The search overwrites both fields with captions, so their original values cannot be read from
// FData afterwards.
const QString kDetailColumn = QStringLiteral("f_account");
const QString kAddColumn = QStringLiteral("f_bank");
} // namespace

TfrmPDAJhRejectPlan::TfrmPDAJhRejectPlan(QWidget* AOwner, const QVariant& AParam)
    : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmPDAJhRejectPlan"));
    setWindowTitle(QStringLiteral("进货退货计划"));
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(8, 8, 8, 4);
    auto* filters = new QHBoxLayout();
    // Builds one caption and edit pair; Enter in any of these boxes starts the search.
    const auto edit = [&](const QString& ACaption, const QString& AName) {
        filters->addWidget(new QLabel(ACaption, pnlContent));
        auto* e = new QLineEdit(pnlContent);
        e->setObjectName(AName);
        filters->addWidget(e, 1);
        connect(e, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
        return e;
    };
    edtSupplier = edit(QStringLiteral("供应商"), QStringLiteral("edtSupplier"));
    edtISBN = edit(QStringLiteral("ISBN"), QStringLiteral("edtISBN"));
    edtBookName = edit(QStringLiteral("图书名称"), QStringLiteral("edtBookName"));
    btnSearch = new QPushButton(QStringLiteral("查询"), pnlContent);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnAdd = new QPushButton(QStringLiteral("新增"), pnlContent);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    filters->addWidget(btnSearch);
    filters->addWidget(btnAdd);
    layout->addLayout(filters);
    cxgrdSupplier = new TQVGrid(pnlContent);
    cxgrdSupplier->setObjectName(QStringLiteral("cxgrdSupplier"));
    layout->addWidget(cxgrdSupplier, 1);
    // The list query takes no page arguments, so the inherited page panel is not needed.
    pnlPage->hide();
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    // A click on either link column, or a double click anywhere, opens the row's plan.
    connect(cxgrdSupplier->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        const TDatasetTableModel& model = cxgrdSupplier->Model();
        if (AIndex.isValid() && (AIndex.column() == model.ColumnOfField(kDetailColumn) ||
                                 AIndex.column() == model.ColumnOfField(kAddColumn)))
            OpenDetail(AIndex.row());
    });
    connect(cxgrdSupplier->View(), &QTableView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        if (AIndex.isValid())
            OpenDetail(AIndex.row());
    });
}

TfrmPDAJhRejectPlan::~TfrmPDAJhRejectPlan() {
    // The grid outlives the FData member, since the base class destroys the widgets later, so it
    // is detached first.
    cxgrdSupplier->SetDataset(nullptr);
}

void TfrmPDAJhRejectPlan::FormShow() {
    TfrmTableForm::FormShow();
    btnSearchClick();
}

void TfrmPDAJhRejectPlan::btnSearchClick() {
    if (!FactoryBussiness)
        return;
    std::unique_ptr<Dataset> data;
    FactoryBussiness->PDAGetJhRejectPlan(data, edtSupplier->text(), edtISBN->text(), edtBookName->text());
    // Detach first: the move frees the dataset the grid still points to.
    cxgrdSupplier->SetDataset(nullptr);
    FData = std::move(data);
    if (!FData)
        return;
    // The two spare columns carry the link captions; nothing is saved.
    Field& detail = FData->FieldByName(kDetailColumn);
    Field& add = FData->FieldByName(kAddColumn);
    // The field references are fetched once and act on whichever record is current, so the loop
    // only has to move the cursor.
    for (FData->First(); !FData->Eof(); FData->Next()) {
        FData->Edit();
        detail.SetAsString(QStringLiteral("详细"));
        add.SetAsString(QStringLiteral("加退货图书"));
        FData->Post();
    }
    // The loop ends past the last record; go back to the first before the grid is bound.
    FData->First();
    cxgrdSupplier->SetDataset(
        FData.get(), {TGridColumn::Text(QStringLiteral("f_department"), QStringLiteral("供应商"), 260),
                      TGridColumn::Text(kDetailColumn, QStringLiteral("详细"), 80),
                      TGridColumn::Text(kAddColumn, QStringLiteral("加退货图书"), 100)});
}

// The result of the picker is ignored, because the picker itself opens the plan detail for the
// chosen supplier. Searching again after a cancel does no harm.
void TfrmPDAJhRejectPlan::btnAddClick() {
    auto picker = NewForm<TfrmPDASelectJhRejectSupplier>(this);
    picker->exec();
    btnSearchClick();
}

void TfrmPDAJhRejectPlan::OpenDetail(int ARow) {
    if (!FData || ARow < 0 || ARow >= FData->RecordCount())
        return;
    auto detail = NewForm<TfrmPDAJhRejectPlanDetail>(this);
    // Id and name are copied into the detail as trimmed text, so it does not depend on FData,
    // which the search below replaces.
    detail->SupplierId = FData->ValueAt(ARow, FData->FieldIndex(QStringLiteral("f_id"))).toString().trimmed();
    detail->SupplierName =
        FData->ValueAt(ARow, FData->FieldIndex(QStringLiteral("f_department"))).toString().trimmed();
    detail->exec();
    // Books may have been added or deleted in the detail, which can change which suppliers belong
    // in the list.
    btnSearchClick();
}

} // namespace tessaro
