/*
 * Extends the notification panel into a desktop message whose lines either send one shared
 * parameter to a chosen window or open a page. ShowMsgFormByMsg creates it, then sets target,
 * parameter and mode before showing it; until the mode is set, hover and clicks do nothing. A
 * click that is acted on closes the message at once, while the timer lets it slide away first.
 */
#include "notices/fmShowMsgForm.h"

#include "WindowMessageDispatcher.h"
#include "logs/uFunctionUitls_Log.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uClientComUtils.h"
#include "text/uFunctionUitls_Text.h"
#include "ui/uFunctionUitls_Widgets.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>

namespace tessaro {

QPointer<TfrmShowMsgForm> frmShowMsgForm;

TfrmShowMsgForm::TfrmShowMsgForm(QWidget* AOwner, const QVariantList& ASpec)
    : TfrmShowInfo(AOwner, ASpec, 320) {
    setObjectName(QStringLiteral("frmShowMsgForm"));
    tmrClose.setSingleShot(true);
    connect(&tmrClose, &QTimer::timeout, this, [this] { tmrCloseTimer(); });
}

void TfrmShowMsgForm::LabelHover(QLabel* ALabel, bool AInside) {
    if (Mode == TShowMsgMode::None)
        return;
    QPalette palette = ALabel->palette();
    palette.setColor(QPalette::WindowText, AInside ? Qt::red : Qt::black);
    ALabel->setPalette(palette);
    QFont font = ALabel->font();
    font.setUnderline(AInside);
    ALabel->setFont(font);
}

void TfrmShowMsgForm::LabelClick(int AIndex) {
    // An empty Param also makes the click do nothing, and the message stays open.
    if (Mode == TShowMsgMode::None || !IsClickable(AIndex) || Param.isEmpty())
        return;
    if (Mode == TShowMsgMode::SendMessage) {
        SendWindowMessage(TargetHandle, {MsgNumber(AIndex), 0, 0, Param, std::nullopt});
    } else {
        // A failed page opening is logged and goes no further, so the message still closes below.
        try {
            OpenUrl(www + Param);
        } catch (const std::exception& e) {
            CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("ShowMsgFormOpenUrl")),
                               QStringLiteral("OpenUrl"), QStringLiteral("打开网页失败"),
                               QString::fromUtf8(e.what()), false);
        }
    }
    close();
}

void TfrmShowMsgForm::tmrCloseTimer() {
    tmrClose.stop();
    // It fades out where the platform can fade a window, and only slides away elsewhere.
    if (WindowOpacitySupported())
        Animate("windowOpacity", 0.0, 1000);
    // Closing hangs on the slide and not on the fade, because the slide runs on every platform;
    // both last 1000 ms.
    QPropertyAnimation* slide = Animate("pos", pos() + QPoint(0, height() / 2), 1000);
    connect(slide, &QPropertyAnimation::finished, this, &QWidget::close);
}

void ShowMsgFormByMsg(const QString& AText, THandle ATarget, const QList<unsigned>& AMsgNumbers,
                      TShowMsgMode AMode, const QString& AParam, int AY, int AX, bool AAutoClose,
                      int ASeconds) {
    if (AText.trimmed().isEmpty())
        return;
    // The 10 is the side margin and 20 the top margin; the spacing of 0 counts as not given and
    // becomes 3. The flag fits the lines to their wrapped text.
    auto* message = new TfrmShowMsgForm(nullptr, InfoLabelSpec(AText, AMsgNumbers, 10, 20, 0, true));
    frmShowMsgForm = message;
    message->TargetHandle = ATarget;
    message->Param = AParam;
    message->Mode = AMode;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is the last pixel inside, hence the + 1: a 1920 wide area at 0 gives 1919 + 1
    // = 1920, so the message ends flush with the edge.
    const int right = AX != 0 ? AX : screen.right() + 1;
    const int bottom = AY != 0 ? AY : screen.bottom() + 1;
    message->ShowAt(QPoint(right - message->width(), bottom - message->height()), 600, QPoint(0, -1));
    if (AAutoClose) {
        message->tmrClose.setInterval(ASeconds * 1000);
        message->tmrClose.start();
    }
}

} // namespace tessaro
