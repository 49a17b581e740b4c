#pragma once

#include "BrannicForms.h"

namespace tessaro {

/// Adds the own-catalogue pages under their class names "TfrmBookOfPublished", "TfrmBookOfRecommend"
/// and "TfrmBookUnderShelf"; each factory also sets the page's global instance.
void RegisterCatalogueForms(std::map<QString, TFormFactory>& ARegistry);

} // namespace tessaro
