/*
 * Converts parameter text between a plain pane on the left and a scrambled pane on the right,
 * using Enc and Dec. Each pane has its own remembered file name, set by loading or by the first
 * save and reused by later saves. Every button handler runs under RunGuarded, so the load and save
 * methods report failure by raising. SaveText treats the program's own parameter file apart from
 * other targets: it checks the content and hands it to SaveParam.
 */
#include "fmCompress.h"

#include "CommonFunction.h"
#include "GbkCodec.h"
#include "QVXmlDocument.h"
#include "boxes/MsgBoxUtils.h"
#include "settings/uFunctionUitls_Param.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <stdexcept>

namespace tessaro {

namespace {

QPushButton* NewButton(const QString& ACaption, const char* AName, QWidget* AParent) {
    auto* button = new QPushButton(ACaption, AParent);
    button->setObjectName(QString::fromLatin1(AName));
    button->setAutoDefault(false);
    return button;
}

// Compares absolute paths first, which also works for a file that does not exist yet. Canonical
// paths then catch links to the same file; both files must exist for this, since canonicalFilePath
// is empty for a missing file and two missing files would compare equal.
bool SameFile(const QString& A, const QString& B) {
    const QFileInfo a(A), b(B);
    return a.absoluteFilePath() == b.absoluteFilePath() ||
           (a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath());
}

} // namespace

TfrmCompress::TfrmCompress(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmCompress"));
    setWindowTitle(QStringLiteral("参数"));
    lblFormTitle->setText(QStringLiteral("参数"));
    cxmDeCompress = new QPlainTextEdit(this);
    cxmDeCompress->setObjectName(QStringLiteral("cxmDeCompress"));
    cxmCompress = new QPlainTextEdit(this);
    cxmCompress->setObjectName(QStringLiteral("cxmCompress"));
    btnEncrypt = NewButton(QStringLiteral(">>加密"), "btnEncrypt", this);
    btnDecrypt = NewButton(QStringLiteral("<<解密"), "btnDecrypt", this);
    btnOpenEncrypt = NewButton(QStringLiteral("打开加密文件"), "btnOpenEncrypt", this);
    btnOpenDecrypt = NewButton(QStringLiteral("打开解密文件"), "btnOpenDecrypt", this);
    btnSaveEncrypt = NewButton(QStringLiteral("保存加密文件"), "btnSaveEncrypt", this);
    btnSaveDecrypt = NewButton(QStringLiteral("保存解密文件"), "btnSaveDecrypt", this);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(btnEncrypt);
    middle->addWidget(btnDecrypt);
    middle->addStretch();
    auto* panes = new QGridLayout;
    panes->addWidget(cxmDeCompress, 0, 0);
    panes->addLayout(middle, 0, 1);
    panes->addWidget(cxmCompress, 0, 2);
    // Each lower row sits under the pane it works on: btnOpenEncrypt loads the left pane and
    // btnSaveDecrypt writes it, while btnOpenDecrypt and btnSaveEncrypt do the same for the right
    // pane.
    auto* left = new QHBoxLayout;
    left->addWidget(btnOpenEncrypt);
    left->addWidget(btnSaveDecrypt);
    left->addStretch();
    auto* right = new QHBoxLayout;
    right->addWidget(btnOpenDecrypt);
    right->addWidget(btnSaveEncrypt);
    right->addStretch();
    panes->addLayout(left, 1, 0);
    panes->addLayout(right, 1, 2);
    panes->setColumnStretch(0, 1);
    panes->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFormTitle);
    layout->addLayout(panes, 1);
    resize(900, 520);

    // Connects a button to a member handler under the guard. AName is kept as a bare pointer, so
    // callers must pass string literals, which outlive the connection.
    const auto guarded = [this](QPushButton* AButton, const char* AName, void (TfrmCompress::*AHandler)()) {
        QObject::connect(AButton, &QPushButton::clicked, this, [this, AName, AHandler] {
            RunGuarded(QString::fromLatin1(AName), [this, AHandler] { (this->*AHandler)(); });
        });
    };
    guarded(btnEncrypt, "btnEncryptClick", &TfrmCompress::btnEncryptClick);
    guarded(btnDecrypt, "btnDecryptClick", &TfrmCompress::btnDecryptClick);
    guarded(btnOpenEncrypt, "btnOpenEncryptClick", &TfrmCompress::btnOpenEncryptClick);
    guarded(btnOpenDecrypt, "btnOpenDecryptClick", &TfrmCompress::btnOpenDecryptClick);
    guarded(btnSaveEncrypt, "btnSaveEncryptClick", &TfrmCompress::btnSaveEncryptClick);
    guarded(btnSaveDecrypt, "btnSaveDecryptClick", &TfrmCompress::btnSaveDecryptClick);
}

void TfrmCompress::btnEncryptClick() {
    const QString plain = cxmDeCompress->toPlainText();
    if (plain.isEmpty()) {
        ShowMsgEx(QStringLiteral("解密内容不能为空?"), itIcoExcl, this);
        return;
    }
    cxmCompress->setPlainText(Enc(plain));
}

// Unlike btnEncryptClick this has no check for empty input; whatever Dec returns replaces the
// plain pane.
void TfrmCompress::btnDecryptClick() {
    cxmDeCompress->setPlainText(Dec(cxmCompress->toPlainText()));
}

void TfrmCompress::btnOpenEncryptClick() {
    // The remembered file is the starting point of the dialog; an empty result means the user
    // cancelled, and the pane stays as it is.
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("打开加密文件"), PlainFileName);
    if (!file.isEmpty())
        LoadPlainFile(file);
}

void TfrmCompress::btnOpenDecryptClick() {
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("打开解密文件"), ScrambledFileName);
    if (!file.isEmpty())
        LoadScrambledFile(file);
}

void TfrmCompress::LoadPlainFile(const QString& AFileName) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("无法打开文件 %1: %2").arg(AFileName, file.errorString()).toStdString());
    QVXmlDocument xml;
    // Parsing comes before the name and the pane are touched, so a file that fails to parse leaves
    // both at their earlier values.
    xml.readFromGbk(file.readAll());
    PlainFileName = AFileName;
    // The pane shows the document written out again from the parsed tree, so its layout can differ
    // from the file's.
    cxmDeCompress->setPlainText(xml.writeToString());
}

void TfrmCompress::LoadScrambledFile(const QString& AFileName) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(
            QStringLiteral("无法打开文件 %1: %2").arg(AFileName, file.errorString()).toStdString());
    // Latin-1 maps each byte to one character, so no byte is lost in decoding; the Text flag has
    // already turned CRLF into LF on Windows.
    const QString text = QString::fromLatin1(file.readAll());
    ScrambledFileName = AFileName;
    cxmCompress->setPlainText(text);
}

QString TfrmCompress::AskSaveName() {
    return QFileDialog::getSaveFileName(this, QStringLiteral("保存"));
}

// Raises on any failure, which lets the save handlers show their success message without testing a
// result.
void TfrmCompress::SaveText(const QString& AText, const QString& AFileName, bool AScrambled) {
    if (SameFile(AFileName, ParamFileName())) {
        // Only a whole, readable parameter file may replace the program's own, and only under its lock,
        // so that a worker saving a setting meanwhile loses nothing.
        const QString plain = Dec(AText.trimmed());
        // This document serves only as a test and is then dropped; SaveParam receives the
        // unscrambled text itself. AScrambled plays no part on this path, as the text goes through
        // Dec either way.
        QVXmlDocument check;
        check.readFromString(plain);
        if (check.root().isNull())
            throw EXmlParseError("the text holds no parameter document");
        SaveParam(plain, AFileName);
        return;
    }
    // The encodings mirror the loaders: Latin-1 for LoadScrambledFile, GBK for LoadPlainFile.
    const QByteArray bytes = AScrambled ? AText.toLatin1() : Gbk::encode(AText);
    // QSaveFile writes to a temporary file and replaces the target only on commit. If opening,
    // writing or committing fails, the old file remains.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("无法写入文件 %1: %2").arg(AFileName, file.errorString()).toStdString());
}

void TfrmCompress::btnSaveEncryptClick() {
    // The name is asked for only while none is remembered, so after a load or an earlier save the
    // same file is overwritten without a prompt. A cancelled prompt leaves the name empty and ends
    // the save.
    if (ScrambledFileName.isEmpty())
        ScrambledFileName = AskSaveName();
    if (ScrambledFileName.isEmpty())
        return;
    SaveText(cxmCompress->toPlainText(), ScrambledFileName, true);
    ShowMsgEx(QStringLiteral("保存成功"), itIcoOk, this);
}

// Mirror of btnSaveEncryptClick for the plain pane, with its own remembered name.
void TfrmCompress::btnSaveDecryptClick() {
    if (PlainFileName.isEmpty())
        PlainFileName = AskSaveName();
    if (PlainFileName.isEmpty())
        return;
    SaveText(cxmDeCompress->toPlainText(), PlainFileName, false);
    ShowMsgEx(QStringLiteral("保存成功"), itIcoOk, this);
}

} // namespace tessaro
