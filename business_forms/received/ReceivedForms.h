#pragma once

#include "BrannicForms.h"

namespace tessaro {

/// Adds the lists of received and outgoing documents under their keys ("frmLoadOrder", "frmLoadRation",
/// "frmUpPX", "frmUpOrder") and class names ("TfrmLoadOrder", "TfrmLoadRation", "TfrmLoadTH", "TfrmUpPX",
/// "TfrmUpOrder", "TfrmUpTH"); each factory sets the list's global instance.
void RegisterReceivedDocumentForms(std::map<QString, TFormFactory>& ARegistry);

} // namespace tessaro
