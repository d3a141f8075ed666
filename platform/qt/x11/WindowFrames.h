#pragma once

#include <chrono>
#include <optional>

#include "core/Geometry.h"
#include "platform/backend/Backend.h"

namespace qtdesktop {

class X11Connection;

// The insets of a frame of size `frame` (its border included) around a window that lies at
// `window` within it; nothing while the frame does not enclose the window, as right after a
// window manager put the window into a frame it has not sized yet (KWin's through XWayland
// measured 1 x 1 then).
std::optional<platform::FrameInsets> InsetsOfFrame(core::Size frame, core::Rect window);

// What the window manager adds around our windows. Without a window manager there is no frame.
// With one that speaks the desktop hints, it can be asked for the frame a window would get
// before that window is shown, and reads the frame of a managed window from the window's
// frame extents; otherwise the frame is measured from the window tree once it is managed.
class WindowFrames {
public:
    explicit WindowFrames(X11Connection& connection) : connection_(connection) {}

    bool WindowManagerRunning() const;
    // The frame a new ordinary window will get; asks the window manager at most once, only if it
    // offers the request, and remembers the answer, a missing one too. Empty insets when there
    // is no window manager, or it does not answer in time.
    platform::FrameInsets Predicted();
    // The frame of the window now, or nothing while the window manager has not framed it. Read
    // from the window's frame extents; measured from the window tree only under a window
    // manager that did not answer the frame request.
    std::optional<platform::FrameInsets> Current(unsigned long window) const;
    // From now on, changes of `window`'s frame extents and its reparenting come to this
    // connection as events (see DrainEvents).
    void Watch(unsigned long window) const;
    // Reads the connection's pending events; true if any of them may have changed a frame.
    bool DrainEvents() const;
    // Whether events wait in the connection's queue, read there by a round trip; the socket
    // no longer signals those.
    bool EventsQueued() const;
    // Where the server has `window`'s top-left corner now, in root coordinates.
    std::optional<core::Point> ClientOrigin(unsigned long window) const;
    // Whether `window` is mapped and all its ancestors are: the window manager has placed it.
    bool Viewable(unsigned long window) const;
    // The window manager's frame around `window`, or 0 when it has none.
    unsigned long FrameOf(unsigned long window) const;
    // Waits, at most `timeout`, until the window manager has given `window` back to the root
    // window after it was hidden: it puts the window there where its frame stood, and a place
    // asked for before that is lost.
    void WaitUntilReleased(unsigned long window, std::chrono::milliseconds timeout) const;
    // Asks for `window`'s top-left corner at `root` (root coordinates) on this connection, past
    // the toolkit, whose idea of the window's place may lag behind the server's and then takes
    // the request for one already carried out.
    void MoveClient(unsigned long window, core::Point root) const;
    // Waits, at most `timeout`, until `frame` no longer shows: a window manager takes the frame
    // of a hidden window away in its own time, and a capture must not find it there.
    void WaitUntilHidden(unsigned long frame, std::chrono::milliseconds timeout) const;

private:
    std::optional<platform::FrameInsets> ReadExtents(unsigned long window) const;
    std::optional<platform::FrameInsets> MeasureFromTree(unsigned long window) const;
    std::optional<platform::FrameInsets> AskForExtents() const;
    // Whether the window manager lists the frame extents request among the hints it supports.
    bool OffersExtentsRequest() const;

    X11Connection& connection_;
    bool asked_ = false;
    std::optional<platform::FrameInsets> predicted_;
};

}  // namespace qtdesktop
