#pragma once

#include "boxes/BoxLayout.h"

#include <QPointer>

class QFileSystemModel;
class QTreeView;

namespace tessaro {

/// Picks a folder from the folder tree; "确定" stores it in SelectPath and closes with 6.
class TfrmSelectPath : public TfrmNormalForm {
public:
    explicit TfrmSelectPath(QWidget* AOwner = nullptr);

    /// Shows the tree from this folder and selects it.
    void SetRootPath(const QString& APath);
    /// Selects a folder of the tree.
    void SelectFolder(const QString& APath);
    void btnOkClick();

    QString SelectPath;
    QTreeView* tvFolder = nullptr;

private:
    QFileSystemModel* FModel = nullptr;
};

extern QPointer<TfrmSelectPath> frmSelectPath;

} // namespace tessaro
