/*
 * Fills the main window's table of form factories with the handheld forms. When a factory is
 * called it creates the form with the given owner and parameter, passes it through RunFormCreate,
 * keeps the result in the form's global and returns it as the common base type. Nothing is created
 * during registration.
 */
#include "HandheldReturnForms.h"

#include "packages/fmPDAPackageManage.h"
#include "plans/fmPDAJhRejectPlan.h"
#include "plans/fmPDAPurchaseRejectPlan.h"
#include "purchase/fmPDAPurchaseTH.h"
#include "users/fmPDAUserManage.h"

namespace tessaro {

void RegisterHandheldReturnForms(
    std::map<QString, std::function<TfrmTableForm*(QWidget* AOwner, const QVariant& AParam)>>& ARegistry) {
    // Assignment through the index operator replaces a factory already stored under the same name.
    ARegistry[QStringLiteral("TfrmPDAPurchaseRejectPlan")] = [](QWidget* AOwner, const QVariant& AParam) {
        // The global is set again at each call, so it refers to the form created last.
        frmPDAPurchaseRejectPlan = RunFormCreate(new TfrmPDAPurchaseRejectPlan(AOwner, AParam));
        return static_cast<TfrmTableForm*>(frmPDAPurchaseRejectPlan.data());
    };
    ARegistry[QStringLiteral("TfrmPDAJhRejectPlan")] = [](QWidget* AOwner, const QVariant& AParam) {
        frmPDAJhRejectPlan = RunFormCreate(new TfrmPDAJhRejectPlan(AOwner, AParam));
        return static_cast<TfrmTableForm*>(frmPDAJhRejectPlan.data());
    };
    ARegistry[QStringLiteral("TfrmPDAPurchaseTH")] = [](QWidget* AOwner, const QVariant& AParam) {
        frmPDAPurchaseTH = RunFormCreate(new TfrmPDAPurchaseTH(AOwner, AParam));
        return static_cast<TfrmTableForm*>(frmPDAPurchaseTH.data());
    };
    // This key has no leading T, and QString keys compare by case, so callers must use exactly
    // this spelling.
    ARegistry[QStringLiteral("frmPDAPackageManage")] = [](QWidget* AOwner, const QVariant& AParam) {
        frmPDAPackageManage = RunFormCreate(new TfrmPDAPackageManage(AOwner, AParam));
        return static_cast<TfrmTableForm*>(frmPDAPackageManage.data());
    };
    ARegistry[QStringLiteral("TfrmPDAUserManage")] = [](QWidget* AOwner, const QVariant& AParam) {
        frmPDAUserManage = RunFormCreate(new TfrmPDAUserManage(AOwner, AParam));
        return static_cast<TfrmTableForm*>(frmPDAUserManage.data());
    };
}

} // namespace tessaro
