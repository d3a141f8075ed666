#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Picture.h"
#include "PointerDevice.h"
#include "Process.h"
#include "StandInOpener.h"
#include "core/Geometry.h"

namespace e2e {

// A private headless KWin (kwin_wayland --virtual) with one output of a given size and scale, on
// a private session bus with KDE's desktop portal on it, and what a test needs to look at it and
// drive it: its true pixels (KWin's screenshot interface, without the pointer), a known picture
// under the windows (a full-screen window, since KWin alone draws no background), a mouse and
// keys (KWin's fake input). The program's desktop entry is installed where KWin looks for it, so
// KWin grants the program its screenshot interface as on an installed system, unless asked not
// to. Positions are device pixels.
class KWinDesktop {
public:
    struct Options {
        core::Size mode{1024, 768};  // the output's size in device pixels
        int scale = 1;
        bool xwayland = false;
        // The user's Pictures folder, where KDE's portal saves its screenshots.
        bool picturesFolder = true;
        // The program's desktop entry, which grants it KWin's screenshot interface.
        bool programEntry = true;
        // New windows in the middle of the screen rather than at its top-left corner.
        bool centred = false;
    };

    explicit KWinDesktop(Options options);
    ~KWinDesktop();
    KWinDesktop(const KWinDesktop&) = delete;
    KWinDesktop& operator=(const KWinDesktop&) = delete;

    const Options& GetOptions() const { return options_; }
    core::Size ScreenSize() const { return options_.mode; }
    // What a program of this session sees: its Wayland display, its session bus (with the
    // portal), its home, KDE as the desktop.
    Environment ClientEnvironment() const;
    // The X11 display of KWin's XWayland; empty unless asked for.
    std::string XWaylandDisplay() const { return xwaylandDisplay_; }
    const std::string& Home() const { return home_; }

    // Shows `picture` (the output's size) under every window and waits until the screen shows it
    // outside `covered`.
    void SetPicture(const Picture& picture, core::Rect covered = {});
    // The output's true pixels, without the pointer.
    Picture Screenshot() const;
    PointerDevice& Input() { return *input_; }
    // Select all and copy, sent with KWin's keys to whichever window has the keyboard, and the
    // text copied, read from the Wayland clipboard or, for a program through XWayland, the X11
    // one; a description of what was found instead otherwise.
    std::string CopyFocusedText(bool x11Program);

private:
    void StartBus();
    void StartCompositor();
    void WaitUntilScreenshotsWork();

    Options options_;
    // Removed with everything in it however the desktop ends, a failed start included.
    ScratchDirectory runtimeDirectory_{"pixelmoth-kwin"};
    std::string runtime_ = runtimeDirectory_.Path();
    std::string home_;
    std::string busAddress_;
    std::string xwaylandDisplay_;
    Environment environment_;
    std::unique_ptr<Process> bus_;
    std::unique_ptr<Process> compositor_;
    std::unique_ptr<Process> pictureWindow_;
    std::unique_ptr<PointerDevice> input_;
    int pictureCount_ = 0;
};

}  // namespace e2e
