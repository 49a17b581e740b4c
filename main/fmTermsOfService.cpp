/*
 * Shows the terms text in a read-only memo and reads it afresh in FormShow, so a changed file
 * appears at the next opening. The constructor only builds the widgets. When the file cannot be
 * opened the memo stays empty and the failure goes to the error log.
 */
#include "fmTermsOfService.h"

#include "logs/uFunctionUitls_Log.h"
#include "settings/uAppPaths.h"
#include "text/uFunctionUitls_Text.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <atomic>

namespace tessaro {

namespace {
// A missing file is worth one entry, not one per opening.
std::atomic<bool> MissingLogged{false};
} // namespace

TfrmTermsOfService::TfrmTermsOfService(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    setObjectName(QStringLiteral("frmTermsOfService"));
    setWindowTitle(QStringLiteral("Yorvane服务条款"));
    lblFormTitle->setText(QStringLiteral("Yorvane服务条款协议"));
    cxmmoTerms = new QPlainTextEdit(this);
    cxmmoTerms->setObjectName(QStringLiteral("cxmmoTerms"));
    cxmmoTerms->setReadOnly(true);
    btnClose = new QPushButton(QStringLiteral("阅读完毕，关闭窗口"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFormTitle);
    layout->addWidget(cxmmoTerms, 1);
    layout->addWidget(btnClose, 0, Qt::AlignHCenter);
    resize(560, 460);
    QObject::connect(btnClose, &QPushButton::clicked, this, [this] { done(6); });
}

QString TfrmTermsOfService::TermsFileName() {
    return AppResourcePath(QStringLiteral("Skin/Terms/TermsOfService.txt"));
}

void TfrmTermsOfService::FormShow() {
    TfrmNormalForm::FormShow();
    QFile file(TermsFile);
    if (file.open(QIODevice::ReadOnly)) {
        // The bytes are decoded as UTF-8 whatever the system locale is, so a file saved as GBK
        // would show garbled text.
        cxmmoTerms->setPlainText(QString::fromUtf8(file.readAll()));
        return;
    }
    // Without this a reused dialog would go on showing the text of an earlier successful opening.
    cxmmoTerms->clear();
    // exchange sets the flag and returns its old value in one atomic step, so just the first
    // failure logs. Nothing resets the flag, so a later failure with another path stays silent
    // too.
    if (!MissingLogged.exchange(true))
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("TermsOfService")),
                           QStringLiteral("TfrmTermsOfService.FormShow"), QStringLiteral("服务条款"),
                           file.fileName() + QStringLiteral(": ") + file.errorString(), false);
}

} // namespace tessaro
