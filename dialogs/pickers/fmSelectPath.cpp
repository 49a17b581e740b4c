/*
 * Lets the user choose a folder in a tree and leaves its path in SelectPath, closing with 6. A
 * QFileSystemModel supplies directories only, and the tree's current index is translated back to a
 * path when OK is clicked. The constructor starts at the home folder; SetRootPath can be called
 * again to start elsewhere.
 */
#include "pickers/fmSelectPath.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmSelectPath> frmSelectPath;

TfrmSelectPath::TfrmSelectPath(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmSelectPath"));
    setWindowTitle(QStringLiteral("选择路径"));
    lblFormTitle->setText(QStringLiteral("选择路径"));
    resize(380, 420);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(12, 0, 12, 0);
    FModel = new QFileSystemModel(this);
    FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    tvFolder = new QTreeView(frame.Body);
    tvFolder->setObjectName(QStringLiteral("tvFolder"));
    tvFolder->setModel(FModel);
    // Column 0 holds the folder name; the model's other columns, such as size and date, are
    // hidden.
    for (int c = 1; c < FModel->columnCount(); ++c)
        tvFolder->hideColumn(c);
    tvFolder->header()->hide();
    body->addWidget(tvFolder, 1);
    QPushButton* ok = AddBoxButton(*this, frame, QStringLiteral("确定"), 6, QStringLiteral("btnOk"));
    // Removes the button's existing connections to this form, so a click runs only btnOkClick,
    // which can refuse to close.
    ok->disconnect(this);
    connect(ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
    QPushButton* cancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    FormUI().LoadSkinButton(ok, itPubOK, itPubOKFocuse);
    FormUI().LoadSkinButton(cancel, itPubCancel, itPubCancelFocuse);
    SetRootPath(QDir::homePath());
}

void TfrmSelectPath::SetRootPath(const QString& APath) {
    const QModelIndex root = FModel->setRootPath(APath);
    // The view is rooted one level higher so that the folder itself appears as a row that can be
    // selected. For /srv/data the tree lists the folders in /srv, with data current.
    tvFolder->setRootIndex(root.parent());
    tvFolder->setCurrentIndex(root);
}

void TfrmSelectPath::SelectFolder(const QString& APath) {
    tvFolder->setCurrentIndex(FModel->index(APath));
}

void TfrmSelectPath::btnOkClick() {
    const QModelIndex current = tvFolder->currentIndex();
    // Without a current folder the dialog stays open and SelectPath keeps its value.
    if (!current.isValid())
        return;
    SelectPath = FModel->filePath(current);
    done(6);
}

} // namespace tessaro
