/*
 * Lets the user pick one book category from a tree that fetches each level when it is needed.
 * FormShow empties the tree and starts a short timer; tmrLoadTimer then loads the top level and
 * opens its first branch. Later branches are filled by tvBookTypeExpanded, which swaps the empty
 * placeholder child for the real ones. Choose stores the name and id and closes with 6, while
 * cancelling clears both and closes with 2.
 */
#include "catalogue/fmBookTypeTree.h"

#include "base/AccessManagerGlobals.h"
#include "catalogue/BookEditAcessUtils.h"
#include "forms/FormGuard.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmBookTypeTree> frmBookTypeTree;

namespace {

// The category id is kept on column 0 of its item under this role.
constexpr int kIdRole = Qt::UserRole;

/// A category with children carries one empty child until it is first opened, for its expand mark.
bool IsPlaceholder(const QTreeWidgetItem* AItem) {
    // Both text and id must be empty, so a category that has an id but no name is not mistaken for
    // the placeholder.
    return AItem && AItem->text(0).isEmpty() && AItem->data(0, kIdRole).toString().isEmpty();
}

} // namespace

TfrmBookTypeTree::TfrmBookTypeTree(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmBookTypeTree"));
    setWindowTitle(QStringLiteral("图书分类"));
    resize(320, 460);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFormTitle);
    tvBookType = new QTreeWidget(this);
    tvBookType->setObjectName(QStringLiteral("tvBookType"));
    tvBookType->setHeaderHidden(true);
    layout->addWidget(tvBookType, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("确认"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnOKClick"), [this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnCancelClick"), [this] { btnCancelClick(); }); });
    connect(tvBookType, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* AItem) {
        RunGuarded(QStringLiteral("tvBookTypeExpanded"), [&] { tvBookTypeExpanded(AItem); });
    });
    connect(tvBookType, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunGuarded(QStringLiteral("tvBookTypeDblClick"), [this] { tvBookTypeDblClick(); }); });
    // A double click on a branch opens or closes it; only a leaf is taken.
    tvBookType->setExpandsOnDoubleClick(true);
    // A single shot per showing; the delay lets the event loop run before the first fetch begins.
    tmrLoad.setSingleShot(true);
    tmrLoad.setInterval(200);
    connect(&tmrLoad, &QTimer::timeout, this,
            [this] { RunGuarded(QStringLiteral("tmrLoadTimer"), [this] { tmrLoadTimer(); }); });
}

void TfrmBookTypeTree::FormShow() {
    TfrmNormalForm::FormShow();
    QFont bold = lblFormTitle->font();
    bold.setBold(true);
    lblFormTitle->setFont(bold);
    lblFormTitle->setText(QStringLiteral("图书分类"));
    lblFormTitle->show();
    tvBookType->setFocus();
    // Removes the items of an earlier showing, since the load appends to whatever the tree holds.
    tvBookType->clear();
    tmrLoad.start();
}

// Fetches the children of AParentId and appends them under AParent, or as top-level items when
// AParent is null. False means nothing was added because the fetch failed or there is no access
// object; an empty list still counts as success.
bool TfrmBookTypeTree::AddLevel(QTreeWidgetItem* AParent, const QString& AParentId) {
    TB2CComBookCatelogList list;
    if (!BookEditAccess || !BookEditAccess->DoGetB2CComBookCatelog(AParentId, list))
        return false;
    for (const auto& type : list) {
        auto* item = AParent ? new QTreeWidgetItem(AParent) : new QTreeWidgetItem(tvBookType);
        item->setText(0, type->Name);
        item->setData(0, kIdRole, type->Id);
        if (type->HasChild)
            new QTreeWidgetItem(item);
    }
    return true;
}

void TfrmBookTypeTree::tmrLoadTimer() {
    tmrLoad.stop();
    if (!AddLevel(nullptr, QString()) || tvBookType->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* first = tvBookType->topLevelItem(0);
    // Filled before it is expanded. The expand signal calls the same method again, which finds no
    // placeholder and returns; had the fetch failed, that second call would try once more.
    tvBookTypeExpanded(first);
    first->setExpanded(true);
    tvBookType->setCurrentItem(first);
}

void TfrmBookTypeTree::tvBookTypeExpanded(QTreeWidgetItem* AItem) {
    // Only a branch not yet loaded passes. Looking at child 0 is enough, because the placeholder
    // is created first and fetched children are appended behind it; that is also why it can be
    // taken from index 0 afterwards. A branch whose fetch succeeds with an empty list loses its
    // placeholder and becomes a leaf.
    if (!AItem || AItem->childCount() == 0 || !IsPlaceholder(AItem->child(0)))
        return;
    const QString id = AItem->data(0, kIdRole).toString();
    if (id.isEmpty())
        return;
    // A failed fetch keeps the placeholder, so opening the branch again retries.
    if (AddLevel(AItem, id))
        delete AItem->takeChild(0);
}

// Without a current item, or on one with no name such as the placeholder, the dialog stays open.
// The confirm button accepts a branch as well as a leaf.
void TfrmBookTypeTree::Choose() {
    QTreeWidgetItem* item = tvBookType->currentItem();
    if (!item || item->text(0).isEmpty())
        return;
    FSelectTypeName = item->text(0);
    FSelectTypeID = item->data(0, kIdRole).toString();
    done(6);
}

void TfrmBookTypeTree::btnOKClick() {
    Choose();
}

void TfrmBookTypeTree::tvBookTypeDblClick() {
    QTreeWidgetItem* item = tvBookType->currentItem();
    // An unopened branch counts its placeholder as a child, so it is not taken for a leaf.
    if (item && item->childCount() == 0)
        Choose();
}

void TfrmBookTypeTree::btnCancelClick() {
    // Cleared before closing, so a choice from an earlier showing cannot be read after a cancel.
    FSelectTypeID.clear();
    FSelectTypeName.clear();
    done(2);
}

} // namespace tessaro
