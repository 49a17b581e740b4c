#include "company/CompanyForms.h"

#include "company/fmAddUser.h"
#include "company/fmCompanyInfoMaintenance.h"
#include "company/fmCompanyMessage.h"

namespace tessaro {

void RegisterCompanyForms(std::map<QString, TFormFactory>& /*ARegistry*/) {}

int OpenCompanyInfoMaintenance(QWidget* AParent, const QVariant& AParam) {
    const auto form = NewForm<TfrmCompanyInfoMaintenance>(AParent);
    form->FocusInviteCode = AParam.toString() == u"FocusInviteCode";
    return form->exec();
}

void RegisterCompanyDialogs(std::map<QString, TCompanyDialogOpener>& ARegistry) {
    ARegistry[QStringLiteral("TfrmCompanyInfoMaintenance")] = OpenCompanyInfoMaintenance;
    ARegistry[QStringLiteral("TfrmAddUser")] = OpenMyAccount;
    ARegistry[QStringLiteral("TfrmCompanyMessage")] = OpenCompanyMessage;
}

} // namespace tessaro
