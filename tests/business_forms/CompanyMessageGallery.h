#pragma once

#include "GalleryShooter.h"
#include "PlatformSimulator.h"

namespace tessaro::test {

/// Renders the log-on log with its detail and the company messages with their editor; the database
/// (partner names in T_COMPANY) and the platform's login query are set up by the caller.
void ShootLogOnLogAndMessages(Gallery& AGallery, PlatformSimulator& ASimulator);

} // namespace tessaro::test
