#pragma once

#include "GalleryShooter.h"
#include "PlatformSimulator.h"

namespace tessaro::test {

/// The ordering windows with demo data: the book detail popup, the cart viewer and its pages, the
/// result box, the sent orders and one order's detail.
void ShootOrdering(Gallery& AGallery, PlatformSimulator& ASimulator);

} // namespace tessaro::test
