#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Picture.h"
#include "Process.h"
#include "core/Geometry.h"

namespace e2e {

// A private headless sway with one output of a given mode and scale, no window borders and no
// input devices, and what a test needs to look at it: its picture, screenshots, the place of a
// window. Sway refuses to run as root, so as root the compositor alone runs as an unprivileged
// system user made for it; its clients (the program, grim, swaymsg) connect to its socket as
// they are. Socket names and XWayland's display are read from the compositor, never assumed.
class SwayDesktop {
public:
    struct Options {
        core::Size mode{1024, 768};  // the output's size in device pixels
        int scale = 1;
        bool xwayland = false;
    };

    explicit SwayDesktop(Options options);
    ~SwayDesktop();
    SwayDesktop(const SwayDesktop&) = delete;
    SwayDesktop& operator=(const SwayDesktop&) = delete;

    const Options& GetOptions() const { return options_; }
    // Device pixels.
    core::Size ScreenSize() const { return options_.mode; }
    // Where the compositor's sockets and the program's scratch files live; readable by all.
    const std::string& RuntimeDirectory() const { return runtime_; }
    // WAYLAND_DISPLAY (an absolute path) and nothing of the developer's own session.
    Environment ClientEnvironment() const;
    // The X11 display of sway's XWayland; empty unless asked for.
    std::string XWaylandDisplay();

    // Runs swaymsg with `arguments`; throws when it fails.
    std::string Command(const std::vector<std::string>& arguments) const;
    // Sets the output's picture and reads it back; throws unless the screen shows it pixel for
    // pixel outside `covered` (device pixels), where a window or the pointer may lie.
    void SetPicture(const Picture& picture, core::Rect covered = {});
    // What the output shows now, in device pixels, as grim reads it.
    Picture Screenshot() const;

    struct WindowPlace {
        long id = 0;
        core::Rect client;  // device pixels on the output
        std::string appId;
        bool focused = false;
    };
    // The top-level windows named `title` (mapped ones only, as the compositor lists them).
    std::vector<WindowPlace> FindWindows(const std::string& title) const;

private:
    Options options_;
    std::string runtime_;
    std::string waylandSocket_;
    std::string ipcSocket_;
    std::unique_ptr<Process> compositor_;
    int pictureCount_ = 0;
};

}  // namespace e2e
