#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "core/ImageView.h"
#include "platform/backend/CaptureMemory.h"
#include "platform/qt/common/Desktop.h"

namespace qtdesktop::wayland {

class WaylandOutputs;
class WaylandScreenCopy;

// Screen capture on a Wayland desktop, where the X11 ways read black or nothing: the wlroots
// screen copy where the compositor offers it, otherwise KWin's screenshot interface where KWin
// grants it, otherwise the desktop portal's screenshot, and where none works a clear error that
// says what was tried. Used on Qt's wayland platform and by X11 programs under XWayland.
class WaylandCapture {
public:
    // `desktop` is Wayland, or XWayland for an X11 program in a Wayland session; `outputs` our
    // own connection to the compositor, null where none could be made.
    WaylandCapture(Desktop desktop, std::shared_ptr<WaylandOutputs> outputs);
    ~WaylandCapture();

    // Copies the primary output onto `destination` from its top-left corner. Throws Exception
    // with a message for the user when the portal's request is refused or cancelled, or when no
    // way of capturing works; `destination` is then untouched, except where a picture read
    // straight into it broke off in the middle (KWin's pipe ending early, a damaged picture file,
    // the screen copy failing after it began): its rows up to there may then be written.
    void Capture(core::ImageView destination);

    // One of the program's windows just left the screen. A compositor may animate it away for
    // longer than any fixed pause (GNOME fades and shrinks it), and tells no client when it is
    // done; so the next capture is repeated until two in a row agree, which they do only once
    // nothing moves on the screen any more, for at most kSettleLimit.
    void WindowLeftScreen() { settleNext_ = true; }
    static constexpr auto kSettleLimit = std::chrono::milliseconds(2000);

    // Capture memory for the snapshot (WaylandScreenCopy::LendBuffer); null where the screen is
    // read another way.
    std::unique_ptr<platform::CaptureMemory> LendCaptureMemory(core::Size screen);

private:
    // True when the picture may hold the program's own notice that it waited for the desktop.
    bool CaptureOnce(core::ImageView destination, bool notice = true);
    void CaptureUntilStill(core::ImageView destination);

    Desktop desktop_;
    std::unique_ptr<WaylandScreenCopy> screenCopy_;
    std::string screenCopyProblem_;
    bool settleNext_ = false;
};

}  // namespace qtdesktop::wayland
