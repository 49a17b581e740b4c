/*
 * Leads the user through the local books that clash with online ones, one at a time. For each book
 * ShowRow lists the online candidates; the user merges it with one of them or uploads it as a new
 * book. Either success goes through RemoveCurrent and then Settle, which reports the remaining
 * count to the main form and shows another conflict or closes the dialog. FPosition is the 1-based
 * record number in FConflicts and must move together with the dataset's cursor, because the shown
 * texts and LocalId read the current record.
 */
#include "catalogue/fmBookConflictHandler.h"

#include "boxes/MsgBoxUtils.h"
#include "business/BookCorvell.h"
#include "database/uDBUtils.h"
#include "forms/FormGuard.h"
#include "settings/uAppPaths.h"
#include "text/DisplayText.h"
#include "threads/FormJobThread.h"
#include "threads/MainFormBase.h"
#include "uMsgUtils.h"
#include "ui/LayoutBuilder.h"
#include "ui/uFormUIUtils.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmBookConflictHandler> frmBookConflictHandler;

namespace {

const QString kOperate = QStringLiteral("Operate");

} // namespace

TfrmBookConflictHandler::TfrmBookConflictHandler(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmBookConflictHandler"));
    setWindowTitle(QStringLiteral("图书冲突处理"));
    resize(760, 460);
    auto* layout = new QVBoxLayout(this);
    TSearchBar head(this, nullptr);
    lblBookName = head.Caption(QString(), "lblBookName");
    QFont bold = lblBookName->font();
    bold.setBold(true);
    lblBookName->setFont(bold);
    head.Gap(10);
    lblConflict = head.Caption(QStringLiteral("| 与网上图书冲突 |"));
    lblConflict->setStyleSheet(QStringLiteral("color: #d23c1e;"));
    layout->addWidget(head.Finish());
    auto* details = new QGridLayout();
    lblISBN = new QLabel(this);
    lblAuthor = new QLabel(this);
    lblPrice = new QLabel(this);
    lblPublisher = new QLabel(this);
    lblPublishDate = new QLabel(this);
    details->addWidget(lblISBN, 0, 0);
    details->addWidget(lblAuthor, 0, 1);
    details->addWidget(lblPrice, 0, 2);
    details->addWidget(lblPublisher, 1, 0);
    details->addWidget(lblPublishDate, 1, 1);
    layout->addLayout(details);
    layout->addWidget(new QLabel(QStringLiteral("合并到网上图书"), this));
    cxgrdRemote = new TQVGrid(this);
    cxgrdRemote->setObjectName(QStringLiteral("cxgrdRemote"));
    layout->addWidget(cxgrdRemote, 1);
    auto* bottom = new QHBoxLayout();
    btnPrior = new QPushButton(QStringLiteral("上 一 条"), this);
    btnNext = new QPushButton(QStringLiteral("下 一 条"), this);
    btnUpLoad = new QPushButton(this);
    btnUpLoad->setObjectName(QStringLiteral("btnUpLoad"));
    btnUpLoad->setFlat(true);
    btnUpLoad->setToolTip(QStringLiteral("作为新书上传"));
    btnUpLoad->installEventFilter(this);
    SetUpLoadPicture(QStringLiteral("Normal"));
    bottom->addWidget(btnPrior);
    bottom->addWidget(btnNext);
    bottom->addStretch(1);
    bottom->addWidget(btnUpLoad);
    layout->addLayout(bottom);
    connect(btnPrior, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnPriorClick"), [this] { btnPriorClick(); }); });
    connect(btnNext, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnNextClick"), [this] { btnNextClick(); }); });
    connect(btnUpLoad, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnUpLoadClick"), [this] { btnUpLoadClick(); }); });
    connect(cxgrdRemote->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        // A click counts as a merge in the "操作" column alone. FCandidates is tested first, as
        // there are no columns to compare before the first ShowRow.
        if (FCandidates && AIndex.column() == cxgrdRemote->Model().ColumnOfField(kOperate))
            RunGuarded(QStringLiteral("MergeClick"), [&] { MergeClick(AIndex.row()); });
    });
}

TfrmBookConflictHandler::~TfrmBookConflictHandler() {
    // FCandidates is a member and is freed before the base destructor deletes the child grid, so
    // the grid has to let go of it here.
    cxgrdRemote->SetDataset(nullptr);
}

void TfrmBookConflictHandler::SetFormColor() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, WinColor(0x00FEEED1));
    setPalette(palette);
    setAutoFillBackground(true);
}

void TfrmBookConflictHandler::FormShow() {
    TfrmBaseForm::FormShow();
    // The grid takes its column widths once it is on screen.
    if (!FConflicts)
        LoadConflicts();
    else if (!FConflicts->IsEmpty())
        ShowRow();
}

void TfrmBookConflictHandler::FormDestroy() {
    TfrmBaseForm::FormDestroy();
    if (frmBookConflictHandler == this)
        frmBookConflictHandler = nullptr;
}

void TfrmBookConflictHandler::LoadConflicts() {
    BookBussiness->GetConflictBookInfo(FConflicts);
    // With no conflicts Settle posts a count of 0 and ends the dialog, so the code below can rely
    // on a current record.
    if (FConflicts->IsEmpty()) {
        Settle();
        return;
    }
    FConflicts->First();
    FPosition = 1;
    ShowRow();
    btnPrior->setEnabled(false);
    btnNext->setEnabled(FConflicts->RecordCount() > 1);
}

QString TfrmBookConflictHandler::LocalId() const {
    return FConflicts->FieldByName(QStringLiteral("LBookId")).AsString();
}

void TfrmBookConflictHandler::ShowRow() {
    std::unique_ptr<Dataset> candidates;
    BookBussiness->GetRBookByLBookId(candidates, LocalId());
    // A missing result is replaced by an empty dataset, so the steps below need no null check and
    // the grid simply has no rows.
    if (!candidates)
        candidates = std::make_unique<Dataset>();
    // The column exists for the grid's link: each candidate gets the text "合并", and the click
    // handler finds the column by this field name.
    if (!candidates->FindField(kOperate))
        candidates->AddField(kOperate, FieldType::String);
    for (candidates->First(); !candidates->Eof(); candidates->Next()) {
        candidates->Edit();
        candidates->FieldByName(kOperate).SetAsString(QStringLiteral("合并"));
        candidates->Post();
    }
    candidates->First();
    // The order matters: the move frees the previous candidates, so the grid must be detached
    // before it and bound to the new dataset after it.
    cxgrdRemote->SetDataset(nullptr);
    FCandidates = std::move(candidates);
    cxgrdRemote->SetDataset(
        FCandidates.get(),
        {TGridColumn::Text(QStringLiteral("BookName"), QStringLiteral("网上图书"), 220),
         TGridColumn::Text(QStringLiteral("ISBN"), QStringLiteral("ISBN"), 120),
         TGridColumn::Money(QStringLiteral("Price"), QStringLiteral("定价"), 70),
         TGridColumn::Text(QStringLiteral("PublishComName"), QStringLiteral("出版社"), 140),
         TGridColumn::Date(QStringLiteral("PublishDate"), QStringLiteral("出版日期")),
         TGridColumn::Link(kOperate, QStringLiteral("操作"), 60)});
    const Dataset& row = *FConflicts;
    const auto text = [&row](const char* AField) {
        return row.FieldByName(QString::fromLatin1(AField)).AsString();
    };
    lblBookName->setText(text("h_name"));
    lblISBN->setText(QStringLiteral("I S B N：") + text("h_isbn"));
    lblAuthor->setText(QStringLiteral("作者：") + text("h_writer"));
    lblPrice->setText(QStringLiteral("定价：") + DisplayMoney(text("h_output_price")));
    lblPublisher->setText(QStringLiteral("出版社：") + text("pub_fullname"));
    lblPublishDate->setText(QStringLiteral("出版日期：") + DisplayDate(text("h_publish_date")));
}

void TfrmBookConflictHandler::btnPriorClick() {
    if (FPosition <= 1)
        return;
    // Cursor and FPosition step together. After this move there is a following record, so btnNext
    // can be enabled without a test; btnPrior depends on the new position.
    FConflicts->Prior();
    --FPosition;
    ShowRow();
    btnNext->setEnabled(true);
    btnPrior->setEnabled(FPosition > 1);
}

void TfrmBookConflictHandler::btnNextClick() {
    if (FPosition >= FConflicts->RecordCount())
        return;
    FConflicts->Next();
    ++FPosition;
    ShowRow();
    btnPrior->setEnabled(true);
    btnNext->setEnabled(FPosition < FConflicts->RecordCount());
}

void TfrmBookConflictHandler::MergeClick(int ACandidate) {
    if (!FConflicts || FConflicts->IsEmpty() || ACandidate < 0 || ACandidate >= FCandidates->RecordCount())
        return;
    // Taken before RemoveCurrent deletes the record that LocalId reads from.
    const QString local = LocalId();
    // Grid row 2 is record 3, as records count from 1.
    FCandidates->SetRecNo(ACandidate + 1);
    const QString remote = FCandidates->FieldByName(QStringLiteral("RBookId")).AsString();
    // Without the mapping the conflict stays in the list and on screen, and the user can try
    // again.
    if (!BookBussiness->AddBookMapping(local, QString(), remote, QString(), QString()))
        return;
    RemoveCurrent(local);
    ShowMsgEx(QStringLiteral("合并成功。"), itIcoOk, this, QStringLiteral("提示"));
    Settle();
}

void TfrmBookConflictHandler::btnUpLoadClick() {
    const TFormAction action(this, QStringLiteral("btnUpLoadClick"));
    if (!action.Started())
        return;
    if (!FConflicts || FConflicts->IsEmpty())
        return;
    const QString local = LocalId();
    std::unique_ptr<Dataset> list;
    std::unique_ptr<Dataset> work;
    // The condition matches this one book, so page 1 is all that is needed. The call fills both
    // the list and the work dataset that the upload takes.
    BookBussiness->GetUplocalBookDataSet(list, work, BookBussiness->OneBookCondition(local), 1);
    QStringList conflicts;
    bool ok = false;
    {
        // The block ends before the messages and Settle, so the buttons' states set there are not
        // made while this object is still in force.
        const TButtonsOff off(this);
        RunFormJob(QStringLiteral("UpLocalBook"), [&] {
            // An empty list leaves ok false and is reported as a failed upload. The job writes to
            // locals captured by reference that are read right after the block, so RunFormJob must
            // not return before the job is finished.
            ok = !list->IsEmpty() && BookBussiness->UpLocalBook(list.get(), *work, conflicts, true,
                                                                QStringLiteral("1"), 0, false);
        });
    }
    // A second similarity reply means the platform did not take the book as new.
    if (!ok || conflicts.contains(local)) {
        ShowMsgEx(QStringLiteral("图书上传失败！"), itIcoExcl, this, QStringLiteral("提示"));
        return;
    }
    RemoveCurrent(local);
    ShowMsgEx(QStringLiteral("图书上传成功。"), itIcoOk, this, QStringLiteral("提示"));
    Settle();
}

// Deletes the current record of the list in memory and the stored record of the given id, so the
// cursor must stand on that book. The cursor is then placed anew by Settle.
void TfrmBookConflictHandler::RemoveCurrent(const QString& ALocalId) {
    FConflicts->Delete();
    BookBussiness->DeleteRecord(ALocalId);
}

// Expects the handled record to be gone already. At position 3 of 3, two remain: 2 <= 3, so the
// last record becomes current, FPosition is 2 and btnNext goes off. At position 1 of 3, two remain
// and record 1 is shown again, which is now the former second book.
void TfrmBookConflictHandler::Settle() {
    const int remaining = FConflicts ? FConflicts->RecordCount() : 0;
    // Posted before the branches, so the main form also hears of a count of 0.
    PostWindowMessage(MainFormHandle.load(), WM_CONFLICT_BOOK_COUNT, remaining, 0);
    if (remaining == 0) {
        cxgrdRemote->SetDataset(nullptr);
        done(QDialog::Accepted);
        return;
    }
    if (remaining <= FPosition) {
        FConflicts->Last();
        FPosition = remaining;
        btnNext->setEnabled(false);
    } else {
        FConflicts->SetRecNo(FPosition);
    }
    ShowRow();
    // After position 2 of 2 was handled, btnPrior is still enabled from before; a single record
    // has no neighbour on either side.
    if (remaining == 1) {
        btnPrior->setEnabled(false);
        btnNext->setEnabled(false);
    }
}

void TfrmBookConflictHandler::SetUpLoadPicture(const QString& AState) {
    const QPixmap picture(
        AppResourcePath(QStringLiteral("Skin/Match/AddToRemote_") + AState + QStringLiteral(".png")));
    // The state is part of the file name, such as AddToRemote_Down.png. If the picture cannot be
    // loaded, the button shows its caption instead of staying blank.
    btnUpLoad->setIcon(QIcon(picture));
    if (!picture.isNull())
        btnUpLoad->setIconSize(picture.size());
    else
        btnUpLoad->setText(QStringLiteral("作为新书上传"));
}

bool TfrmBookConflictHandler::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == btnUpLoad) {
        switch (AEvent->type()) {
        case QEvent::Enter:
            SetUpLoadPicture(QStringLiteral("Enter"));
            break;
        case QEvent::Leave:
            SetUpLoadPicture(QStringLiteral("Normal"));
            break;
        case QEvent::MouseButtonPress:
            SetUpLoadPicture(QStringLiteral("Down"));
            break;
        default:
            break;
        }
    }
    // The filter just changes the picture and passes the event on, so the button still receives
    // its press and reports the click.
    return TfrmBaseForm::eventFilter(AWatched, AEvent);
}

int ShowConflictBook(QWidget* AParent, const QVariant&) {
    auto dialog = NewForm<TfrmBookConflictHandler>(AParent);
    frmBookConflictHandler = dialog.get();
    // Loading before exec lets the function return without showing a window when there are no
    // conflicts. The first test covers a list that was not filled.
    dialog->LoadConflicts();
    if (!dialog->Conflicts() || dialog->Conflicts()->IsEmpty())
        return QDialog::Accepted;
    return dialog->exec();
}

} // namespace tessaro
