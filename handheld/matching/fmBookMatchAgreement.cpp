/*
 * Shows the rules of the green channel for one supplier and switches the channel on once the user
 * has ticked that they were read. SupplierId and SupplierName must be set before the form is
 * shown: the name goes into the heading, the id is what gets saved. The tick box controls the OK
 * button, whose click saves the setting, sets ChannelOpened and closes with 6. Callers can read
 * the outcome from that flag or from the dialog result.
 */
#include "matching/fmBookMatchAgreement.h"

#include "boxes/BoxLayout.h"
#include "database/OtherSetTable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tessaro {

namespace {

/// A rule line: the sentence, whose run of blanks is the gap, with the condition in another colour in it.
QWidget* RuleLine(QWidget* AParent, const QString& ASentence, const QString& ACondition) {
    // Two or more blanks mark the gap, so the single blank after "1." is not taken for it. For
    // rule 2 the left part is "2. 如果本地不存在", the condition fills the gap, and the right part starts
    // at "图书". The width of the gap does not matter, as the whole run is dropped.
    static const QRegularExpression gap(QStringLiteral(" {2,}"));
    const QRegularExpressionMatch at = gap.match(ASentence);
    auto* line = new QWidget(AParent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A sentence without a gap is shown whole, with the condition after it.
    layout->addWidget(new QLabel(at.hasMatch() ? ASentence.left(at.capturedStart()) : ASentence, line));
    auto* condition = new QLabel(ACondition, line);
    QPalette palette = condition->palette();
    palette.setColor(QPalette::WindowText, QColor(0xE6, 0x5C, 0x00));
    condition->setPalette(palette);
    layout->addWidget(condition);
    if (at.hasMatch())
        layout->addWidget(new QLabel(ASentence.mid(at.capturedEnd()), line));
    // Takes up the remaining width, so the pieces stay side by side and read as one sentence.
    layout->addStretch(1);
    return line;
}

} // namespace

TfrmBookMatchAgreement::TfrmBookMatchAgreement(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmBookMatchAgreement"));
    setWindowTitle(QStringLiteral("图书匹配协议"));
    resize(600, 380);
    TBoxFrame frame = BuildBoxFrame(*this);
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(20, 8, 20, 0);
    lblHeading = new QLabel(frame.Body);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    // The heading contains the supplier's name, and plain text keeps markup characters in it from
    // being interpreted.
    lblHeading->setTextFormat(Qt::PlainText);
    QFont heading = lblHeading->font();
    heading.setBold(true);
    heading.setPointSize(11);
    lblHeading->setFont(heading);
    body->addWidget(lblHeading, 0, Qt::AlignHCenter);
    auto* notice = new QLabel(QStringLiteral("开通图书匹配绿色通道须知"), frame.Body);
    QFont bold = notice->font();
    bold.setBold(true);
    notice->setFont(bold);
    body->addWidget(notice);
    body->addWidget(new QLabel(
        QStringLiteral("绿色通道开启后将对本地图书与单据中的图书自动建立关系，规则如下："), frame.Body));
    const QString rule1 = QStringLiteral("1. 如果                          ，则自动建立匹配关系；");
    const QString rule2 = QStringLiteral("2. 如果本地不存在                 图书，则添加图书到本地图书库；");
    const QString rule3 =
        QStringLiteral("3. 如果本地存在                              的图书，则自动添加到本地书库。");
    body->addWidget(RuleLine(frame.Body, rule1, QStringLiteral("“ISBN+定价+图书名称”相同")));
    body->addWidget(RuleLine(frame.Body, rule2, QStringLiteral("“ISBN+定价”相同")));
    body->addWidget(RuleLine(frame.Body, rule3, QStringLiteral("“ISBN+定价”相同但图书名称不同")));
    body->addWidget(new QLabel(
        QStringLiteral("注：可以在\"供应商列表\"中对供应商的图书匹配绿色通过进行统一设置"), frame.Body));
    body->addStretch(1);
    chkRead = new QCheckBox(QStringLiteral("我已阅读《开通图书匹配绿色通道开通须知》"), frame.Body);
    chkRead->setObjectName(QStringLiteral("chkRead"));
    body->addWidget(chkRead);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Matches the tick box, which starts unticked; toggled fires only on a change, so the initial
    // state has to be set by hand.
    btnOk->setEnabled(false);
    frame.Buttons->addWidget(btnOk);
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnOk, btnCancel})
        b->setMinimumSize(80, 26);
    // The signal carries the new state, so removing the tick disables the button again.
    connect(chkRead, &QCheckBox::toggled, btnOk, &QPushButton::setEnabled);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
}

// The heading is built here and not in the constructor because SupplierName is set after
// construction. Clearing ChannelOpened keeps an earlier showing's result from being read as this
// one's.
void TfrmBookMatchAgreement::FormShow() {
    TfrmBaseForm::FormShow();
    lblFormTitle->setText(windowTitle());
    lblHeading->setText(QStringLiteral("为") + SupplierName + QStringLiteral("开通图书匹配绿色通道"));
    ChannelOpened = false;
}

void TfrmBookMatchAgreement::btnOkClick() {
    // With a blank supplier id nothing is saved and the dialog stays open, leaving cancel as the
    // way out.
    if (SupplierId.trimmed().isEmpty())
        return;
    SaveGreenChannel(SupplierId.trimmed());
    // Set only after the save call has returned, and before done ends the dialog, so the caller
    // sees it afterwards.
    ChannelOpened = true;
    done(6);
}

} // namespace tessaro
