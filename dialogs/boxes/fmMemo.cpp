/*
 * Lets the user edit or read a text in a modal dialog with an optional length limit. ShowMemo
 * creates the form, fills it through SetMemo, runs it through ExecMsgBox and copies the text back
 * only on result 6.
 */
#include "boxes/fmMemo.h"

#include "boxes/MsgBoxUtils.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace tessaro {

// Becomes null by itself when ShowMemo's form is destroyed.
QPointer<TfrmMemo> frmMemo;

TfrmMemo::TfrmMemo(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmMemo"));
    resize(420, 300);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(12, 4, 12, 4);
    mmoText = new QPlainTextEdit(frame.Body);
    mmoText->setObjectName(QStringLiteral("mmoText"));
    body->addWidget(mmoText);
    btnOk = AddBoxButton(*this, frame, QStringLiteral("确定"), 6, QStringLiteral("btnOk"));
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    QObject::connect(mmoText, &QPlainTextEdit::textChanged, this, [this] { KeepMaxLength(); });
}

void TfrmMemo::SetMemo(const QString& ATitle, int AMaxLength, const QString& AText, bool AReadOnly) {
    setWindowTitle(ATitle);
    lblFormTitle->setText(ATitle);
    FMaxLength = AMaxLength;
    FOriginal = AText;
    // Fires textChanged, so the limit must already be set: a text that is too long is cut on
    // loading.
    mmoText->setPlainText(AText);
    mmoText->setReadOnly(AReadOnly);
    btnOk->setEnabled(!AReadOnly);
}

// The edited text counts only after confirmation; before that, or after a refusal, the original is
// returned.
QString TfrmMemo::Text() const {
    return result() == 6 ? mmoText->toPlainText() : FOriginal;
}

void TfrmMemo::KeepMaxLength() {
    if (FTrimming || FMaxLength <= 0)
        return;
    const QString text = mmoText->toPlainText();
    if (text.size() <= FMaxLength)
        return;
    // Setting the text fires textChanged again, and the flag stops that inner call. With a limit
    // of 5, "abcdefg" becomes "abcde"; the cursor is then moved to the end because setPlainText
    // puts it at the start.
    FTrimming = true;
    mmoText->setPlainText(text.left(FMaxLength));
    mmoText->moveCursor(QTextCursor::End);
    FTrimming = false;
}

bool ShowMemo(const QString& ATitle, int AMaxLength, QString& AText, bool AReadOnly, QWidget* AOwner) {
    auto form = NewForm<TfrmMemo>(AOwner);
    frmMemo = form.get();
    form->SetMemo(ATitle, AMaxLength, AText, AReadOnly);
    const int result = ExecMsgBox(*form, {TMsgBoxRecord::Kind::Memo, ATitle, AText, -1});
    if (result == 6) {
        // An installed TMsgBoxAnswers can give 6 without the dialog having run, and Text() would
        // then return the original.
        form->setResult(6);
        AText = form->Text();
    }
    return result == 6;
}

} // namespace tessaro
