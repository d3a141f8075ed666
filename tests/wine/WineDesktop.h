#pragma once

// The Windows program under Wine on a private X server with openbox, which draws the frame Wine
// leaves to it: the Xvfb desktop with pixelmoth.exe through its launcher. Windows has no primary
// selection, so only the clipboard is read.

#include <vector>

#include "XvfbDesktop.h"

namespace e2e {

// The launcher that runs pixelmoth.exe under Wine, or the copy PIXELMOTH_E2E_PROGRAM names.
std::string WineProgram();

class WineDesktop : public XvfbDesktop {
public:
    explicit WineDesktop(core::Size screen);

    std::optional<std::string> PrimarySelection() override { return std::nullopt; }
};

// 1024 x 768 and 1000 x 700, named as the Xvfb desktops with openbox.
std::vector<DesktopCase> WineDesktops();

}  // namespace e2e
