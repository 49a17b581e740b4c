#pragma once

#include "BrannicForms.h"

namespace tessaro {

/// Adds the own-catalogue pages under their class names "TfrmBookOfPublished", "TfrmBookOfRecommend"
/// and "TfrmBookUnderShelf", and their host under "TfrmBookEdit" and "frmBookEdit"; each factory also
/// sets the form's global instance.
void RegisterCatalogueForms(std::map<QString, TFormFactory>& ARegistry);

} // namespace tessaro
