/*
 * Shows one line of a return under review and passes what the user enters, matches or picks to the
 * shared review model. The frame owns its TReviewLine but keeps no copy of the row: it finds the
 * row by ItemId with Locate and reads it from Lines(). The constructor only builds the widgets, so
 * FillFrame has to follow before the frame shows anything. Every accepted entry takes the same
 * path: the model stores it, the frame redraws from the model, and Changed notifies the opener.
 */
#include "returns/freRecordMode.h"

#include "boxes/MsgBoxUtils.h"
#include "forms/fmNormalForm.h"
#include "matching/fmSelectBookByLocal.h"
#include "returns/fmPDARejectDetailMemo.h"
#include "returns/fmSelectCheckBook.h"
#include "text/DisplayText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tessaro {

using namespace pda;

namespace {

// The caption becomes a separate label that is not returned, so a caller who hides the value label
// leaves the caption standing.
QLabel* AddLabel(QWidget* AParent, QHBoxLayout* ARow, const QString& ACaption, const QString& AName,
                 int AWidth = 60) {
    if (!ACaption.isEmpty())
        ARow->addWidget(new QLabel(ACaption, AParent));
    auto* label = new QLabel(AParent);
    label->setObjectName(AName);
    // Book titles and other data land here; plain text keeps Qt from reading something like "<b>"
    // in them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(AWidth);
    ARow->addWidget(label);
    return label;
}

// The new layout becomes the panel's own. The frame for handheld returns casts it back to
// QHBoxLayout, so another layout type here would break that cast.
QHBoxLayout* Row(QWidget* APanel) {
    auto* row = new QHBoxLayout(APanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    return row;
}

} // namespace

TfreRecordMode::TfreRecordMode(QWidget* AParent, TPDARejectReviewModel& AModel,
                               std::unique_ptr<TReviewLine> ALine, THandle AFormHandle,
                               std::function<void()> AOnChange)
    : QFrame(AParent), FModel(AModel), FLine(std::move(ALine)), FFormHandle(AFormHandle),
      FOnChange(std::move(AOnChange)) {
    setObjectName(QStringLiteral("freRecordMode"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("#freRecordMode { background: #f7fbff; border: 1px solid #a9c6dc; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);

    auto* head = new QWidget(this);
    auto* headRow = Row(head);
    lblNo = AddLabel(head, headRow, QString(), QStringLiteral("lblNo"), 24);
    lblMatchState = AddLabel(head, headRow, QString(), QStringLiteral("lblMatchState"), 50);
    lblBook = AddLabel(head, headRow, QString(), QStringLiteral("lblBook"), 300);
    headRow->addStretch(1);
    layout->addWidget(head);

    pnlReturn = new QWidget(this);
    auto* returnRow = Row(pnlReturn);
    lblRejectAmount =
        AddLabel(pnlReturn, returnRow, QStringLiteral("退货数："), QStringLiteral("lblRejectAmount"));
    lblDiscount = AddLabel(pnlReturn, returnRow, QStringLiteral("退货折扣："), QStringLiteral("lblDiscount"));
    lblActionAmount =
        AddLabel(pnlReturn, returnRow, QStringLiteral("可退数："), QStringLiteral("lblActionAmount"));
    lblPxDiscount =
        AddLabel(pnlReturn, returnRow, QStringLiteral("批销折扣："), QStringLiteral("lblPxDiscount"));
    lblDeadline =
        AddLabel(pnlReturn, returnRow, QStringLiteral("退货期限："), QStringLiteral("lblDeadline"), 80);
    returnRow->addStretch(1);
    layout->addWidget(pnlReturn);

    pnlEdit = new QWidget(this);
    auto* editRow = Row(pnlEdit);
    editRow->addWidget(new QLabel(QStringLiteral("实收数："), pnlEdit));
    edtConfirmAmount = new QLineEdit(pnlEdit);
    edtConfirmAmount->setObjectName(QStringLiteral("edtConfirmAmount"));
    edtConfirmAmount->setFixedWidth(60);
    // An optional minus and digits: "-3" can be typed, "2.5" cannot. The empty text and a lone "-"
    // pass as well, so it is up to SetReceived to accept or refuse them.
    edtConfirmAmount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), edtConfirmAmount));
    editRow->addWidget(edtConfirmAmount);
    editRow->addWidget(new QLabel(QStringLiteral("确认折扣："), pnlEdit));
    edtConfirmDiscount = new QLineEdit(pnlEdit);
    edtConfirmDiscount->setObjectName(QStringLiteral("edtConfirmDiscount"));
    edtConfirmDiscount->setFixedWidth(50);
    LimitToDiscountEntry(edtConfirmDiscount);
    editRow->addWidget(edtConfirmDiscount);
    editRow->addWidget(new QLabel(QStringLiteral("%"), pnlEdit));
    editRow->addWidget(new QLabel(QStringLiteral("备注："), pnlEdit));
    lblMemo = new QLabel(pnlEdit);
    lblMemo->setObjectName(QStringLiteral("lblMemo"));
    lblMemo->setTextFormat(Qt::PlainText);
    lblMemo->setMinimumWidth(200);
    editRow->addWidget(lblMemo, 1);
    btnMemo = new QPushButton(QStringLiteral("备注..."), pnlEdit);
    btnMemo->setObjectName(QStringLiteral("btnMemo"));
    editRow->addWidget(btnMemo);
    btnMatch = new QPushButton(QStringLiteral("匹配..."), pnlEdit);
    btnMatch->setObjectName(QStringLiteral("btnMatch"));
    editRow->addWidget(btnMatch);
    layout->addWidget(pnlEdit);

    pnlCheck = new QWidget(this);
    pnlCheck->setObjectName(QStringLiteral("pnlCheck"));
    auto* checkRow = Row(pnlCheck);
    checkRow->setSpacing(0);
    lblCheckHave = new QLabel(QStringLiteral("有"), pnlCheck);
    lblCheckCount = new QLabel(pnlCheck);
    lblCheckCount->setObjectName(QStringLiteral("lblCheckCount"));
    lblCheckCount->setStyleSheet(QStringLiteral("color: red;"));
    lblCheckPrompt = new QLabel(QStringLiteral("笔清点记录,请选择"), pnlCheck);
    btnCheck = new QPushButton(QStringLiteral("选择..."), pnlCheck);
    btnCheck->setObjectName(QStringLiteral("btnCheck"));
    checkRow->addWidget(lblCheckHave);
    checkRow->addWidget(lblCheckCount);
    checkRow->addWidget(lblCheckPrompt);
    checkRow->addSpacing(8);
    checkRow->addWidget(btnCheck);
    checkRow->addStretch(1);
    // Stays hidden until PrepareCheckPrompt has counted the records for this line.
    pnlCheck->hide();
    layout->addWidget(pnlCheck);

    // editingFinished comes from Enter as well as from leaving the box, so the exit handlers also
    // run when nothing was changed.
    connect(edtConfirmAmount, &QLineEdit::editingFinished, this, [this] { edtConfirmAmountExit(); });
    connect(edtConfirmAmount, &QLineEdit::returnPressed, this, [this] { edtConfirmDiscount->setFocus(); });
    connect(edtConfirmDiscount, &QLineEdit::editingFinished, this, [this] { edtConfirmDiscountExit(); });
    connect(edtConfirmDiscount, &QLineEdit::returnPressed, this, [this] { btnMemo->setFocus(); });
    connect(btnMemo, &QPushButton::clicked, this, [this] { btnMemoClick(); });
    connect(btnMatch, &QPushButton::clicked, this, [this] { btnMatchClick(); });
    connect(btnCheck, &QPushButton::clicked, this, [this] { btnCheckClick(); });
}

TfreRecordMode::~TfreRecordMode() = default;

void TfreRecordMode::SetNumber(int ANumber) {
    FNumber = ANumber;
    lblNo->setText(QString::number(ANumber));
}

// Asks for the panel's own hidden flag. isVisible() would also be false while the frame or its
// form is not yet shown, even though the prompt is switched on.
bool TfreRecordMode::CheckPromptVisible() const {
    return !pnlCheck->isHidden();
}

// FillDefaults runs first, so that the values shown are the ones it leaves behind. ShowValues is
// virtual, which lets a derived frame fill its additional boxes in the same pass; that is also why
// this cannot be done in the base constructor.
void TfreRecordMode::FillFrame() {
    FModel.FillDefaults(*FLine);
    ShowValues();
    ShowMemo(FLine->Memo.Readable());
    PrepareCheckPrompt();
}

void TfreRecordMode::ShowValues() {
    // Lines() has one cursor for all frames that share the model, so it has to be put on this line
    // before the fields are read. If the line is gone, the old texts stay.
    if (!FModel.Locate(FLine->ItemId))
        return;
    const Dataset& lines = FModel.Lines();
    const auto field = [&lines](const char* AName) -> const Field& {
        return lines.FieldByName(QLatin1String(AName));
    };
    ShowMatchState();
    lblRejectAmount->setText(field("REJECT_AMOUNT").AsString());
    lblDiscount->setText(PercentText(ShownDiscount(field("DISCOUNT"))) + u'%');
    // The quantity is shown as a whole number: 2.6 appears as 3.
    lblActionAmount->setText(QString::number(qRound(MoneyNumber(field("ErpActionTHAmount")))));
    // A null wholesale discount shows a bare "%", so it cannot be mistaken for a discount of zero.
    lblPxDiscount->setText(field("PXDiscount").IsNull()
                               ? QStringLiteral("%")
                               : PercentText(MoneyNumber(field("PXDiscount"))) + u'%');
    lblDeadline->setText(DateOrNone(field("reject_deadline").AsString()));
    edtConfirmAmount->setText(field("confirm_amount").AsString());
    const Field& confirmed = field("confirm_discount");
    // While nothing is confirmed the box stays empty, instead of showing a number that would look
    // like an entry.
    edtConfirmDiscount->setText(
        confirmed.AsString().trimmed().isEmpty() ? QString() : PercentText(ShownDiscount(confirmed)));
}

void TfreRecordMode::ShowMatchState() {
    if (!FModel.Locate(FLine->ItemId))
        return;
    const Dataset& lines = FModel.Lines();
    // Only "1" counts as matched; a blank or any other code shows the line in red as unmatched. A
    // matched line takes its title from BOOK_NAME, an unmatched one from RBookName, the name that
    // btnMatchClick also gives the dialog to search by.
    const bool matched = lines.FieldByName(QStringLiteral("IsProblem")).AsString().trimmed() == u"1";
    const QString price = DisplayMoney(MoneyNumber(lines.FieldByName(QStringLiteral("PRICE"))));
    const QString title =
        lines.FieldByName(matched ? QStringLiteral("BOOK_NAME") : QStringLiteral("RBookName")).AsString();
    lblMatchState->setText(matched ? QStringLiteral("已匹配") : QStringLiteral("未匹配"));
    lblMatchState->setStyleSheet(matched ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
    lblBook->setText(title + u'/' + lines.FieldByName(QStringLiteral("ISBN")).AsString() + u'/' + price);
}

void TfreRecordMode::ShowMemo(const QString& AText) {
    lblMemo->setText(AText);
}

void TfreRecordMode::Changed() const {
    // Calling an empty std::function throws, so a frame made without a callback has to skip it.
    if (FOnChange)
        FOnChange();
}

// Shows the prompt only when there are count records to choose from, and sets the height to fit: 3
// records give a red 3 and a height of 124, none gives 96. It runs again after a match or a taken
// record, since the count for the line may then be different.
void TfreRecordMode::PrepareCheckPrompt() {
    const int count = FModel.CountRecordsFor(FLine->ItemId);
    lblCheckCount->setText(QString::number(count));
    pnlCheck->setVisible(count > 0);
    // A frame without the prompt ends above it.
    setFixedHeight(count > 0 ? 124 : 96);
}

void TfreRecordMode::edtConfirmAmountExit() {
    // A refused quantity gives way to the stored one, provided the line can still be found, and
    // Changed is not called.
    if (!FModel.SetReceived(*FLine, edtConfirmAmount->text())) {
        if (FModel.Locate(FLine->ItemId))
            edtConfirmAmount->setText(
                FModel.Lines().FieldByName(QStringLiteral("confirm_amount")).AsString());
        return;
    }
    // Shows what the model stored, not what was typed. There is no Locate here, so the read relies
    // on SetReceived leaving the cursor on this line.
    edtConfirmAmount->setText(FModel.Lines().FieldByName(QStringLiteral("confirm_amount")).AsString());
    ShowMemo(FLine->Memo.Readable());
    Changed();
}

void TfreRecordMode::LimitToDiscountEntry(QLineEdit* AEdit) {
    // The edit is the validator's parent and deletes it along with itself.
    AEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(DiscountEntryPattern()), AEdit));
}

// Puts the stored discount back, explains the refusal and returns the user to the box. The caller
// passes the text to show, so that one method serves the confirmed and the return discount.
void TfreRecordMode::RefuseDiscount(QLineEdit* AEdit, const QString& ACaption, const QString& AShown) {
    AEdit->setText(AShown);
    // Opening the message takes the focus from the edit, and its exit handler may run again; the
    // flag makes that call return at once. It is cleared before the focus goes back, so the next
    // entry is handled as usual.
    FRefusing = true;
    ShowMsgEx(DiscountRangeMessage(ACaption, 100), itIcoExcl, window());
    FRefusing = false;
    AEdit->setFocus();
    AEdit->selectAll();
}

void TfreRecordMode::edtConfirmDiscountExit() {
    if (FRefusing || !FModel.Locate(FLine->ItemId))
        return;
    // A lambda and not a value, because the field has to be read after SetConfirmDiscount: it
    // gives the former discount after a refusal and the new one after success.
    const auto shown = [this] {
        return PercentText(ShownDiscount(FModel.Lines().FieldByName(QStringLiteral("confirm_discount"))));
    };
    if (!FModel.SetConfirmDiscount(*FLine, edtConfirmDiscount->text())) {
        RefuseDiscount(edtConfirmDiscount, QStringLiteral("确认折扣"), shown());
        return;
    }
    edtConfirmDiscount->setText(shown());
    ShowMemo(FLine->Memo.Readable());
    Changed();
}

void TfreRecordMode::btnMemoClick() {
    if (!FModel.Locate(FLine->ItemId))
        return;
    auto dialog = NewForm<TfrmPDARejectDetailMemo>(window());
    dialog->LineData = &FModel.Lines();
    // The dialog works on the line's own memo through this pointer; ApplyRemark takes it into the
    // model only after result 6.
    dialog->Memo = &FLine->Memo;
    if (dialog->exec() != 6)
        return;
    FModel.ApplyRemark(*FLine);
    ShowMemo(FLine->Memo.Readable());
    Changed();
}

void TfreRecordMode::btnMatchClick() {
    if (!FModel.Locate(FLine->ItemId))
        return;
    const Dataset& line = FModel.Lines();
    const Dataset& header = FModel.Header();
    // FindField returns null for a column the dataset lacks, and the dialog then gets an empty
    // text for it. FieldByName would rely on the column being there.
    const auto text = [](const Dataset& AData, const char* AField) {
        const Field* field = AData.FindField(QLatin1String(AField));
        return field ? field->AsString().trimmed() : QString();
    };
    auto dialog = NewForm<TfrmSelectBookByLocal>(window());
    dialog->DocKind = 2;
    dialog->SingleMode = true;
    dialog->NetIsbn = text(line, "ISBN");
    dialog->NetPrice = text(line, "PRICE");
    dialog->NetBookName = text(line, "RBookName");
    dialog->NetPublisher = text(line, "PublishComName");
    dialog->NetAuthor = text(line, "Author");
    dialog->NetPublishDate = text(line, "PublishDate");
    dialog->NetBookId = text(line, "RBookID");
    dialog->ExtIsbn = text(line, "EXT_ISBN");
    dialog->CurrentBookId = text(line, "BOOK_ID");
    // toInt gives 0 for a blank or non-numeric code, so such a line goes to the dialog as 0.
    dialog->MatchCode = text(line, "IsProblem").toInt();
    dialog->InsideCode = text(line, "LOGISTICS_NO");
    dialog->LocalPartnerId = text(header, "CLIENT_ID");
    dialog->NetPartnerId = text(header, "NetClient_ID");
    dialog->DetailData = &FModel.Lines();
    dialog->CallerHandle = FFormHandle;
    // Result 6 alone is not enough: without a chosen book id the line keeps its present match.
    if (dialog->exec() != 6 || dialog->ChosenBookId.isEmpty())
        return;
    // A price that cannot be read is passed on as an invalid QVariant, which the model can tell
    // from a price of 0; "12.50" goes on as 12.5.
    const std::optional<double> price = ReadDecimal(dialog->ChosenPrice);
    FModel.ApplyBookMatch(*FLine, dialog->ChosenBookId, dialog->ChosenBookName,
                          price ? QVariant(*price) : QVariant());
    // The match can change the title, the state and the count records that fit, so the whole frame
    // is redrawn and the prompt counted again.
    ShowValues();
    ShowMemo(FLine->Memo.Readable());
    PrepareCheckPrompt();
    Changed();
}

void TfreRecordMode::btnCheckClick() {
    // CheckData() may be null when there are no count records to offer; nothing is filtered or
    // opened then.
    if (!FModel.Locate(FLine->ItemId) || !FModel.CheckData())
        return;
    FModel.FilterCheckData(FLine->ItemId);
    // The filter goes whatever the dialog or the save does.
    struct TClearFilter {
        const TPDARejectReviewModel& Model;
        ~TClearFilter() { Model.ClearCheckFilter(); }
    } clear{FModel};
    // Declared after the guard and so destroyed before it: the filter holds while the user
    // chooses, and TakeCountRecord still runs under it.
    auto dialog = NewForm<TfrmSelectCheckBook>(window());
    dialog->SetCheckData(FModel.CheckData());
    if (dialog->exec() != 6)
        return;
    FModel.TakeCountRecord(*FLine, dialog->LBookId, dialog->BookName, dialog->Amount);
    ShowValues();
    ShowMemo(FLine->Memo.Readable());
    PrepareCheckPrompt();
    Changed();
}

} // namespace tessaro
