#pragma once

#include "core/Geometry.h"

namespace platform {

// How much of a window, from its top-left corner, must lie on the primary display for the user
// to reach it: its title bar to move it and the first controls below. Smaller windows need all
// of themselves there.
inline constexpr core::Size kUsableCorner{160, 100};

// Where a window with the outer rectangle `outer` is first shown on a primary display of `display`
// size (coordinates from the display's top-left corner): at its own place when its usable corner
// lies on the display, otherwise at the display's top-left corner, so that a screen smaller than
// the designed position never hides the window.
core::Point UsableTopLeft(core::Rect outer, core::Size display);

}  // namespace platform
