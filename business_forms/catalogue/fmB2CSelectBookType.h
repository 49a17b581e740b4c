#pragma once

#include "forms/fmNormalForm.h"

#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;

namespace tessaro {

class Dataset;
class TQVGrid;

/// "图书类别": the pop-up of the recently chosen shop categories, newest first. A choice is posted to
/// the opener as WM_B2C_BOOKTYPE_SINGLE or WM_B2C_BOOKTYPE_BATCH (id in WText, name in LText);
/// "更多选择" opens the whole tree instead. It hides without a choice when it loses the focus.
class TfrmB2CSelectBookType : public TfrmNormalForm {
public:
    explicit TfrmB2CSelectBookType(QWidget* AOwner);
    ~TfrmB2CSelectBookType() override;

    void FormDestroy() override;

    /// Binds the list (not owned), the receiver and the mode before a showing, and sizes the grid.
    void SetTypes(Dataset* ATypes, THandle ATarget, bool ABatch);
    /// Takes the category of the grid row (0-based).
    void cxgrdTypeClick(int ARow);
    /// "更多选择": hides and opens the tree.
    void lblMoreClick();

    bool Batch() const { return FBatch; }
    QString SelectTypeID() const { return FSelectTypeID; }
    QString SelectTypeName() const { return FSelectTypeName; }

    TQVGrid* cxgrdType = nullptr;
    QLabel* lblEmpty = nullptr;
    QPushButton* lblMore = nullptr;

private:
    void SendResult();

    Dataset* FTypes = nullptr;
    THandle FTarget = 0;
    bool FBatch = false;
    QString FSelectTypeID;
    QString FSelectTypeName;
};

extern QPointer<TfrmB2CSelectBookType> frmB2CSelectBookType;

} // namespace tessaro
