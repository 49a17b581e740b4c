#pragma once

#include "GalleryShooter.h"
#include "PlatformSimulator.h"

namespace tessaro::test {

/// Renders the partner screens; the database and the platform's login query are set up by the caller.
void ShootPartnerForms(Gallery& AGallery, PlatformSimulator& ASimulator);

} // namespace tessaro::test
