#include "WineDesktop.h"

namespace e2e {

std::string WineProgram() { return ProgramPath(PIXELMOTH_WINE_LAUNCHER); }

WineDesktop::WineDesktop(core::Size screen)
    : XvfbDesktop(PrivateDesktop::Options{screen, 24, WindowManager::Openbox}, WineProgram()) {
    // Wine starts its own services with the first program of a fresh prefix: the window shows
    // seconds later than a Linux program's, and later still on a loaded machine.
    startPatience_ = std::chrono::seconds(60);
}

std::vector<DesktopCase> WineDesktops() {
    return {
        {"Openbox1024x768", [] { return std::make_unique<WineDesktop>(core::Size{1024, 768}); }},
        {"Openbox1000x700", [] { return std::make_unique<WineDesktop>(core::Size{1000, 700}); }},
    };
}

}  // namespace e2e
