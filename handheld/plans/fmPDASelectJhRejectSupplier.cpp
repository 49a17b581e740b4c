#include "plans/fmPDASelectJhRejectSupplier.h"

#include "boxes/BoxLayout.h"
#include "business/TFactoryCorvell.h"
#include "plans/fmPDAJhRejectPlanDetail.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

namespace {
const QString kId = QStringLiteral("f_id");
const QString kName = QStringLiteral("f_department");
} // namespace

TfrmPDASelectJhRejectSupplier::TfrmPDASelectJhRejectSupplier(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmPDASelectJhRejectSupplier"));
    setWindowTitle(QStringLiteral("选择供应商"));
    resize(600, 420);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 4, 10, 4);
    auto* search = new QHBoxLayout();
    search->addWidget(new QLabel(QStringLiteral("供应商名称"), frame.Body));
    edtSupplierName = new QLineEdit(frame.Body);
    edtSupplierName->setObjectName(QStringLiteral("edtSupplierName"));
    search->addWidget(edtSupplierName, 1);
    btnSearch = new QPushButton(QStringLiteral("查询"), frame.Body);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    search->addWidget(btnSearch);
    body->addLayout(search);
    cxgrdSupplier = new TQVGrid(frame.Body);
    cxgrdSupplier->setObjectName(QStringLiteral("cxgrdSupplier"));
    cxgrdSupplier->View()->installEventFilter(this);
    body->addWidget(cxgrdSupplier, 1);
    btnOK =
        AddBoxAction(*this, frame, QStringLiteral("确定"), QStringLiteral("btnOK"), [this] { btnOKClick(); });
    btnOK->setEnabled(false);
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(edtSupplierName, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
    connect(cxgrdSupplier->View(), &QTableView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        if (FData && AIndex.isValid())
            FData->SetRecNo(AIndex.row() + 1);
        btnOKClick();
    });
}

TfrmPDASelectJhRejectSupplier::~TfrmPDASelectJhRejectSupplier() {
    cxgrdSupplier->SetDataset(nullptr);
}

void TfrmPDASelectJhRejectSupplier::FormShow() {
    TfrmBaseForm::FormShow();
    lblFormTitle->setText(windowTitle());
    btnSearchClick();
}

void TfrmPDASelectJhRejectSupplier::Search(std::unique_ptr<Dataset>& AData, const QString& AName) {
    if (FactoryBussiness)
        FactoryBussiness->PDAGetFactoryData(AData, AName, IsAll);
}

void TfrmPDASelectJhRejectSupplier::btnSearchClick() {
    std::unique_ptr<Dataset> data;
    Search(data, edtSupplierName->text().trimmed());
    cxgrdSupplier->SetDataset(nullptr);
    FData = std::move(data);
    btnOK->setEnabled(FData && !FData->IsEmpty());
    if (!FData)
        return;
    std::vector<TGridColumn> columns;
    const auto add = [&](const QString& AField, const QString& ACaption, int AWidth) {
        if (FData->FindField(AField))
            columns.push_back({AField, ACaption, AWidth});
    };
    add(kName, QStringLiteral("供应商"), 200);
    add(QStringLiteral("f_address"), QStringLiteral("所在地址"), 220);
    add(QStringLiteral("f_contact_man"), QStringLiteral("联系人"), 90);
    cxgrdSupplier->SetDataset(FData.get(), columns);
}

void TfrmPDASelectJhRejectSupplier::btnOKClick() {
    if (!FData || FData->IsEmpty())
        return;
    if (const QModelIndex current = cxgrdSupplier->View()->currentIndex(); current.isValid())
        FData->SetRecNo(current.row() + 1);
    if (FData->RecNo() < 1)
        return;
    SupplierId = FData->FieldByName(kId).AsString().trimmed();
    SupplierName = FData->FieldByName(kName).AsString().trimmed();
    Chosen();
    done(6);
}

void TfrmPDASelectJhRejectSupplier::Chosen() {
    if (SupplierId.isEmpty() || IsAll)
        return;
    auto detail = NewForm<TfrmPDAJhRejectPlanDetail>(this);
    detail->SupplierId = SupplierId;
    detail->SupplierName = SupplierName;
    detail->exec();
}

bool TfrmPDASelectJhRejectSupplier::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == cxgrdSupplier->View() && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnOKClick();
            return true;
        }
    }
    return TfrmBaseForm::eventFilter(AWatched, AEvent);
}

TfrmPDASelectSupplier::TfrmPDASelectSupplier(QWidget* AOwner) : TfrmPDASelectJhRejectSupplier(AOwner) {
    setObjectName(QStringLiteral("frmPDASelectSupplier"));
    IsAll = true;
}

void TfrmPDASelectSupplier::Search(std::unique_ptr<Dataset>& AData, const QString& AName) {
    if (FactoryBussiness)
        FactoryBussiness->GetLocalSupplier(AData, AName);
}

} // namespace tessaro
