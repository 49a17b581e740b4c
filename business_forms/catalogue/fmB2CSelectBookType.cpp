/*
 * Lists the recent shop categories in a small pop-up and posts the chosen one to its opener. The
 * opener calls SetTypes before each showing, which binds its list, notes the receiver and the
 * mode, and sizes the window to the rows. A click on a row, or a choice in the full tree, fills
 * the selected id and name, and SendResult posts both. The list stays the opener's property and
 * must outlive its binding to the grid.
 */
#include "catalogue/fmB2CSelectBookType.h"

#include "Dataset.h"
#include "catalogue/B2CUpLoadRules.h"
#include "catalogue/fmBookTypeTree.h"
#include "forms/FormGuard.h"
#include "grid/QVGrid.h"
#include "uMsgUtils.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmB2CSelectBookType> frmB2CSelectBookType;

TfrmB2CSelectBookType::TfrmB2CSelectBookType(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmB2CSelectBookType"));
    setWindowTitle(QStringLiteral("图书类别"));
    // A pop-up hides by itself when the user clicks elsewhere or presses Escape.
    setWindowFlags(Qt::Popup);
    setFixedWidth(180);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    lblFormTitle->hide();
    cxgrdType = new TQVGrid(this);
    cxgrdType->setObjectName(QStringLiteral("cxgrdType"));
    layout->addWidget(cxgrdType);
    lblEmpty = new QLabel(QStringLiteral("没有商家信息"), this);
    lblEmpty->setAlignment(Qt::AlignCenter);
    lblEmpty->setFixedHeight(TB2CUpLoadRules::PopupRowHeight);
    layout->addWidget(lblEmpty);
    lblMore = new QPushButton(QStringLiteral("更多选择"), this);
    lblMore->setObjectName(QStringLiteral("lblMore"));
    lblMore->setFlat(true);
    lblMore->setCursor(Qt::PointingHandCursor);
    lblMore->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255); text-decoration: underline;"));
    layout->addWidget(lblMore, 0, Qt::AlignRight);
    connect(lblMore, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("lblMoreClick"), [this] { lblMoreClick(); }); });
    connect(cxgrdType->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        RunGuarded(QStringLiteral("cxgrdTypeClick"), [&] { cxgrdTypeClick(AIndex.row()); });
    });
}

TfrmB2CSelectBookType::~TfrmB2CSelectBookType() {
    // The grid is a child widget and is deleted after this body, in the base destructor. Unbinding
    // here means it no longer refers to a list that belongs to the opener.
    cxgrdType->SetDataset(nullptr);
}

void TfrmB2CSelectBookType::FormDestroy() {
    TfrmNormalForm::FormDestroy();
    // The global may already point to a newer pop-up, which must stay registered.
    if (frmB2CSelectBookType == this)
        frmB2CSelectBookType = nullptr;
}

void TfrmB2CSelectBookType::SetTypes(Dataset* ATypes, THandle ATarget, bool ABatch) {
    FTypes = ATypes;
    FTarget = ATarget;
    FBatch = ABatch;
    // The grid is detached while the list is sorted and bound again afterwards with its columns. A
    // null or empty list is accepted: rows is 0, the grid is hidden and the "没有商家信息" label takes
    // its place.
    cxgrdType->SetDataset(nullptr);
    const int rows = FTypes ? FTypes->RecordCount() : 0;
    if (FTypes && rows > 0)
        FTypes->Sort(QStringLiteral("ExpireTime DESC"));
    std::vector<TGridColumn> columns{
        TGridColumn::Text(QStringLiteral("NetClient"), QStringLiteral("图书类别"), 160),
        TGridColumn::DateTime(QStringLiteral("ExpireTime"), QString(), 0)};
    cxgrdType->SetDataset(FTypes, columns);
    QTableView* view = cxgrdType->View();
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(TB2CUpLoadRules::PopupRowHeight);
    view->setColumnHidden(cxgrdType->Model().ColumnOfField(QStringLiteral("ExpireTime")), true);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setVerticalScrollBarPolicy(rows > TB2CUpLoadRules::PopupRows ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
    cxgrdType->setFixedHeight(
        TB2CUpLoadRules::PopupGridHeight(rows, view->horizontalHeader()->sizeHint().height()));
    cxgrdType->setVisible(rows > 0);
    lblEmpty->setVisible(rows == 0);
    if (rows > 0) {
        FTypes->First();
        view->setCurrentIndex(cxgrdType->Model().index(0, 0));
    }
    adjustSize();
}

void TfrmB2CSelectBookType::cxgrdTypeClick(int ARow) {
    if (!FTypes || ARow < 0 || ARow >= FTypes->RecordCount())
        return;
    // View rows count from 0 and records from 1, so a click on row 2 reads record 3. This relies
    // on the grid showing the list in dataset order.
    FTypes->SetRecNo(ARow + 1);
    FSelectTypeID = FTypes->FieldByName(QStringLiteral("TempUniqueID")).AsString();
    FSelectTypeName = FTypes->FieldByName(QStringLiteral("NetClient")).AsString();
    SendResult();
    hide();
}

void TfrmB2CSelectBookType::lblMoreClick() {
    hide();
    TFormPtr<TfrmBookTypeTree> tree = NewForm<TfrmBookTypeTree>(this);
    frmBookTypeTree = tree.get();
    const int result = tree->exec();
    // 6 is the one result taken as a choice. After another result the previous id and name stay
    // and nothing is posted, so the opener's books keep their categories.
    if (result == 6) {
        FSelectTypeID = tree->SelectTypeID();
        FSelectTypeName = tree->SelectTypeName();
        SendResult();
    }
}

void TfrmB2CSelectBookType::SendResult() {
    // The mode given to SetTypes picks the message, which tells the opener whether the choice is
    // for one book or for the selected ones.
    if (const auto dispatcher = GetWindowMessageDispatcher())
        dispatcher->Post(FTarget, TWindowMessage{FBatch ? WM_B2C_BOOKTYPE_BATCH : WM_B2C_BOOKTYPE_SINGLE, 0,
                                                 0, FSelectTypeID, FSelectTypeName});
}

} // namespace tessaro
