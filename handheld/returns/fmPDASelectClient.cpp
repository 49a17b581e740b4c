#include "returns/fmPDASelectClient.h"

#include "boxes/BoxLayout.h"
#include "business/TClientCorvell.h"
#include "database/uDBUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

TfrmPDASelectClient::TfrmPDASelectClient(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmPDASelectClient"));
    setWindowTitle(QStringLiteral("选择客户"));
    resize(560, 400);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 4, 10, 4);
    auto* search = new QHBoxLayout();
    search->addWidget(new QLabel(QStringLiteral("客户名称"), frame.Body));
    edtClientName = new QLineEdit(frame.Body);
    edtClientName->setObjectName(QStringLiteral("edtClientName"));
    search->addWidget(edtClientName, 1);
    btnSearch = new QPushButton(QStringLiteral("查询"), frame.Body);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    search->addWidget(btnSearch);
    body->addLayout(search);
    cxgrdClient = new TQVGrid(frame.Body);
    cxgrdClient->setObjectName(QStringLiteral("cxgrdClient"));
    body->addWidget(cxgrdClient, 1);
    btnOK =
        AddBoxAction(*this, frame, QStringLiteral("确定"), QStringLiteral("btnOK"), [this] { btnOKClick(); });
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    tmrLoad.setSingleShot(true);
    tmrLoad.setInterval(500);
    connect(&tmrLoad, &QTimer::timeout, this, [this] { btnSearchClick(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(edtClientName, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
    connect(cxgrdClient->View(), &QTableView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        if (FData && AIndex.isValid())
            FData->SetRecNo(AIndex.row() + 1);
        btnOKClick();
    });
}

TfrmPDASelectClient::~TfrmPDASelectClient() {
    cxgrdClient->SetDataset(nullptr);
}

void TfrmPDASelectClient::FormShow() {
    TfrmBaseForm::FormShow();
    lblFormTitle->setText(windowTitle());
    tmrLoad.start();
}

void TfrmPDASelectClient::btnSearchClick() {
    tmrLoad.stop();
    if (!ClientBussiness)
        return;
    const TNoMatchClient& fields = ClientBussiness->NoMatchClientFields;
    FIdField = fields[0];
    FNameField = fields[2];
    const QString name = edtClientName->text().trimmed();
    // The typed name is a quoted literal, so a name like O'Neil searches as it stands.
    const QString condition = name.isEmpty() ? QString() : CurrentSqlDialect().likeContains(FNameField, name);
    std::unique_ptr<Dataset> data;
    ClientBussiness->GetClientDataByLocal(data, condition);
    cxgrdClient->SetDataset(nullptr);
    FData = std::move(data);
    if (!FData)
        return;
    std::vector<TGridColumn> columns;
    const auto add = [&](const QString& AField, const QString& ACaption, int AWidth) {
        if (FData->FindField(AField))
            columns.push_back({AField, ACaption, AWidth});
    };
    add(FNameField, QStringLiteral("客户名称"), 180);
    add(fields[8], QStringLiteral("所在地址"), 200);
    add(fields[3], QStringLiteral("联系人"), 90);
    cxgrdClient->SetDataset(FData.get(), columns);
}

void TfrmPDASelectClient::btnOKClick() {
    if (!FData || FData->IsEmpty())
        return;
    // The row the user picked in the grid, else the dataset's current one.
    if (const QModelIndex current = cxgrdClient->View()->currentIndex(); current.isValid())
        FData->SetRecNo(current.row() + 1);
    if (FData->RecNo() < 1)
        return;
    ClientId = FData->FieldByName(FIdField).AsString().trimmed();
    ClientName = FData->FieldByName(FNameField).AsString().trimmed();
    done(6);
}

} // namespace tessaro
