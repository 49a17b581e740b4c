#pragma once

#include "GalleryShooter.h"
#include "PlatformSimulator.h"

namespace tessaro::test {

/// Renders the company's account screens; the database and the platform's login query are set up by
/// the caller.
void ShootCompanyForms(Gallery& AGallery, PlatformSimulator& ASimulator);

} // namespace tessaro::test
