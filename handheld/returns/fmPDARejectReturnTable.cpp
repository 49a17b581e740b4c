/*
 * Lets the user confirm the lines of a client return, settle its money and send the result to the
 * platform as an acknowledgement. The caller supplies HeaderData and DetailData before the form is
 * shown; FormShow then opens a calculator on them, and typed cells go through it before the totals
 * are refreshed. Creating the return sends copies of both tables along with the four money texts.
 * The local tables serve as a scratch area: pending changes are cancelled after an accepted upload
 * as well as when the form closes without one, and FDone keeps that from happening twice.
 */
#include "returns/fmPDARejectReturnTable.h"

#include "NumberText.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "database/uDBUtils_Dataset.h"
#include "export/ExcelExport.h"
#include "export/fmExcelForm.h"
#include "forms/FormGuard.h"
#include "grid/CellColorDelegate.h"
#include "grid/GridFeatures.h"
#include "received/THAccessUtils.h"
#include "returns/PDAReturnRules.h"
#include "returns/fmPDARejectDetailMemo.h"
#include "text/DisplayText.h"
#include "threads/FormJobThread.h"
#include "ui/LayoutBuilder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

using namespace pda;

namespace {

// A field missing from the dataset reads as empty text, so a header without one of the columns
// still shows.
QString Text(const Dataset& AData, const char* AField) {
    const Field* field = AData.FindField(QLatin1String(AField));
    return field ? field->AsString() : QString();
}

// A copy of the dataset's current row, or of its rows over the filter, for a worker to read.
std::unique_ptr<Dataset> CurrentRowCopy(Dataset& AData) {
    std::unique_ptr<Dataset> copy = AData.CloneLayout();
    QVariantList values;
    for (int i = 0; i < AData.FieldCount(); ++i)
        values << AData.Fields(i).Value();
    // The values go in by position, in the field order of AData, which the cloned layout has to
    // share.
    copy->AppendRecord(values);
    return copy;
}

std::unique_ptr<Dataset> RowsCopy(Dataset& AData) {
    std::unique_ptr<Dataset> copy = AData.CloneLayout();
    // Copying may move the current record, so the position is remembered and put back. Record
    // numbers start at 1, and a value of 0 or less means there is no record to return to.
    const int current = AData.RecNo();
    CopyDataSet(AData, *copy);
    if (current > 0)
        AData.SetRecNo(current);
    return copy;
}

} // namespace

TfrmPDARejectReturnTable::TfrmPDARejectReturnTable(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmPDARejectReturnTable"));
    setWindowTitle(QStringLiteral("回告单"));
    resize(980, 600);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 4, 10, 4);
    TLabelGrid head(*body, frame.Body);
    const auto value = [&](const QString& AName) { return AddValueLabel(frame.Body, AName); };
    lblClientName = value(QStringLiteral("lblClientName"));
    lblClientTableNo = value(QStringLiteral("lblClientTableNo"));
    lblRejectDate = value(QStringLiteral("lblRejectDate"));
    lblRejectNo = value(QStringLiteral("lblRejectNo"));
    lblReceivingDate = value(QStringLiteral("lblReceivingDate"));
    edtPostscript = new QLineEdit(frame.Body);
    edtPostscript->setObjectName(QStringLiteral("edtPostscript"));
    head.Field(0, 0, QStringLiteral("客户名称："), lblClientName);
    head.Field(0, 2, QStringLiteral("客户单号:"), lblClientTableNo);
    head.Field(0, 4, QStringLiteral("退货日期："), lblRejectDate);
    head.Field(1, 0, QStringLiteral("单据号："), lblRejectNo);
    head.Field(1, 2, QStringLiteral("收货日期:"), lblReceivingDate);
    head.Field(1, 4, QStringLiteral("备注："), edtPostscript);
    cxgrdLines = new TQVGrid(frame.Body);
    cxgrdLines->setObjectName(QStringLiteral("cxgrdLines"));
    body->addWidget(cxgrdLines, 1);

    auto* money = new QHBoxLayout();
    const auto edit = [&](const QString& AName) {
        // The two fees keep this 0.00 until the user types one; FormShow replaces the text of the
        // other two edits.
        auto* e = new QLineEdit(QStringLiteral("0.00"), frame.Body);
        e->setObjectName(AName);
        e->setFixedWidth(90);
        return e;
    };
    edtTotalSy = edit(QStringLiteral("edtTotalSy"));
    edtErrorSy = edit(QStringLiteral("edtErrorSy"));
    edtLogisticsFee = edit(QStringLiteral("edtLogisticsFee"));
    edtOtherFee = edit(QStringLiteral("edtOtherFee"));
    lblResult = value(QStringLiteral("lblResult"));
    money->addWidget(new QLabel(QStringLiteral("实际实洋 = 总实洋"), frame.Body));
    money->addWidget(edtTotalSy);
    money->addWidget(new QLabel(QStringLiteral("+ 差错实洋"), frame.Body));
    money->addWidget(edtErrorSy);
    money->addWidget(new QLabel(QStringLiteral("- 物流费用"), frame.Body));
    money->addWidget(edtLogisticsFee);
    money->addWidget(new QLabel(QStringLiteral("- 其它"), frame.Body));
    money->addWidget(edtOtherFee);
    money->addWidget(new QLabel(QStringLiteral("="), frame.Body));
    money->addWidget(lblResult);
    money->addStretch(1);
    body->addLayout(money);

    btnCreateRet = AddBoxAction(*this, frame, QStringLiteral("生成回告单"), QStringLiteral("btnCreateRet"),
                                [this] { btnCreateRetClick(); });
    btnExport = AddBoxAction(*this, frame, QStringLiteral("导出(EXCEL)"), QStringLiteral("btnExport"),
                             [this] { btnExportClick(); });
    btnCancel = AddBoxAction(*this, frame, QStringLiteral("取消"), QStringLiteral("btnCancel"),
                             [this] { btnCancelClick(); });
    // The order of this list is the path of the Enter key: total, error, logistics fee, other fee,
    // then the create button.
    const QList<QLineEdit*> edits{edtTotalSy, edtErrorSy, edtLogisticsFee, edtOtherFee};
    for (int i = 0; i < edits.size(); ++i) {
        QWidget* next = i + 1 < edits.size() ? static_cast<QWidget*>(edits[i + 1]) : btnCreateRet;
        connect(edits[i], &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
        // editingFinished comes from the user leaving the edit or pressing Enter, not from
        // setText, so code that fills these edits has to call ShowResult itself.
        connect(edits[i], &QLineEdit::editingFinished, this, [this] { ShowResult(); });
    }
    connect(edtPostscript, &QLineEdit::editingFinished, this, [this] {
        if (!HeaderData || HeaderData->IsEmpty())
            return;
        // Edit is called only from Browse, so a header already being edited or inserted keeps its
        // other changes and is posted together with the remark.
        if (HeaderData->State() == DatasetState::Browse)
            HeaderData->Edit();
        HeaderData->FieldByName(QStringLiteral("postscript")).SetAsString(edtPostscript->text());
        HeaderData->Post();
    });
    connect(cxgrdLines->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        // The column is looked up by field name at each click, so adding or moving grid columns
        // does not break it.
        if (AIndex.isValid() && AIndex.column() == cxgrdLines->Model().ColumnOfField(QStringLiteral("Memo")))
            EditRemark(AIndex.row());
    });
    OnGetSaveFileName = GetExcelSaveFileName;
}

TfrmPDARejectReturnTable::~TfrmPDARejectReturnTable() {
    // The destructor body runs before the members and the child widgets go, so the grid lets go of
    // DetailData while FCalculator, which the cell rules call, still exists.
    cxgrdLines->SetDataset(nullptr);
}

void TfrmPDARejectReturnTable::FormShow() {
    TfrmBaseForm::FormShow();
    lblFormTitle->setText(windowTitle());
    // An existing FCalculator means the form was set up before; showing it again must not replace
    // the amounts typed since then.
    if (FCalculator || !HeaderData || !DetailData)
        return;
    FCalculator = std::make_unique<TPDAReturnAckCalculator>(*HeaderData, *DetailData);
    // The calculator is opened before its totals are read and before BindGrid asks it which
    // columns are editable. ShowResult comes last because it reads the edits filled here.
    FCalculator->Open();
    ShowHeader();
    edtTotalSy->setText(FCalculator->ReturnedTotalText());
    edtErrorSy->setText(FCalculator->ErrorSumText());
    BindGrid();
    ShowResult();
}

void TfrmPDARejectReturnTable::ShowHeader() {
    const Dataset& h = *HeaderData;
    lblClientName->setText(Text(h, "CLIENT_NAME"));
    lblClientTableNo->setText(Text(h, "clientErpRejectId"));
    lblRejectDate->setText(DatePart(Text(h, "CREATE_TIME")));
    lblRejectNo->setText(Text(h, "reject_no"));
    lblReceivingDate->setText(DatePart(Text(h, "Receiving_time")));
    edtPostscript->setText(Text(h, "postscript"));
}

// Binds the lines and then gives single columns their colours, texts and entry handlers.
// SetDataset has to come first, since the delegates are placed by looking up the column of a
// field.
void TfrmPDARejectReturnTable::BindGrid() {
    const bool returnEditable = FCalculator->ReturnEditable();
    cxgrdLines->SetDataset(
        DetailData,
        {TGridColumn::Text(QStringLiteral("BOOK_NAME"), QStringLiteral("图书信息"), 240),
         TGridColumn::Money(QStringLiteral("PRICE"), QStringLiteral("定价"), 70),
         TGridColumn::Percent(QStringLiteral("DISCOUNT"), QStringLiteral("退货折扣%"), 80)
             .Editable(returnEditable),
         TGridColumn::Percent(QStringLiteral("confirm_discount"), QStringLiteral("确认折扣%"), 80).Editable(),
         TGridColumn::Number(QStringLiteral("REJECT_AMOUNT"), QStringLiteral("退货数"), 70)
             .Editable(returnEditable),
         TGridColumn::Number(QStringLiteral("confirm_amount"), QStringLiteral("实收数"), 70).Editable(),
         TGridColumn::Number(QStringLiteral("TempNum"), QStringLiteral("差错数")),
         TGridColumn::Money(QStringLiteral("Code"), QStringLiteral("差错实洋")),
         TGridColumn::Text(QStringLiteral("Memo"), QStringLiteral("备注"), 70)});
    QTableView* view = cxgrdLines->View();
    const TDatasetTableModel& model = cxgrdLines->Model();
    Dataset* lines = DetailData;
    // Cells are drawn for many rows, so values are fetched by row number instead of from the
    // current record.
    const auto valueAt = [lines](int ARow, const char* AField) {
        return lines->ValueAt(ARow, lines->FieldIndex(QLatin1String(AField)));
    };
    // The cells a user types into go to the calculator, never straight into the line.
    const auto entry = [this](TAckColumn AColumn) {
        return [this, AColumn](const QModelIndex& AIndex, const QString& AText) {
            EnterCell(AIndex.row(), AColumn, AText);
        };
    };
    const auto delegate = [&](const char* AField, TCellColorDelegate::TRule ARule,
                              TCellColorDelegate::TEntry AEntry = {}) {
        auto* d = new TCellColorDelegate(std::move(ARule), view, std::move(AEntry));
        view->setItemDelegateForColumn(model.ColumnOfField(QLatin1String(AField)), d);
        return d;
    };
    TCellColorDelegate* book = delegate("BOOK_NAME", {});
    // The title falls back to RBookName when BOOK_NAME is empty. With an ISBN and a title, the
    // ISBN and a backslash stand on the first line and the title on the second; if either is
    // missing, the title alone is returned, which may be empty.
    book->SetTextRule([valueAt](const QModelIndex& AIndex) {
        QString title = valueAt(AIndex.row(), "BOOK_NAME").toString();
        if (title.isEmpty())
            title = valueAt(AIndex.row(), "RBookName").toString();
        const QString isbn = valueAt(AIndex.row(), "ISBN").toString();
        return !title.isEmpty() && !isbn.isEmpty() ? isbn + QStringLiteral("\\\n") + title : title;
    });
    const auto red = [](bool AOn) { return AOn ? QColor(Qt::red) : QColor(); };
    // The rule asks the calculator at each paint, so the red goes on or off after an entry without
    // being stored anywhere.
    delegate(
        "confirm_discount",
        [this, red](const QModelIndex& AIndex) { return red(FCalculator->DiscountDiffers(AIndex.row())); },
        entry(TAckColumn::ConfirmDiscount))
        ->SetEditBar(true);
    delegate(
        "confirm_amount",
        [this, red](const QModelIndex& AIndex) { return red(FCalculator->AmountDiffers(AIndex.row())); },
        entry(TAckColumn::ConfirmAmount))
        ->SetEditBar(true);
    // Matches the Editable flags set on these two columns above; when they are read-only they keep
    // the view's default delegate.
    if (returnEditable) {
        delegate("DISCOUNT", {}, entry(TAckColumn::RejectDiscount))->SetEditBar(true);
        delegate("REJECT_AMOUNT", {}, entry(TAckColumn::RejectAmount))->SetEditBar(true);
    }
    delegate("Code", {})->SetTextRule([valueAt](const QModelIndex& AIndex) {
        return DisplayMoney(valueAt(AIndex.row(), "Code"));
    });
    // The cell shows a fixed blue caption in place of the coded remark; the click handler from the
    // constructor opens the dialog.
    delegate("Memo", [](const QModelIndex&) {
        return QColor(Qt::blue);
    })->SetTextRule([](const QModelIndex&) { return QStringLiteral("备注..."); });
    // The book column's two lines set the row heights.
    view->setWordWrap(true);
    view->resizeRowsToContents();
}

// Passes typed text to the calculator, which works on the current record of DetailData. Only a
// stored entry refreshes the totals; a refused one shows the column's message, and another outcome
// ends silently.
void TfrmPDARejectReturnTable::EnterCell(int ARow, TAckColumn AColumn, const QString& AText) {
    if (!FCalculator || ARow < 0 || ARow >= DetailData->RecordCount())
        return;
    // Grid rows count from 0 and records from 1, so row 0 is record 1.
    DetailData->SetRecNo(ARow + 1);
    const TAckEntry entry = FCalculator->Enter(AColumn, AText);
    if (entry == TAckEntry::Refused)
        ShowMsgEx(TPDAReturnAckCalculator::RefusalMessage(AColumn), itIcoExcl, this);
    if (entry != TAckEntry::Stored)
        return;
    edtErrorSy->setText(FCalculator->ErrorSumText());
    // Only the returned amount and discount lead to a new total, so a total typed by hand survives
    // entries in the confirm columns. The error sum is replaced after each stored entry, even if
    // it was typed over.
    if (AColumn == TAckColumn::RejectAmount || AColumn == TAckColumn::RejectDiscount)
        edtTotalSy->setText(FCalculator->ReturnedTotalText());
    ShowResult();
}

// The dialog works on a local copy of the remark lists, so a dismissed dialog leaves the line as
// it was. The pointer to that local stays valid because exec() returns only after the dialog has
// closed.
void TfrmPDARejectReturnTable::EditRemark(int ARow) {
    if (!DetailData || ARow < 0 || ARow >= DetailData->RecordCount())
        return;
    DetailData->SetRecNo(ARow + 1);
    TMemoLists memo;
    memo.Read(DetailData->FieldByName(QStringLiteral("Memo")).AsString());
    auto dialog = NewForm<TfrmPDARejectDetailMemo>(this);
    dialog->LineData = DetailData;
    dialog->Memo = &memo;
    if (dialog->exec() != 6)
        return;
    // The record is selected again because events are handled while the dialog is open; the remark
    // must go to the clicked row even if the current record moved.
    DetailData->SetRecNo(ARow + 1);
    DetailData->Edit();
    DetailData->FieldByName(QStringLiteral("Memo")).SetAsString(memo.Coded());
    DetailData->Post();
}

// Gives the edits as trimmed text, not numbers. The braces fill the struct by position, so the
// order has to follow its members.
TReturnMoneyInfo TfrmPDARejectReturnTable::MoneyInfo() const {
    return {edtTotalSy->text().trimmed(), edtErrorSy->text().trimmed(), edtLogisticsFee->text().trimmed(),
            edtOtherFee->text().trimmed()};
}

void TfrmPDARejectReturnTable::ShowResult() {
    // Going by the captions around the edits, a total of 1000.00, an error of 50.00 and fees of
    // 20.00 and 5.00 come to 1025.00.
    const TReturnMoneyInfo money = MoneyInfo();
    lblResult->setText(TPDAReturnAckCalculator::ResultText(
        {money.totalSy, money.errorSy, money.logisticsFee, money.otherFee}));
}

void TfrmPDARejectReturnTable::btnCreateRetClick() {
    const TFormAction action(this, QStringLiteral("btnCreateRetClick"));
    if (!action.Started())
        return;
    // FUploading stops a second click while a request is running, and FDone stops another one
    // after the platform has accepted the return.
    if (FUploading || FDone || !HeaderData || !DetailData || HeaderData->IsEmpty())
        return;
    const TReturnMoneyInfo money = MoneyInfo();
    // The mistake flag is set before the copies are made, otherwise the header sent would lack it.
    // An error amount that cannot be read as a number counts as 0 and sets nothing.
    if (ReadNumber(money.errorSy).value_or(0.0) != 0) {
        if (HeaderData->State() == DatasetState::Browse)
            HeaderData->Edit();
        HeaderData->FieldByName(QStringLiteral("is_mistake")).SetAsBoolean(true);
        HeaderData->Post();
    }
    // The request is built from copies made here; the worker reads nothing of the form.
    std::shared_ptr<Dataset> header = CurrentRowCopy(*HeaderData);
    std::shared_ptr<Dataset> lines = RowsCopy(*DetailData);
    // Starts as false so that a job that never assigns it ends as a failure. The job writes it by
    // reference, so RunFormJob must not return before the job has finished.
    bool accepted = false;
    FUploading = true;
    btnCreateRet->setEnabled(false);
    setCursor(Qt::WaitCursor);
    RunGuarded(QStringLiteral("btnCreateRetClick"), [&accepted, header, lines, money] {
        RunFormJob(QStringLiteral("生成回告单"), [&accepted, header, lines, money] {
            // Without THAccess nothing is sent and the result is false, which UploadDone reports
            // like a rejected request.
            accepted = THAccess && THAccess->UpRejectReturnTable(*header, *lines, money);
        });
    });
    UploadDone(accepted);
}

// Ends the upload in both cases. After a failure the form stays open with the entries in place and
// the button enabled again, so the user can retry.
void TfrmPDARejectReturnTable::UploadDone(bool AAccepted) {
    FUploading = false;
    unsetCursor();
    if (!AAccepted) {
        btnCreateRet->setEnabled(true);
        ShowMsgEx(QStringLiteral("生成回告单失败！"), itIcoExcl, this);
        return;
    }
    // Keeps the user's answer for the caller, who can read it once the form has closed with result
    // 6.
    IsViewReturn = ShowMsgBox(QStringLiteral("提示"), QStringLiteral("生成回告单成功，查看发出的回告单。"),
                              QString(), this);
    // What was entered went to the platform; the local tables keep the return as it was.
    CancelPending();
    // Set after CancelPending and before done, so that FormClose does not cancel a second time.
    FDone = true;
    done(6);
}

// Writes the tables and money texts as they stand now, so it also works before the return has been
// created; it changes neither FDone nor the pending changes.
void TfrmPDARejectReturnTable::btnExportClick() {
    if (!HeaderData || !DetailData || HeaderData->IsEmpty())
        return;
    const TReturnMoneyInfo money = MoneyInfo();
    ExportToChosenFile(this, OnGetSaveFileName, QStringLiteral("(回告单)"),
                       [this, &money](const QString& AFile) {
                           TExportExeclFileCreateReturn::Export(AFile, *HeaderData, *DetailData, money);
                       });
}

void TfrmPDARejectReturnTable::btnCancelClick() {
    // FDone is still false here, so FormClose drops the pending changes.
    done(7);
}

// Cancels the lines first and then the header. For each, an open edit is cancelled first so the
// dataset is back in Browse, and then THAccess cancels the review changes, with null passed for
// the table not concerned. Each call has its own guard, keeping the two cancellations separate.
void TfrmPDARejectReturnTable::CancelPending() {
    if (DetailData) {
        if (DetailData->State() != DatasetState::Browse)
            DetailData->Cancel();
        RunGuarded(QStringLiteral("CancelDataSet"), [this] {
            if (THAccess)
                THAccess->CancelRejectReview(nullptr, DetailData);
        });
    }
    if (HeaderData) {
        if (HeaderData->State() != DatasetState::Browse)
            HeaderData->Cancel();
        RunGuarded(QStringLiteral("CancelDataSet"), [this] {
            if (THAccess)
                THAccess->CancelRejectReview(HeaderData, nullptr);
        });
    }
}

void TfrmPDARejectReturnTable::FormClose() {
    TfrmBaseForm::FormClose();
    // Covers each way of closing without an accepted upload; after an accepted one UploadDone has
    // already cancelled.
    if (!FDone)
        CancelPending();
}

} // namespace tessaro
