/*
 * Fills the caller's maps from a key to a function that opens a window of the account
 * administration. The tab form is built through RunFormCreate and remembered in frmUserManager,
 * while the dialogs run modally and hand back their result. Registering overwrites an entry
 * already held under the same key.
 */
#include "company/CompanyForms.h"

#include "company/fmAddUser.h"
#include "company/fmCompanyInfoMaintenance.h"
#include "company/fmDistributeUser.h"
#include "company/fmUserManager.h"

namespace tessaro {

void RegisterCompanyForms(std::map<QString, TFormFactory>& ARegistry) {
    const TFormFactory userManager = [](QWidget* AOwner, const QVariant& AParam) {
        frmUserManager = RunFormCreate(new TfrmUserManager(AOwner, AParam));
        return static_cast<TfrmTableForm*>(frmUserManager.data());
    };
    ARegistry[QStringLiteral("TfrmUserManager")] = userManager;
    ARegistry[QStringLiteral("frmUserManager")] = userManager;
}

int OpenCompanyInfoMaintenance(QWidget* AParent, const QVariant& AParam) {
    const auto form = NewForm<TfrmCompanyInfoMaintenance>(AParent);
    // Set before exec, which blocks until the dialog closes. The comparison is exact, so any other
    // text opens the profile without this focus.
    form->FocusInviteCode = AParam.toString() == u"FocusInviteCode";
    return form->exec();
}

void RegisterCompanyDialogs(std::map<QString, TCompanyDialogOpener>& ARegistry) {
    ARegistry[QStringLiteral("TfrmCompanyInfoMaintenance")] = OpenCompanyInfoMaintenance;
    ARegistry[QStringLiteral("TfrmAddUser")] = OpenMyAccount;
    ARegistry[QStringLiteral("TfrmDistributeUser")] = OpenDistributeUser;
}

} // namespace tessaro
