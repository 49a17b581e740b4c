/*
 * Builds a two-option question box in code and reports the answer in two ways at once. The dialog
 * result, 6 or 7, says whether the user confirmed, and ItemIndex says which option was chosen.
 */
#include "purchase/fmShowBoxByRadio.h"

#include "boxes/BoxLayout.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tessaro {

TfrmShowBoxByRadio::TfrmShowBoxByRadio(QWidget* AOwner) : TfrmBaseForm(AOwner) {
    setObjectName(QStringLiteral("frmShowBoxByRadio"));
    setWindowTitle(QStringLiteral("提示"));
    resize(340, 170);
    TBoxFrame frame = BuildBoxFrame(*this);
    lblFormTitle->setText(windowTitle());
    auto* body = new QVBoxLayout(frame.Body);
    body->setContentsMargins(20, 8, 20, 8);
    rbKeep = new QRadioButton(QStringLiteral("删除后，不更新包状态"), frame.Body);
    rbKeep->setObjectName(QStringLiteral("rbKeep"));
    // Preselected, so confirming without touching the options gives index 0.
    rbKeep->setChecked(true);
    rbRelease = new QRadioButton(QStringLiteral("删除后，同时更新包状态为未发货"), frame.Body);
    rbRelease->setObjectName(QStringLiteral("rbRelease"));
    body->addWidget(rbKeep);
    body->addWidget(rbRelease);
    btnOK = AddBoxAction(*this, frame, QStringLiteral("确认"), QStringLiteral("btnOK"), [this] {
        // Set before done(), so the caller finds the index ready once the box has closed.
        ItemIndex = rbRelease->isChecked() ? 1 : 0;
        done(6);
    });
    btnCancel = AddBoxAction(*this, frame, QStringLiteral("取消"), QStringLiteral("btnCancel"), [this] {
        ItemIndex = -1;
        done(7);
    });
}

} // namespace tessaro
