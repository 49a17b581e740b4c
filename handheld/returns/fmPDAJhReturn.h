#pragma once

#include "forms/fmPDAReturnTableForm.h"

#include <QPointer>

namespace tessaro {

/// "进货退货回告单": the acknowledgements suppliers issued for this trader's purchase returns.
class TfrmPDAJhReturn : public TfrmPDAReturnTableForm {
public:
    TfrmPDAJhReturn(QWidget* AOwner, const QVariant& AParam);

protected:
    TListQuery ListQuery() const override;
    QString PartnerCaption() const override { return QStringLiteral("供应商名称"); }
    QString PartnerRejectNoCaption() const override { return QStringLiteral("供应商退货单号"); }
    void ShowDetail() override;
};

extern QPointer<TfrmPDAJhReturn> frmPDAJhReturn;

} // namespace tessaro
