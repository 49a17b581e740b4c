#pragma once

#include "forms/fmPDAReturnDetailBase.h"

namespace tessaro {

/// "进货退货回告单明细": an acknowledgement a supplier issued for one of the trader's returns.
class TfrmPDAJhReturnDetail : public TfrmPDAReturnDetailBase {
public:
    explicit TfrmPDAJhReturnDetail(QWidget* AOwner = nullptr);

protected:
    TDetailQuery DetailQuery() const override;
    QString PartnerCaption() const override { return QStringLiteral("供应商名称"); }
    QString PartnerRejectNoCaption() const override { return QStringLiteral("供应商退货单号"); }
};

} // namespace tessaro
