/*
 * Finds out how much border and title bar a window manager puts around a window, by asking it or
 * by measuring the window tree, and waits for its reparenting and unmapping to take effect.
 * Predicted() sends a request for an unshown probe window and keeps the answer in predicted_;
 * Current() later uses that answer's presence to decide whether measuring the tree may be relied
 * on. Windows can vanish between two requests, so queries on them run under an X11ErrorTrap. Traps
 * share one process-wide flag and must not nest, so a helper with its own trap is called before
 * the caller sets one up.
 */
#include "platform/qt/x11/WindowFrames.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/qt/x11/X11Connection.h"
#include "platform/qt/x11/X11ErrorTrap.h"

namespace qtdesktop {

namespace {

// Window managers that answer do so within milliseconds; some list the request among their hints
// and never answer it, and then the frame is read once the window is framed.
constexpr auto kExtentsAnswerTimeout = std::chrono::milliseconds(250);
constexpr auto kPollInterval = std::chrono::milliseconds(2);

Atom Intern(::Display* display, const char* name) { return XInternAtom(display, name, False); }

// A window property of `count` 32-bit items, or nothing.
std::optional<std::vector<unsigned long>> ReadCardinals(::Display* display, Window window, Atom property, Atom type,
                                                        unsigned long count) {
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    X11ErrorTrap trap(display);
    const int status = XGetWindowProperty(display, window, property, 0, static_cast<long>(count), False, type, &actualType,
                                          &format, &items, &remaining, &data);
    std::optional<std::vector<unsigned long>> result;
    // A longer property passes with its first `count` items, since `remaining` is not looked at; a
    // shorter or absent one, or one of another type, gives nothing.
    if (status == Success && !trap.Failed() && actualType == type && format == 32 && items == count) {
        // Xlib hands out format 32 items as an array of long, 8 bytes each on 64-bit Linux, so the
        // buffer must not be read as 32-bit integers.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        result.emplace(values, values + count);
    }
    if (data != nullptr) XFree(data);
    return result;
}

}  // namespace

std::optional<platform::FrameInsets> InsetsOfFrame(core::Size frame, core::Rect window) {
    // A window from (5, 25) to (105, 125) in a frame of 110 x 130 gives left 5, top 25, right 110
    // - 105 = 5 and bottom 130 - 125 = 5.
    const platform::FrameInsets insets{window.left, window.top, frame.width - window.right, frame.height - window.bottom};
    if (insets.left < 0 || insets.top < 0 || insets.right < 0 || insets.bottom < 0) return std::nullopt;
    return insets;
}

bool WindowFrames::WindowManagerRunning() const {
    ::Display* display = connection_.Display();
    const Atom check = Intern(display, "_NET_SUPPORTING_WM_CHECK");
    auto onRoot = ReadCardinals(display, connection_.Root(), check, XA_WINDOW, 1);
    if (!onRoot) return false;
    // A stale property left by a window manager that has gone names a window that no longer
    // points at itself.
    auto onChild = ReadCardinals(display, (*onRoot)[0], check, XA_WINDOW, 1);
    // Reading from a window that is gone raises an X error, which the trap in ReadCardinals turns
    // into an empty result, so a stale id ends here as false.
    return onChild && (*onChild)[0] == (*onRoot)[0];
}

platform::FrameInsets WindowFrames::Predicted() {
    // Checked on each call, ahead of the remembered answer, so the insets become empty once the
    // window manager has gone.
    if (!WindowManagerRunning()) return {};
    // Some window managers never answer; each unanswered request would cost the whole timeout.
    if (!asked_) {
        // Set before asking, so that a missing offer or a timeout counts as asked too.
        asked_ = true;
        if (OffersExtentsRequest()) predicted_ = AskForExtents();
    }
    return predicted_.value_or(platform::FrameInsets{});
}

bool WindowFrames::OffersExtentsRequest() const {
    ::Display* display = connection_.Display();
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    X11ErrorTrap trap(display);
    const int status = XGetWindowProperty(display, connection_.Root(), Intern(display, "_NET_SUPPORTED"), 0, 4096, False,
                                          XA_ATOM, &type, &format, &items, &remaining, &data);
    bool offered = false;
    if (status == Success && !trap.Failed() && type == XA_ATOM && format == 32 && data != nullptr) {
        const Atom wanted = Intern(display, "_NET_REQUEST_FRAME_EXTENTS");
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        // The property is read up to 4096 atoms; an atom listed beyond that counts as not offered.
        offered = std::find(atoms, atoms + items, wanted) != atoms + items;
    }
    if (data != nullptr) XFree(data);
    return offered;
}

std::optional<platform::FrameInsets> WindowFrames::AskForExtents() const {
    ::Display* display = connection_.Display();
    const Window probe = XCreateSimpleWindow(display, connection_.Root(), 0, 0, 100, 100, 0, 0, 0);
    // Selected before the request goes out, so the property change that carries the answer cannot
    // slip by unnoticed. The probe is never mapped, so nothing appears on the screen.
    XSelectInput(display, probe, PropertyChangeMask);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = Intern(display, "_NET_REQUEST_FRAME_EXTENTS");
    request.xclient.format = 32;
    // Sent to the root window with these masks, the message reaches the clients that selected them
    // there, which is how a window manager listens.
    XSendEvent(display, connection_.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);

    std::optional<platform::FrameInsets> answer;
    const auto deadline = std::chrono::steady_clock::now() + kExtentsAnswerTimeout;
    const Atom extents = Intern(display, "_NET_FRAME_EXTENTS");
    while (!answer && std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        // Does not block, and leaves events of other windows or types in the queue for
        // DrainEvents. Changes of the probe's other properties are taken out and skipped without a
        // pause.
        if (XCheckTypedWindowEvent(display, probe, PropertyNotify, &event)) {
            if (event.xproperty.atom == extents) answer = ReadExtents(probe);
        } else {
            std::this_thread::sleep_for(kPollInterval);
        }
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return answer;
}

std::optional<platform::FrameInsets> WindowFrames::ReadExtents(unsigned long window) const {
    ::Display* display = connection_.Display();
    auto values = ReadCardinals(display, window, Intern(display, "_NET_FRAME_EXTENTS"), XA_CARDINAL, 4);
    if (!values) return std::nullopt;
    auto& v = *values;
    // The property holds left, right, top, bottom, while FrameInsets takes left, top, right,
    // bottom: {1, 2, 30, 4} becomes left 1, top 30, right 2, bottom 4.
    return platform::FrameInsets{static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[2]),
                                 static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[3])};
}

std::optional<core::Point> WindowFrames::ClientOrigin(unsigned long window) const {
    ::Display* display = connection_.Display();
    X11ErrorTrap trap(display);
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, connection_.Root(), 0, 0, &x, &y, &child) || trap.Failed())
        return std::nullopt;
    return core::Point{x, y};
}

bool WindowFrames::Viewable(unsigned long window) const {
    ::Display* display = connection_.Display();
    X11ErrorTrap trap(display);
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && !trap.Failed() && attributes.map_state == IsViewable;
}

unsigned long WindowFrames::FrameOf(unsigned long window) const {
    ::Display* display = connection_.Display();
    X11ErrorTrap trap(display);
    Window current = window, frame = window;
    // Climbs parent by parent until the next one is the root; the last window reached is the
    // outermost ancestor. A window directly below the root leaves `frame` equal to `window`, which
    // is reported as 0.
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        // A window destroyed meanwhile also gives 0, so callers cannot tell it from an unframed
        // one, and WaitUntilReleased stops waiting for it.
        if (!XQueryTree(display, current, &root, &parent, &children, &count)) return 0;
        if (children != nullptr) XFree(children);
        if (parent == root || parent == 0) break;
        frame = current = parent;
    }
    return frame == window || trap.Failed() ? 0 : frame;
}

void WindowFrames::WaitUntilHidden(unsigned long frame, std::chrono::milliseconds timeout) const {
    if (frame == 0) return;
    ::Display* display = connection_.Display();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        XWindowAttributes attributes{};
        bool shown = false;
        {
            // The trap's scope ends before the pause, so the replaced error handler is not in
            // force while sleeping. A frame already destroyed fails the query and counts as
            // hidden.
            X11ErrorTrap trap(display);
            shown = XGetWindowAttributes(display, frame, &attributes) && !trap.Failed() &&
                    attributes.map_state == IsViewable;
        }
        if (!shown || std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(kPollInterval);
    }
}

void WindowFrames::WaitUntilReleased(unsigned long window, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (FrameOf(window) != 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(kPollInterval);
}

void WindowFrames::MoveClient(unsigned long window, core::Point root) const {
    ::Display* display = connection_.Display();
    // XMoveWindow has no reply; the sync in the trap's destructor sends it and collects an error
    // for a vanished window before the old handler returns.
    X11ErrorTrap trap(display);
    XMoveWindow(display, window, root.x, root.y);
}

// For window managers without frame extents: the frame is the outermost ancestor below the
// root, and the insets are the distances between its edges and ours.
std::optional<platform::FrameInsets> WindowFrames::MeasureFromTree(unsigned long window) const {
    ::Display* display = connection_.Display();
    // Called before the trap below, because FrameOf sets up its own.
    const Window frame = FrameOf(window);
    if (frame == 0) return std::nullopt;
    X11ErrorTrap trap(display);
    XWindowAttributes outer{}, inner{};
    if (!XGetWindowAttributes(display, frame, &outer) || !XGetWindowAttributes(display, window, &inner)) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, frame, 0, 0, &x, &y, &child);
    if (trap.Failed()) return std::nullopt;
    // Coordinates within the frame start inside its border, so the border is added to the position
    // once and to the size twice. A 100 x 100 frame with border 1 and a 92 x 76 client at (4, 20)
    // becomes 102 x 102 with the client at (5, 21): insets 5, 21, 5, 5.
    return InsetsOfFrame({outer.width + 2 * outer.border_width, outer.height + 2 * outer.border_width},
                         core::Rect::FromPointSize({x + outer.border_width, y + outer.border_width}, {inner.width, inner.height}));
}

std::optional<platform::FrameInsets> WindowFrames::Current(unsigned long window) const {
    // Empty insets mean that no frame will come; nothing means that it is not known yet and the
    // caller may ask again.
    if (!WindowManagerRunning()) return platform::FrameInsets{};
    if (auto extents = ReadExtents(window)) return extents;
    // A window manager that answered the frame request publishes the extents of the windows it
    // frames too, once it has sized the frame; until then the window tree shows a frame on its
    // way (metacity's, first the client's size, then with the shadow it draws around it).
    if (predicted_) return std::nullopt;
    return MeasureFromTree(window);
}

void WindowFrames::Watch(unsigned long window) const {
    ::Display* display = connection_.Display();
    X11ErrorTrap trap(display);
    // The mask belongs to this connection and replaces what it selected on the window before; the
    // toolkit's own selection stays as it is. StructureNotifyMask brings the ReparentNotify and
    // MapNotify events.
    XSelectInput(display, window, PropertyChangeMask | StructureNotifyMask);
}

// QueuedAlready counts what Xlib has already read, without touching the socket.
bool WindowFrames::EventsQueued() const { return XEventsQueued(connection_.Display(), QueuedAlready) > 0; }

bool WindowFrames::DrainEvents() const {
    ::Display* display = connection_.Display();
    const Atom extents = Intern(display, "_NET_FRAME_EXTENTS");
    bool relevant = false;
    // Empties the queue instead of stopping at the first relevant event, so one call covers a
    // burst of changes. Irrelevant events are dropped.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if ((event.type == PropertyNotify && event.xproperty.atom == extents) || event.type == ReparentNotify ||
            event.type == MapNotify)
            relevant = true;
    }
    return relevant;
}

}  // namespace qtdesktop
