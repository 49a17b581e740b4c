/*
 * Shows the ERP's book categories in a two-column grid and uploads them on request. FormShow loads
 * them into FTypes, which the form owns while the grid merely points to it, so the grid is
 * detached before that dataset goes. The upload runs as a form job between a progress start and a
 * progress end message, with FBusy and the disabled button holding off a second one.
 */
#include "catalogue/fmBookType.h"

#include "WorkFuncFieldUtils.h"
#include "boxes/MsgBoxUtils.h"
#include "business/BookCorvell.h"
#include "forms/FormGuard.h"
#include "partners/PartnerListRules.h"
#include "platform/uClientComUtils.h"
#include "threads/FormJobThread.h"
#include "uMsgUtils.h"
#include "ui/uFormUIUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmBookType> frmBookType;

TfrmBookType::TfrmBookType(QWidget* AOwner, const QVariant& AParam) : TfrmTableForm(AOwner, AParam) {
    setObjectName(QStringLiteral("frmBookType"));
    setWindowTitle(QStringLiteral("图书类别"));
    lblFormTitle->setText(QStringLiteral("图书类别"));
    pnlPage->hide();
    auto* layout = new QVBoxLayout(pnlContent);
    layout->setContentsMargins(6, 6, 6, 6);
    pnlTop = new QWidget(pnlContent);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setAutoFillBackground(true);
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(4, 4, 4, 4);
    btnUpBookType = new QPushButton(QStringLiteral("上传图书类别"), pnlTop);
    btnUpBookType->setObjectName(QStringLiteral("btnUpBookType"));
    top->addWidget(btnUpBookType);
    top->addStretch(1);
    layout->addWidget(pnlTop);
    cxgrdBookType = new TQVGrid(pnlContent);
    cxgrdBookType->setObjectName(QStringLiteral("cxgrdBookType"));
    layout->addWidget(cxgrdBookType, 1);
    connect(btnUpBookType, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnUpBookTypeClick"), [this] { btnUpBookTypeClick(); }); });
}

TfrmBookType::~TfrmBookType() {
    // FTypes is destroyed before the base class deletes the child widgets, so the grid must let go
    // of the dataset here.
    cxgrdBookType->SetDataset(nullptr);
}

void TfrmBookType::FormShow() {
    TfrmTableForm::FormShow();
    QPalette palette = pnlTop->palette();
    palette.setColor(QPalette::Window, WinColor(FormColor));
    pnlTop->setPalette(palette);
    // Detached before GetBookType may replace the dataset the grid points to. If no dataset comes
    // back, the grid stays empty.
    cxgrdBookType->SetDataset(nullptr);
    BookBussiness->GetBookType(FTypes);
    if (!FTypes)
        return;
    const TBookType& t = *BookBussiness->BookTypeFields;
    cxgrdBookType->SetDataset(FTypes.get(),
                              {{t[1], QStringLiteral("编号"), 120}, {t[2], QStringLiteral("类别名称"), 300}});
}

void TfrmBookType::FormDestroy() {
    TfrmTableForm::FormDestroy();
    if (frmBookType == this)
        frmBookType = nullptr;
}

void TfrmBookType::btnUpBookTypeClick() {
    const TFormAction action(this, QStringLiteral("btnUpBookTypeClick"));
    if (!action.Started())
        return;
    if (FBusy)
        return;
    FBusy = true;
    // The handle is copied now because the end message needs it even when the form no longer
    // exists.
    const THandle self = Handle();
    SendToMainForm(WM_MAIN_PROGRESS_START, static_cast<qintptr>(self));
    // The tab may be closed while the worker runs.
    struct TEnd {
        QPointer<TfrmBookType> Form;
        THandle Self;
        // Runs on every way out from here, also when the job throws, so each progress start gets
        // its end. The button and the flag are touched only while the form still lives.
        ~TEnd() {
            SendToMainForm(WM_MAIN_PROGRESS_END, static_cast<qintptr>(Self));
            if (Form) {
                Form->btnUpBookType->setEnabled(true);
                Form->FBusy = false;
            }
        }
    } end{this, self};
    btnUpBookType->setEnabled(false);
    bool ok = false;
    RunFormJob(QStringLiteral("UpBookType"), [&] { ok = BookBussiness->UpBookType(); });
    // The form pointer is tested before this is used as the message's parent. A failed upload
    // shows no message at this point.
    if (ok && end.Form)
        ShowMsgEx(QStringLiteral("上传成功。"), itIcoOk, this, QStringLiteral("提示"));
}

} // namespace tessaro
