/*
 * Builds a search box over a grid with two buttons and leaves the data to virtual methods of the
 * subclass. A search passes the typed text to LoadList; FList owns the returned dataset, while the
 * grid is only given a plain pointer to it. A pick moves the dataset to the grid's current row,
 * then TakeRow decides whether the dialog closes with 6. The grid must be detached before FList is
 * replaced or destroyed, and the code keeps that order throughout.
 */
#include "pickers/fmSearchPickForm.h"

#include "boxes/BoxLayout.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

TfrmSearchPickForm::TfrmSearchPickForm(QWidget* AOwner, const TSearchPickLayout& ALayout)
    : TfrmBaseForm(AOwner), FOkNeedsRows(ALayout.OkNeedsRows) {
    setObjectName(ALayout.FormName);
    setWindowTitle(ALayout.Title);
    resize(ALayout.Size);
    TBoxFrame frame = BuildBoxFrame(*this);
    FBody = new QVBoxLayout(frame.Body);
    FBody->setContentsMargins(10, 4, 10, 4);
    auto* search = new QHBoxLayout();
    FSearchLabel = new QLabel(ALayout.SearchCaption, frame.Body);
    search->addWidget(FSearchLabel);
    FSearchEdit = new QLineEdit(frame.Body);
    FSearchEdit->setObjectName(ALayout.EditName);
    search->addWidget(FSearchEdit, 1);
    FSearchButton = new QPushButton(QStringLiteral("查询"), frame.Body);
    FSearchButton->setObjectName(QStringLiteral("btnSearch"));
    search->addWidget(FSearchButton);
    FBody->addLayout(search);
    FGrid = new TQVGrid(frame.Body);
    FGrid->setObjectName(ALayout.GridName);
    if (ALayout.EnterPicks)
        FGrid->View()->installEventFilter(this);
    FBody->addWidget(FGrid, 1);
    FOk = AddBoxAction(*this, frame, QStringLiteral("确定"), ALayout.OkName, [this] { PickRow(); });
    // With OkNeedsRows the button starts disabled, because no list exists until the first
    // SearchList.
    FOk->setEnabled(!FOkNeedsRows);
    FCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, ALayout.CancelName);
    FormUI().LoadSkinButtonFile(FSearchButton, QStringLiteral("Public/search.png"),
                                QStringLiteral("Public/SearchFocuse.png"));
    FormUI().LoadSkinButton(FOk, itPubOK, itPubOKFocuse);
    FormUI().LoadSkinButton(FCancel, itPubCancel, itPubCancelFocuse);
    connect(FSearchButton, &QPushButton::clicked, this, [this] { SearchList(); });
    connect(FSearchEdit, &QLineEdit::returnPressed, this, [this] { SearchList(); });
    connect(FGrid->View(), &QTableView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        // Grid rows count from 0 and records from 1, so a double-click on row 2 moves to record 3.
        if (FList && AIndex.isValid())
            FList->SetRecNo(AIndex.row() + 1);
        PickRow();
    });
}

TfrmSearchPickForm::~TfrmSearchPickForm() {
    // The grid goes with the base, after the list it shows.
    FGrid->SetDataset(nullptr);
}

std::vector<TGridColumn> TfrmSearchPickForm::PresentColumns(const Dataset& AList,
                                                            std::vector<TGridColumn> AWanted) {
    std::erase_if(AWanted, [&](const TGridColumn& AColumn) { return !AList.FindField(AColumn.FieldName); });
    return AWanted;
}

void TfrmSearchPickForm::SearchList() {
    // The new list is loaded before the old one is touched, so an exception in LoadList leaves the
    // grid and FList as they were.
    std::unique_ptr<Dataset> list = LoadList(FSearchEdit->text().trimmed());
    // The move below destroys the old dataset, so the grid has to let go of it first.
    FGrid->SetDataset(nullptr);
    FList = std::move(list);
    // A null list counts as having no rows, so OK is disabled for it too.
    if (FOkNeedsRows)
        FOk->setEnabled(FList && !FList->IsEmpty());
    if (FList)
        FGrid->SetDataset(FList.get(), ListColumns(*FList));
}

void TfrmSearchPickForm::PickRow() {
    if (!FList || FList->IsEmpty())
        return;
    // The grid's current row wins; otherwise the list keeps its own position. With 5 records, row
    // 4 gives record 5, and row 5 is ignored.
    if (const QModelIndex current = FGrid->View()->currentIndex();
        current.isValid() && current.row() < FList->RecordCount())
        FList->SetRecNo(current.row() + 1);
    if (FList->RecNo() < 1)
        return;
    if (TakeRow(*FList))
        done(6);
}

bool TfrmSearchPickForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // Only installed when EnterPicks is set. Returning true for Enter consumes the key, so the
    // table does not handle it as well.
    if (AWatched == FGrid->View() && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            PickRow();
            return true;
        }
    }
    return TfrmBaseForm::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
