#pragma once

#include "GalleryShooter.h"
#include "PlatformSimulator.h"

namespace tessaro::test {

/// Renders the shop upload page and its two category pickers against the simulator.
void ShootB2CUpLoad(Gallery& AGallery, PlatformSimulator& ASimulator);

} // namespace tessaro::test
