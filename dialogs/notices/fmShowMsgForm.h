#pragma once

#include "notices/fmShowInfo.h"

#include <QTimer>

namespace tessaro {

/// How a line of the desktop message reacts.
enum class TShowMsgMode : int { None = 0, SendMessage = 1, OpenPage = 2 };

/// The desktop message in the bottom-right corner: its lines send a message to a window or open a
/// platform page, and it may close itself after some seconds.
class TfrmShowMsgForm : public TfrmShowInfo {
public:
    TfrmShowMsgForm(QWidget* AOwner, const QVariantList& ASpec);

    THandle TargetHandle = 0;
    QString Param;
    TShowMsgMode Mode = TShowMsgMode::None;
    QTimer tmrClose;

    void LabelClick(int AIndex) override;
    /// Stops the timer, fades out over a second and closes.
    void tmrCloseTimer();

protected:
    void LabelHover(QLabel* ALabel, bool AInside) override;
};

extern QPointer<TfrmShowMsgForm> frmShowMsgForm;

/// Shows the message with its bottom-right corner at (X, Y) (the screen's corner for 0) when the
/// trimmed text is not empty; with AAutoClose it closes itself after ASeconds.
void ShowMsgFormByMsg(const QString& AText, THandle ATarget, const QList<unsigned>& AMsgNumbers,
                      TShowMsgMode AMode, const QString& AParam, int AY, int AX, bool AAutoClose,
                      int ASeconds);

} // namespace tessaro
