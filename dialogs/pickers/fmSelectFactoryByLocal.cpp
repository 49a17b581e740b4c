/*
 * Turns the generic pick list into a supplier picker with a name box and an address box. FormShow
 * loads the suppliers once, and later searches only filter those rows in memory, without another
 * query. The form owns the dataset in FData, while the base form and its grid are handed a plain
 * pointer. Confirming fills FactoryID and FactoryName directly, so the base form's ResultText is
 * not used.
 */
#include "pickers/fmSelectFactoryByLocal.h"

#include "business/TFactoryCorvell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmSelectFactoryByLocal> frmSelectFactoryByLocal;

TfrmSelectFactoryByLocal::TfrmSelectFactoryByLocal(QWidget* AOwner) : TfrmSelectForm(AOwner) {
    setObjectName(QStringLiteral("frmSelectFactoryByLocal"));
    auto* search = new QWidget(FFrame.Body);
    auto* row = new QHBoxLayout(search);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("供应商名称"), search));
    cxedtName = new QLineEdit(search);
    cxedtName->setObjectName(QStringLiteral("cxedtName"));
    row->addWidget(cxedtName, 1);
    row->addWidget(new QLabel(QStringLiteral("所在地址"), search));
    cxedtAddress = new QLineEdit(search);
    cxedtAddress->setObjectName(QStringLiteral("cxedtAddress"));
    row->addWidget(cxedtAddress, 1);
    auto* find = new QPushButton(QStringLiteral("查询"), search);
    find->setObjectName(QStringLiteral("imgSearch"));
    FormUI().LoadSkinButtonFile(find, QStringLiteral("Public/search.png"),
                                QStringLiteral("Public/SearchFocuse.png"));
    row->addWidget(find);
    // Index 0 places the search row above the grid. The cast relies on the base constructor having
    // given the body a QVBoxLayout.
    qobject_cast<QVBoxLayout*>(FFrame.Body->layout())->insertWidget(0, search);
    for (QLineEdit* edit : {cxedtName, cxedtAddress})
        connect(edit, &QLineEdit::returnPressed, this, [this] { imgSearchClick(); });
    connect(find, &QPushButton::clicked, this, [this] { imgSearchClick(); });
    // The base constructor connected this button to btnYesClick, which closes with 6 even when no
    // row is current. That handler is removed so that only btnOkClick runs.
    btnYes->disconnect(this);
    connect(btnYes, &QPushButton::clicked, this, [this] { btnOkClick(); });
    // The same replacement for the double-click, which the base also sends to btnYesClick.
    cxgrdSelect->View()->disconnect(this);
    connect(cxgrdSelect->View(), &QTableView::doubleClicked, this, [this] { btnOkClick(); });
}

TfrmSelectFactoryByLocal::~TfrmSelectFactoryByLocal() {
    // The grid goes with the base, after the list it shows.
    cxgrdSelect->SetDataset(nullptr);
}

void TfrmSelectFactoryByLocal::FormShow() {
    FData.reset();
    if (FactoryBussiness)
        FactoryBussiness->GetLocalSupplier(FData, QString());
    // The lists match by position: f_department is shown as 供应商名称 with width 160. Without types
    // they are all text columns. This has to precede the base FormShow, which builds the columns
    // from it.
    SetSelectInfo(FData.get(), QStringLiteral("f_id;f_department;f_address;f_contact_man"), QString(),
                  QStringLiteral("供应商编号;供应商名称;所在地址;联系人"), QStringLiteral("80;160;160;80"),
                  QString(), false, QString(), true);
    TfrmSelectForm::FormShow();
}

void TfrmSelectFactoryByLocal::imgSearchClick() {
    if (!FData)
        return;
    const QString name = cxedtName->text().trimmed();
    const QString address = cxedtAddress->text().trimmed();
    // The old filter goes off first, so two empty boxes bring back all rows.
    FData->SetFiltered(false);
    if (name.isEmpty() && address.isEmpty())
        return;
    // The texts are captured by value because the filter is used after this call has returned. An
    // empty box matches any row, since every string contains the empty string; with only a name
    // typed, the name alone decides.
    FData->SetFilter([name, address](const Dataset& AData) {
        return AData.FieldByName(QStringLiteral("f_department"))
                   .AsString()
                   .contains(name, Qt::CaseInsensitive) &&
               AData.FieldByName(QStringLiteral("f_address"))
                   .AsString()
                   .contains(address, Qt::CaseInsensitive);
    });
    FData->SetFiltered(true);
}

void TfrmSelectFactoryByLocal::btnOkClick() {
    // An invalid index has row -1, so without a current row the dialog stays open and the results
    // are unchanged.
    const int row = cxgrdSelect->View()->currentIndex().row();
    if (!FData || row < 0 || row >= FData->RecordCount())
        return;
    // Records count from 1, so grid row 0 is record 1.
    FData->SetRecNo(row + 1);
    FactoryID = FData->FieldByName(QStringLiteral("f_id")).AsString().trimmed();
    FactoryName = FData->FieldByName(QStringLiteral("f_department")).AsString().trimmed();
    done(6);
}

} // namespace tessaro
