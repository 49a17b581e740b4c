#pragma once

#include "matching/ReturnTabHost.h"

#include <QPointer>

namespace tessaro {

/// "进货退货管理": the returns the trader sends to suppliers; the handheld pages need the handheld right.
class TfrmPurchaseTH : public TReturnTabHost {
public:
    TfrmPurchaseTH(QWidget* AOwner, const QVariant& AParam, const std::map<QString, TFormFactory>* AForms);
};

extern QPointer<TfrmPurchaseTH> frmPurchaseTH;

} // namespace tessaro
