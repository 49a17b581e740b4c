/*
 * Lets the user tick unmatched lines and add or map their books in one run, or treat a single line
 * with the buttons of its row. AddAllBook snapshots the ticked lines, a worker thread does the
 * database part of each, and the results come back as window messages to WndProc, which applies
 * them to the datasets on the dialog's thread. RunEnded then joins the thread and opens the
 * single-book dialog for lines left to the user. Both threads use the run object, so the thread
 * must have ended before FRun is released.
 */
#include "matching/fmAddBook.h"

#include "WindowMessageDispatcher.h"
#include "boxes/MsgBoxUtils.h"
#include "business/BookCorvell.h"
#include "database/OtherSetTable.h"
#include "logs/uFunctionUitls_Log.h"
#include "matching/BookBatchRun.h"
#include "matching/ReceiveKind.h"
#include "matching/fmBookEditByLoad.h"
#include "matching/fmBookMatchAgreement.h"
#include "matching/fmSelectBookByLocal.h"
#include "matching/fmSelectBookTypeByLocal.h"
#include "platform/uClientComUtils.h"
#include "threads/BaseThread.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tessaro {

/// Runs the database work of the batch lines one after the other and hands each result to the dialog.
class TBookBatchThread : public TBaseThread {
public:
    TBookBatchThread(TBookBatchRun& ARun, THandle ATarget) : FRun(ARun), FTarget(ATarget) {
        SetCaption(QStringLiteral("批处理"));
        SetName(QStringLiteral("AddAllBook"));
    }

protected:
    void Run() override {
        // Terminated() is looked at between lines, so a line once begun is also reported.
        for (int i = 0; i < FRun.Count() && !Terminated(); ++i) {
            // The result lives on this thread's stack and the message carries its address. That
            // works because the send returns after WndProc has handled it; a posted message would
            // point to a dead object.
            TBatchResult result = FRun.Process(i);
            // Sent, not posted: a refusal is shown before the next line is worked on.
            SendWindowMessage(FTarget, {WM_BOOK_BATCH_LINE, i, reinterpret_cast<qintptr>(&result), {}, {}});
        }
    }
    // Posted, because RunEnded waits for this thread: a send from here would wait for the dialog
    // while the dialog waits for the thread.
    void DoTerminate() override { PostWindowMessage(FTarget, WM_BOOK_BATCH_DONE); }

private:
    TBookBatchRun& FRun;
    const THandle FTarget;
};

namespace {

const QString kOperateField = QStringLiteral("Operate");

// Used for the legend and for the grid marks, so both show the same colour for a code. Code 3
// takes the default branch.
QColor CodeColour(int ACode) {
    switch (ACode) {
    case LineCode::NoBook:
        return QColor(0x3C, 0xB3, 0x4A);
    case LineCode::Proposed:
        return QColor(0xF5, 0xB8, 0x00);
    default:
        return QColor(0xE0, 0x4B, 0x3A);
    }
}

/// The "建议" column shows the code's description with its coloured mark; "操作" two buttons.
class TAddBookDelegate : public QStyledItemDelegate {
public:
    // The column numbers are fixed at construction, so FormShow makes a delegate anew from the
    // grid's current columns.
    TAddBookDelegate(int ACodeColumn, int AOperateColumn, QObject* AParent)
        : QStyledItemDelegate(AParent), FCodeColumn(ACodeColumn), FOperateColumn(AOperateColumn) {}

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override {
        if (AIndex.column() != FOperateColumn && AIndex.column() != FCodeColumn) {
            QStyledItemDelegate::paint(APainter, AOption, AIndex);
            return;
        }
        // The cell's background as the grid draws it, then its own content.
        QStyleOptionViewItem background = AOption;
        background.text.clear();
        background.features &= ~QStyleOptionViewItem::HasDisplay;
        // An invalid index is passed because the base paint reads the text from its index again;
        // with AIndex it would draw the raw value under the custom content.
        QStyledItemDelegate::paint(APainter, background, QModelIndex());
        const QRect r = AOption.rect.adjusted(4, 3, -4, -3);
        APainter->save();
        if (AIndex.column() == FCodeColumn) {
            const int code = AIndex.data(Qt::EditRole).toInt();
            // The mark is 12 pixels square and centred on the row; the text starts at 18, which
            // leaves a gap of 6.
            APainter->fillRect(QRect(r.left(), r.center().y() - 6, 12, 12), CodeColour(code));
            const QRect text = r.adjusted(18, 0, 0, 0);
            APainter->drawText(
                text, Qt::AlignLeft | Qt::AlignVCenter,
                AOption.fontMetrics.elidedText(TfrmAddBook::CodeText(code), Qt::ElideRight, text.width()));
        } else {
            // GridClicked splits the cell at the same middle, so the two must change together.
            // With an odd width the right half takes the spare pixel: 83 gives 41 and 42.
            const int half = r.width() / 2;
            APainter->setPen(QColor(0x1E, 0x6F, 0xC8));
            APainter->drawText(QRect(r.left(), r.top(), half, r.height()), Qt::AlignCenter,
                               QStringLiteral("新增"));
            APainter->drawText(QRect(r.left() + half, r.top(), r.width() - half, r.height()), Qt::AlignCenter,
                               QStringLiteral("匹配"));
        }
        APainter->restore();
    }

private:
    const int FCodeColumn;
    const int FOperateColumn;
};

// A proposal needs a real book name: blank text and the placeholder for an unmatched book do not
// count.
bool IsProposal(const QString& AName) {
    return !AName.trimmed().isEmpty() && AName.trimmed() != QStringLiteral("未匹配");
}

} // namespace

TfrmAddBook::TfrmAddBook(QWidget* AOwner) : TfrmCustomerAddBookForm(AOwner) {
    setObjectName(QStringLiteral("frmAddBook"));
    setWindowTitle(QStringLiteral("批处理"));
    lblHeading->setText(QStringLiteral("以下图书还未和本地图书建立匹配关系："));
    auto* hints = new QHBoxLayout(pnlHint);
    hints->setContentsMargins(0, 0, 0, 0);
    const std::pair<int, QString> marks[] = {{LineCode::NoBook, QStringLiteral("添加到本地书库")},
                                             {LineCode::Proposed, QStringLiteral("自动匹配本地图书")},
                                             {LineCode::Uncertain, QStringLiteral("手工匹配本地图书")}};
    for (const auto& [code, text] : marks) {
        auto* mark = new QLabel(pnlHint);
        QPixmap pixmap(12, 12);
        pixmap.fill(CodeColour(code));
        mark->setPixmap(pixmap);
        hints->addWidget(mark);
        hints->addWidget(new QLabel(text, pnlHint));
        hints->addSpacing(12);
    }
    hints->addStretch(1);
    hints->addWidget(
        new QLabel(QStringLiteral("注：匹配是指将网上图书与本地图书建立一一对应关系。"), pnlHint));
    btnBookMatchGreen = new QPushButton(QStringLiteral("开通图书匹配绿色通道"), this);
    btnBookMatchGreen->setObjectName(QStringLiteral("btnBookMatchGreen"));
    btnBookMatchGreen->setVisible(false);
    pbBatch = new QProgressBar(this);
    pbBatch->setObjectName(QStringLiteral("pbBatch"));
    pbBatch->setVisible(false);
    if (auto* body = qobject_cast<QVBoxLayout*>(cxgrdBook->parentWidget()->layout())) {
        auto* bottom = new QHBoxLayout();
        bottom->addWidget(btnBookMatchGreen);
        bottom->addWidget(pbBatch, 1);
        body->addLayout(bottom);
    }
    connect(btnBookMatchGreen, &QPushButton::clicked, this, [this] { btnBookMatchGreenClick(); });
    connect(cxgrdBook->View(), &QTableView::clicked, this,
            [this](const QModelIndex& AIndex) { GridClicked(AIndex); });
    connect(cxgrdBook->View(), &QTableView::doubleClicked, this, [this](const QModelIndex& AIndex) {
        // The tick column is left out so that two quick clicks on a tick do not open the match
        // dialog.
        if (cxgrdBook->Model().ColumnOfField(QStringLiteral("IsTemp")) != AIndex.column())
            btnMatchClick(AIndex.row());
    });
}

TfrmAddBook::~TfrmAddBook() {
    // The thread refers to FRun, a member, so it has to end before the members are destroyed.
    if (FThread)
        FThread->TerminateAndWaitFor(-1);
}

const TReceiveKindColumns& TfrmAddBook::Kind() const {
    return TReceiveKindColumns::Of(DocKind);
}

QString TfrmAddBook::CodeText(int ACode) {
    switch (ACode) {
    case LineCode::NoBook:
        return QStringLiteral("本地没有对应图书，将自动下载网上图书到本地");
    case LineCode::Proposed:
        return QStringLiteral("本地存在对应图书，将自动匹配本地对应的图书");
    case LineCode::Uncertain:
        return QStringLiteral("本地有多本类似图书，须选择对应一本本地图书");
    default:
        return QString();
    }
}

std::vector<TGridColumn> TfrmAddBook::GridColumns() const {
    std::vector<TGridColumn> columns = TfrmCustomerAddBookForm::GridColumns();
    columns.push_back({QStringLiteral("BOOK_NAME"), QStringLiteral("对应本地图书"), 160});
    columns.push_back({QStringLiteral("book_type_name"), QStringLiteral("图书类别"), 90});
    if (UserEnvir.ERPTypeCode.trimmed() != QStringLiteral("1"))
        columns.push_back({QStringLiteral("sell_type_name"), QStringLiteral("营业类别"), 90});
    columns.push_back({QStringLiteral("IsProblem"), QStringLiteral("建议"), 300});
    columns.push_back({kOperateField, QStringLiteral("操作"), 90});
    return columns;
}

void TfrmAddBook::SetFormColor() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, WinColor(16641745));
    setPalette(palette);
    setAutoFillBackground(true);
}

void TfrmAddBook::FormShow() {
    TfrmCustomerAddBookForm::FormShow();
    GreenChannelOpened = false;
    AddedCount = 0;
    lblFormTitle->setText(QStringLiteral("批处理"));
    QFont title = lblFormTitle->font();
    title.setBold(true);
    title.setPointSize(10);
    lblFormTitle->setFont(title);
    QPalette palette = pnlHint->palette();
    palette.setColor(QPalette::Window, WinColor(16641745));
    pnlHint->setAutoFillBackground(true);
    pnlHint->setPalette(palette);
    const int codeColumn = cxgrdBook->Model().ColumnOfField(QStringLiteral("IsProblem"));
    // setItemDelegate does not take ownership; the view, given as parent, deletes the delegate.
    cxgrdBook->View()->setItemDelegate(
        new TAddBookDelegate(codeColumn, cxgrdBook->Model().ColumnOfField(kOperateField), cxgrdBook->View()));
    if (!DetailData)
        return;
    btnBookMatchGreen->setVisible(Kind().IsAllot() && SingleDocument && MasterData &&
                                  !MasterData->IsEmpty() && !NetSupplierId().isEmpty() &&
                                  !IsGreenChannel(NetSupplierId()));
    Dataset& lines = *DetailData;
    lines.DisableControls();
    for (int row = 1; row <= lines.RecordCount(); ++row) {
        lines.SetRecNo(row);
        // Code 3 with a book name becomes 4 while the dialog is open, and code 2 is the one that
        // starts ticked. A line with code 3 and the name "ABC" thus shows as a proposal, unticked
        // until the user chooses it.
        int code = lines.FieldByName(QStringLiteral("IsProblem")).AsInteger();
        if (code == LineCode::Uncertain && IsProposal(FieldText(lines, QStringLiteral("BOOK_NAME"))))
            code = LineCode::Proposed;
        lines.Edit();
        lines.FieldByName(QStringLiteral("IsProblem")).SetAsInteger(code);
        lines.FieldByName(QStringLiteral("IsTemp")).SetAsBoolean(code == LineCode::NoBook);
        lines.Post();
    }
    // Sorting waits until the loop is done, because it reassigns the row numbers the loop counts
    // by.
    lines.Sort(QStringLiteral("IsProblem"));
    lines.EnableControls();
}

QString TfrmAddBook::NetSupplierId() const {
    return MasterData ? FieldText(*MasterData, Kind().NetPartner) : QString();
}

void TfrmAddBook::SetActionsEnabled(bool AEnabled) {
    btnAddAll->setEnabled(AEnabled);
    btnBookMatchGreen->setEnabled(AEnabled);
    cxgrdBook->setEnabled(AEnabled);
}

bool TfrmAddBook::BatchRunning() const {
    return FThread != nullptr;
}

void TfrmAddBook::AddAllBook() {
    if (!DetailData || !MasterData || BatchRunning())
        return;
    bool any = false;
    for (int row = 1; row <= DetailData->RecordCount() && !any; ++row) {
        DetailData->SetRecNo(row);
        any = DetailData->FieldByName(QStringLiteral("IsTemp")).AsBoolean();
    }
    if (!any) {
        ShowMsgEx(QStringLiteral("请选择要处理的图书！"), itIcoExcl, this);
        return;
    }
    if (!ShowMsgBox(
            QStringLiteral("提示"), QStringLiteral("确定要批处理所选图书？"),
            QStringLiteral(
                "注:绿色图标的图书将直接新增到本地书库\r\n   黄色图标的图书将自动与系统推荐的图书匹配"),
            this, itIcoQues))
        return;
    try {
        FRun = std::make_unique<TBookBatchRun>(Kind(), Lists);
        // Taken on this thread before the worker starts, so that the worker reads the copied lines
        // and does not need the datasets.
        FRun->TakeSnapshot(*MasterData, *DetailData);
        // A range of 0 to 0 would turn QProgressBar into a busy indicator, so an empty run gets a
        // maximum of 1.
        pbBatch->setRange(0, std::max(1, FRun->Count()));
        pbBatch->setValue(0);
        pbBatch->setVisible(true);
        SetActionsEnabled(false);
        if (!GetWindowMessageDispatcher()) {
            // Without a message dispatcher the work runs here, line by line.
            for (int i = 0; i < FRun->Count(); ++i) {
                TBatchResult result = FRun->Process(i);
                // The same message goes straight to WndProc, so refusals, Apply and progress take
                // one path with and without a thread.
                WndProc({WM_BOOK_BATCH_LINE, i, reinterpret_cast<qintptr>(&result), {}, {}});
            }
            RunEnded();
            return;
        }
        FThread = std::make_unique<TBookBatchThread>(*FRun, Handle());
        FThread->Start();
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("AddAllBook")), QStringLiteral("AddAllBook"),
                           QStringLiteral("批次生成本地"), FailureText(e), true);
        SetActionsEnabled(true);
    }
}

qintptr TfrmAddBook::WndProc(const TWindowMessage& AMessage) {
    // Without FRun the run is already closed, and a late line message is passed to the base class.
    if (AMessage.Msg == WM_BOOK_BATCH_LINE && FRun && AMessage.LParam) {
        const auto& result = *reinterpret_cast<const TBatchResult*>(AMessage.LParam);
        if (result.Action == TBatchAction::Refused && !result.Text.isEmpty())
            ShowMsgEx(result.Text, itIcoExcl, this);
        if (FRun->Apply(result, *MasterData, *DetailData))
            ++AddedCount;
        // WParam is the 0-based line index, so the first of 5 lines sets the bar to 1 and the last
        // to 5.
        pbBatch->setValue(static_cast<int>(AMessage.WParam) + 1);
        return 1;
    }
    if (AMessage.Msg == WM_BOOK_BATCH_DONE) {
        RunEnded();
        return 1;
    }
    return TfrmCustomerAddBookForm::WndProc(AMessage);
}

void TfrmAddBook::RunEnded() {
    if (FThread) {
        // The done message comes from the thread itself, which may still be finishing, so it is
        // joined before its object is destroyed.
        FThread->TerminateAndWaitFor(-1);
        FThread.reset();
    }
    if (!FRun)
        return;
    // Read before the reset, which destroys the count with the run.
    const int manual = FRun->ManualCount();
    FRun.reset();
    pbBatch->setVisible(false);
    SetActionsEnabled(true);
    // Lines with code 3 need a person's choice, so they go to the single-book dialog in navigation
    // mode, on the same datasets; a hidden dialog opens nothing.
    if (manual > 0 && isVisible()) {
        auto navigation = NewForm<TfrmSelectBookByLocal>(this);
        navigation->SingleMode = false;
        navigation->MasterData = MasterData;
        navigation->DetailData = DetailData;
        navigation->DocKind = DocKind;
        navigation->SingleDocument = SingleDocument;
        navigation->CallerHandle = Handle();
        navigation->exec();
        // Lines decided there count as matched, so that the opener re-checks their documents.
        AddedCount += navigation->DecidedLines();
    }
    // The run counts as a success when no line is left in view, whether the batch or the follow-up
    // dialog took the last one.
    FLastRunSucceeded = DetailData && DetailData->RecordCount() == 0;
}

bool TfrmAddBook::LineAt(int ARow) {
    if (!DetailData || ARow < 0 || ARow >= DetailData->RecordCount())
        return false;
    // Grid rows start at 0 and record numbers at 1, so row 0 becomes record 1.
    DetailData->SetRecNo(ARow + 1);
    return true;
}

// Brings the master to the current line's document, so that NetSupplierId and the partner fields
// are then read from the right row.
bool TfrmAddBook::LocateDocument() {
    const QString doc = FieldText(*DetailData, Kind().DocKey);
    return MasterData && !doc.isEmpty() && MasterData->Locate(Kind().DocKey, {doc});
}

void TfrmAddBook::GridClicked(const QModelIndex& AIndex) {
    if (!AIndex.isValid())
        return;
    const TDatasetTableModel& model = cxgrdBook->Model();
    if (AIndex.column() == model.ColumnOfField(kOperateField)) {
        const QRect cell = cxgrdBook->View()->visualRect(AIndex);
        // The clicked signal carries no position, so the mouse pointer is mapped into viewport
        // coordinates, in which visualRect gives the cell too.
        const QPoint at = cxgrdBook->View()->viewport()->mapFromGlobal(QCursor::pos());
        if (at.x() < cell.center().x())
            btnNewClick(AIndex.row());
        else
            btnMatchClick(AIndex.row());
    } else if (AIndex.column() == model.ColumnOfField(QStringLiteral("book_type_name"))) {
        SelectBookType(AIndex.row());
    } else if (AIndex.column() == model.ColumnOfField(QStringLiteral("sell_type_name"))) {
        SelectSellType(AIndex.row());
    } else if (AIndex.column() == model.ColumnOfField(QStringLiteral("BOOK_NAME"))) {
        btnMatchClick(AIndex.row());
    }
}

bool TfrmAddBook::DoAddBook(bool AShowSuccess) {
    // The keys and the book id are copied first; later posts can move the cursor off this line or
    // take it out of view.
    const TBatchLine line = TBookBatchRun::LineOf(Kind(), *DetailData, NetSupplierId());
    const TBatchResult result = TBookBatchRun::AddBook(Kind(), line);
    if (result.Action != TBatchAction::Added) {
        ShowMsgEx(result.Text, itIcoExcl, this);
        return false;
    }
    if (AShowSuccess)
        ShowMsgEx(QStringLiteral("添加成功。"), itIcoOk, this);
    // If the line has left the view it is not written here, but the decision is still remembered
    // and handed to the other lines of the book.
    if (LocateLine(*DetailData, Kind(), line.DocId, line.LineId))
        SetLineBook(*DetailData, result.Value, &Kind());
    Lists.Remember(line.NetBookId, result.Value);
    CheckDocumentComplete(Kind(), *MasterData, *DetailData, line.DocId);
    CheckSameBook(line.NetBookId, result.Value);
    return true;
}

void TfrmAddBook::btnNewClick(int ARow) {
    if (BatchRunning() || !LineAt(ARow))
        return;
    LocateDocument();
    auto edit = NewForm<TfrmBookEditByLoad>(this);
    edit->LineData = DetailData;
    if (edit->exec() != 6)
        return;
    // Edits from the dialog are stored before the add, so they stay even when the add is refused.
    StoreLineBook(Kind(), *DetailData);
    if (DoAddBook(true))
        ++AddedCount;
}

void TfrmAddBook::btnMatchClick(int ARow) {
    if (BatchRunning() || !LineAt(ARow))
        return;
    LocateDocument();
    const Dataset& line = *DetailData;
    // Taken before the modal dialog, which works on the same datasets and may leave their cursors
    // elsewhere.
    const TBatchLine current = TBookBatchRun::LineOf(Kind(), line, NetSupplierId());
    auto match = NewForm<TfrmSelectBookByLocal>(this);
    match->SingleMode = true;
    match->NetIsbn = FieldText(line, QStringLiteral("ISBN"));
    match->NetPrice = FieldText(line, QStringLiteral("Price"));
    match->NetBookName = FieldText(line, QStringLiteral("RBOOKNAME"));
    match->NetPublisher = FieldText(line, QStringLiteral("PublishComName"));
    match->NetAuthor = FieldText(line, QStringLiteral("Author"));
    match->NetPublishDate = FieldText(line, QStringLiteral("PublishDate"));
    match->NetBookId = current.NetBookId;
    match->CurrentBookId = FieldText(line, QStringLiteral("BOOK_ID"));
    match->MatchCode = current.Code;
    match->DocKind = DocKind;
    match->LocalPartnerId = MasterData ? FieldText(*MasterData, Kind().LocalPartner) : QString();
    match->NetPartnerId = NetSupplierId();
    match->CallerHandle = Handle();
    match->MasterData = MasterData;
    match->DetailData = DetailData;
    if (match->exec() != 6)
        return;
    const TDoneValue value{match->ChosenBookId, match->ChosenBookName, match->ChosenPrice};
    // When the line can no longer be found, the choice is dropped: nothing is counted, remembered
    // or written.
    if (!LocateLine(*DetailData, Kind(), current.DocId, current.LineId))
        return;
    ++AddedCount;
    Lists.Remember(current.NetBookId, value);
    SetLineBook(*DetailData, value, &Kind());
    CheckDocumentComplete(Kind(), *MasterData, *DetailData, current.DocId);
    CheckSameBook(current.NetBookId, value);
}

// Carries one decision to the other open lines of the same platform book. The line decided first
// already has code 1 and is not picked again, so a book on 3 open lines adds 1 in the caller and 2
// here to AddedCount.
void TfrmAddBook::CheckSameBook(const QString& ANetBookId, const TDoneValue& AValue) {
    Dataset& lines = *DetailData;
    const QString startDoc = FieldText(lines, Kind().DocKey);
    const QString startLine = FieldText(lines, Kind().LineKey);
    // Keys are collected first and written in a second pass, because a posted line can drop out of
    // the filter and shift the row numbers of those behind it.
    QList<std::pair<QString, QString>> same;
    for (int row = 1; row <= lines.RecordCount(); ++row) {
        lines.SetRecNo(row);
        if (FieldText(lines, QStringLiteral("RBookID")) == ANetBookId &&
            LineCode::Open(lines.FieldByName(QStringLiteral("IsProblem")).AsInteger()))
            same.append({FieldText(lines, Kind().DocKey), FieldText(lines, Kind().LineKey)});
    }
    for (const auto& [doc, item] : same) {
        if (!LocateLine(lines, Kind(), doc, item))
            continue;
        SetLineBook(lines, AValue, &Kind());
        ++AddedCount;
        CheckDocumentComplete(Kind(), *MasterData, lines, doc);
    }
    if (!startDoc.isEmpty())
        LocateLine(lines, Kind(), startDoc, startLine);
}

void TfrmAddBook::SelectBookType(int ARow) {
    if (BatchRunning() || !LineAt(ARow))
        return;
    QString id, name;
    const bool anyNode = UserEnvir.ERPTypeCode.trimmed() != QStringLiteral("2");
    // The row is selected again after the dialog, since SetLineType writes to the current line.
    if (ChooseBookType(this, FBookTypes, anyNode, id, name) && LineAt(ARow))
        SetLineType({QStringLiteral("BookType"), QStringLiteral("book_type_name")}, {id, name});
}

void TfrmAddBook::SelectSellType(int ARow) {
    if (BatchRunning() || !LineAt(ARow))
        return;
    QString id = FieldText(*DetailData, QStringLiteral("sell_type_id"));
    QString name;
    if (ChooseSellType(this, FSellTypes, id, name) && LineAt(ARow))
        SetLineType({QStringLiteral("sell_type_id"), QStringLiteral("sell_type_name")}, {id, name});
}

// Sets the type on the current line and on the other lines in view with the same ISBN. AFields and
// AValues are parallel: the value at an index goes into the field at that index, so both need the
// same order.
void TfrmAddBook::SetLineType(const QStringList& AFields, const QVariantList& AValues) {
    Dataset& lines = *DetailData;
    const QString doc = FieldText(lines, Kind().DocKey);
    const QString item = FieldText(lines, Kind().LineKey);
    const QString isbn = FieldText(lines, QStringLiteral("ISBN"));
    lines.Edit();
    for (int i = 0; i < AFields.size(); ++i)
        lines.FieldByName(AFields[i]).SetValue(AValues[i]);
    // Stored while the edit is open, with the new field values and before posting can take the
    // line out of view.
    StoreLineBook(Kind(), lines);
    lines.Post();
    for (int row = 1; row <= lines.RecordCount(); ++row) {
        lines.SetRecNo(row);
        if (FieldText(lines, QStringLiteral("ISBN")) != isbn ||
            (FieldText(lines, Kind().DocKey) == doc && FieldText(lines, Kind().LineKey) == item))
            continue;
        lines.Edit();
        for (int i = 0; i < AFields.size(); ++i)
            lines.FieldByName(AFields[i]).SetValue(AValues[i]);
        StoreLineBook(Kind(), lines);
        lines.Post();
    }
    LocateLine(lines, Kind(), doc, item);
}

void TfrmAddBook::btnBookMatchGreenClick() {
    if (!MasterData || MasterData->IsEmpty())
        return;
    auto agreement = NewForm<TfrmBookMatchAgreement>(this);
    agreement->SupplierId = NetSupplierId();
    agreement->SupplierName = FieldText(*MasterData, Kind().NetPartnerName);
    if (agreement->exec() == 6)
        GreenChannelOpened = agreement->ChannelOpened;
    // The dialog closes with 6 whatever the agreement returned; GreenChannelOpened, reset by
    // FormShow, carries the outcome.
    done(6);
}

void TfrmAddBook::FormClose() {
    // The run stops between two lines; the line under way is still applied.
    if (FThread) {
        FThread->TerminateAndWaitFor(-1);
        FThread.reset();
    }
    // Released after the join; a done message still in the queue then finds no run, and RunEnded
    // returns early.
    FRun.reset();
    if (DetailData) {
        // A proposal exists only while the dialog is open.
        Dataset& lines = *DetailData;
        // The filter is lifted so that proposals outside the current view are set back as well,
        // and restored afterwards. Nothing needs storing here, because StoreLineBook writes code 4
        // as 3.
        const bool filtered = lines.Filtered();
        lines.DisableControls();
        if (filtered)
            lines.SetFiltered(false);
        for (lines.First(); !lines.Eof(); lines.Next())
            if (lines.FieldByName(QStringLiteral("IsProblem")).AsInteger() == LineCode::Proposed) {
                lines.Edit();
                lines.FieldByName(QStringLiteral("IsProblem")).SetAsInteger(LineCode::Uncertain);
                lines.Post();
            }
        if (filtered)
            lines.SetFiltered(true);
        lines.EnableControls();
    }
    TfrmCustomerAddBookForm::FormClose();
}

} // namespace tessaro
