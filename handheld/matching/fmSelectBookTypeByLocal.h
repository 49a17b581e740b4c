#pragma once

#include "Dataset.h"
#include "forms/fmBaseForm.h"
#include "matching/BookTypeTree.h"

#include <QString>
#include <QTimer>
#include <memory>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tessaro {

/// The tree picker of the ERP's book categories or sell types. The tree is built from the dataset once,
/// 100 ms after the dialog is shown; nodes get their children when they are expanded.
class TfrmSelectBookTypeByLocal : public TfrmBaseForm {
public:
    explicit TfrmSelectBookTypeByLocal(QWidget* AOwner = nullptr);

    Dataset* TypeData = nullptr;
    QString TypeIdField;
    QString TypeNameField;
    QString ParentIdField;
    /// "图书类别" when empty.
    QString RootCaption;
    /// False allows only nodes without children.
    bool AnyNode = true;

    QString ChosenTypeId;
    QString ChosenTypeName;

    void FormShow() override;
    /// Builds the tree (the timer's work).
    void ShowTree();
    void btnOkClick();
    /// The id the root stands for under the ERP type.
    static QString RootId();

    QTreeWidget* tvType = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer tmrShowTree;

    static inline const QString kPlaceholder = QStringLiteral("defaultnode");

private:
    void AddChildren(QTreeWidgetItem* ANode);
    void Expanding(QTreeWidgetItem* ANode);

    TBookTypeTree FTree;
    QTreeWidgetItem* FRoot = nullptr;
};

/// Lets the user choose a book category as the ERP type wants it: the tree picker for types "1" and
/// "2" (leaves only unless AAnyNode), the list picker for type "3". The list is read into ATypes on first
/// use. True with the choice.
bool ChooseBookType(QWidget* AOwner, std::unique_ptr<Dataset>& ATypes, bool AAnyNode, QString& AId,
                    QString& AName);
/// The same for a sell type: the tree for type "2" (leaves only), the list for type "3" (name only). An
/// empty list shows nothing and gives false.
bool ChooseSellType(QWidget* AOwner, std::unique_ptr<Dataset>& ATypes, QString& AId, QString& AName);

} // namespace tessaro
