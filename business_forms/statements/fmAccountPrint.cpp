/*
 * Asks for the format of the statements, gathers what the report needs and sends it to a preview
 * or a file. ShowAccountPrint hands over the two datasets, btnPrintClick copies them with the
 * company name, time and format into FReport, and DrawReport draws from that. FReport therefore
 * has to be filled before output starts.
 */
#include "statements/fmAccountPrint.h"

#include "Clock.h"
#include "boxes/MsgBoxUtils.h"
#include "business/VersionUtils.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tessaro {

std::function<int(TfrmAccountPrint&)> OnAccountPrint;

TfrmAccountPrint::TfrmAccountPrint(QWidget* AOwner) : TfrmPrintForm(AOwner) {
    setObjectName(QStringLiteral("frmAccountPrint"));
    setWindowTitle(QStringLiteral("打印"));
    lblFormTitle->setText(QStringLiteral("打印"));
    resize(360, 220);
    auto* formats = new QGroupBox(QStringLiteral("打印格式"), this);
    auto* column = new QVBoxLayout(formats);
    rbFull = new QRadioButton(QStringLiteral("完整格式"), formats);
    rbFull->setObjectName(QStringLiteral("rbFull"));
    rbSimple = new QRadioButton(QStringLiteral("简单格式"), formats);
    rbSimple->setObjectName(QStringLiteral("rbSimple"));
    rbFull->setChecked(true);
    column->addWidget(rbFull);
    column->addWidget(rbSimple);
    Body->addWidget(formats);
    Body->addStretch(1);
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { RunGuarded(QStringLiteral("btnPrintClick"), [this] { btnPrintClick(); }); });
}

void TfrmAccountPrint::FormShow() {
    TfrmPrintForm::FormShow();
    if (frxdsMasterData)
        frxdsMasterData->First();
}

TAccountReportFormat TfrmAccountPrint::Format() const {
    return rbSimple->isChecked() ? TAccountReportFormat::Simple : TAccountReportFormat::Full;
}

void TfrmAccountPrint::DrawReport(QPainter& APainter, QPagedPaintDevice& ADevice) {
    FReport.Draw(APainter, ADevice);
}

void TfrmAccountPrint::btnPrintClick() {
    // Without statements or a lines dataset the dialog stays open, as done is not reached.
    if (!frxdsMasterData || frxdsMasterData->IsEmpty() || !frxdsDetailData) {
        ShowMsgEx(QStringLiteral("没有数据可打印！"), itIcoExcl, this);
        return;
    }
    FReport.Master = frxdsMasterData;
    FReport.Detail = frxdsDetailData;
    // Without CompanyInfo the report gets an empty company name.
    FReport.CompanyName = CompanyInfo ? CompanyInfo->GetERPCompanyName() : QString();
    FReport.PrintTime = Clock::Now();
    FReport.Format = Format();
    if (OutputFileName.isEmpty())
        ShowPreview();
    else
        PrintToFile(OutputFileName);
    // Closes the dialog after output; 6 becomes the result of exec, which ShowAccountPrint
    // returns.
    done(6);
}

int ShowAccountPrint(QWidget* AOwner, Dataset& AMaster, Dataset& ADetail) {
    // The form keeps plain pointers to both datasets, which stay the caller's and must outlive the
    // dialog. They are set before the hook or exec gets the form.
    auto form = NewForm<TfrmAccountPrint>(AOwner);
    form->frxdsMasterData = &AMaster;
    form->frxdsDetailData = &ADetail;
    if (OnAccountPrint)
        return OnAccountPrint(*form);
    return form->exec();
}

} // namespace tessaro
