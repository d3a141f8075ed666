#include "platform/qt/x11/CompositorRepaint.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <string>

#include "platform/qt/x11/X11Connection.h"
#include "platform/qt/x11/X11ErrorTrap.h"

namespace qtdesktop {

namespace {

using Clock = std::chrono::steady_clock;

// A compositor that has not touched the area by then is not going to: it drew the screen
// without the window already, or it draws elsewhere.
constexpr auto kFirstRepaintWait = std::chrono::milliseconds(150);
// No change for this long after the last one: the compositor has finished with the area. Several
// frames at the slowest rate compositors draw, and longer than the gaps between the steps of a
// fade on a busy machine; the server's own exposure of the area comes before the compositor's
// first frame and must not pass for the end.
constexpr auto kQuietFrame = std::chrono::milliseconds(100);

}  // namespace

CompositorRepaint::CompositorRepaint(X11Connection& connection) : connection_(connection) {
    int errorBase = 0;
    if (!XDamageQueryExtension(connection_.Display(), &damageEventBase_, &errorBase)) damageEventBase_ = -1;
}

CompositorRepaint::~CompositorRepaint() { Stop(); }

bool CompositorRepaint::CompositorRunning() const {
    ::Display* display = connection_.Display();
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
}

void CompositorRepaint::Begin(core::Rect area) {
    Stop();
    if (damageEventBase_ < 0 || area.IsEmpty() || !CompositorRunning()) return;
    ::Display* display = connection_.Display();
    X11ErrorTrap trap(display);
    // Damage of the root includes what is drawn into the windows on it that are not redirected:
    // the compositor's output, whether it draws on the root itself or on an overlay window.
    const Damage damage = XDamageCreate(display, connection_.Root(), XDamageReportRawRectangles);
    if (trap.Failed()) return;
    damage_ = damage;
    area_ = area;
}

bool CompositorRepaint::TakeDamage() {
    ::Display* display = connection_.Display();
    bool touched = false;
    XEvent event;
    while (XCheckTypedEvent(display, damageEventBase_ + XDamageNotify, &event)) {
        const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
        if (notify.damage != damage_) continue;
        const core::Rect r = core::Rect::FromPointSize({notify.area.x, notify.area.y}, {notify.area.width, notify.area.height});
        if (!r.Intersected(area_).IsEmpty()) touched = true;
    }
    return touched;
}

void CompositorRepaint::WaitUntilRepainted(std::chrono::milliseconds limit) {
    if (damage_ == 0) return;
    ::Display* display = connection_.Display();
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + limit;
    Clock::time_point lastTouch{};
    bool repainted = false;
    for (;;) {
        XFlush(display);
        // Reads whatever the server has sent; the damage events are picked out below.
        XEventsQueued(display, QueuedAfterReading);
        if (TakeDamage()) {
            repainted = true;
            lastTouch = Clock::now();
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) break;
        if (repainted ? now - lastTouch >= kQuietFrame : now - start >= kFirstRepaintWait) break;
        pollfd p{connection_.FileDescriptor(), POLLIN, 0};
        poll(&p, 1, 2);
    }
    Stop();
}

void CompositorRepaint::Stop() {
    if (damage_ == 0) return;
    ::Display* display = connection_.Display();
    X11ErrorTrap trap(display);
    XDamageDestroy(display, damage_);
    damage_ = 0;
    trap.Failed();
}

}  // namespace qtdesktop
