/*
 * Builds a borderless panel of text lines from a positional list and sends a line's message to the
 * main window when it is clicked. InfoLabelSpec packs the list and the constructor unpacks it by
 * the same indexes, so both must change together. Caption, message number and wParam text of a
 * line pair by position; a line beyond the message numbers is plain text. The event filter passes
 * hover and clicks on to the virtual LabelHover and LabelClick, which a derived panel can replace.
 */
#include "notices/fmShowInfo.h"

#include "WindowMessageDispatcher.h"
#include "platform/uClientComUtils.h"
#include "uMsgUtils.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>

namespace tessaro {

QPointer<TfrmShowInfo> frmShowInfo;

namespace {

// Falls back to the default for an absent entry, for text that is no whole number and for 0: "12"
// gives 12, while "a;b" and "0" give ADefault. A negative number passes through.
int numberOr(const QVariantList& ASpec, int AIndex, int ADefault) {
    if (AIndex >= ASpec.size())
        return ADefault;
    bool number = false;
    const int value = ASpec.at(AIndex).toString().trimmed().toInt(&number);
    return number && value != 0 ? value : ADefault;
}

} // namespace

QVariantList InfoLabelSpec(const QString& ACaptions, const QList<unsigned>& AMsgNumbers,
                           const QVariant& AWParams, const QVariant& ATop, const QVariant& ASpacing,
                           const QVariant& AFlag) {
    QVariantList numbers;
    for (unsigned number : AMsgNumbers)
        numbers.append(number);
    QVariantList spec{ACaptions, numbers, AWParams};
    // The entries are read by index, so the list ends at the first absent value: with ATop absent,
    // a given ASpacing is dropped too instead of sliding into the place of the top margin.
    for (const QVariant& value : {ATop, ASpacing, AFlag}) {
        if (!value.isValid())
            break;
        spec.append(value);
    }
    return spec;
}

TfrmShowInfo::TfrmShowInfo(QWidget* AOwner, const QVariantList& ASpec, int AWidth)
    : QWidget(AOwner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    setObjectName(QStringLiteral("frmShowInfo"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    const QString captions = ASpec.value(0).toString();
    // Splitting an empty text would yield one empty part, and so one blank line; the test keeps
    // the list empty.
    FCaptions = captions.isEmpty() ? QStringList() : captions.split(u';');
    for (const QVariant& number : ASpec.value(1).toList())
        FMsgNumbers.append(number.toUInt());
    const QString wParams = ASpec.value(2).toString();
    FWParams = wParams.isEmpty() ? QStringList() : wParams.split(u';');
    FLeft = numberOr(ASpec, 2, 5);
    FTop = numberOr(ASpec, 3, 8);
    FSpacing = numberOr(ASpec, 4, 3);
    FFlag = ASpec.size() > 5 && ASpec.at(5).toBool();

    resize(AWidth, 100);
    pnlContent = new QWidget(this);
    pnlContent->setObjectName(QStringLiteral("pnlContent"));
    int rightEdge = 0;
    for (int i = 0; i < FCaptions.size(); ++i) {
        auto* label = new QLabel(QStringLiteral("  ") + FCaptions.at(i), pnlContent);
        label->setObjectName(QStringLiteral("lblInfo%1").arg(i));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setProperty("Tag", i);
        const int width = this->width() - 2 * FLeft;
        // The flag fits the label to its wrapped text; without it the label keeps one line's height.
        const int height = FFlag ? label->heightForWidth(width) : label->fontMetrics().height() + 4;
        label->resize(width, height + height / 8);
        // The resize must come first, as the place uses the label's new height: with height 22,
        // spacing 3 and top 8 the lines start at 8, 33 and 58.
        label->move(FLeft, i * label->height() + i * FSpacing + FTop);
        rightEdge = std::max(rightEdge, label->x() + label->width());
        if (IsClickable(i)) {
            label->setCursor(Qt::PointingHandCursor);
            label->setAutoFillBackground(true);
            label->installEventFilter(this);
        }
        FLabels.append(label);
    }
    const int contentHeight =
        FLabels.isEmpty() ? FTop : FLabels.last()->height() + FLabels.last()->y() + FSpacing + FTop;
    // With the defaults a line is 240 - 2 * 5 = 230 wide and ends at 235, so the panel becomes 15
    // + 235 = 250 wide, not 240.
    pnlContent->setGeometry(0, FSpacing, 3 * FLeft + rightEdge, contentHeight);
    resize(3 * FLeft + rightEdge, contentHeight + 2 * FSpacing + FTop);
    // Created after pnlContent, so it lies on top where the two overlap, and placed after the
    // final resize, because its x comes from width().
    imgClose = new QLabel(QStringLiteral("×"), this);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setCursor(Qt::PointingHandCursor);
    imgClose->setGeometry(width() - 16, 0, 14, 14);
    imgClose->installEventFilter(this);
}

TfrmShowInfo::~TfrmShowInfo() = default;

// Starts a quarter of the panel's size back against the direction: for (-1, -1) and a 240 x 100
// panel that is 60 to the right and 25 below APos, from where it moves up and left.
void TfrmShowInfo::ShowAt(const QPoint& APos, int ADuration, const QPoint& ADirection) {
    FTargetPos = APos;
    // Slides in along the direction, ending at the place asked for.
    move(APos - QPoint(ADirection.x() * width(), ADirection.y() * height()) / 4);
    show();
    raise();
    Animate("pos", APos, ADuration > 0 ? ADuration : 200);
}

void TfrmShowInfo::paintEvent(QPaintEvent* AEvent) {
    QWidget::paintEvent(AEvent);
    QPainter painter(this);
    painter.setPen(QColor(187, 187, 187));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

QPropertyAnimation* TfrmShowInfo::Animate(const QByteArray& AProperty, const QVariant& AEnd, int ADuration) {
    // No start value is set, so the run begins at the property's current value. The animation
    // deletes itself when it stops; callers must not keep the pointer beyond that.
    auto* animation = new QPropertyAnimation(this, AProperty, this);
    animation->setDuration(ADuration);
    animation->setEndValue(AEnd);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

bool TfrmShowInfo::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == imgClose && AEvent->type() == QEvent::MouseButtonRelease) {
        close();
        return true;
    }
    auto* label = qobject_cast<QLabel*>(AWatched);
    if (label && FLabels.contains(label)) {
        switch (AEvent->type()) {
        case QEvent::Enter:
            LabelHover(label, true);
            break;
        case QEvent::Leave:
            LabelHover(label, false);
            break;
        case QEvent::MouseButtonRelease:
            LabelClick(static_cast<int>(FLabels.indexOf(label)));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TfrmShowInfo::LabelHover(QLabel* ALabel, bool AInside) {
    QPalette palette = ALabel->palette();
    palette.setColor(QPalette::Window, AInside ? WinColor(FormBTColor) : Qt::white);
    ALabel->setPalette(palette);
    ALabel->setFrameStyle(AInside ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
}

void TfrmShowInfo::LabelClick(int AIndex) {
    if (!IsClickable(AIndex))
        return;
    const THandle main = MainFormHandle.load();
    SendWindowMessage(main, {WM_STOP_TRAY_FLASH, 0, 0, std::nullopt, std::nullopt});
    Animate("pos", pos() + QPoint(width(), height()), 250);
    SendWindowMessage(main, {MsgNumber(AIndex), 0, 0, WParamText(AIndex), std::nullopt});
    // Posted, so that this panel finishes its click before the main window closes it.
    PostWindowMessage(main, WM_CLOSE_INFO_PANEL);
}

void ShowInfoByMsg(const QString& ACaptions, const QString& AWParams, const QList<unsigned>& AMsgNumbers,
                   int AX, int AY) {
    // Blank captions return before the old panel is closed, so a panel already open stays.
    if (ACaptions.trimmed().isEmpty())
        return;
    if (frmShowInfo)
        frmShowInfo->close();
    auto* panel = new TfrmShowInfo(nullptr, InfoLabelSpec(ACaptions, AMsgNumbers, AWParams));
    frmShowInfo = panel;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A zero coordinate means the edge of the available screen area. Otherwise the panel sits
    // above AY and is centred on AX: 250 wide at AX 1000 starts at 875.
    const int top = AY != 0 ? AY - panel->height() : screen.bottom() - panel->height();
    const int left = AX != 0 ? AX - panel->width() / 2 : screen.right() - panel->width();
    panel->ShowAt(QPoint(left, top), 0, QPoint(-1, -1));
}

} // namespace tessaro
