#pragma once

#include "GalleryShooter.h"
#include "PlatformSimulator.h"

namespace tessaro::test {

/// Renders the windows that compose a subscription sheet against the simulator: the book selection,
/// the client picker and the sheet detail in its three modes.
void ShootSubscriptionCompose(Gallery& AGallery, PlatformSimulator& ASimulator);

} // namespace tessaro::test
