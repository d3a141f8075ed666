#pragma once

#include <string>

#include "Process.h"
#include "core/Geometry.h"

namespace e2e {

// A mouse for a compositor without input devices: the virtual pointer tool, fed one command a
// line, each answered once the compositor has it. Positions are device pixels of the output.
class PointerDevice {
public:
    PointerDevice(const Environment& environment, core::Size screen);
    ~PointerDevice();
    PointerDevice(const PointerDevice&) = delete;
    PointerDevice& operator=(const PointerDevice&) = delete;

    void MoveTo(core::Point screen);
    void Press(int button);
    void Release(int button);

private:
    void Send(const std::string& line);

    Process tool_;
};

}  // namespace e2e
