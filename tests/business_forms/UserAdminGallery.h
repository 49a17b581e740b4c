#pragma once

#include "GalleryShooter.h"
#include "PlatformSimulator.h"

namespace tessaro::test {

/// Renders the user administration tab, the user list and the client grant and responsible-user
/// dialogs over demo users and clients.
void ShootUserAdminForms(Gallery& AGallery, PlatformSimulator& ASimulator);

} // namespace tessaro::test
