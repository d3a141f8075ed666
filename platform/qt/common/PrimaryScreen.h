#pragma once

#include <functional>
#include <optional>

#include "core/Geometry.h"
#include "platform/qt/common/Desktop.h"

class QScreen;

namespace qtdesktop {

// The primary display as the class library sees it. On X11 it is the toolkit's primary screen.
// On Wayland, where clients are told of no primary output, it is the output at layout position
// (0, 0), or the first one announced where none lies there.
QScreen* PrimaryScreen(Desktop desktop);

// Its rectangle in device pixels: the library speaks device pixels on every desktop.
core::Rect PrimaryScreenRect(Desktop desktop);

// Where the desktop tells the primary output's size in device pixels itself (a Wayland output's
// current mode), `source` gives it; PrimaryScreenRect takes it from there while it gives one.
void UseOutputPictureSize(std::function<std::optional<core::Size>()> source);

// The rule behind PrimaryScreenRect's size. The toolkit reports a Wayland output by a layout
// size and a scale, and desktops differ in what the layout size is: sway and KDE report the
// device size divided by the scale, GNOME at a whole scale the device size itself. So the
// output's own size, where known, is the device size; otherwise the layout size times the scale.
core::Size DeviceScreenSize(core::Size layout, double scale, std::optional<core::Size> outputPicture);

}  // namespace qtdesktop
