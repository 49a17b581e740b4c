#pragma once

#include "GalleryShooter.h"
#include "PlatformSimulator.h"

namespace tessaro::test {

/// Renders the sent and received subscription sheets and a received sheet's to-order dialog against
/// the simulator.
void ShootSubscriptionLists(Gallery& AGallery, PlatformSimulator& ASimulator);

} // namespace tessaro::test
