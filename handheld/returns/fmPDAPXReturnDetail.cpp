/*
 * Adds an Excel export to the shared acknowledgement detail form. The query supplies lines and
 * money, and the export joins them with the list row that the opener positioned, so the opener has
 * to set ListData first.
 */
#include "returns/fmPDAPXReturnDetail.h"

#include "base/AccessManagerGlobals.h"
#include "boxes/MsgBoxUtils.h"
#include "export/ExcelExport.h"
#include "export/fmExcelForm.h"
#include "handheld/PDAReturnAccessUtils.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tessaro {

TfrmPDAPXReturnDetail::TfrmPDAPXReturnDetail(QWidget* AOwner) : TfrmPDAReturnDetailBase(AOwner) {
    setObjectName(QStringLiteral("frmPDAPXReturnDetail"));
    setWindowTitle(QStringLiteral("批销退货回告明细"));
    btnExport = new QPushButton(QStringLiteral("导出(EXCEL)"), pnlButtons);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setMinimumSize(90, 26);
    pnlButtons->layout()->addWidget(btnExport);
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    // The default save dialog; as a public member it can be replaced before the export runs.
    OnGetSaveFileName = GetExcelSaveFileName;
}

TfrmPDAReturnDetailBase::TDetailQuery TfrmPDAPXReturnDetail::DetailQuery() const {
    return [](std::unique_ptr<Dataset>& ALines, TReturnMoneyInfo& AMoney, const QString& AAckId) {
        if (PDAReturnAccess)
            PDAReturnAccess->DoGetReturnDetailInfo(ALines, AMoney, AAckId);
    };
}

void TfrmPDAPXReturnDetail::btnExportClick() {
    // The export needs a list row and loaded lines; without either the click does nothing.
    if (!ListData || ListData->IsEmpty() || !DetailData())
        return;
    const TReturnMoneyInfo money{Money().totalSy.trimmed(), Money().errorSy.trimmed(),
                                 Money().logisticsFee.trimmed(), Money().otherFee.trimmed()};
    // The callback holds money by reference, so it must run before this method returns.
    ExportToChosenFile(this, OnGetSaveFileName, QStringLiteral("(回告单)"),
                       [this, &money](const QString& AFile) {
                           TExportExeclFileQueryReturn::Export(AFile, *ListData, *DetailData(), money);
                       });
}

} // namespace tessaro
