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
        // A second output of this size, made at layout position (0, 0) with the first moved to
        // its right: it is then the primary one, though announced second. Empty for none.
        core::Size secondOutput{};
        // The output's transform as sway names it ("90", "flipped-270" ...); empty for none. A
        // quarter turn swaps the screen's width and height.
        std::string transform{};
    };

    explicit SwayDesktop(Options options);
    ~SwayDesktop();
    SwayDesktop(const SwayDesktop&) = delete;
    SwayDesktop& operator=(const SwayDesktop&) = delete;

    const Options& GetOptions() const { return options_; }
    // Device pixels, as the user sees the output: turned where its transform turns it.
    core::Size ScreenSize() const;
    // The whole layout, all outputs side by side, in device pixels.
    core::Size LayoutSize() const;
    // The name of the output that has the picture SetPicture sets.
    const std::string& PictureOutput() const { return pictureOutput_; }
    // Where the compositor's sockets and the program's scratch files live; readable by all.
    const std::string& RuntimeDirectory() const { return runtime_; }
    // WAYLAND_DISPLAY (an absolute path) and nothing of the developer's own session.
    Environment ClientEnvironment() const;
    // The X11 display of sway's XWayland; empty unless asked for.
    std::string XWaylandDisplay();

    // Runs swaymsg with `arguments`; throws when it fails.
    std::string Command(const std::vector<std::string>& arguments) const;
    // Sets the picture of the primary output (the second one where there are two) and reads it
    // back; throws unless it shows the picture pixel for pixel outside `covered` (device pixels
    // of that output), where a window or the pointer may lie.
    void SetPicture(const Picture& picture, core::Rect covered = {});
    // What the whole layout shows now, in device pixels, as grim reads it; or one output only.
    Picture Screenshot(const std::string& output = {}) const;

    struct WindowPlace {
        long id = 0;
        core::Rect client;  // device pixels on the output
        std::string appId;
        bool focused = false;
    };
    // The top-level windows named `title` (mapped ones only, as the compositor lists them).
    std::vector<WindowPlace> FindWindows(const std::string& title) const;

private:
    void AddSecondOutput();

    Options options_;
    std::string runtime_;
    std::string waylandSocket_;
    std::string ipcSocket_;
    std::unique_ptr<Process> compositor_;
    std::string pictureOutput_ = "HEADLESS-1";
    int pictureCount_ = 0;
};

}  // namespace e2e
