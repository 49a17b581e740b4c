/*
 * Asks for one return deadline and hands it back as text. The date edit starts on today's date,
 * and its minimum, 1900-01-01, doubles as the blank state. The button and the Enter key run the
 * same check, which refuses the blank state, stores DateTime and closes with 6, so a caller should
 * read DateTime only after that result.
 */
#include "plans/fmPDASetRejectDateTime.h"

#include "CommonFunction.h"
#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

namespace {
// The edit's minimum stands for "no date": it shows blank.
const QDate kNoDate(1900, 1, 1);
} // namespace

TfrmPDASetRejectDateTime::TfrmPDASetRejectDateTime(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmPDASetRejectDateTime"));
    setWindowTitle(QStringLiteral("设置退货期限"));
    resize(320, 150);
    TBoxFrame frame = BuildBoxFrame(*this);
    lblFormTitle->setText(windowTitle());
    auto* body = new QHBoxLayout(frame.Body);
    body->setContentsMargins(16, 8, 16, 8);
    body->addWidget(new QLabel(QStringLiteral("设置退货期限"), frame.Body));
    dtpRejectDate = new QDateEdit(frame.Body);
    dtpRejectDate->setObjectName(QStringLiteral("dtpRejectDate"));
    dtpRejectDate->setCalendarPopup(true);
    dtpRejectDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtpRejectDate->setMinimumDate(kNoDate);
    // Qt shows this text in place of the minimum date, so 1900-01-01 appears as a blank edit.
    dtpRejectDate->setSpecialValueText(QStringLiteral(" "));
    // Just the first ten characters are parsed, so a time after the date does no harm: 2024-03-05
    // 10:20:30 gives 2024-03-05.
    dtpRejectDate->setDate(QDate::fromString(GetTodayDate().left(10), QStringLiteral("yyyy-MM-dd")));
    dtpRejectDate->installEventFilter(this);
    body->addWidget(dtpRejectDate, 1);
    btnSet = AddBoxAction(*this, frame, QStringLiteral("设置"), QStringLiteral("btnSet"),
                          [this] { btnSetClick(); });
    setFocusProxy(dtpRejectDate);
}

void TfrmPDASetRejectDateTime::ClearDate() {
    dtpRejectDate->setDate(kNoDate);
}

void TfrmPDASetRejectDateTime::btnSetClick() {
    const QDate date = dtpRejectDate->date();
    if (!date.isValid() || date == kNoDate) {
        ShowMsgEx(QStringLiteral("请选择退货期限!"), itIcoExcl, this);
        return;
    }
    DateTime = GetDateTimeStr(TDateTime(date), true);
    done(6);
}

bool TfrmPDASetRejectDateTime::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == dtpRejectDate && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnSetClick();
            return true;
        }
        // Either key empties the whole date instead of one digit; returning true keeps the edit
        // from handling the key as well.
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            ClearDate();
            return true;
        }
    }
    return TfrmBaseForm::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
