#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace qtdesktop {

// The program cannot run on the display it was given; what() says why in one line.
class DisplayUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why the X display named by $DISPLAY cannot serve the picker, or nothing when it can: no
// display named, none answering there, or one whose colours go through a palette, which neither
// the window's drawing nor the capture can show or read.
std::optional<std::string> X11DisplayProblem();

}  // namespace qtdesktop
