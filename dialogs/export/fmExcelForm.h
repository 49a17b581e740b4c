#pragma once

#include "export/ExcelExport.h"
#include "pickers/fmSelectForm.h"

#include <functional>

class QProgressBar;

namespace tessaro {

/// Picks downloaded documents and exports them to a workbook with one sheet per partner.
class TfrmExcelForm : public TfrmSelectForm {
public:
    explicit TfrmExcelForm(QWidget* AOwner = nullptr);

    void SetSelectData(Dataset* AData) { FMaster = AData; }
    void SetDetailData(Dataset* AData) { FDetail = AData; }
    QString CheckField;
    QString KeyField;
    /// Names of the local tables of documents and lines; the working tables have the columns written.
    QString MasterTable;
    QString DetailTable;
    int DocKind = 0;

    /// The save dialog: the proposed name in, the chosen file out (empty: cancelled). Tests replace it.
    std::function<QString(QWidget* AParent, const QString& AProposed)> OnGetSaveFileName;

    /// The opener's master columns, as for the pick list.
    void SetColumns(const QString& AFieldNameStr, const QString& AFieldTypeStr,
                    const QString& AFieldCaptionStr, const QString& AFieldCaptionWidthStr, bool AShowButton);
    void FormShow() override;
    /// Exports the selected documents; a failure is shown and the form stays open.
    void btnExportClick();

    QProgressBar* pbExport = nullptr;
    const TExcelKindInfo& KindInfo() const { return FKind; }

protected:
    void BuildColumns() override;

private:
    Dataset* FMaster = nullptr;
    Dataset* FDetail = nullptr;
    TExcelKindInfo FKind;
};

extern QPointer<TfrmExcelForm> frmExcelForm;

/// The save dialog of the exports: the chosen file, empty when cancelled.
QString GetExcelSaveFileName(QWidget* AParent, const QString& AProposed);
/// The proposed name of an export: today's date, the suffix and ".xlsx".
QString ProposedExcelFileName(const QString& ASuffix);
/// Asks for the file of an export (proposing the name of the suffix) and writes it; a failure is shown
/// with its cause. Nothing happens when no file is chosen.
void ExportToChosenFile(QWidget* AParent, const std::function<QString(QWidget*, const QString&)>& AAsk,
                        const QString& ASuffix, const std::function<void(const QString&)>& AWrite);

} // namespace tessaro
