#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "Picture.h"
#include "Process.h"
#include "core/Geometry.h"

namespace e2e {

// The program's main window when it runs as an X11 client of a Wayland desktop's XWayland, as
// the X server's own tools see it: where it lies (xdotool, xwininfo), its own pixels (import),
// the X server's pointer over it (pixelmoth_x_pointer) and its clipboard (xclip). Positions are
// the X screen's pixels.
//
// XWayland takes the compositor's input in its own time: it learns at once that the pointer
// entered or left its window, and hands the motions and buttons to its clients later. A press
// it hands on after it learnt that the pointer left goes to the root window (seen under load:
// a pick's press and release, then the pointer moved away at once, and the X server gave both
// to the root window), so a desktop waits until the X server has taken each.
class XWaylandWindow {
public:
    // `environment`: an X client's of the session (DISPLAY, and XAUTHORITY where it needs one).
    explicit XWaylandWindow(Environment environment) : environment_(std::move(environment)) {}

    // The window's client area, found by its title; empty while it is not mapped.
    core::Rect ClientRect();
    // The window's own pixels, or nothing while it is away.
    std::optional<Picture> Pixels() const;
    // Waits until the X server has the pointer at `screen` over the window. Throws when it does
    // not come.
    void WaitForPointer(core::Point screen);
    // Waits until the X server has taken a press of `button` (1 left, 2 middle, 3 right) that
    // the compositor sent with the pointer at `screen`, where the X server gets it: over the
    // window.
    void TookPress(int button, core::Point screen);
    // Waits until the X server has taken a release of `button`, where it gets one: after a press
    // it took.
    void TookRelease(int button);
    // The text that `copyKeys` (select all and copy, typed into the window) puts on the X
    // clipboard, or a note of what the clipboard kept.
    std::string CopyWithKeys(const std::function<void()>& copyKeys) const;

private:
    struct Pointer {
        core::Point at;
        std::string window;  // the deepest window under the pointer, "0" for none
        unsigned buttons = 0;  // bit 1 left, 2 middle, 4 right
    };
    std::optional<Pointer> QueryPointer() const;
    // Waits until `ready` holds for the X server's pointer; throws with `what` when it does not.
    void WaitForPointerState(const std::function<bool(const Pointer&)>& ready, const std::string& what) const;
    std::string Clipboard() const;

    Environment environment_;
    std::string id_;  // the window's X id, once found
    unsigned held_ = 0;  // the buttons whose press the X server took
};

}  // namespace e2e
