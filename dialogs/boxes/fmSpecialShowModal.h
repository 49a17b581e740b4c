#pragma once

#include "boxes/fmShowModal.h"

namespace tessaro {

/// A notice with a message and a content text, each in its own size and colour.
class TfrmSpecialShowModal : public TfrmShowModal {
public:
    explicit TfrmSpecialShowModal(QWidget* AOwner = nullptr);

    void SetContain(const QString& AContain) { FContain = AContain; }
    void FormShow() override;

    QLabel* cxlblContain = nullptr;

private:
    QString FContain;
};

/// Shows the box modally. Colours are BGR values; 0 keeps the default colour. A non-empty AFurther
/// is the caption of the button. Sets IsMainProcessTerm while the box is up.
void ShowSpecialMsg(const QString& AMsg, const QString& AContain, TImgType AIcon, int AMsgFontSize,
                    int AContainFontSize, TColor AMsgColor, TColor AContainColor, QWidget* AOwner = nullptr,
                    const QString& AFurther = QString());

} // namespace tessaro
