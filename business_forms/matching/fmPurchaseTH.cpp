/*
 * Supplies the shared tab host with the four pages for returns to suppliers. Each entry gives a
 * caption, the form class to host and a flag, true for the two middle pages; all page handling
 * stays in TReturnTabHost.
 */
#include "matching/fmPurchaseTH.h"

namespace tessaro {

QPointer<TfrmPurchaseTH> frmPurchaseTH;

TfrmPurchaseTH::TfrmPurchaseTH(QWidget* AOwner, const QVariant& AParam,
                               const std::map<QString, TFormFactory>* AForms)
    : TReturnTabHost(AOwner, AParam, AForms,
                     {{QStringLiteral(" ERP进货退货单 "), QStringLiteral("TfrmUpTH"), false},
                      {QStringLiteral(" Tessaro进货退货单 "), QStringLiteral("TfrmPDAPurchaseTH"), true},
                      {QStringLiteral(" 进货退货计划单 "), QStringLiteral("TfrmPDAJhRejectPlan"), true},
                      {QStringLiteral(" 进货退货回告单 "), QStringLiteral("TfrmPDAJhReturn"), false}}) {
    setObjectName(QStringLiteral("frmPurchaseTH"));
    setWindowTitle(QStringLiteral("进货退货管理"));
}

} // namespace tessaro
