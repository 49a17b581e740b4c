/*
 * Asks for the name of a local user before the database passes to another company. The opener
 * fills NewCompanyName before showing the dialog, because FormShow builds the question from it.
 * btnOkClick looks the typed name up through CompanyInfo and closes with 6 on a match, while the
 * cancel button closes with 7. A name that is not found leaves the dialog open with the red notice
 * showing.
 */
#include "fmCheckUser.h"

#include "boxes/MsgBoxUtils.h"
#include "business/VersionUtils.h"
#include "logs/uFunctionUitls_ServerTime.h"
#include "platform/uURLUtils.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

TfrmCheckUser::TfrmCheckUser(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmCheckUser"));
    setWindowTitle(QStringLiteral("提示"));
    lblFormTitle->setText(QStringLiteral("提示"));

    cxlblTitle = new QLabel(this);
    cxlblTitle->setObjectName(QStringLiteral("cxlblTitle"));
    cxlblTitle->setWordWrap(true);
    QFont bold = cxlblTitle->font();
    bold.setBold(true);
    cxlblTitle->setFont(bold);
    cxedtERPUserName = new QLineEdit(this);
    cxedtERPUserName->setObjectName(QStringLiteral("cxedtERPUserName"));
    cxlblNotice = new QLabel(QStringLiteral("提示：本地图书系统不存在此用户"), this);
    cxlblNotice->setObjectName(QStringLiteral("cxlblNotice"));
    cxlblNotice->setStyleSheet(QStringLiteral("color: red;"));
    cxlblNotice->hide();
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    cxlblNode = new QLabel(QStringLiteral("如有疑问，请联系Kelmar客服"), this);
    cxlblNode->setObjectName(QStringLiteral("cxlblNode"));
    cxlblNode->setCursor(Qt::PointingHandCursor);
    cxlblNode->setStyleSheet(QStringLiteral("QLabel { color: #1c5ea8; } QLabel:hover { color: red; "
                                            "text-decoration: underline; }"));
    // Enter in the name field already reaches btnOkClick through returnPressed; an auto-default
    // button would be clicked by the same key and run the check a second time.
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("用户名:"), this));
    nameRow->addWidget(cxedtERPUserName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cxlblNode);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->addWidget(lblFormTitle);
    layout->addWidget(cxlblTitle);
    layout->addSpacing(8);
    layout->addLayout(nameRow);
    layout->addWidget(cxlblNotice);
    layout->addStretch();
    layout->addLayout(buttons);
    lblFormTitle->hide();
    resize(420, 220);

    QObject::connect(btnOk, &QPushButton::clicked, this,
                     [this] { RunGuarded(QStringLiteral("btnOkClick"), [this] { btnOkClick(); }); });
    QObject::connect(cxedtERPUserName, &QLineEdit::returnPressed, this,
                     [this] { RunGuarded(QStringLiteral("btnOkClick"), [this] { btnOkClick(); }); });
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { done(7); });
    // QLabel has no clicked signal, so clicks on the help label are picked up in eventFilter.
    cxlblNode->installEventFilter(this);
}

void TfrmCheckUser::FormShow() {
    TfrmBaseForm::FormShow();
    // Without CompanyInfo the current owner shows as an empty pair of quotes.
    const QString owner = CompanyInfo ? CompanyInfo->GetERPCompanyName() : QString();
    cxlblTitle->setText(QStringLiteral("   本Tessaro已属于\"") + owner +
                        QStringLiteral("\"所有！确定改为\"") + NewCompanyName +
                        QStringLiteral("\"? 请提供一个本地图书管理的用户进行验证."));
    cxedtERPUserName->setFocus();
}

// Leaves the dialog open unless the lookup succeeds: a blank name gets a message box, an unknown
// one the notice.
void TfrmCheckUser::btnOkClick() {
    const QString name = cxedtERPUserName->text();
    if (name.trimmed().isEmpty()) {
        ShowMsgEx(QStringLiteral("用户名不能为空！"), itIcoExcl, this, QStringLiteral("提示"));
        return;
    }
    if (CompanyInfo && CompanyInfo->CheckHasUserName(name)) {
        done(6);
        return;
    }
    // Reached for an unknown name and also when CompanyInfo is null, so a missing lookup cannot
    // confirm the change.
    cxlblNotice->show();
}

void TfrmCheckUser::cxlblNodeClick() {
    if (URLManager)
        OpenUrl(URLManager->GetHelpURL());
}

// Treats a mouse release over the help label as a click and consumes it by returning true. Events
// of other kinds, or from other objects, go on to the base class, which may have filters of its
// own.
bool TfrmCheckUser::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == cxlblNode && AEvent->type() == QEvent::MouseButtonRelease) {
        RunGuarded(QStringLiteral("cxlblNodeClick"), [this] { cxlblNodeClick(); });
        return true;
    }
    return TfrmBaseForm::eventFilter(AWatched, AEvent);
}

} // namespace tessaro
