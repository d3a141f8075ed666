#pragma once

#include <stdexcept>

#include "platform/qt/common/Desktop.h"

namespace qtdesktop {

// No display the program was given can be reached or serve the picker; what() says in one line
// which ones were tried.
class DisplayUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Before the toolkit starts: tries the displays in the order the toolkit would, the platforms
// named in QT_QPA_PLATFORM or else Wayland (where WAYLAND_DISPLAY is set) and then X11, and
// leaves in QT_QPA_PLATFORM the first that answers and those after it, so that the toolkit never
// meets a display that is gone. A platform other than Wayland or X11 is taken as it is. Throws
// DisplayUnavailable when none answers, instead of the toolkit's abort.
void ChooseToolkitPlatform();

// Once the toolkit runs: the desktop it runs on, the one value every part that works
// differently on one is given.
Desktop DesktopInUse();

}  // namespace qtdesktop
