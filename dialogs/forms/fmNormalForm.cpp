/*
 * Gives a dialog its window handle, its skin object and a fixed set of lifecycle handlers. The
 * constructor registers the form for window messages and the destructor removes it. showEvent,
 * done and DestroyForm lead to FormShow, FormClose and FormDestroy through RunGuarded, with flags
 * that prevent repeated runs.
 */
#include "forms/fmNormalForm.h"

#include "threads/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>

namespace tessaro {

TfrmNormalForm::TfrmNormalForm(QWidget* AOwner)
    : QDialog(AOwner), FFormUI(std::make_unique<TFormUI>(AOwner)) {
    lblFormTitle = new QLabel(this);
    lblFormTitle->setObjectName(QStringLiteral("lblFormTitle"));
    pbFlash = new QProgressBar(this);
    pbFlash->setObjectName(QStringLiteral("pbFlash"));
    pbFlash->setTextVisible(false);
    pbFlash->hide();
    tmrFlash.setInterval(200);
    QObject::connect(&tmrFlash, &QTimer::timeout, this, [this] { tmrFlashTimer(); });
    // The result starts at 0, so a WndProc that the guard cuts short still returns a defined
    // value.
    FHandle = WindowRegistry().Register(this, [this](const TWindowMessage& AMessage) {
        qintptr result = 0;
        RunGuarded(QStringLiteral("WndProc"), [&] { result = WndProc(AMessage); });
        return result;
    });
}

// The registered handler holds a pointer to this form and must not be callable once the form is
// gone.
TfrmNormalForm::~TfrmNormalForm() {
    WindowRegistry().Unregister(FHandle);
}

int TfrmNormalForm::Tag() const {
    return property("Tag").toInt();
}

// Replaces the skin object, so a reference taken from FormUI() earlier is no longer valid.
void TfrmNormalForm::SetTag(int ATag) {
    setProperty("Tag", ATag);
    // The skin root follows the tag.
    FFormUI = std::make_unique<TFormUI>(this);
}

void TfrmNormalForm::FormCreate() {
    SetFormColor();
}

void TfrmNormalForm::FormShow() {
    SetBtnImgByShow();
}

void TfrmNormalForm::FormClose() {
    tmrFlash.stop();
}

void TfrmNormalForm::FormDestroy() {
    tmrFlash.stop();
    tmrGrid.stop();
}

void TfrmNormalForm::SetFormColor() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, WinColor(FormColor));
    setPalette(palette);
    setAutoFillBackground(true);
}

// Reaches nested children as well. A combo box goes to its first entry, or to -1 when it has none,
// and a spin box to its minimum, which need not be 0.
void TfrmNormalForm::ReSetCondition(QWidget* APanel) {
    if (!APanel)
        return;
    for (auto* edit : APanel->findChildren<QLineEdit*>())
        edit->clear();
    for (auto* box : APanel->findChildren<QCheckBox*>())
        box->setChecked(false);
    for (auto* combo : APanel->findChildren<QComboBox*>()) {
        if (combo->isEditable())
            combo->setEditText(QString());
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    }
    for (auto* spin : APanel->findChildren<QSpinBox*>())
        spin->setValue(spin->minimum());
}

// Moves the bar by 3 and clamps it. With a maximum of 100, 99 goes to 100, and the next tick
// restarts at 0 and shows 3.
void TfrmNormalForm::tmrFlashTimer() {
    pbFlash->setVisible(true);
    if (pbFlash->value() >= pbFlash->maximum())
        pbFlash->setValue(0);
    pbFlash->setValue(std::min(pbFlash->maximum(), pbFlash->value() + 3));
}

void TfrmNormalForm::DestroyForm() {
    if (FDestroyed)
        return;
    // Set before the handler, so a FormDestroy that leads back here does not run twice.
    FDestroyed = true;
    RunGuarded(QStringLiteral("FormDestroy"), [this] { FormDestroy(); });
}

qintptr TfrmNormalForm::WndProc(const TWindowMessage&) {
    return 0;
}

void TfrmNormalForm::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    // Rearms done, so a dialog that is shown again also runs FormClose again.
    FClosed = false;
    // An embedded form shows once (page changes are not shows); a window at every show.
    if (!isWindow()) {
        if (FShownEmbedded)
            return;
        FShownEmbedded = true;
    }
    RunGuarded(QStringLiteral("FormShow"), [this] { FormShow(); });
}

void TfrmNormalForm::done(int AResult) {
    if (!FClosed) {
        // Set first, so a FormClose that itself calls done goes straight to QDialog::done.
        FClosed = true;
        RunGuarded(QStringLiteral("FormClose"), [this] { FormClose(); });
    }
    QDialog::done(AResult);
}

} // namespace tessaro
