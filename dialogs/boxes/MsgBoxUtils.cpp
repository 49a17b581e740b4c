#include "boxes/MsgBoxUtils.h"

#include "boxes/fmMessageBox.h"
#include "boxes/fmShowModal.h"

#include <QDialog>

namespace tessaro {
namespace {

TMsgBoxAnswers* installedAnswers = nullptr;

} // namespace

void ShowMsgEx(const QString& AText, TImgType AIcon, QWidget* AOwner, const QString& ATitle) {
    auto box = NewForm<TfrmShowModal>(AOwner);
    box->SetContent(ATitle, AText, AIcon);
    ExecMsgBox(*box, {TMsgBoxRecord::Kind::Notice, ATitle, AText, AIcon});
}

bool ShowMsgBox(const QString& ATitle, const QString& AText, const QString& ANote, QWidget* AOwner,
                TImgType AIcon, const QStringList& AFurther) {
    auto box = NewForm<TfrmMessageBox>(AOwner);
    box->SetContent(ATitle, AText, ANote, AIcon);
    if (AFurther.size() >= 2)
        box->SetButtonCaptions(AFurther.at(0), AFurther.at(1));
    return ExecMsgBox(*box, {TMsgBoxRecord::Kind::Question, ATitle, AText, AIcon, AFurther}) == 6;
}

int ExecMsgBox(QDialog& ABox, const TMsgBoxRecord& ARecord) {
    if (installedAnswers) {
        installedAnswers->FRecords.push_back(ARecord);
        return installedAnswers->FAnswer ? installedAnswers->FAnswer(ARecord) : 6;
    }
    return ABox.exec();
}

TMsgBoxAnswers::TMsgBoxAnswers(std::function<int(const TMsgBoxRecord&)> AAnswer)
    : FAnswer(std::move(AAnswer)) {
    installedAnswers = this;
}

TMsgBoxAnswers::~TMsgBoxAnswers() {
    if (installedAnswers == this)
        installedAnswers = nullptr;
}

std::vector<TMsgBoxRecord> TMsgBoxAnswers::Records() const {
    return FRecords;
}

void TMsgBoxAnswers::Clear() {
    FRecords.clear();
}

} // namespace tessaro
