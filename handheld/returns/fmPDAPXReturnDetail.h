#pragma once

#include "forms/fmPDAReturnDetailBase.h"

#include <functional>

namespace tessaro {

/// "批销退货回告明细": an acknowledgement issued to a client, with its export.
class TfrmPDAPXReturnDetail : public TfrmPDAReturnDetailBase {
public:
    explicit TfrmPDAPXReturnDetail(QWidget* AOwner = nullptr);

    /// The list positioned on the acknowledgement, for the export; not owned.
    Dataset* ListData = nullptr;
    /// The save dialog of the export: the proposed name in, the chosen file out (empty: cancelled).
    std::function<QString(QWidget* AParent, const QString& AProposed)> OnGetSaveFileName;
    QPushButton* btnExport = nullptr;

    void btnExportClick();

protected:
    TDetailQuery DetailQuery() const override;
    QString PartnerCaption() const override { return QStringLiteral("客户名称"); }
    QString PartnerRejectNoCaption() const override { return QStringLiteral("客户退货单号"); }
};

} // namespace tessaro
