#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "core/Geometry.h"
#include "platform/backend/Backend.h"
#include "platform/qt/common/Desktop.h"

class QTimer;

namespace qtdesktop {

class FormWidget;
class WindowFrames;

// Where one top-level window is and whether it shows. The class library speaks of the outer
// rectangle, frame included, in coordinates whose origin is the primary display's top-left
// corner; the toolkit places the client area on the root window. A window placed wholly off
// the primary display is hidden while it is there: window managers clamp such positions and
// would leave a strip in sight, in the next screen capture too. When it comes back it shows
// exactly where it was placed, and the library is asked to paint all of it: a window shows the
// whole of its surface, also where it lies beyond the primary display. A window manager that
// puts a window elsewhere than asked is asked again, a few times, before its place is taken as
// the user's.
class TopLevelWindow {
public:
    // `frames` may be null (no X11 connection of our own); then the toolkit's idea of the
    // window's position is taken as it is.
    TopLevelWindow(platform::WindowEvents& events, const platform::WindowStyle& style, platform::FrameInsets frame,
                   const WindowFrames* frames, Desktop desktop);
    ~TopLevelWindow();

    FormWidget& Widget() const { return *widget_; }
    unsigned long NativeId() const;
    platform::FrameInsets Frame() const { return frame_; }
    // Whether the toolkit window is mapped now.
    bool OnScreen() const { return onScreen_; }
    // The outer rectangle as placed, in root coordinates.
    core::Rect OuterOnRoot() const;

    void SetOuterRect(core::Rect outer);
    void SetVisible(bool visible);
    // Takes over the frame the window manager gave the window, keeping the outer rectangle;
    // false when it is the frame already assumed.
    bool TakeFrame(platform::FrameInsets frame);

private:
    core::Rect ClientOnPrimary() const;
    core::Point WantedClientOrigin() const;
    core::Rect ShownClient() const;
    void Apply();
    void FollowPlace();
    std::optional<core::Point> ClientOriginOnRoot() const;
    void RequestPaint(core::Rect area);
    void DeliverPaint();

    std::unique_ptr<FormWidget> widget_;
    const WindowFrames* frames_;
    Desktop desktop_;
    QTimer* settle_ = nullptr;  // owned by the widget
    platform::FrameInsets frame_;
    core::Rect outer_;
    bool wanted_ = false;       // what the library asked for
    bool onScreen_ = false;     // whether the toolkit window is mapped now
    bool reactivate_ = false;   // it had the focus when it was hidden for being off-screen
    // Our own placement, until the window is seen where it was put or the window manager has
    // been asked often enough.
    int correctionsLeft_ = 0;
    std::chrono::steady_clock::time_point placedAt_;
    core::Rect pendingPaint_;
    bool paintPosted_ = false;
};

}  // namespace qtdesktop
