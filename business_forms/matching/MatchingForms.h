#pragma once

#include "BrannicForms.h"

namespace tessaro {

/// Adds the return hosts under "TfrmPXTH" and "TfrmPurchaseTH"; each host takes its pages' forms from
/// ARegistry by class name, so the registry must outlive the hosts. Also adds the acknowledgement lists
/// the hosts show, "TfrmPDAPXReturnTable" and "TfrmPDAJhReturn", unless registered already. Each factory
/// sets the form's global instance.
void RegisterMatchingForms(std::map<QString, TFormFactory>& ARegistry);

} // namespace tessaro
