#include "pickers/fmSelectClientByLocal.h"

#include "Definition.h"
#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "business/TClientCorvell.h"
#include "business/TFactoryCorvell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmSelectClientByLocal> frmSelectClientByLocal;

TNoMatchPartnerList TNoMatchPartnerList::Of(int AMode) {
    TNoMatchPartnerList list;
    if (AMode == 1 && FactoryBussiness) {
        const TFactoryinfo& f = FactoryBussiness->FactoryInfoFields;
        list = {f[0], f[2], f[5], f[3]};
    } else if (AMode != 1 && ClientBussiness) {
        const TNoMatchClient& f = ClientBussiness->NoMatchClientFields;
        list = {f[0], f[2], f[8], f[3]};
    }
    return list;
}

std::unique_ptr<Dataset> TNoMatchPartnerList::Load(int AMode, const QString& ACondition) {
    std::unique_ptr<Dataset> data;
    if (AMode == 1 && FactoryBussiness)
        FactoryBussiness->GetNoMatchFactoryData(data, ACondition);
    else if (AMode != 1 && ClientBussiness)
        ClientBussiness->GetNoMatchClientData(data, ACondition);
    return data;
}

QString TNoMatchPartnerList::SearchCondition(int AMode, const QString& AName) {
    if (AMode == 1 && FactoryBussiness) {
        TQryFactoryinfoFields fields;
        fields[0] = AName;
        return FactoryBussiness->SearchNoMatchFactoryData(fields);
    }
    if (AMode != 1 && ClientBussiness) {
        TQryClientFields fields;
        fields[0] = AName;
        return ClientBussiness->SearchNoClientData(fields);
    }
    return {};
}

std::vector<TGridColumn> TNoMatchPartnerList::Columns(const Dataset& AList, int AMode, int ANameWidth,
                                                      int AAddressWidth, int AContactWidth) const {
    std::vector<TGridColumn> columns;
    const auto add = [&](const QString& AField, const QString& ACaption, int AWidth) {
        if (AList.FindField(AField))
            columns.push_back({AField, ACaption, AWidth});
    };
    add(NameField, AMode == 1 ? QStringLiteral("供应商") : QStringLiteral("客户名称"), ANameWidth);
    add(AddressField, QStringLiteral("所在地址"), AAddressWidth);
    add(ContactField, QStringLiteral("联系人"), AContactWidth);
    return columns;
}

TfrmSelectClientByLocal::TfrmSelectClientByLocal(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmSelectClientByLocal"));
    setWindowTitle(QStringLiteral("选择本地客户"));
    resize(560, 420);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 0, 10, 0);
    lblHint = new QLabel(frame.Body);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setTextFormat(Qt::PlainText);
    body->addWidget(lblHint);
    auto* search = new QHBoxLayout();
    lblSearch = new QLabel(frame.Body);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    search->addWidget(lblSearch);
    cxedtName = new QLineEdit(frame.Body);
    cxedtName->setObjectName(QStringLiteral("cxedtName"));
    search->addWidget(cxedtName, 1);
    btnSearch = new QPushButton(QStringLiteral("查询"), frame.Body);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    search->addWidget(btnSearch);
    body->addLayout(search);
    cxgrdLocal = new TQVGrid(frame.Body);
    cxgrdLocal->setObjectName(QStringLiteral("cxgrdLocal"));
    body->addWidget(cxgrdLocal, 1);
    imgOK = new QPushButton(QStringLiteral("确定"), this);
    imgOK->setObjectName(QStringLiteral("imgOK"));
    imgCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("imgCancel"));
    frame.Buttons->insertWidget(1, imgOK);
    for (QPushButton* b : {imgOK, imgCancel})
        b->setMinimumSize(80, 26);
    connect(imgOK, &QPushButton::clicked, this, [this] { imgOKClick(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(cxedtName, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
    connect(cxgrdLocal->View(), &QTableView::doubleClicked, this, [this] { imgOKClick(); });
}

TfrmSelectClientByLocal::~TfrmSelectClientByLocal() {
    // The grid goes with the base, after the list it shows.
    cxgrdLocal->SetDataset(nullptr);
}

void TfrmSelectClientByLocal::InitDBgrid(const TSelectClientByLocal& AFields) {
    FCustomFields = true;
    FFields = {AFields[0], AFields[1], AFields[2], AFields[3]};
}

void TfrmSelectClientByLocal::FormShow() {
    TfrmBaseForm::FormShow();
    QFont title = lblFormTitle->font();
    title.setBold(true);
    title.setPointSize(10);
    lblFormTitle->setFont(title);
    const QString erp = ErpAppType.trimmed();
    if (erp == QStringLiteral("1"))
        lblHint->setText(QStringLiteral("如果查找不到，请到您的Yarrow图书管理系统中新增，然后再选择。"));
    else if (erp == QStringLiteral("2") || erp == QStringLiteral("3"))
        lblHint->setText(QStringLiteral("如果查找不到，请到您的Gantry图书管理系统中新增，然后再选择。"));
    else
        lblHint->setText(QStringLiteral("如果查找不到，请在图书管理系统中新增后再选择."));
    const bool suppliers = Mode == 1;
    lblFormTitle->setText(suppliers ? QStringLiteral("选择本地供应商") : QStringLiteral("选择本地客户"));
    lblSearch->setText(suppliers ? QStringLiteral("供应商名称") : QStringLiteral("客户名称"));
    if (!FCustomFields)
        FFields = TNoMatchPartnerList::Of(Mode);
    Load(QString());
}

void TfrmSelectClientByLocal::Load(const QString& ACondition) {
    std::unique_ptr<Dataset> data = TNoMatchPartnerList::Load(Mode, ACondition);
    cxgrdLocal->SetDataset(nullptr);
    FData = std::move(data);
    BindColumns();
    // Only a list with rows can be confirmed.
    imgOK->setEnabled(FData && !FData->IsEmpty());
}

void TfrmSelectClientByLocal::BindColumns() {
    if (FData)
        cxgrdLocal->SetDataset(FData.get(), FFields.Columns(*FData, Mode, 180, 200, 90));
}

void TfrmSelectClientByLocal::btnSearchClick() {
    Load(TNoMatchPartnerList::SearchCondition(Mode, cxedtName->text()));
}

void TfrmSelectClientByLocal::imgOKClick() {
    if (!FData || FData->IsEmpty())
        return;
    const int row = cxgrdLocal->View()->currentIndex().row();
    FData->SetRecNo(row >= 0 && row < FData->RecordCount() ? row + 1 : 1);
    const QString name = FData->FieldByName(FFields.NameField).AsString();
    const QString text =
        (Mode == 1 ? QStringLiteral("您确定将网站的供应商[") : QStringLiteral("您确定将网站的客户[")) +
        NetCompanyName + QStringLiteral("]对接本地[") + name + QStringLiteral("]？");
    if (!ShowMsgBox(QStringLiteral("提示"), text, QString(), this, itIcoQues))
        return;
    LocalName = name;
    LocalID = FData->FieldByName(FFields.IdField).AsString();
    done(6);
}

} // namespace tessaro
