#pragma once

#include "core/Geometry.h"

class QScreen;

namespace qtdesktop {

// The primary display as the class library sees it. On X11 it is the toolkit's primary screen.
// On Wayland, where clients are told of no primary output, it is the output at layout position
// (0, 0), or the first one announced where none lies there.
QScreen* PrimaryScreen();

// Its rectangle in device pixels: the toolkit reports Wayland outputs in logical pixels with a
// device pixel ratio, and the library speaks device pixels on every desktop.
core::Rect PrimaryScreenRect();

}  // namespace qtdesktop
