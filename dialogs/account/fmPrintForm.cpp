/*
 * Prints a report through one drawing routine, the subclass's DrawReport, either into a PDF on a
 * worker thread or into a preview on the calling thread. Both ways set up the same page first, so
 * the layout agrees between them. The datasets belong to the creator and are only pointed to.
 */
#include "account/fmPrintForm.h"

#include "boxes/BoxLayout.h"
#include "threads/FormJobThread.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace tessaro {

TfrmPrintForm::TfrmPrintForm(QWidget* AOwner) : TfrmNormalForm(AOwner) {
    TBoxFrame frame = BuildBoxFrame(*this);
    Body = new QVBoxLayout(frame.Body);
    Body->setContentsMargins(16, 8, 16, 8);
    // Added to the row directly and not through AddBoxButton, so a click does not close the form
    // by itself.
    btnPrint = new QPushButton(QStringLiteral("打印"), this);
    FormUI().LoadSkinButtonFile(btnPrint, QStringLiteral("Public/Print.png"),
                                QStringLiteral("Public/PrintFocuse.png"));
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    frame.Buttons->addWidget(btnPrint);
    btnCancel = AddBoxButton(*this, frame, QStringLiteral("取消"), 7, QStringLiteral("btnCancel"));
    for (QPushButton* button : {btnPrint, btnCancel})
        button->setMinimumSize(80, 26);
}

void TfrmPrintForm::SetPage(QPrinter& APrinter) {
    APrinter.setPageSize(QPageSize(QPageSize::A4));
    APrinter.setPageOrientation(QPageLayout::Landscape);
    APrinter.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

void TfrmPrintForm::PrintToFile(const QString& AFileName) {
    const TButtonsOff off(this);
    // Printer and painter are created inside the job, so they live on the thread that draws. The
    // painter is ended before the printer goes, which completes the file.
    RunFormJob(QStringLiteral("打印对帐单"), [this, AFileName] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(AFileName);
        SetPage(printer);
        QPainter painter;
        if (!painter.begin(&printer))
            throw std::runtime_error(QStringLiteral("文件无法写入：%1").arg(AFileName).toStdString());
        DrawReport(painter, printer);
        painter.end();
    });
}

void TfrmPrintForm::ShowPreview() {
    QPrinter printer(QPrinter::HighResolution);
    SetPage(printer);
    QPrintPreviewDialog preview(&printer, this);
    preview.resize(1100, 760);
    // The preview asks for the pages again when its settings change, so DrawReport may run several
    // times and must start afresh each time.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* APrinter) {
        QPainter painter(APrinter);
        DrawReport(painter, *APrinter);
    });
    if (OnPreview)
        OnPreview(&preview);
    else
        preview.exec();
}

} // namespace tessaro
