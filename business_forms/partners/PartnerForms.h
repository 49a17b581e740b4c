#pragma once

#include "BrannicForms.h"
#include "partners/PartnerListRules.h"

namespace tessaro {

/// Adds the client list under "frmNoMatchClient" and "TfrmNoMatchClient", the supplier list under
/// "frmFactoryinfo" and "TfrmFactoryinfo" and the unmatched-supplier list under "TfrmNoMatchFactory".
/// The lists open the dialogs of other areas (company profile, responsible persons) through AOpenModal.
void RegisterPartnerForms(std::map<QString, TFormFactory>& ARegistry, TPartnerModalOpener AOpenModal = {});

/// The modal dialogs of this area by class name: "TfrmNoAcceptClient" (returns the number of answered
/// applications), "TfrmSelectFactoryByNet" (mode 3, returns its modal result) and
/// "TfrmSelectLocJoinSupplier".
using TPartnerDialogOpener = std::function<int(QWidget* AParent, const QVariant& AParam)>;
void RegisterPartnerDialogs(std::map<QString, TPartnerDialogOpener>& ARegistry);

} // namespace tessaro
