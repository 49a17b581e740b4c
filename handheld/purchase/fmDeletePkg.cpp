/*
 * Offers a list of package numbers with check boxes and returns the ticked ones as comma text. The
 * caller fills the list through SetPackages before showing the box and reads Result after a close
 * with 6. Result is written only once something is ticked and the question is confirmed.
 */
#include "purchase/fmDeletePkg.h"

#include "boxes/BoxLayout.h"
#include "boxes/MsgBoxUtils.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

TfrmDeletePkg::TfrmDeletePkg(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmDeletePkg"));
    setWindowTitle(QStringLiteral("选择包"));
    resize(300, 360);
    TBoxFrame frame = BuildBoxFrame(*this);
    lblFormTitle->setText(windowTitle());
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(12, 4, 12, 4);
    body->addWidget(new QLabel(QStringLiteral("移除包"), frame.Body));
    lstPackages = new QListWidget(frame.Body);
    lstPackages->setObjectName(QStringLiteral("lstPackages"));
    body->addWidget(lstPackages, 1);
    btnOK =
        AddBoxAction(*this, frame, QStringLiteral("确认"), QStringLiteral("btnOK"), [this] { btnOKClick(); });
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
}

void TfrmDeletePkg::SetPackages(const QString& APackages) {
    lstPackages->clear();
    // Empty parts are dropped and blanks around a number trimmed, so 3, 7,,9 lists 3, 7 and 9.
    for (const QString& package : APackages.split(u',', Qt::SkipEmptyParts)) {
        auto* item = new QListWidgetItem(package.trimmed(), lstPackages);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws no check box for an item without a check state, so the state is set even though
        // it is unchecked.
        item->setCheckState(Qt::Unchecked);
    }
}

void TfrmDeletePkg::btnOKClick() {
    QStringList ticked;
    for (int i = 0; i < lstPackages->count(); ++i)
        if (lstPackages->item(i)->checkState() == Qt::Checked)
            ticked << lstPackages->item(i)->text();
    if (ticked.isEmpty()) {
        ShowMsgEx(QStringLiteral("请选择要删除的包。"), itIcoExcl, this);
        return;
    }
    if (!ShowMsgBox(QStringLiteral("提示"), QStringLiteral("确认删除此包。"), QString(), this))
        return;
    // The numbers keep the list's order, not the order of ticking: 9 ticked before 3 still gives
    // 3,9.
    Result = ticked.join(u',');
    done(6);
}

} // namespace tessaro
