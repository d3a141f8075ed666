#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Process.h"
#include "core/Geometry.h"

namespace e2e {

// A mouse and a keyboard for a compositor without input devices: the virtual pointer tool, fed
// one command a line, each answered once the compositor has it. Positions are device pixels of
// the output.
class PointerDevice {
public:
    // The wlroots virtual pointer and keyboard on a layout of `screen` device pixels.
    PointerDevice(const Environment& environment, core::Size screen);
    // Another tool that speaks the same lines and takes positions in whole device pixels (KWin's
    // fake input and GNOME's remote desktop, which also type keys, and move the pointer by
    // relative motion as a mouse does). With a `lastStep` every move ends with a step that long
    // (MoveTo).
    PointerDevice(const Environment& environment, std::vector<std::string> toolCommand, int lastStep = 0);
    ~PointerDevice();
    PointerDevice(const PointerDevice&) = delete;
    PointerDevice& operator=(const PointerDevice&) = delete;

    // With a last step, a move ends as a hand's does, with that step from the neighbour on the
    // side it came from, so a point on a window's edge is reached from inside: on KWin, XWayland
    // (22.1) puts a press right after the relative motion that entered an X window that motion's
    // distance further on, and one more motion inside the window puts it right.
    void MoveTo(core::Point screen);
    void Press(int button);
    void Release(int button);
    // Keys by their Linux input event codes, pressed in turn and released the other way round;
    // only where the tool types.
    void Keys(const std::vector<int>& codes);

private:
    void Send(const std::string& line);
    void SendMove(core::Point screen);

    Process tool_;
    bool halfPixels_ = true;
    int lastStep_ = 0;  // 0: none
    std::optional<core::Point> last_;
};

}  // namespace e2e
