/*
 * Runs the modal review of one return over the header and detail datasets that the opener
 * supplies. FormShow creates the model from them, and AfterLoadData then hands it the check data
 * and builds one frame for each visible line. The frames share the model and get a callback that
 * redraws the totals from it. Saving posts the two header edits, saves the model and closes with
 * 6; when the form closes without a completed save, FormClose cancels in the model.
 */
#include "returns/fmPDAReceiveRejectDetail.h"

#include "NumberText.h"
#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "forms/FormGuard.h"
#include "returns/PDAReturnRules.h"
#include "text/DisplayText.h"
#include "uMsgUtils.h"
#include "ui/LayoutBuilder.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tessaro {

using namespace pda;

namespace {

// Stands for "no date" in the date edit, which cannot be empty. It is also the edit's minimum, the
// one value for which Qt shows the special text, and dtReceivingTimeExit turns it back into a null
// field.
const QDate kNoDate(1900, 1, 1);

// The line area scrolls 10 pixels per wheel step.
class TWheelStep : public QObject {
public:
    // The scroll area becomes the parent, so the filter is deleted along with it.
    TWheelStep(QScrollArea* AArea) : QObject(AArea), FArea(AArea) {}

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() != QEvent::Wheel)
            return QObject::eventFilter(AWatched, AEvent);
        // Qt reports 120 for one notch of a common wheel. One notch up gives 1 and lowers the bar
        // by 10; two notches down give -2 and raise it by 20. The scroll bar itself keeps the
        // value within its range.
        const int steps = static_cast<QWheelEvent*>(AEvent)->angleDelta().y() / 120;
        QScrollBar* bar = FArea->verticalScrollBar();
        bar->setValue(bar->value() - steps * 10);
        // Consuming the event keeps the scroll area from adding its own wheel step.
        return true;
    }

private:
    QScrollArea* FArea;
};

// A field that the header lacks reads as empty text, so optional columns need no test in
// ShowHeader.
QString HeaderText(const Dataset& AHeader, const char* AField) {
    const Field* field = AHeader.FindField(QLatin1String(AField));
    return field ? field->AsString() : QString();
}

} // namespace

TfrmPDAReceiveRejectDetail::TfrmPDAReceiveRejectDetail(QWidget* AOwner) : TfrmPDARejectDetailBase(AOwner) {
    setObjectName(QStringLiteral("frmPDAReceiveRejectDetail"));
    setWindowTitle(QStringLiteral("退货明细"));
    resize(900, 640);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(10, 4, 10, 4);
    TLabelGrid head(*body, frame.Body);
    const auto value = [&](const QString& AName) { return AddValueLabel(frame.Body, AName); };
    lblTableNo = value(QStringLiteral("lblTableNo"));
    lblRejectDate = value(QStringLiteral("lblRejectDate"));
    lblClientName = value(QStringLiteral("lblClientName"));
    lblOperator = value(QStringLiteral("lblOperator"));
    lblStatus = value(QStringLiteral("lblStatus"));
    lblChecker = value(QStringLiteral("lblChecker"));
    lblCheckTime = value(QStringLiteral("lblCheckTime"));
    lblErpRejectNo = value(QStringLiteral("lblErpRejectNo"));
    dtReceivingTime = new QDateEdit(frame.Body);
    dtReceivingTime->setObjectName(QStringLiteral("dtReceivingTime"));
    dtReceivingTime->setCalendarPopup(true);
    dtReceivingTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtReceivingTime->setMinimumDate(kNoDate);
    // A single blank makes the minimum date look empty. An empty string would switch the special
    // text off and show the date itself.
    dtReceivingTime->setSpecialValueText(QStringLiteral(" "));
    edtPostscript = new QLineEdit(frame.Body);
    edtPostscript->setObjectName(QStringLiteral("edtPostscript"));
    pnlClient = new QWidget(frame.Body);
    auto* client = new QHBoxLayout(pnlClient);
    client->setContentsMargins(0, 0, 0, 0);
    client->addWidget(lblClientName);
    head.Field(0, 0, QStringLiteral("单据号:"), lblTableNo);
    head.Field(0, 2, QStringLiteral("退货日期:"), lblRejectDate);
    head.Field(0, 4, QStringLiteral("客户名称:"), pnlClient);
    head.Field(0, 6, QStringLiteral("业务员:"), lblOperator);
    head.Field(1, 0, QStringLiteral("收货时间:"), dtReceivingTime);
    head.Field(1, 2, QStringLiteral("处理状态:"), lblStatus);
    head.Field(1, 4, QStringLiteral("清点人:"), lblChecker);
    head.Field(1, 6, QStringLiteral("清点时间:"), lblCheckTime);
    head.Field(2, 0, QStringLiteral("本地单据号:"), lblErpRejectNo);
    head.Field(2, 2, QStringLiteral("备注:"), edtPostscript, 5);

    sbLines = new QScrollArea(frame.Body);
    sbLines->setObjectName(QStringLiteral("sbLines"));
    sbLines->setWidgetResizable(true);
    FArea = new QWidget(sbLines);
    FArea->setObjectName(QStringLiteral("pnlLines"));
    FAreaLayout = new QVBoxLayout(FArea);
    FAreaLayout->setContentsMargins(4, 4, 4, 4);
    FAreaLayout->setSpacing(10);
    // The stretch stays the last item and pushes the frames to the top; BuildFrames inserts in
    // front of it.
    FAreaLayout->addStretch(1);
    sbLines->setWidget(FArea);
    sbLines->viewport()->installEventFilter(new TWheelStep(sbLines));
    body->addWidget(sbLines, 1);

    auto* totals = new QHBoxLayout();
    lblTotalAmount = value(QStringLiteral("lblTotalAmount"));
    lblTotalSy = value(QStringLiteral("lblTotalSy"));
    lblTotalMy = value(QStringLiteral("lblTotalMy"));
    totals->addWidget(lblTotalAmount);
    totals->addSpacing(20);
    totals->addWidget(lblTotalSy);
    totals->addSpacing(20);
    totals->addWidget(lblTotalMy);
    totals->addStretch(1);
    body->addLayout(totals);

    btnSave = AddBoxAction(*this, frame, QStringLiteral("保存"), QStringLiteral("btnSave"),
                           [this] { btnSaveClick(); });
    btnCreate = AddBoxAction(*this, frame, QStringLiteral("生成退货单"), QStringLiteral("btnCreate"),
                             [this] { btnCreateClick(); });
    btnCancel = AddBoxAction(*this, frame, QStringLiteral("取消"), QStringLiteral("btnCancel"),
                             [this] { btnCancelClick(); });
    connect(dtReceivingTime, &QDateEdit::editingFinished, this, [this] { dtReceivingTimeExit(); });
    connect(edtPostscript, &QLineEdit::editingFinished, this, [this] { edtPostscriptExit(); });
}

// This body runs before the members are destroyed. Left to QWidget, the frames would be deleted
// only in the base destructor, when FModel is already gone. Deleting a null QPointer's data does
// nothing.
TfrmPDAReceiveRejectDetail::~TfrmPDAReceiveRejectDetail() {
    // The frames refer to the model: they go first.
    for (const QPointer<TfreRecordMode>& frame : FFrames)
        delete frame.data();
}

QList<TfreRecordMode*> TfrmPDAReceiveRejectDetail::Frames() const {
    QList<TfreRecordMode*> frames;
    // A QPointer becomes null when its frame is deleted elsewhere, so such entries are skipped
    // rather than returned.
    for (const QPointer<TfreRecordMode>& frame : FFrames)
        if (frame)
            frames << frame.data();
    return frames;
}

QList<TfreRecordMode*> TfrmPDAReceiveRejectDetail::VisibleFrames() const {
    QList<TfreRecordMode*> frames;
    for (TfreRecordMode* frame : Frames())
        if (!frame->isHidden())
            frames << frame;
    return frames;
}

void TfrmPDAReceiveRejectDetail::FormShow() {
    // The model has to exist before the data is loaded, because AfterLoadData returns at once
    // without it. Showing the form again keeps the first model and its state.
    if (!FModel && HeaderData && DetailData)
        FModel = std::make_unique<TPDARejectReviewModel>(*HeaderData, *DetailData);
    TfrmPDARejectDetailBase::FormShow();
    lblFormTitle->setText(windowTitle());
    ShowHeader();
}

void TfrmPDAReceiveRejectDetail::ShowHeader() {
    if (!HeaderData || HeaderData->IsEmpty())
        return;
    const Dataset& h = *HeaderData;
    const QString tableNo = HeaderText(h, "clientErpRejectId").trimmed();
    lblTableNo->setText(tableNo.isEmpty() ? QStringLiteral(" 无") : tableNo);
    lblRejectDate->setText(DateOrNone(HeaderText(h, "CREATE_TIME")));
    lblClientName->setText(HeaderText(h, "CLIENT_NAME"));
    lblOperator->setText(HeaderText(h, "Operator_Name"));
    const QString received = DatePart(HeaderText(h, "Receiving_time"));
    // An absent date selects kNoDate, which the edit shows as blank.
    dtReceivingTime->setDate(received.isEmpty() ? kNoDate : QDate::fromString(received, Qt::ISODate));
    lblStatus->setText(RejectStatusCaption(Status));
    lblChecker->setText(HeaderText(h, "checker_name"));
    lblCheckTime->setText(
        IsNoDate(HeaderText(h, "check_time")) ? QString() : DisplayDateTime(HeaderText(h, "check_time")));
    lblErpRejectNo->setText(HeaderText(h, "erp_reject_no"));
    edtPostscript->setText(HeaderText(h, "postscript"));
    // On opening, the quantity comes from the model and the two money totals from the stored
    // header fields. ShowTotals later replaces all three with sums from the model.
    const double amount = FModel ? FModel->OpeningAmount() : 0;
    lblTotalAmount->setText(QStringLiteral("实收合计数量:") + NumberText(amount));
    lblTotalSy->setText(QStringLiteral("总实洋:") +
                        DisplayMoney(MoneyNumber(h.FieldByName(QStringLiteral("TOTAL_SY")))));
    lblTotalMy->setText(QStringLiteral("总码洋:") +
                        DisplayMoney(MoneyNumber(h.FieldByName(QStringLiteral("TOTAL_MY")))));
}

void TfrmPDAReceiveRejectDetail::ShowTotals() {
    if (!FModel)
        return;
    const TReviewTotals totals = FModel->Totals();
    lblTotalAmount->setText(QStringLiteral("实收合计数量:") + NumberText(totals.Amount));
    lblTotalSy->setText(QStringLiteral("总实洋:") + DisplayMoney(totals.Sy));
    lblTotalMy->setText(QStringLiteral("总码洋:") + DisplayMoney(totals.My));
}

void TfrmPDAReceiveRejectDetail::AfterLoadData() {
    if (!FModel)
        return;
    // The check data goes in before BuildFrames asks the model for its lines. SaveLines comes
    // last, after the frames have been filled, and a subclass can leave it out through
    // SavesDefaults.
    FModel->SetCheckData(CheckData());
    BuildFrames();
    if (SavesDefaults())
        RunGuarded(QStringLiteral("SaveLines"), [this] { FModel->SaveLines(); });
}

TfreRecordMode* TfrmPDAReceiveRejectDetail::CreateFrame(std::unique_ptr<TReviewLine> ALine) {
    // The frame takes over the line but only refers to the model, which therefore has to outlive
    // it.
    return new TfreRecordMode(FArea, *FModel, std::move(ALine), Handle(), [this] { ShowTotals(); });
}

int TfrmPDAReceiveRejectDetail::FrameNumber(const TReviewLine&, int AIndex) const {
    return AIndex + 1;
}

void TfrmPDAReceiveRejectDetail::BuildFrames() {
    // The area is hidden while frames are added, so it is not laid out and painted again for each
    // one.
    sbLines->hide();
    std::vector<std::unique_ptr<TReviewLine>> lines = FModel->VisibleLines();
    int index = 0;
    for (std::unique_ptr<TReviewLine>& line : lines) {
        // The number is taken before the line is moved into the frame; afterwards the pointer is
        // null.
        const int number = FrameNumber(*line, index);
        TfreRecordMode* frame = CreateFrame(std::move(line));
        frame->SetNumber(number);
        frame->FillFrame();
        // The last item is the stretch. With only the stretch present the count is 1 and the first
        // frame goes to index 0, the next to 1, which keeps the order of the lines.
        FAreaLayout->insertWidget(FAreaLayout->count() - 1, frame);
        FFrames << frame;
        ++index;
    }
    // Puts the detail cursor on the first row, wherever building the frames left it. No null test
    // is needed here, since the model is created only when DetailData is set.
    DetailData->First();
    sbLines->show();
}

// Counts only frames that are not hidden: if the second of three is hidden, the others become 1
// and 2.
void TfrmPDAReceiveRejectDetail::RenumberFrames() {
    int number = 0;
    for (TfreRecordMode* frame : VisibleFrames())
        frame->SetNumber(++number);
}

qintptr TfrmPDAReceiveRejectDetail::WndProc(const TWindowMessage& AMessage) {
    if (AMessage.Msg == WM_REFRESH_DATA) {
        RenumberFrames();
        return 0;
    }
    return TfrmPDARejectDetailBase::WndProc(AMessage);
}

void TfrmPDAReceiveRejectDetail::dtReceivingTimeExit() {
    if (!HeaderData || HeaderData->IsEmpty())
        return;
    // Edit is called only from Browse, so a row already being edited or inserted keeps its pending
    // values.
    if (HeaderData->State() == DatasetState::Browse)
        HeaderData->Edit();
    Field& field = HeaderData->FieldByName(QStringLiteral("Receiving_time"));
    // A blank date is stored as null and not as 1900-01-01; any other date gets midnight as its
    // time.
    if (dtReceivingTime->date() == kNoDate)
        field.Clear();
    else
        field.SetAsString(dtReceivingTime->date().toString(QStringLiteral("yyyy-MM-dd")) +
                          QStringLiteral(" 00:00:00"));
    HeaderData->Post();
}

void TfrmPDAReceiveRejectDetail::edtPostscriptExit() {
    if (!HeaderData || HeaderData->IsEmpty())
        return;
    if (HeaderData->State() == DatasetState::Browse)
        HeaderData->Edit();
    HeaderData->FieldByName(QStringLiteral("postscript")).SetAsString(edtPostscript->text());
    HeaderData->Post();
}

bool TfrmPDAReceiveRejectDetail::Save() {
    if (!FModel)
        return false;
    // Both edits are written here again because Save can run before editingFinished has fired, for
    // example when a button click does not take the focus.
    dtReceivingTimeExit();
    edtPostscriptExit();
    // A false result makes both callers return, so the form stays open with the entries. The
    // totals are redrawn in either case.
    const bool saved = RunGuarded(QStringLiteral("Save"), [this] { FModel->Save(SavesClient()); });
    ShowTotals();
    return saved;
}

void TfrmPDAReceiveRejectDetail::btnSaveClick() {
    if (!Save())
        return;
    // Has to be set before the form closes, since FormClose cancels in the model while it is
    // false.
    FSaved = true;
    done(6);
}

void TfrmPDAReceiveRejectDetail::btnCreateClick() {
    // Saving comes before the match tests, so both flags are read as they stand after the save. A
    // true flag means that the client or a book is still unmatched; the form then stays open and
    // FSaved is not set.
    if (!Save())
        return;
    if (HeaderData->FieldByName(QStringLiteral("IsClient")).AsBoolean()) {
        ShowMsgEx(QStringLiteral("客户未匹配, 匹配完后再操作！"), itIcoExcl, this);
        return;
    }
    if (HeaderData->FieldByName(QStringLiteral("IsBook")).AsBoolean()) {
        ShowMsgEx(QStringLiteral("还有图书未匹配, 匹配完后再操作！"), itIcoExcl, this);
        return;
    }
    // btnSaveClick closes with 6 as well, so this flag is how an opener can tell that the return
    // document is to be created.
    IsCreate = true;
    FSaved = true;
    done(6);
}

void TfrmPDAReceiveRejectDetail::btnCancelClick() {
    // FSaved is left alone, so FormClose still cancels in the model.
    done(7);
}

void TfrmPDAReceiveRejectDetail::FormClose() {
    TfrmPDARejectDetailBase::FormClose();
    // Stops the load timer so that a pending load does not start after the form has closed.
    tmrLoad.stop();
    // Whatever was not saved goes: the review is modal with an explicit save.
    if (!FSaved && FModel)
        RunGuarded(QStringLiteral("Cancel"), [this] { FModel->Cancel(); });
}

} // namespace tessaro
