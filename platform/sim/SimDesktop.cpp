/*
 * Simulates a desktop in memory: windows and controls sit in maps, and the screen is composed from
 * them on demand, not stored. Injected input passes through Dispatch, which runs the window's
 * event handler and, after the outermost call, delivers the paint areas collected meanwhile.
 * Present copies pixels into the window's own buffer, which ComposeScreen, and through it
 * CaptureScreen, reads. Map order doubles as stacking order, so drawing goes up through the ids
 * and hit testing comes down. Capture, hover, focus and button state carry over from one injected
 * event to the next.
 */
#include "platform/sim/SimDesktop.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/base/TPersistent.h"

namespace sim {

namespace {

// The parts of `a` not covered by `b`, as up to four rectangles.
std::vector<core::Rect> Subtract(core::Rect a, core::Rect b) {
    // Example: (0,0,10,10) minus (4,4,20,20) overlaps in (4,4,10,10). The top strip is (0,0,10,4)
    // and the left one (0,4,4,10); the bottom and right strips are empty and dropped. 40 + 24
    // pixels remain of 100, which is 100 less the overlap's 36.
    core::Rect overlap = a.Intersected(b);
    if (a.IsEmpty()) return {};
    // An empty overlap has no edges to cut along, so `a` comes back whole.
    if (overlap.IsEmpty()) return {a};
    std::vector<core::Rect> parts;
    auto add = [&](core::Rect r) {
        if (!r.IsEmpty()) parts.push_back(r);
    };
    // The top and bottom strips take the full width and the side strips only the overlap's height,
    // so no pixel falls into two parts.
    add({a.left, a.top, a.right, overlap.top});
    add({a.left, overlap.bottom, a.right, a.bottom});
    add({a.left, overlap.top, overlap.left, overlap.bottom});
    add({overlap.right, overlap.top, a.right, overlap.bottom});
    return parts;
}

void Fill(std::vector<std::uint32_t>& screen, core::Size size, core::Rect r, std::uint32_t word) {
    // Clipping comes first because the index arithmetic below holds only for points on the screen.
    r = r.Intersected(core::Rect::FromSize(size));
    for (std::int32_t y = r.top; y < r.bottom; ++y)
        std::fill_n(screen.begin() + static_cast<std::ptrdiff_t>(y) * size.width + r.left, r.Width(), word);
}

}  // namespace

SimDesktop::SimDesktop(core::Size screen) { SetScreenSize(screen); }

void SimDesktop::SetScreenSize(core::Size size) {
    screen_ = size;
    // The plain background takes memory only once it is painted on or captured: a test of a screen
    // too large for the program's images does not fill a gigabyte it never reads.
    desktop_.clear();
}

std::vector<std::uint32_t> SimDesktop::PlainDesktop() const {
    // Negative dimensions count as zero, and both factors are widened before multiplying: 70000 x
    // 70000 would overflow 32 bits.
    return std::vector<std::uint32_t>(
        static_cast<std::size_t>(std::max(0, screen_.width)) * static_cast<std::size_t>(std::max(0, screen_.height)),
        kDesktopColor);
}

void SimDesktop::PaintDesktop(const std::function<std::uint32_t(std::int32_t, std::int32_t)>& pixel) {
    // The pixel loop needs a full-sized buffer. A buffer that already exists has the right size,
    // because SetScreenSize drops the picture with every change.
    if (desktop_.empty()) desktop_ = PlainDesktop();
    for (std::int32_t y = 0; y < screen_.height; ++y)
        for (std::int32_t x = 0; x < screen_.width; ++x)
            desktop_[static_cast<std::size_t>(y) * static_cast<std::size_t>(screen_.width) + static_cast<std::size_t>(x)] = pixel(x, y);
}

// The reference stays good while other windows are added, since map nodes do not move, but not
// after this window is destroyed.
SimDesktop::Window& SimDesktop::WindowAt(platform::WindowId id) {
    auto it = windows_.find(id);
    if (it == windows_.end()) throw std::logic_error("no window " + std::to_string(id) + " on the simulated desktop");
    return it->second;
}

SimDesktop::Control& SimDesktop::ControlAt(platform::ControlId id) {
    auto it = controls_.find(id);
    if (it == controls_.end()) throw std::logic_error("no control " + std::to_string(id) + " on the simulated desktop");
    return it->second;
}

const SimDesktop::Window* SimDesktop::FindWindow(platform::WindowId id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

const SimDesktop::Control* SimDesktop::FindControl(platform::ControlId id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
}

// A window smaller than its frame gets a client area of zero size, not a negative one: right and
// bottom never fall below left and top.
core::Rect SimDesktop::ClientOnScreen(const Window& w) const {
    return {w.outer.left + kFrame.left, w.outer.top + kFrame.top, std::max(w.outer.left + kFrame.left, w.outer.right - kFrame.right),
            std::max(w.outer.top + kFrame.top, w.outer.bottom - kFrame.bottom)};
}

// The result is in client coordinates, so the areas before and after a move can be compared. A
// client 200 wide at screen x = -50 shows columns 50 to 200; moved to x = 0 it shows 0 to 200, and
// only 0 to 50 is new. Windows lying on top are not taken into account.
core::Rect SimDesktop::VisibleClient(const Window& w) const {
    if (!w.visible) return {};
    core::Rect client = ClientOnScreen(w);
    return client.Intersected(core::Rect::FromSize(screen_)).Translated(-client.left, -client.top);
}

core::Point SimDesktop::ClientToScreen(platform::WindowId window, core::Point client) const {
    core::Rect c = ClientOnScreen(windows_.at(window));
    return {c.left + client.x, c.top + client.y};
}

std::vector<std::uint32_t> SimDesktop::ComposeScreen() const {
    std::vector<std::uint32_t> screen = desktop_.empty() ? PlainDesktop() : desktop_;
    for (const auto& [id, w] : windows_) {
        if (!w.visible) continue;
        // The frame colour fills the whole outer rectangle, so client pixels without a presented
        // pixel show it too.
        Fill(screen, screen_, w.outer, kFrameColor);
        core::Rect client = ClientOnScreen(w);
        core::Rect shown = client.Intersected(core::Rect::FromSize(screen_));
        for (std::int32_t y = shown.top; y < shown.bottom; ++y)
            for (std::int32_t x = shown.left; x < shown.right; ++x) {
                core::Point s{x - client.left, y - client.top};
                // The presented surface can be smaller than the client area, before the first
                // Present or after the window has grown; this test keeps the read inside `shown`.
                if (s.x < w.shownSize.width && s.y < w.shownSize.height)
                    screen[static_cast<std::size_t>(y) * static_cast<std::size_t>(screen_.width) + static_cast<std::size_t>(x)] =
                        w.shown[static_cast<std::size_t>(s.y) * static_cast<std::size_t>(w.shownSize.width) +
                                static_cast<std::size_t>(s.x)];
            }
        // Controls are drawn after their parent's surface and before the next window, so a higher
        // window covers them as well. Each is cut to the part of the client area on screen.
        for (const auto& [cid, c] : controls_) {
            if (c.parent != id || !c.visible) continue;
            core::Rect r = c.bounds.Translated(client.left, client.top).Intersected(shown);
            Fill(screen, screen_, r, c.kind == Control::Kind::Edit ? 0x00FFFFFFu : 0x00F0F0F0u);
        }
    }
    return screen;
}

void SimDesktop::CaptureScreen(core::ImageView destination) {
    if (captureFailure_) {
        // The message is copied before the reset destroys it; the reset makes the failure strike
        // one capture only.
        std::string message = *captureFailure_;
        captureFailure_.reset();
        throw Exception(message);
    }
    std::vector<std::uint32_t> screen = ComposeScreen();
    // Only the top-left part common to both is copied; a larger destination keeps its other
    // pixels.
    std::int32_t w = std::min(destination.Width(), screen_.width);
    std::int32_t h = std::min(destination.Height(), screen_.height);
    for (std::int32_t y = 0; y < h; ++y)
        std::copy_n(screen.begin() + static_cast<std::ptrdiff_t>(y) * screen_.width, w, destination.Row(y));
}

platform::WindowId SimDesktop::CreateTopLevel(platform::WindowEvents& events, const platform::WindowStyle& style) {
    // Windows and controls draw ids from the same counter, which starts at 1, so 0 is free to mean
    // none.
    platform::WindowId id = nextId_++;
    Window& w = windows_[id];
    // The desktop keeps only a pointer, so the events object must outlive the window.
    w.events = &events;
    w.style = style;
    return id;
}

void SimDesktop::DestroyTopLevel(platform::WindowId window) {
    // An unknown id is ignored, so destroying a window twice does no harm. Controls must go first,
    // because they refer to their parent by id.
    if (windows_.count(window) == 0) return;
    for (const auto& [id, c] : controls_)
        if (c.parent == window) throw std::logic_error("a window was destroyed before its controls");
    windows_.erase(window);
    // Later mouse events look up the captured window with at(), which would throw for an erased
    // id.
    if (capture_ == window) capture_ = 0;
    if (hoverWindow_ == window) hoverWindow_ = 0;
}

void SimDesktop::Invalidate(platform::WindowId id, core::Rect clientArea) {
    Window& w = WindowAt(id);
    // Only one rectangle is kept per window, so separate parts merge into a box around them:
    // (0,0,10,4) and (0,4,4,10) become (0,0,10,10). Nothing is painted until DeliverPendingPaints.
    w.pendingPaint = w.pendingPaint.United(clientArea);
}

void SimDesktop::SetOuterRect(platform::WindowId window, core::Rect outer) {
    Window& w = WindowAt(window);
    // This must be taken before `outer` changes. For a hidden window both areas are empty and
    // nothing is invalidated, though the rectangle is still recorded in moves_.
    core::Rect before = VisibleClient(w);
    w.outer = outer;
    moves_.push_back(outer);
    // What comes into view must be painted; what stayed in view keeps its pixels.
    for (core::Rect part : Subtract(VisibleClient(w), before)) Invalidate(window, part);
}

void SimDesktop::SetVisible(platform::WindowId window, bool visible) {
    Window& w = WindowAt(window);
    // Repeating the present state must not activate the window or request a paint again.
    if (w.visible == visible) return;
    w.visible = visible;
    if (visible) {
        // The paint is only queued here, while HandleActivate runs at once, inside this call.
        Invalidate(window, VisibleClient(w));
        w.events->HandleActivate();
    }
}

void SimDesktop::SetCaption(platform::WindowId window, const std::string& caption) { WindowAt(window).style.caption = caption; }

// `area` is in surface coordinates and is not clipped, so it must lie within the surface.
void SimDesktop::Present(platform::WindowId window, core::ImageView surface, core::Rect area) {
    Window& w = WindowAt(window);
    // The library hands over the whole surface after a resize.
    if (w.shownSize != surface.GetSize()) {
        // A new size discards the old pixels; whatever `area` does not cover stays zero until a
        // later Present.
        w.shownSize = surface.GetSize();
        w.shown.assign(static_cast<std::size_t>(w.shownSize.width) * static_cast<std::size_t>(w.shownSize.height), 0);
    }
    for (std::int32_t y = area.top; y < area.bottom; ++y)
        std::copy_n(surface.Row(y) + area.left, area.Width(),
                    w.shown.begin() + static_cast<std::ptrdiff_t>(y) * w.shownSize.width + area.left);
}

platform::ControlId SimDesktop::CreateEdit(platform::WindowId parent, core::Rect bounds, const platform::FontRequest& font, bool readOnly) {
    // Called only for its exception on an unknown parent, before an id is used up.
    WindowAt(parent);
    platform::ControlId id = nextId_++;
    // The two true values are visible and enabled.
    controls_[id] = Control{Control::Kind::Edit, parent, bounds, "", true, true, readOnly, font};
    return id;
}

platform::ControlId SimDesktop::CreateButton(platform::WindowId parent, core::Rect bounds, const platform::FontRequest& font,
                                             const std::string& caption) {
    WindowAt(parent);
    platform::ControlId id = nextId_++;
    controls_[id] = Control{Control::Kind::Button, parent, bounds, caption, true, true, false, font};
    return id;
}

void SimDesktop::DestroyControl(platform::ControlId control) {
    // A stale pressedButton_ would make Release look up a control that is gone.
    controls_.erase(control);
    if (focus_ == control) focus_ = 0;
    if (pressedButton_ == control) pressedButton_ = 0;
}

void SimDesktop::SetControlBounds(platform::ControlId control, core::Rect bounds) { ControlAt(control).bounds = bounds; }
void SimDesktop::SetControlText(platform::ControlId control, const std::string& text) { ControlAt(control).text = text; }
std::string SimDesktop::GetControlText(platform::ControlId control) { return ControlAt(control).text; }
void SimDesktop::SetControlVisible(platform::ControlId control, bool visible) { ControlAt(control).visible = visible; }
void SimDesktop::SetControlEnabled(platform::ControlId control, bool enabled) { ControlAt(control).enabled = enabled; }
void SimDesktop::SetControlReadOnly(platform::ControlId control, bool readOnly) { ControlAt(control).readOnly = readOnly; }

// There is no waiting for events: pending paints go out, the session runs to its end, and the call
// returns.
void SimDesktop::RunEventLoop() {
    quit_ = false;
    DeliverPendingPaints();
    if (session_) {
        // Moved to a local so that a SetSession call from within the session does not replace the
        // function being run.
        auto session = std::move(session_);
        session();
    }
}

void SimDesktop::ShowMessage(platform::WindowId owner, const std::string& text, const std::string& caption,
                             platform::MessageIcon icon) {
    // Owner 0 means no owner; any other id must exist. The box is only recorded, so the call
    // returns at once.
    if (owner != 0) WindowAt(owner);
    messageBoxes_.push_back({owner, text, caption, icon});
}

platform::ShellOpenResult SimDesktop::ShellOpen(platform::WindowId parent, const std::string& verb, const std::string& file,
                                                const std::string& parameters, const std::string& directory,
                                                int showCommand) {
    if (parent != 0) WindowAt(parent);
    // Nothing is launched; the call is recorded and reported as started.
    shellCalls_.push_back({parent, verb, file, parameters, directory, showCommand});
    return platform::ShellOpenResult::Started;
}

// Three outcomes name a window: over the frame only `window` is set, over a control `control` is
// set too, and over the bare client area `onSurface` is true. Over the desktop all stay at their
// defaults.
SimDesktop::Hit SimDesktop::HitTest(core::Point screen) const {
    Hit hit;
    // The window created last lies on top.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        const Window& w = it->second;
        if (!w.visible || !w.outer.Contains(screen)) continue;
        hit.window = it->first;
        core::Rect client = ClientOnScreen(w);
        // The frame ends the search, so a window underneath does not receive the point.
        if (!client.Contains(screen)) return hit;
        hit.client = {screen.x - client.left, screen.y - client.top};
        for (const auto& [cid, c] : controls_)
            if (c.parent == it->first && c.visible && c.bounds.Contains(hit.client)) {
                hit.control = cid;
                return hit;
            }
        hit.onSurface = true;
        return hit;
    }
    return hit;
}

TShiftState SimDesktop::Shift() const {
    TShiftState s;
    if (left_) s << ssLeft;
    if (right_) s << ssRight;
    if (middle_) s << ssMiddle;
    return s;
}

template <class F>
void SimDesktop::Dispatch(F&& deliver) {
    // A handler may inject further events, which raises the depth to 2 or more. Paints wait until
    // it is back at 0, so no paint request from here interrupts a running handler.
    ++dispatchDepth_;
    deliver();
    --dispatchDepth_;
    if (dispatchDepth_ == 0) DeliverPendingPaints();
}

void SimDesktop::DeliverPendingPaints() {
    for (auto& [id, w] : windows_) {
        // A hidden window keeps its pending area until it is shown.
        if (w.pendingPaint.IsEmpty() || !w.visible) continue;
        core::Rect area = w.pendingPaint;
        // Cleared before the handler runs, so an area invalidated by the handler is kept for a
        // later delivery.
        w.pendingPaint = {};
        ++paintRequests_;
        w.events->HandlePaintRequest(area);
    }
}

void SimDesktop::MoveMouse(core::Point screen) {
    // Press and Release take their position from here.
    pointer_ = screen;
    Dispatch([&] {
        // Leaving a window's surface is reported as it happens, captured or not.
        Hit hit = HitTest(screen);
        // Frames and controls do not count as surface, so moving from the surface onto a button
        // also reports a leave.
        platform::WindowId now = hit.onSurface ? hit.window : 0;
        if (hoverWindow_ != 0 && hoverWindow_ != now && windows_.count(hoverWindow_)) windows_.at(hoverWindow_).events->HandleMouseLeave();
        hoverWindow_ = now;
        if (capture_ != 0) {
            // Captured positions may lie outside the client area: with the client at (104,123),
            // screen point (100,120) arrives as (-4,-3).
            core::Rect c = ClientOnScreen(windows_.at(capture_));
            windows_.at(capture_).events->HandleMouseMove(Shift(), {screen.x - c.left, screen.y - c.top});
            return;
        }
        if (now != 0) windows_.at(now).events->HandleMouseMove(Shift(), hit.client);
    });
}

void SimDesktop::Press(TMouseButton button) {
    bool doubleClick = false;
    if (button == mbLeft) {
        left_ = true;
        // Both limits are inclusive, and the distance counts per axis. Left presses at 0, 300 and
        // 400 ms in one place give single, double, single: the second clears the stored time, so
        // the third has nothing to pair with.
        doubleClick = lastLeftPressMs_ && clockMs_ - *lastLeftPressMs_ <= kDoubleClickMs &&
                      std::abs(pointer_.x - lastLeftPressAt_.x) <= 2 && std::abs(pointer_.y - lastLeftPressAt_.y) <= 2;
        // A third press starts a new pair.
        lastLeftPressMs_ = doubleClick ? std::nullopt : std::optional<std::uint64_t>(clockMs_);
        lastLeftPressAt_ = pointer_;
    } else if (button == mbRight) {
        right_ = true;
    } else {
        middle_ = true;
    }
    Dispatch([&] {
        // Capture goes before hit testing, so a press over a control then neither moves the focus
        // nor arms a button.
        if (capture_ != 0) {
            core::Rect c = ClientOnScreen(windows_.at(capture_));
            windows_.at(capture_).events->HandleMouseDown(button, Shift(), {pointer_.x - c.left, pointer_.y - c.top}, doubleClick);
            return;
        }
        Hit hit = HitTest(pointer_);
        // A control swallows the press, even when disabled or pressed with another button; the
        // window's handler is not told.
        if (hit.control != 0) {
            const Control& c = controls_.at(hit.control);
            if (button == mbLeft && c.enabled) {
                focus_ = hit.control;
                if (c.kind == Control::Kind::Button) pressedButton_ = hit.control;
            }
            return;
        }
        if (hit.onSurface) windows_.at(hit.window).events->HandleMouseDown(button, Shift(), hit.client, doubleClick);
    });
}

void SimDesktop::Release(TMouseButton button) {
    // The flag drops before the event goes out, so Shift() no longer contains the released button,
    // whereas Press sets it first and includes it.
    if (button == mbLeft) left_ = false;
    else if (button == mbRight) right_ = false;
    else middle_ = false;
    Dispatch([&] {
        if (capture_ != 0) {
            core::Rect c = ClientOnScreen(windows_.at(capture_));
            windows_.at(capture_).events->HandleMouseUp(button, Shift(), {pointer_.x - c.left, pointer_.y - c.top});
            return;
        }
        Hit hit = HitTest(pointer_);
        if (button == mbLeft && pressedButton_ != 0) {
            // Copied and cleared before the click is reported, so the handler starts with no
            // button armed. A release elsewhere cancels the click and is not passed on as a
            // mouse-up.
            platform::ControlId pressed = pressedButton_;
            pressedButton_ = 0;
            // A native button clicks only when released over itself.
            if (hit.control == pressed) windows_.at(controls_.at(pressed).parent).events->HandleButtonClick(pressed);
            return;
        }
        if (hit.control == 0 && hit.onSurface) windows_.at(hit.window).events->HandleMouseUp(button, Shift(), hit.client);
    });
}

void SimDesktop::MoveWindowByUser(platform::WindowId window, core::Point outerTopLeft) {
    Dispatch([&] {
        Window& w = windows_.at(window);
        core::Rect before = VisibleClient(w);
        // Shifting keeps the size: from (100,100) to (130,90) the rectangle moves by (30,-10).
        // Unlike SetOuterRect, this reports HandleMoved and adds nothing to moves_.
        w.outer = w.outer.Translated(outerTopLeft.x - w.outer.left, outerTopLeft.y - w.outer.top);
        for (core::Rect part : Subtract(VisibleClient(w), before)) Invalidate(window, part);
        w.events->HandleMoved(outerTopLeft);
    });
}

void SimDesktop::CloseWindow(platform::WindowId window) {
    // This only asks; the window stays until DestroyTopLevel is called.
    Dispatch([&] { windows_.at(window).events->HandleCloseRequest(); });
}

void SimDesktop::PressButtonWithKeyboard(platform::ControlId button) {
    // The click is reported directly, leaving focus_ and pressedButton_ as they are.
    Dispatch([&] { windows_.at(controls_.at(button).parent).events->HandleButtonClick(button); });
}

}  // namespace sim
