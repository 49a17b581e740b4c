#pragma once

#include "GalleryShooter.h"

namespace tessaro::test {

/// Renders the stock upload with demo shop books and the category upload over the ERP sample tree.
void ShootUploadForms(Gallery& AGallery);

} // namespace tessaro::test
