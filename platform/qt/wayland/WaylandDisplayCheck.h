#pragma once

#include <optional>
#include <string>

namespace qtdesktop::wayland {

// Why no Wayland compositor can be reached at $WAYLAND_DISPLAY (wayland-0 where it is unset, as
// the toolkit does), or nothing when one accepts a connection there: no socket, or one that
// refuses, as a terminal keeps it after its compositor has gone. One line, naming the display.
std::optional<std::string> WaylandDisplayProblem();

}  // namespace qtdesktop::wayland
