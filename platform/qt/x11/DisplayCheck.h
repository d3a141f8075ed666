#pragma once

#include <optional>
#include <string>

namespace qtdesktop {

// Why the X display named by $DISPLAY cannot serve the picker, or nothing when it can: no
// display named, none answering there, or one whose colours go through a palette, which neither
// the window's drawing nor the capture can show or read.
std::optional<std::string> X11DisplayProblem();

}  // namespace qtdesktop
