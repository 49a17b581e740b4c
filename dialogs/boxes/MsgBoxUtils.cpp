/*
 * Shows notices and questions as modal boxes, all through ExecMsgBox. That function either runs
 * the dialog or, while a TMsgBoxAnswers is installed, records the box and takes the answer from
 * there. Result 6 means confirmed; ShowMsgBox treats every other value as a refusal.
 */
#include "boxes/MsgBoxUtils.h"

#include "boxes/fmMessageBox.h"
#include "boxes/fmShowModal.h"

#include <QDialog>
#include <QEventLoop>
#include <QTimer>

namespace tessaro {
namespace {

TMsgBoxAnswers* installedAnswers = nullptr;

} // namespace

void ShowMsgEx(const QString& AText, TImgType AIcon, QWidget* AOwner, const QString& ATitle) {
    auto box = NewForm<TfrmShowModal>(AOwner);
    box->SetContent(ATitle, AText, AIcon);
    ExecMsgBox(*box, {TMsgBoxRecord::Kind::Notice, ATitle, AText, AIcon});
}

void ShowMsgEx(const QString& AText, TImgType AIcon, QWidget* AOwner, const QString& ATitle,
               QPointer<QDialog>& AShown) {
    auto box = NewForm<TfrmShowModal>(AOwner);
    box->SetContent(ATitle, AText, AIcon);
    // Set before the modal call, since that is when the caller needs the pointer to close the box.
    AShown = box.get();
    ExecMsgBox(*box, {TMsgBoxRecord::Kind::Notice, ATitle, AText, AIcon});
    AShown = nullptr;
}

bool ShowMsgBox(const QString& ATitle, const QString& AText, const QString& ANote, QWidget* AOwner,
                TImgType AIcon, const QStringList& AFurther) {
    auto box = NewForm<TfrmMessageBox>(AOwner);
    box->SetContent(ATitle, AText, ANote, AIcon);
    // Captions are replaced only as a pair; a single further text is recorded but leaves both
    // buttons as they are.
    if (AFurther.size() >= 2)
        box->SetButtonCaptions(AFurther.at(0), AFurther.at(1));
    return ExecMsgBox(*box, {TMsgBoxRecord::Kind::Question, ATitle, AText, AIcon, AFurther}) == 6;
}

int ExecMsgBox(QDialog& ABox, const TMsgBoxRecord& ARecord) {
    if (TMsgBoxAnswers* const answers = installedAnswers) {
        answers->FRecords.push_back(ARecord);
        const int answer = answers->FAnswer ? answers->FAnswer(ARecord) : 6;
        if (answer != TMsgBoxAnswers::LeaveOpen)
            return answer;
        // Waits for the box's finished signal or for the time limit. On a timeout the result stays
        // 0 and FClosedByProgram is not raised.
        int result = 0;
        QEventLoop open;
        QObject::connect(&ABox, &QDialog::finished, &open, [&](int AResult) {
            result = AResult;
            ++answers->FClosedByProgram;
            open.quit();
        });
        QTimer::singleShot(answers->LeaveOpenLimitMs, &open, &QEventLoop::quit);
        open.exec();
        return result;
    }
    return ABox.exec();
}

TMsgBoxAnswers::TMsgBoxAnswers(std::function<int(const TMsgBoxRecord&)> AAnswer)
    : FPrevious(installedAnswers), FAnswer(std::move(AAnswer)) {
    installedAnswers = this;
}

TMsgBoxAnswers::~TMsgBoxAnswers() {
    // Seams have to end in reverse order: with B made after A, B's end puts A back in charge.
    if (installedAnswers == this)
        installedAnswers = FPrevious;
}

std::vector<TMsgBoxRecord> TMsgBoxAnswers::Records() const {
    return FRecords;
}

void TMsgBoxAnswers::Clear() {
    FRecords.clear();
}

} // namespace tessaro
