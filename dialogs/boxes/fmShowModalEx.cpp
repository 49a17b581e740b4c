/*
 * Extends the notice box with a row of clickable captions under the message. SetLinks stores
 * captions and callbacks, the first FormShow turns the captions into labels, and the event filter
 * on those labels handles hovering and clicks. Caption and callback are matched by position alone,
 * through the number in the label's object name. ShowModalEx runs the whole sequence and logs
 * standard exceptions instead of passing them on.
 */
#include "boxes/fmShowModalEx.h"

#include "CommonFunction.h"
#include "logs/uFunctionUitls_Log.h"
#include "text/uFunctionUitls_Text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessaro {

TfrmShowModalEx::TfrmShowModalEx(QWidget* AOwner) : TfrmShowModal(AOwner) {
    setObjectName(QStringLiteral("frmShowModalEx"));
    // The base class put the message straight into its horizontal row. It is taken out and put
    // back inside a column, so that the link area can sit below it while the icon keeps its place.
    QWidget* body = lblMessage->parentWidget();
    auto* row = qobject_cast<QHBoxLayout*>(body->layout());
    row->removeWidget(lblMessage);
    auto* column = new QVBoxLayout();
    column->addWidget(lblMessage, 1);
    cxgrpBtn = new QWidget(body);
    cxgrpBtn->setObjectName(QStringLiteral("cxgrpBtn"));
    cxgrpBtn->setMinimumHeight(22);
    column->addWidget(cxgrpBtn);
    row->addLayout(column, 1);
}

void TfrmShowModalEx::SetLinks(const QString& ACaptions, std::vector<TLinkCallback> ACallbacks) {
    FCaptions = ACaptions.isEmpty() ? QStringList() : SplitString(ACaptions, QStringLiteral(";"));
    FCallbacks = std::move(ACallbacks);
}

void TfrmShowModalEx::FormShow() {
    TfrmShowModal::FormShow();
    // Links are built once, so showing the box again does not add a second set. SetLinks therefore
    // has to be called before the first show.
    if (!FLinks.isEmpty())
        return;
    int left = 0;
    for (int i = 0; i < FCaptions.size(); ++i) {
        auto* link = new QLabel(FCaptions.at(i), cxgrpBtn);
        link->setObjectName(QStringLiteral("Button_%1").arg(i));
        link->setCursor(Qt::PointingHandCursor);
        QPalette palette = link->palette();
        palette.setColor(QPalette::WindowText, QColor(0, 74, 128));
        link->setPalette(palette);
        // Room for the bold face, so hovering does not cut the caption.
        QFont bold = link->font();
        bold.setBold(true);
        link->setFixedSize(QFontMetrics(bold).horizontalAdvance(link->text()) + 2, 20);
        link->move(left, 0);
        link->installEventFilter(this);
        link->show();
        // A link 50 pixels wide at 0 puts the next one at 0 + 50 + 12 = 62.
        left = link->x() + link->width() + LinkGap;
        FLinks.append(link);
    }
}

bool TfrmShowModalEx::eventFilter(QObject* AWatched, QEvent* AEvent) {
    auto* link = qobject_cast<QLabel*>(AWatched);
    if (link && FLinks.contains(link)) {
        QFont font = link->font();
        switch (AEvent->type()) {
        case QEvent::Enter:
            font.setBold(true);
            link->setFont(font);
            break;
        case QEvent::Leave:
            font.setBold(false);
            link->setFont(font);
            break;
        case QEvent::MouseButtonRelease:
            LinkClick(link);
            // The release is consumed here, as LinkClick has already ended the box.
            return true;
        default:
            break;
        }
    }
    return TfrmShowModal::eventFilter(AWatched, AEvent);
}

void TfrmShowModalEx::LinkClick(QLabel* ALink) {
    const QString name = ALink->objectName();
    // "Button_2" gives index 2. With fewer callbacks than captions, the extra links fail the range
    // check below and just close the box.
    const int index = name.mid(name.lastIndexOf(u'_') + 1).toInt();
    if (index >= 0 && index < static_cast<int>(FCallbacks.size()) && FCallbacks.at(index))
        FCallbacks.at(index)(ALink);
    done(6);
}

void ShowModalEx(const QString& AMsg, const QString& ACaptions, std::vector<TLinkCallback> ACallbacks,
                 QWidget* AOwner) {
    try {
        auto box = NewForm<TfrmShowModalEx>(AOwner);
        box->SetContent(QStringLiteral("提示"), AMsg, itIcoOk);
        box->SetLinks(ACaptions, std::move(ACallbacks));
        box->exec();
        // The box is destroyed before the owner takes the focus back.
        box.reset();
        if (AOwner && AOwner->isVisible())
            AOwner->setFocus();
    } catch (const std::exception& e) {
        CreateErrorLogInfo(nullptr, LogKey(QStringLiteral("ShowModalEx")), QStringLiteral("ShowModalEx"),
                           QStringLiteral("显示提示框失败"), QString::fromUtf8(e.what()), false);
    }
}

} // namespace tessaro
