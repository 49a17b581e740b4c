#pragma once

#include "boxes/BoxLayout.h"

class QLabel;
class QPushButton;

namespace tessaro {

/// Question box: title, icon, text, a note below it, and the confirm ("确定", 6) and refuse ("取消", 7)
/// buttons. Closing it refuses.
class TfrmMessageBox : public TfrmNormalForm {
public:
    explicit TfrmMessageBox(QWidget* AOwner = nullptr);

    void SetContent(const QString& ATitle, const QString& AText, const QString& ANote, TImgType AIcon);
    void SetButtonCaptions(const QString& AConfirm, const QString& ARefuse);

    QString Text() const { return FText; }
    TImgType Icon() const { return FIcon; }

    QLabel* imgIcon = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblNote = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void reject() override { done(7); }

private:
    QString FText;
    TImgType FIcon = itIcoQues;
};

} // namespace tessaro
