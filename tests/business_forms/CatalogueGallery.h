#pragma once

#include "GalleryShooter.h"
#include "PlatformSimulator.h"

namespace tessaro::test {

/// Renders the own-catalogue windows against the simulator (the console is bound to it).
void ShootCatalogue(Gallery& AGallery, PlatformSimulator& ASimulator);

} // namespace tessaro::test
