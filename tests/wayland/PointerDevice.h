#pragma once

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
    // fake input, which also types keys).
    PointerDevice(const Environment& environment, std::vector<std::string> toolCommand);
    ~PointerDevice();
    PointerDevice(const PointerDevice&) = delete;
    PointerDevice& operator=(const PointerDevice&) = delete;

    void MoveTo(core::Point screen);
    void Press(int button);
    void Release(int button);
    // Keys by their Linux input event codes, pressed in turn and released the other way round;
    // only where the tool types.
    void Keys(const std::vector<int>& codes);

private:
    void Send(const std::string& line);

    Process tool_;
    bool halfPixels_ = true;
};

}  // namespace e2e
