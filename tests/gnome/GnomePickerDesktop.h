#pragma once

// The picker's desktop on a private headless GNOME Shell (GnomeShellSession.h), animations on
// and the portal's screenshot permission granted beforehand: the picture as the desktop's
// background with the top bar hidden, the pointer and keys through the shell's remote-desktop
// interface, the readout through that interface's clipboard, the screen through the shell's
// own screenshots, without the pointer. Positions are device pixels: GNOME lays its monitors
// out in device pixels, at scale 2 too. Through XWayland (an X11 program in the session) the X
// screen has the monitor's device pixels as well; the window and the readout are then the X
// server's (XWaylandWindow.h).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GnomeShellSession.h"
#include "PickerDesktop.h"
#include "PointerDevice.h"
#include "Process.h"
#include "StandInOpener.h"
#include "XWaylandWindow.h"

namespace e2e {

class GnomePickerDesktop : public PickerDesktop {
public:
    // `permission`: the portal's stored answer (GnomeShellSession::Options).
    explicit GnomePickerDesktop(int scale, const std::string& permission = "yes", bool xwayland = false);
    ~GnomePickerDesktop() override;

    core::Size ScreenSize() const override { return monitor_; }
    // The shell leaves the pointer out of its screenshots: the picture comes back as it is.
    Picture ShowPicture(const Picture& picture) override;
    void StartProgram() override;
    // Starts the program without waiting for anything, and waits for its main window.
    void LaunchProgram();
    void WaitForMainWindow();
    // Keys by their Linux input event codes, pressed in turn and released the other way round.
    void Keys(const std::vector<int>& codes) { pointer_->Keys(codes); }
    // The program closes its main window on SIGTERM as its close box does.
    int CloseProgram() override;
    core::Rect ClientRect() override;
    void MoveTo(core::Point screen) override;
    void Press(int button) override;
    void Release(int button) override;
    // The pointer to the screen's bottom-right corner, out of the window.
    void Settle() override;
    std::string CopyFocusedText() override;
    Picture Screenshot() override { return shell_.Screenshot(); }
    std::string OpenerRecord() const override { return e2e::OpenerRecord(scratch_.Path()); }

private:
    // Where the shell put the window: the top-left of the one run of the window's colour as wide
    // as the window, its top band, on a screen whose picture has no such run.
    std::optional<core::Point> FindWindow() const;

    Environment ProgramEnvironment() const;

    core::Size monitor_;
    bool xwayland_;
    GnomeShellSession shell_;
    XWaylandWindow xWindow_{shell_.ClientEnvironment()};
    ScratchDirectory scratch_{"pixelmoth-gnome-program-"};
    std::unique_ptr<PointerDevice> pointer_;
    std::unique_ptr<Process> program_;
    core::Point origin_;
    core::Point at_;  // where the last move put the pointer
};

// Wayland and XWayland, each at scale 1 and 2.
std::vector<DesktopCase> GnomeDesktops();

}  // namespace e2e
