#pragma once

#include "forms/fmNormalForm.h"

#include <QPointer>
#include <QString>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessaro {

/// "图书分类": the shop's category tree, fetched one level at a time as branches open. Modal result 6
/// with the chosen category, 2 after "取消".
class TfrmBookTypeTree : public TfrmNormalForm {
public:
    explicit TfrmBookTypeTree(QWidget* AOwner);

    void FormShow() override;

    /// The first load: the top level, with its first category opened.
    void tmrLoadTimer();
    /// Fetches the children of a category opened for the first time.
    void tvBookTypeExpanded(QTreeWidgetItem* AItem);
    /// "确认": takes the selected category, whatever its level.
    void btnOKClick();
    /// A double click takes only a category without sub-categories.
    void tvBookTypeDblClick();
    void btnCancelClick();

    QString SelectTypeID() const { return FSelectTypeID; }
    QString SelectTypeName() const { return FSelectTypeName; }

    QTreeWidget* tvBookType = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer tmrLoad;

private:
    /// Adds the categories under AParent (the tree's top level for nullptr); false when the fetch failed.
    bool AddLevel(QTreeWidgetItem* AParent, const QString& AParentId);
    void Choose();

    QString FSelectTypeID;
    QString FSelectTypeName;
};

/// The tree the recent-category pop-up has open, if any.
extern QPointer<TfrmBookTypeTree> frmBookTypeTree;

} // namespace tessaro
