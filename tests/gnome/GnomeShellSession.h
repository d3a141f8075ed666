#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Picture.h"
#include "Process.h"
#include "core/Geometry.h"

namespace e2e {

// A private headless GNOME Shell (Wayland) with one virtual monitor, on a session bus of its own
// and a stand-in system bus, in a mount namespace of its own where a leftover /run/systemd/seats
// cannot make it look for logind. A small shell extension brings back the animations that
// software rendering turns off (as on a machine with a GPU), hides the overview at start and
// blocks notification banners. Input, screenshots and the portal's screenshot permission go
// through the shell's own D-Bus interfaces (GnomeShellTool.cpp).
class GnomeShellSession {
public:
    struct Options {
        core::Size monitor{1024, 768};  // device pixels
        int scale = 1;
        // The portal's stored answer for programs outside a sandbox: "yes", "no", or empty for
        // none (GNOME then asks).
        std::string permission = "yes";
        // The shell's top bar, whose clock changes what the screen shows every minute.
        bool topBar = true;
        // The shell's XWayland, for X11 programs; the shell then starts it at launch. Without
        // it the shell runs with no X11 at all.
        bool xwayland = false;
    };

    explicit GnomeShellSession(Options options);
    ~GnomeShellSession();
    GnomeShellSession(const GnomeShellSession&) = delete;
    GnomeShellSession& operator=(const GnomeShellSession&) = delete;

    // What a program of this session needs: the Wayland socket, the buses, the desktop's name,
    // and with XWayland its display and authority, as the shell has them.
    Environment ClientEnvironment() const;
    // The true pixels of the whole screen, in device pixels.
    Picture Screenshot() const;
    // Runs the tool's input actions ("move X Y", "press", "release", "wait MS" ...) in order.
    void Input(const std::vector<std::string>& actions) const;
    void SetPermission(const std::string& value) const;
    // Shows `picture` (the monitor's size) as the desktop's background, pixel for pixel, and
    // waits until the screen shows it outside `covered`.
    void SetBackground(const Picture& picture, core::Rect covered = {}) const;
    const std::string& Directory() const { return directory_; }

private:
    void SetScale(int scale) const;

    Options options_;
    std::string directory_;
    std::unique_ptr<Process> shell_;
    std::string sessionBus_;
    std::string xDisplay_, xAuthority_;
    pid_t systemBus_ = -1;
    pid_t sessionBusDaemon_ = -1;
    mutable int backgrounds_ = 0;
};

}  // namespace e2e
