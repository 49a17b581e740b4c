#pragma once

#include "boxes/BoxLayout.h"

class QLabel;
class QPushButton;

namespace tessaro {

/// Modal notice: icon, message label and up to two buttons (the second hidden without a caption).
class TfrmShowModal : public TfrmNormalForm {
public:
    explicit TfrmShowModal(QWidget* AOwner = nullptr);

    void SetContent(const QString& ATitle, const QString& AText, TImgType AIcon);
    /// Captions of the two buttons; the first confirms (6), the second refuses (7).
    void SetTexts(const QString& AFirst, const QString& ASecond);

    QString Text() const { return FText; }
    TImgType Icon() const { return FIcon; }

    QLabel* imgIcon = nullptr;
    QLabel* lblMessage = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QString FText;
    TImgType FIcon = itIcoOk;
};

} // namespace tessaro
