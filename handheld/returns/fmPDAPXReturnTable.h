#pragma once

#include "forms/fmPDAReturnTableForm.h"

#include <QPointer>

namespace tessaro {

/// The acknowledgements this trader issued to its clients: search, details, delete. WM_APP+279 searches
/// again.
class TfrmPDAPXReturnTable : public TfrmPDAReturnTableForm {
public:
    TfrmPDAPXReturnTable(QWidget* AOwner, const QVariant& AParam);

    QPushButton* btnDelete = nullptr;
    /// True while a delete runs.
    bool Deleting() const { return FDeleting; }
    /// Deletes the ticked acknowledgements on the platform after asking; the list is searched again.
    void btnDeleteClick();

protected:
    TListQuery ListQuery() const override;
    QString PartnerCaption() const override { return QStringLiteral("客户名称"); }
    QString PartnerRejectNoCaption() const override { return QStringLiteral("客户退货单号"); }
    void ShowDetail() override;
    qintptr WndProc(const TWindowMessage& AMessage) override;

private:
    bool FDeleting = false;
};

extern QPointer<TfrmPDAPXReturnTable> frmPDAPXReturnTable;

} // namespace tessaro
