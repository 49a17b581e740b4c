/*
 * Lets the user pick a book category or sell type from a tree or, for ERP type "3", from a list.
 * ChooseBookType and ChooseSellType fill the caller's dataset on first use and branch on the ERP
 * type. ChooseByTree sets the dialog's data fields before exec(), because ShowTree reads them once
 * the timer fires. The tree grows as it is opened: AddChildren puts a placeholder under nodes that
 * have children, and Expanding swaps it for the real ones. A dialog result of 6 means a choice was
 * made.
 */
#include "matching/fmSelectBookTypeByLocal.h"

#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "business/BookCorvell.h"
#include "pickers/fmSelectForm.h"
#include "platform/uClientComUtils.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tessaro {

TfrmSelectBookTypeByLocal::TfrmSelectBookTypeByLocal(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmSelectBookTypeByLocal"));
    setWindowTitle(QStringLiteral("选择图书类别"));
    resize(360, 460);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 4, 10, 0);
    tvType = new QTreeWidget(frame.Body);
    tvType->setObjectName(QStringLiteral("tvType"));
    tvType->setHeaderHidden(true);
    body->addWidget(tvType, 1);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    frame.Buttons->addWidget(btnOk);
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnOk, btnCancel})
        b->setMinimumSize(80, 26);
    tmrShowTree.setSingleShot(true);
    tmrShowTree.setInterval(100);
    connect(&tmrShowTree, &QTimer::timeout, this, [this] { ShowTree(); });
    // OK runs the check in btnOkClick instead of closing the dialog itself, so the form stays open
    // until a permitted node is selected.
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(tvType, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* AItem) { Expanding(AItem); });
    connect(tvType, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* AItem, int) {
        // Double click takes only a node without children, even with AnyNode set; a parent has to
        // be confirmed with the OK button.
        if (AItem && AItem->childCount() == 0)
            btnOkClick();
    });
}

QString TfrmSelectBookTypeByLocal::RootId() {
    // AddChildren looks up the top categories by this parent id, so it has to equal the value the
    // ERP's data uses there; otherwise the root stays without children.
    return UserEnvir.ERPTypeCode.trimmed() == QStringLiteral("2") ? QStringLiteral("-1")
                                                                  : QStringLiteral("ROOT");
}

void TfrmSelectBookTypeByLocal::FormShow() {
    TfrmBaseForm::FormShow();
    lblFormTitle->setText(windowTitle());
    tmrShowTree.start();
}

void TfrmSelectBookTypeByLocal::ShowTree() {
    // Stopping the timer keeps a direct call from being followed by a second build when the
    // timeout comes.
    tmrShowTree.stop();
    tvType->clear();
    // clear() has deleted the old root item, and btnOkClick compares against FRoot, so the pointer
    // must not survive an early return below.
    FRoot = nullptr;
    if (!TypeData || TypeData->IsEmpty())
        return;
    FTree.Load(*TypeData, TypeIdField, TypeNameField, ParentIdField);
    FRoot = new QTreeWidgetItem(tvType, {RootCaption.isEmpty() ? QStringLiteral("图书类别") : RootCaption});
    FRoot->setData(0, Qt::UserRole, RootId());
    AddChildren(FRoot);
    // The root got its real children just above, so Expanding finds no placeholder and returns.
    FRoot->setExpanded(true);
    tvType->setCurrentItem(FRoot);
}

void TfrmSelectBookTypeByLocal::AddChildren(QTreeWidgetItem* ANode) {
    for (const int i : FTree.Children(ANode->data(0, Qt::UserRole).toString())) {
        auto* child = new QTreeWidgetItem(ANode, {FTree.Name(i)});
        child->setData(0, Qt::UserRole, FTree.Id(i));
        // A placeholder lets the node be expanded before its children are read.
        if (FTree.HasChildren(FTree.Id(i)))
            new QTreeWidgetItem(child, {kPlaceholder});
    }
}

// Runs on each expansion but works only on the first one: afterwards the first child is a real
// category and the text test fails.
void TfrmSelectBookTypeByLocal::Expanding(QTreeWidgetItem* ANode) {
    if (!ANode || ANode->childCount() == 0 || ANode->child(0)->text(0) != kPlaceholder)
        return;
    // takeChild only detaches the item, so it has to be deleted here.
    delete ANode->takeChild(0);
    AddChildren(ANode);
}

void TfrmSelectBookTypeByLocal::btnOkClick() {
    QTreeWidgetItem* node = tvType->currentItem();
    // The placeholder counts as a child, so a parent that was never expanded is refused as well.
    if (!AnyNode && node && node->childCount() > 0) {
        ShowMsgEx(QStringLiteral("只能选择根节点。"), itIcoQues, this);
        return;
    }
    // The root is only a heading and is refused even when AnyNode is set.
    if (node && node != FRoot) {
        ChosenTypeId = node->data(0, Qt::UserRole).toString();
        ChosenTypeName = node->text(0);
        done(6);
        return;
    }
    ShowMsgEx(QStringLiteral("请选择图书类别。"), itIcoExcl, this);
}

namespace {

// Runs the tree dialog on a borrowed dataset, which has to outlive the call. On cancel AChosenId
// and AChosenName keep their former values.
bool ChooseByTree(QWidget* AOwner, Dataset& ATypes, const QString& AId, const QString& AName,
                  const QString& AParent, const QString& ARoot, bool AAnyNode, QString& AChosenId,
                  QString& AChosenName) {
    auto form = NewForm<TfrmSelectBookTypeByLocal>(AOwner);
    form->TypeData = &ATypes;
    form->TypeIdField = AId;
    form->TypeNameField = AName;
    form->ParentIdField = AParent;
    form->RootCaption = ARoot;
    form->AnyNode = AAnyNode;
    if (form->exec() != 6)
        return false;
    AChosenId = form->ChosenTypeId;
    AChosenName = form->ChosenTypeName;
    return true;
}

} // namespace

bool ChooseBookType(QWidget* AOwner, std::unique_ptr<Dataset>& ATypes, bool AAnyNode, QString& AId,
                    QString& AName) {
    if (!BookBussiness)
        return false;
    // A dataset kept by the caller from an earlier call is reused without asking the ERP again.
    if (!ATypes)
        BookBussiness->GetBookType(ATypes);
    if (!ATypes)
        return false;
    const TBookType& f = *BookBussiness->BookTypeFields;
    const QString erp = UserEnvir.ERPTypeCode.trimmed();
    if (erp == QStringLiteral("3")) {
        if (!ShowSelectFrom(ATypes.get(), f[0] + u';' + f[2], QString(), QStringLiteral("编号;分类名称"),
                            QStringLiteral("80;160"), QStringLiteral("选择图书分类"), QString(), true,
                            f[0] + u';' + f[2], true))
            return false;
        // The picker returns the two fields joined by a semicolon: "12;X" gives the id "12" and
        // the name "X". value() yields an empty string for a missing part.
        const QStringList values = frmSelectForm ? frmSelectForm->ResultText.split(u';') : QStringList();
        AId = values.value(0);
        AName = values.value(1);
        return true;
    }
    return ChooseByTree(AOwner, *ATypes, f[0], f[2], f[3], QString(), AAnyNode, AId, AName);
}

bool ChooseSellType(QWidget* AOwner, std::unique_ptr<Dataset>& ATypes, QString& AId, QString& AName) {
    if (!BookBussiness)
        return false;
    if (!ATypes)
        BookBussiness->GetYYTypeData(ATypes);
    // The ERP adapter supplies no sell types: nothing to choose from.
    if (!ATypes || ATypes->IsEmpty() || ATypes->FieldCount() == 0)
        return false;
    const TBookSellType& f = *BookBussiness->BookSellTypeFields;
    const QString erp = UserEnvir.ERPTypeCode.trimmed();
    if (erp == QStringLiteral("2"))
        return ChooseByTree(AOwner, *ATypes, f[0], f[1], f[2], QStringLiteral("营业类别"), false, AId, AName);
    if (erp == QStringLiteral("3")) {
        if (!ShowSelectFrom(ATypes.get(), f[1], QString(), QStringLiteral("分类名称"), QStringLiteral("160"),
                            QStringLiteral("选择营业类别"), QString(), true, f[1], true))
            return false;
        // Only the name is returned here; AId keeps what the caller passed in.
        AName = frmSelectForm ? frmSelectForm->ResultText : QString();
        return true;
    }
    // Other ERP types have no sell type picker, even when the dataset holds rows.
    return false;
}

} // namespace tessaro
