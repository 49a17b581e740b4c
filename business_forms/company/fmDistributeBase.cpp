/*
 * Lets the user move entries between an available and a chosen list and saves the ids of the
 * chosen ones. FormShow starts one delayed load, in which ReadLists fetches the datasets inside a
 * form job and the entries are then built from them. FAvailable and FChosen hold the real state;
 * the list widgets are redrawn from them after each change, and selected row numbers serve as
 * indexes into them. Saving passes the chosen ids to SaveIds in another job and closes the window
 * on success.
 */
#include "company/fmDistributeBase.h"

#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "forms/FormGuard.h"
#include "logs/uFunctionUitls_Log.h"
#include "threads/FormJobThread.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaro {

using namespace distribute;

namespace {

// Adds items in entry order, so row n of the widget is entry n of the list. SelectedRows and the
// move methods depend on this; sorting the widget alone would move the wrong entries.
void Fill(QListWidget* AList, const TEntries& AEntries) {
    AList->clear();
    for (const TEntry& e : AEntries) {
        // Names written by other companies: plain list text, never markup.
        auto* item = new QListWidgetItem(e.Name, AList);
        item->setData(Qt::UserRole, e.Id);
    }
}

} // namespace

TfrmDistributeBase::TfrmDistributeBase(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    resize(560, 460);
    TBoxFrame frame = BuildBoxFrame(*this);
    QWidget* p = frame.Body;
    auto* grid = new QGridLayout(p);
    grid->setContentsMargins(16, 8, 16, 8);
    lblAvailable = new QLabel(p);
    lblAvailable->setObjectName(QStringLiteral("lblAvailable"));
    lblChosen = new QLabel(p);
    lblChosen->setObjectName(QStringLiteral("lblChosen"));
    auto* search = new QHBoxLayout;
    edtSearch = new QLineEdit(p);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    btnSearch = new QPushButton(QStringLiteral("查询"), p);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    search->addWidget(edtSearch, 1);
    search->addWidget(btnSearch);
    lstAvailable = new QListWidget(p);
    lstAvailable->setObjectName(QStringLiteral("lstAvailable"));
    lstChosen = new QListWidget(p);
    lstChosen->setObjectName(QStringLiteral("lstChosen"));
    for (QListWidget* list : {lstAvailable, lstChosen})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* moves = new QVBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("添加>>"), p);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnRemove = new QPushButton(QStringLiteral("<<删除"), p);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    moves->addStretch(1);
    moves->addWidget(btnAdd);
    moves->addWidget(btnRemove);
    moves->addStretch(1);
    chkAll = new QCheckBox(QStringLiteral("不限制，可管理所有客户"), p);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    grid->addWidget(chkAll, 0, 0, 1, 3);
    grid->addWidget(lblAvailable, 1, 0);
    grid->addWidget(lblChosen, 1, 2);
    grid->addLayout(search, 2, 0);
    grid->addWidget(lstAvailable, 3, 0);
    grid->addLayout(moves, 3, 1);
    // Spans rows 2 and 3, so the chosen list is as tall as the search line and the available list
    // together.
    grid->addWidget(lstChosen, 2, 2, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    btnSave = AddBoxAction(*this, frame, QStringLiteral("保存"), QStringLiteral("btnSave"),
                           [this] { btnSaveClick(); });
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(edtSearch, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    // A double click moves just the clicked entry, even when others were selected before. The
    // refill in btnAddClick deletes AItem, so it must not be used after that call.
    connect(lstAvailable, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* AItem) {
        lstAvailable->clearSelection();
        AItem->setSelected(true);
        btnAddClick();
    });
    connect(lstChosen, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* AItem) {
        lstChosen->clearSelection();
        AItem->setSelected(true);
        btnRemoveClick();
    });
    // toggled also fires when code changes the box, so the controls follow setChecked as well as a
    // click.
    connect(chkAll, &QCheckBox::toggled, this, [this] { UpdateControls(); });
}

void TfrmDistributeBase::FormShow() {
    TfrmNormalForm::FormShow();
    setWindowTitle(FCaption);
    lblFormTitle->setText(FCaption);
    UpdateControls();
    // Showing the window again does not reload, which would throw away unsaved moves. The short
    // delay lets the window appear before the job starts, and the timer is dropped if the form is
    // destroyed first.
    if (!FLoadStarted) {
        FLoadStarted = true;
        QTimer::singleShot(100, this, [this] { LoadData(); });
    }
}

void TfrmDistributeBase::LoadData() {
    bool read = false;
    {
        const TButtonsOff off(this);
        read =
            RunGuarded(QStringLiteral("LoadData"), [this] { RunFormJob(FCaption, [this] { ReadLists(); }); });
    }
    // The chosen entries come first because FillAvailable, reached through ShowLists, works from
    // them. If reading fails or UseChosenData declines, the chosen list is empty.
    FChosen.clear();
    if (read && FChosenData && UseChosenData())
        FChosen = EntriesOf(*FChosenData, FIdField, FNameField);
    ShowLists();
    FLoaded = true;
}

// Rebuilds the available entries from the dataset and the present FChosen, so it must run after
// FChosen changes. Without a dataset the result is an empty list.
void TfrmDistributeBase::FillAvailable() {
    FAvailable =
        FAvailableData ? AvailableOf(EntriesOf(*FAvailableData, FIdField, FNameField), FChosen) : TEntries();
}

void TfrmDistributeBase::ShowLists() {
    FillAvailable();
    Fill(lstChosen, FChosen);
    Fill(lstAvailable, FAvailable);
    UpdateControls();
}

// Ticking chkAll locks both lists and both move buttons but leaves their entries alone, so
// unticking it brings back the same choice. Removing also needs something chosen: with the box
// clear and nothing chosen, btnAdd is enabled and btnRemove is not.
void TfrmDistributeBase::UpdateControls() {
    const bool open = !chkAll->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(lstAvailable), static_cast<QWidget*>(lstChosen),
                       static_cast<QWidget*>(btnAdd)})
        w->setEnabled(open);
    btnRemove->setEnabled(open && !FChosen.isEmpty());
}

// Filters the dataset rather than the widget, then rebuilds the available side; the chosen side is
// untouched. Blank input, including spaces alone, switches the filter off.
void TfrmDistributeBase::btnSearchClick() {
    if (!FAvailableData)
        return;
    const QString text = edtSearch->text().trimmed();
    if (text.isEmpty()) {
        FAvailableData->SetFilter({});
        FAvailableData->SetFiltered(false);
    } else {
        FAvailableData->SetFilter(NameContains(FNameField, text));
        FAvailableData->SetFiltered(true);
    }
    FillAvailable();
    Fill(lstAvailable, FAvailable);
}

// Qt does not promise an order for selectedItems, so the rows may not be ascending.
QList<int> TfrmDistributeBase::SelectedRows(const QListWidget* AList) {
    QList<int> rows;
    for (const QListWidgetItem* item : AList->selectedItems())
        rows << AList->row(item);
    return rows;
}

// Both entry lists are passed to AddEntries, so both widgets have to be refilled to keep rows and
// entries in step. UpdateControls then enables btnRemove once something is chosen.
void TfrmDistributeBase::btnAddClick() {
    AddEntries(FAvailable, FChosen, SelectedRows(lstAvailable));
    Fill(lstAvailable, FAvailable);
    Fill(lstChosen, FChosen);
    UpdateControls();
}

void TfrmDistributeBase::btnRemoveClick() {
    RemoveEntries(FChosen, FAvailable, SelectedRows(lstChosen));
    Fill(lstAvailable, FAvailable);
    Fill(lstChosen, FChosen);
    UpdateControls();
}

void TfrmDistributeBase::btnSaveClick() {
    const TFormAction action(this, QStringLiteral("btnSaveClick"));
    if (!action.Started())
        return;
    // The ids are gathered before the job starts, so the job gets a finished string and does not
    // read FChosen.
    const QString ids = SavedIds(FChosen);
    bool saved = false;
    {
        const TButtonsOff off(this);
        // saved stays false if SaveIds reports failure or the job ends early, and both lead to the
        // failure message.
        RunGuarded(QStringLiteral("btnSaveClick"),
                   [&] { RunFormJob(FCaption, [&] { saved = SaveIds(ids); }); });
    }
    // Sets the buttons by the current choice again once the lock above has ended.
    UpdateControls();
    if (!saved) {
        ShowMsgEx(QStringLiteral("保存失败！"), itIcoQues, this);
        return;
    }
    ShowMsgEx(QStringLiteral("保存成功。"), itIcoOk, this);
    // Result 6 marks a completed save, against 7 from the cancel button. A failed save returns
    // earlier and keeps the window and its choices.
    done(6);
}

} // namespace tessaro
