/*
 * Lets the user tick downloaded documents and writes the ticked ones to a workbook. The opener
 * sets the datasets, the field names and DocKind first; FormShow then derives FKind and ticks
 * every document, and BuildColumns shapes the grid from FKind. btnExportClick asks for a file,
 * sums the documents with CollectExcelData and hands the result to WriteExcelWorkbook. Success
 * closes the form, while a cancelled dialog or a failure leaves it open. The free functions offer
 * the same file dialog and name proposal to exports that have no such form.
 */
#include "export/fmExcelForm.h"

#include "Clock.h"
#include "boxes/MsgBoxUtils.h"

#include <QApplication>
#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaro {

QPointer<TfrmExcelForm> frmExcelForm;

TfrmExcelForm::TfrmExcelForm(QWidget* AOwner) : TfrmSelectForm(AOwner) {
    setObjectName(QStringLiteral("frmExcelForm"));
    resize(720, 520);
    // The pick list's button, with the picture that names what it does here.
    btnYes->setText(QStringLiteral("导出"));
    FormUI().LoadSkinButton(btnYes, itPubOutExcelSmall, itPubOutExcelFocuseSmall);
    // Drops the connections from the button to this form before the new one is made; a slot
    // connected by the base would otherwise run on the same click.
    btnYes->disconnect(this);
    connect(btnYes, &QPushButton::clicked, this, [this] { btnExportClick(); });
    cxgrdSelect->View()->disconnect(this);
    pbExport = new QProgressBar(FFrame.Body);
    pbExport->setObjectName(QStringLiteral("pbExport"));
    pbExport->hide();
    // The body's layout has to be a QVBoxLayout, as the cast result is used directly. The bar goes
    // in at its end, below what is there.
    qobject_cast<QVBoxLayout*>(FFrame.Body->layout())->addWidget(pbExport);
    OnGetSaveFileName = GetExcelSaveFileName;
}

QString GetExcelSaveFileName(QWidget* AParent, const QString& AProposed) {
    QFileDialog dialog(AParent, QStringLiteral("导出Excel"), AProposed, QStringLiteral("*.xlsx;;*.*"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets ".xlsx".
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

void ExportToChosenFile(QWidget* AParent, const std::function<QString(QWidget*, const QString&)>& AAsk,
                        const QString& ASuffix, const std::function<void(const QString&)>& AWrite) {
    // A missing AAsk counts as a cancelled dialog. AWrite reports failure by throwing; its text is
    // read as UTF-8.
    const QString fileName = AAsk ? AAsk(AParent, ProposedExcelFileName(ASuffix)) : QString();
    if (fileName.isEmpty())
        return;
    try {
        AWrite(fileName);
    } catch (const std::exception& e) {
        ShowMsgEx(QString::fromUtf8(e.what()), itIcoExcl, AParent);
    }
}

QString ProposedExcelFileName(const QString& ASuffix) {
    // The short date depends on the locale, and a "/" in it would act as a path separator. For
    // example, 2024/3/5 with the suffix "X" becomes "2024-3-5X.xlsx".
    return QLocale().toString(Clock::Today(), QLocale::ShortFormat).replace(u'/', u'-') + ASuffix +
           QStringLiteral(".xlsx");
}

void TfrmExcelForm::SetColumns(const QString& AFieldNameStr, const QString& AFieldTypeStr,
                               const QString& AFieldCaptionStr, const QString& AFieldCaptionWidthStr,
                               bool AShowButton) {
    // FMaster is passed on as it is now, so SetSelectData has to be called before SetColumns.
    SetSelectInfo(FMaster, AFieldNameStr, AFieldTypeStr, AFieldCaptionStr, AFieldCaptionWidthStr,
                  QStringLiteral("导出Excel"), false, QString(), AShowButton);
}

void TfrmExcelForm::FormShow() {
    // Set before the inherited FormShow because BuildColumns reads FKind for the discount and
    // quantity columns.
    FKind = ExcelKindInfo(DocKind);
    if (FMaster && !CheckField.isEmpty()) {
        // Every document starts selected.
        for (FMaster->First(); !FMaster->Eof(); FMaster->Next()) {
            FMaster->Edit();
            FMaster->FieldByName(CheckField).SetValue(true);
            FMaster->Post();
        }
        // The loop ends behind the last row, so the cursor goes back to the first.
        FMaster->First();
    }
    TfrmSelectForm::FormShow();
    QFont bold = lblFormTitle->font();
    bold.setBold(true);
    lblFormTitle->setFont(bold);
    lblFormTitle->setText(QStringLiteral("导出Excel"));
    // The widths are spread over the views once they have their size.
    QTimer::singleShot(0, this, [this] {
        // The timer's context is this form, so nothing runs here if the form is destroyed first.
        cxgrdSelect->FormUI().SetGridSize(cxgrdSelect->View());
        if (cxgrdSelect->DetailView())
            cxgrdSelect->FormUI().SetGridSize(cxgrdSelect->DetailView());
    });
}

void TfrmExcelForm::BuildColumns() {
    TfrmSelectForm::BuildColumns();
    std::vector<TGridColumn> master = cxgrdSelect->Model().Columns();
    for (TGridColumn& column : master)
        if (!CheckField.isEmpty() && column.FieldName.compare(CheckField, Qt::CaseInsensitive) == 0) {
            // The assignment below replaces the whole column, so the opener's width is saved and
            // put back.
            const int width = column.Width;
            column = TGridColumn::Select(column.FieldName, column.Caption);
            column.Width = width;
        }
    cxgrdSelect->SetDataset(FMaster, master);
    if (!FDetail)
        return;
    std::vector<TGridColumn> detail{
        TGridColumn::Text(QStringLiteral("ISBN"), QStringLiteral("ISBN"), 100),
        TGridColumn::Text(QStringLiteral("BOOK_NAME"), QStringLiteral("图书名称"), 150),
        TGridColumn::Money(QStringLiteral("PRICE"), QStringLiteral("定价"), 55)};
    if (FKind.HasMoney())
        detail.push_back(TGridColumn::Percent(QStringLiteral("DISCOUNT"), QStringLiteral("折扣"), 55));
    detail.push_back(TGridColumn::Number(FKind.AmountField, FKind.AmountCaption, 60));
    // The lines are tied to their document by KeyField, which must exist under that name in both
    // datasets.
    cxgrdSelect->SetDetail(FDetail, detail, KeyField, KeyField);
}

void TfrmExcelForm::btnExportClick() {
    if (!FMaster || !FDetail)
        return;
    // Posts a row still being edited, so that a tick just changed is part of the export.
    if (FMaster->State() != DatasetState::Browse)
        FMaster->Post();
    if (!CheckField.isEmpty()) {
        bool any = false;
        // Reads by row index, which leaves the cursor alone, and stops at the first tick. An empty
        // dataset ends in the message below too.
        for (int r = 0; r < FMaster->RecordCount() && !any; ++r)
            any = FMaster->ValueAt(r, FMaster->FieldIndex(CheckField)).toBool();
        if (!any) {
            ShowMsgEx(QStringLiteral("请选择要导出的单据！"), itIcoExcl, this, QStringLiteral("Excel导出"));
            return;
        }
    }
    const QString proposed = ProposedExcelFileName(FKind.FileSuffix);
    const QString fileName = OnGetSaveFileName ? OnGetSaveFileName(this, proposed) : QString();
    if (fileName.isEmpty())
        return;
    // Remembered for the failure path, where the form stays open and should show the same row. Row
    // numbers start at 1, so the range check there skips the 0 of an empty dataset.
    const int current = FMaster->RecNo();
    try {
        TExcelExportData data = CollectExcelData(*FMaster, *FDetail, CheckField, KeyField, FKind);
        pbExport->setMaximum(data.Partners->RecordCount());
        pbExport->setValue(0);
        pbExport->show();
        WriteExcelWorkbook(fileName, data, FKind, [this](int ADone) {
            pbExport->setValue(ADone);
            // Lets the bar repaint while the workbook is written. User input stays queued, so a
            // second click cannot start another export inside this one.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::exception& e) {
        pbExport->hide();
        if (current > 0 && current <= FMaster->RecordCount())
            FMaster->SetRecNo(current);
        ShowMsgEx(QStringLiteral("导出失败:") + QString::fromUtf8(e.what()), itIcoExcl, this);
        return;
    }
    pbExport->hide();
    ShowMsgEx(QStringLiteral("导出成功。"), itIcoOk, this);
    done(6);
}

} // namespace tessaro
