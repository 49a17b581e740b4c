/*
 * Turns one window into a reader, a reply form or a blank message form, depending on the ShowType
 * that FormShow finds, so ShowType and MsgData must be set before the window is shown. FormShow
 * also fetches FSend, which btnSendClick fills with a single row and hands to ComMsgAcess in a
 * form job. Edits of the text pass through MessageChanged, which rolls refused ones back to
 * FAccepted. A received message becomes a reply in place through btnReplyClick, which keeps the
 * partner already loaded. The outcome goes back to the opener in Status and the modal result.
 */
#include "company/fmDetailMsg.h"

#include "CommonFunction.h"
#include "Definition.h"
#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "company/ComMsgAcessUtils.h"
#include "company/CompanyMessageRules.h"
#include "company/PartnerLookup.h"
#include "forms/FormGuard.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "threads/FormJobThread.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tessaro {

// Set by the constructor to the newest instance; as a QPointer it turns null by itself when that
// form is destroyed.
QPointer<TfrmDetailMsg> frmDetailMsg;

namespace {

// Reads a field of the current row. No dataset, no rows and an unknown field all give an empty
// string, so callers need no checks of their own but cannot tell these cases from a blank value.
QString RowText(const Dataset* AData, const char* AField) {
    if (!AData || AData->IsEmpty())
        return {};
    const Field* field = AData->FindField(QString::fromLatin1(AField));
    return field ? field->AsString() : QString();
}

// Works on a copy of the label's palette, so its other colours stay as they were.
void Dim(QLabel* ALabel) {
    QPalette palette = ALabel->palette();
    palette.setColor(QPalette::WindowText, QColor(110, 110, 110));
    ALabel->setPalette(palette);
}

} // namespace

void SetMessageFormLook(QWidget& AForm, QLabel& ATitle) {
    QFont bold = ATitle.font();
    bold.setBold(true);
    ATitle.setFont(bold);
    QPalette palette = AForm.palette();
    palette.setColor(QPalette::Window, QColor(206, 238, 253));
    AForm.setPalette(palette);
    AForm.setAutoFillBackground(true);
}

TfrmDetailMsg::TfrmDetailMsg(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmDetailMsg"));
    frmDetailMsg = this;
    resize(480, 360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    lblFormTitle->setParent(this);
    layout->addWidget(lblFormTitle);
    auto* partner = new QHBoxLayout();
    lblPartner = new QLabel(QStringLiteral("商业伙伴"), this);
    partner->addWidget(lblPartner);
    edtPartner = new QLineEdit(this);
    edtPartner->setObjectName(QStringLiteral("edtPartner"));
    edtPartner->setFixedWidth(260);
    edtPartner->hide();
    partner->addWidget(edtPartner);
    lblPartnerName = new QLabel(this);
    lblPartnerName->setObjectName(QStringLiteral("lblPartnerName"));
    // Partner names come from other companies: never read as markup.
    lblPartnerName->setTextFormat(Qt::PlainText);
    partner->addWidget(lblPartnerName, 1);
    partner->addStretch(1);
    layout->addLayout(partner);
    memMessage = new QPlainTextEdit(this);
    memMessage->setObjectName(QStringLiteral("memMessage"));
    memMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(memMessage, 1);
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 4, 0, 0);
    lblNote = new QLabel(QStringLiteral("注: 限定不超过500字"), pnlBottom);
    bottom->addWidget(lblNote);
    bottom->addStretch(1);
    btnReply = new QPushButton(QStringLiteral("回复"), pnlBottom);
    FormUI().LoadSkinButton(btnReply, itPubReply, itPubReplyFocuse);
    btnReply->setObjectName(QStringLiteral("btnReply"));
    btnReply->hide();
    bottom->addWidget(btnReply);
    btnSend = new QPushButton(QStringLiteral("发送"), pnlBottom);
    FormUI().LoadSkinButton(btnSend, itPubSend, itPubSendFocuse);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    bottom->addWidget(btnSend);
    layout->addWidget(pnlBottom);

    FLookup = new TPartnerLookup(edtPartner, this);
    // Enter in the partner box closes the lookup and moves on to the text.
    FLookup->OnEnter = [this] {
        FLookup->Hide();
        memMessage->setFocus();
    };
    memMessage->installEventFilter(this);
    // textChanged also fires for setPlainText and clear, not just for typing, which is why
    // MessageChanged needs the FRestoring flag.
    connect(memMessage, &QPlainTextEdit::textChanged, this, [this] { MessageChanged(); });
    connect(btnSend, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnSendClick"), [this] { btnSendClick(); }); });
    connect(btnReply, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnReplyClick"), [this] { btnReplyClick(); }); });
}

TfrmDetailMsg::~TfrmDetailMsg() = default;

// Loads the partner and text for the mode, then sets which controls are visible. FSend has to be
// fetched here, before the first send, because btnSendClick uses it without a null check.
void TfrmDetailMsg::FormShow() {
    TfrmNormalForm::FormShow();
    SetMessageFormLook(*this, *lblFormTitle);
    FLookup->LoadPartners();
    ComMsgAcess->GetCompanyMsgDataSet(FSend);
    const QString name = RowText(MsgData, "BOOK_NAME");
    switch (ShowType) {
    case dmReceived:
    case dmSent:
        lblFormTitle->setText(QStringLiteral("消息详情"));
        edtPartner->setText(name);
        lblPartnerName->setText(name);
        FLookup->PartnerId = RowText(MsgData, "BOOK_ID");
        memMessage->setPlainText(RowText(MsgData, "MESSAGE"));
        FAccepted = memMessage->toPlainText();
        // RowText can return "0" only when MsgData exists and has a row, so the edit below needs
        // no further check. It changes the opener's own dataset, and Status "1" tells the opener
        // that the message has now been read.
        if (RowText(MsgData, "ITEM_STATUS") == u"0") {
            MsgData->Edit();
            MsgData->FieldByName(QStringLiteral("ITEM_STATUS")).SetAsString(QStringLiteral("1"));
            MsgData->Post();
            Status = QStringLiteral("1");
        }
        SetMessageWritable(false);
        Dim(lblPartnerName);
        if (ShowType == dmReceived) {
            btnSend->hide();
            lblNote->hide();
            btnReply->show();
        } else {
            btnSend->setEnabled(false);
            pnlBottom->hide();
            // The hidden panel's last position gives the new height: with its top at 310 the
            // window becomes 320 high.
            resize(width(), pnlBottom->geometry().top() + 10);
        }
        break;
    case dmReply:
        lblFormTitle->setText(QStringLiteral("回复消息"));
        edtPartner->setText(name);
        lblPartnerName->setText(name);
        // btnSendClick takes the recipient's id from the lookup, so a reply must set it although
        // the partner box stays hidden.
        FLookup->PartnerId = RowText(MsgData, "BOOK_ID");
        Dim(lblPartnerName);
        SetMessageWritable(true);
        btnSend->setFocus();
        break;
    default:
        lblFormTitle->setText(QStringLiteral("写消息"));
        lblPartnerName->hide();
        edtPartner->show();
        edtPartner->clear();
        // A new message starts without a recipient; an id left in the lookup would otherwise go
        // out with whatever name is typed.
        FLookup->PartnerId.clear();
        SetMessageWritable(true);
        edtPartner->setFocus();
        break;
    }
    setWindowTitle(lblFormTitle->text());
}

void TfrmDetailMsg::FormDestroy() {
    // SendData() returns null from here on.
    FSend.reset();
    TfrmNormalForm::FormDestroy();
}

// Making the text writable also empties it, so the message being answered never becomes part of
// the reply. Making it read-only leaves the text in place.
void TfrmDetailMsg::SetMessageWritable(bool AWritable) {
    memMessage->setReadOnly(!AWritable);
    memMessage->setEnabled(true);
    if (AWritable) {
        FRestoring = true;
        memMessage->clear();
        FRestoring = false;
        // Without this, the first refused edit of a reply would bring the old message back into
        // the box.
        FAccepted.clear();
    }
}

void TfrmDetailMsg::MessageChanged() {
    if (FRestoring)
        return;
    const QString text = memMessage->toPlainText();
    if (companymsg::TextAcceptable(text)) {
        FAccepted = text;
        return;
    }
    // Typing or pasting past the limit, or a character the platform cannot carry, is refused whole.
    const int delta = static_cast<int>(text.size() - FAccepted.size());
    // Takes the inserted length off the caret to find where it stood before the edit. With 10
    // accepted characters and 3 pasted at position 4, the caret is at 7 and delta is 3, so it
    // returns to 4. A shorter text gives a negative delta, which counts as 0, and the clamp keeps
    // the result inside the accepted text.
    const int position = std::clamp(memMessage->textCursor().position() - std::max(0, delta), 0,
                                    static_cast<int>(FAccepted.size()));
    // setPlainText fires textChanged again; the flag stops that nested call from judging the
    // restored text. It also moves the caret to the start, hence the repositioning afterwards.
    FRestoring = true;
    memMessage->setPlainText(FAccepted);
    FRestoring = false;
    QTextCursor cursor = memMessage->textCursor();
    cursor.setPosition(position);
    memMessage->setTextCursor(cursor);
}

// Switches the open window from reading to replying. Changing ShowType is what makes btnSendClick
// report "2" later; the partner name and id stay as FormShow set them.
void TfrmDetailMsg::btnReplyClick() {
    ShowType = dmReply;
    lblFormTitle->setText(QStringLiteral("回复消息"));
    setWindowTitle(lblFormTitle->text());
    SetMessageWritable(true);
    btnReply->hide();
    btnSend->show();
    lblNote->show();
    memMessage->setFocus();
}

void TfrmDetailMsg::btnSendClick() {
    const TFormAction action(this, QStringLiteral("btnSendClick"));
    if (!action.Started())
        return;
    FLookup->Hide();
    // The name is typed in the edit box for a new message and shown in the label in the other
    // modes.
    const QString partner = ShowType == dmNew ? edtPartner->text() : lblPartnerName->text();
    const QString text = memMessage->toPlainText();
    // Checked before FSend is touched, so a refused message leaves the dataset unchanged and the
    // window open.
    const QString refusal = companymsg::SendRefusal(FLookup->PartnerId, partner, text);
    if (!refusal.isEmpty()) {
        ShowMsgEx(refusal, itIcoExcl, this);
        return;
    }
    // One message per send: a row left by a failed attempt is not sent again.
    FSend->EmptyDataSet();
    FSend->Append();
    FSend->FieldByName(QStringLiteral("BOOK_NAME")).SetAsString(partner);
    FSend->FieldByName(QStringLiteral("BOOK_ID")).SetAsString(FLookup->PartnerId);
    FSend->FieldByName(QStringLiteral("PublishDate")).SetAsString(QVDateTimeToStr(GetServerDate(), false));
    // The converted text goes into the row alone; the editor keeps what the user wrote, ready for
    // another try.
    FSend->FieldByName(QStringLiteral("MESSAGE")).SetAsString(companymsg::WireText(text));
    FSend->FieldByName(QStringLiteral("RBookID")).SetAsString(LogInInfo.userId);
    FSend->Post();
    bool ok = false;
    {
        // The inner block ends the button lock before a message box opens. The job writes ok by
        // reference, so it has to finish before ok is tested, and ok stays false unless the upload
        // reports success.
        const TButtonsOff off(this);
        RunFormJob(QStringLiteral("发送商家消息"), [&] { ok = ComMsgAcess->DoUpComMsg(*FSend); });
    }
    if (!ok) {
        ShowMsgEx(QStringLiteral("\r\n发送商家消息失败！"), itIcoExcl, this);
        // A failed reply still reports "1". The window stays open, and a later successful attempt
        // replaces it with "2".
        if (ShowType == dmReply)
            Status = QStringLiteral("1");
        return;
    }
    if (ShowType == dmReply)
        Status = QStringLiteral("2");
    ShowMsgEx(QStringLiteral("\r\n发送成功。"), itIcoOk, this);
    done(6);
}

// Clicking or tabbing into the text closes the partner lookup. The event is passed on to the base
// class, so the editor still receives its focus.
bool TfrmDetailMsg::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == memMessage && AEvent->type() == QEvent::FocusIn)
        FLookup->Hide();
    return TfrmNormalForm::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
