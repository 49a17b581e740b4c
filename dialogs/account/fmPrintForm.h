#pragma once

#include "Dataset.h"
#include "forms/fmNormalForm.h"

#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QPushButton;
class QVBoxLayout;

namespace tessaro {

/// Base of the print dialogs: a report over a master dataset and a detail dataset (both the
/// creator's), drawn by the subclass onto A4 landscape pages, shown in a preview or written to a PDF.
class TfrmPrintForm : public TfrmNormalForm {
public:
    explicit TfrmPrintForm(QWidget* AOwner = nullptr);

    /// The report's datasets; they must outlive the dialog.
    Dataset* frxdsMasterData = nullptr;
    Dataset* frxdsDetailData = nullptr;
    /// Set: printing writes this PDF file (on a worker thread) instead of opening the preview.
    QString OutputFileName;

    /// Draws the report onto the device's pages; runs on a worker thread when writing a file, so it
    /// touches no widget.
    virtual void DrawReport(QPainter& APainter, QPagedPaintDevice& ADevice) = 0;
    /// Writes the report as a PDF file.
    void PrintToFile(const QString& AFileName);
    /// Opens the preview of the report (QPrintPreviewDialog).
    void ShowPreview();
    /// Gives the printer the report's page: A4, landscape.
    static void SetPage(QPrinter& APrinter);

    QVBoxLayout* Body = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnCancel = nullptr;

    /// Called with the preview dialog before it runs (tests render it).
    std::function<void(QWidget*)> OnPreview;
};

} // namespace tessaro
