/*
 * Extends the line frame with boxes for the returned quantity and the return discount and with a
 * delete button. It puts the boxes where the base shows labels and hides those labels, while the
 * base goes on filling them. Each entry goes to the model first; the frame is redrawn from the
 * stored row after that, and Changed tells the opener. A refused entry is put back and reports no
 * change.
 */
#include "returns/freNoTableRecordMode.h"

#include "WindowMessageDispatcher.h"
#include "boxes/MsgBoxUtils.h"
#include "uMsgUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace tessaro {

using namespace pda;

TfreNoTableRecordMode::TfreNoTableRecordMode(QWidget* AParent, TPDARejectReviewModel& AModel,
                                             std::unique_ptr<TReviewLine> ALine, THandle AFormHandle,
                                             std::function<void()> AOnChange)
    : TfreRecordMode(AParent, AModel, std::move(ALine), AFormHandle, std::move(AOnChange)) {
    setObjectName(QStringLiteral("freNoTableRecordMode"));
    // The base style sheet selects by object name, so it stops matching after the rename and has
    // to be repeated under the new one.
    setStyleSheet(
        QStringLiteral("#freNoTableRecordMode { background: #f7fbff; border: 1px solid #a9c6dc; }"));
    // The cast holds because the base builds this panel's layout as a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(pnlReturn->layout());
    edtRejectAmount = new QLineEdit(pnlReturn);
    edtRejectAmount->setObjectName(QStringLiteral("edtRejectAmount"));
    edtRejectAmount->setFixedWidth(60);
    edtRejectAmount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), edtRejectAmount));
    edtRejectDiscount = new QLineEdit(pnlReturn);
    edtRejectDiscount->setObjectName(QStringLiteral("edtRejectDiscount"));
    edtRejectDiscount->setFixedWidth(50);
    LimitToDiscountEntry(edtRejectDiscount);
    // Each widget goes in at the index of the label it replaces. After the first insert
    // lblDiscount stands at 4; the discount box takes 4 and pushes it to 5, then "%" takes 5,
    // which gives box, "%", hidden label.
    row->insertWidget(row->indexOf(lblRejectAmount), edtRejectAmount);
    row->insertWidget(row->indexOf(lblDiscount), edtRejectDiscount);
    row->insertWidget(row->indexOf(lblDiscount), new QLabel(QStringLiteral("%"), pnlReturn));
    lblRejectAmount->hide();
    lblDiscount->hide();
    btnMatch->hide();
    btnDelete = new QPushButton(QStringLiteral("删除"), pnlEdit);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    static_cast<QHBoxLayout*>(pnlEdit->layout())->addWidget(btnDelete);
    connect(edtRejectAmount, &QLineEdit::editingFinished, this, [this] { edtRejectAmountExit(); });
    connect(edtRejectAmount, &QLineEdit::returnPressed, this, [this] { edtConfirmAmount->setFocus(); });
    connect(edtRejectDiscount, &QLineEdit::editingFinished, this, [this] { edtRejectDiscountExit(); });
    connect(edtRejectDiscount, &QLineEdit::returnPressed, this, [this] { edtConfirmDiscount->setFocus(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
}

void TfreNoTableRecordMode::ShowValues() {
    TfreRecordMode::ShowValues();
    // The base method returns silently when the line is gone, so this has to be checked again
    // before the row is read.
    if (!Model().Locate(ItemId()))
        return;
    const Dataset& lines = Model().Lines();
    edtRejectAmount->setText(lines.FieldByName(QStringLiteral("REJECT_AMOUNT")).AsString());
    edtRejectDiscount->setText(PercentText(ShownDiscount(lines.FieldByName(QStringLiteral("DISCOUNT")))));
}

void TfreNoTableRecordMode::edtRejectAmountExit() {
    if (!Model().SetReturned(Line(), edtRejectAmount->text())) {
        ShowValues();
        return;
    }
    ShowValues();
    ShowMemo(Line().Memo.Readable());
    Changed();
}

void TfreNoTableRecordMode::edtRejectDiscountExit() {
    // The message box of RefuseDiscount takes the focus from the edit, which can raise
    // editingFinished again; without this test the message would come up twice.
    if (Refusing() || !Model().Locate(ItemId()))
        return;
    if (!Model().SetReturnDiscount(Line(), edtRejectDiscount->text())) {
        RefuseDiscount(edtRejectDiscount, QStringLiteral("退货折扣"),
                       PercentText(ShownDiscount(Model().Lines().FieldByName(QStringLiteral("DISCOUNT")))));
        return;
    }
    ShowValues();
    ShowMemo(Line().Memo.Readable());
    Changed();
}

void TfreNoTableRecordMode::btnDeleteClick() {
    // A line that is already gone cannot be deleted a second time.
    if (!Model().Locate(ItemId()))
        return;
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("确定删除该本图书。"), QString(), window()))
        return;
    Model().DeleteLine(Line());
    // The opener hears of the change first, and the form gets its message last, when this frame is
    // already hidden.
    Changed();
    hide();
    PostWindowMessage(FormHandle(), WM_REFRESH_DATA);
}

} // namespace tessaro
