#include "platform/qt/TopLevelWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "platform/qt/common/FormWidget.h"
#include "platform/qt/common/PrimaryScreen.h"
#include "platform/qt/wayland/ToolkitRoundTrip.h"
#include "platform/qt/x11/ToolkitRoundTrip.h"
#include "platform/qt/x11/WindowFrames.h"

namespace qtdesktop {

namespace {

constexpr auto kMoveSettleTime = std::chrono::milliseconds(150);
// Some window managers place a mapped window one title bar off the place it asked for; a second
// request while it is mapped lands. A manager that keeps moving it (one that pulls windows onto
// the screen) has the last word.
constexpr int kPlacementCorrections = 2;
// The first place the window is seen at after our placement is the window manager's answer to
// it, however busy the machine; a move seen later than this is the user's.
constexpr auto kPlacementAnswerTime = std::chrono::seconds(3);
// Window managers give a hidden window back within milliseconds.
constexpr auto kReleaseWait = std::chrono::milliseconds(250);

// Waits until the display server has carried out every request the toolkit has made, so that a
// window just hidden or moved is gone from the screen before the caller captures it.
void SyncWithServer(Desktop desktop) {
    switch (desktop) {
        case Desktop::X11:
        case Desktop::XWayland: x11::ToolkitRoundTrip(); return;
        case Desktop::Wayland: wayland::ToolkitRoundTrip(); return;
        case Desktop::Other: return;
    }
}

}  // namespace

TopLevelWindow::TopLevelWindow(platform::WindowEvents& events, const platform::WindowStyle& style,
                               platform::FrameInsets frame, const WindowFrames* frames, Desktop desktop)
    : widget_(std::make_unique<FormWidget>(events, style)), frames_(frames), desktop_(desktop), frame_(frame) {
    // The native window exists from now on, so that its frame can be watched before it shows.
    widget_->winId();
    widget_->WatchPrecisePointer();
    // A window manager framing or moving a window reports passing positions and sizes on the way;
    // the window's place is looked at once they have stopped for a moment.
    settle_ = new QTimer(widget_.get());
    settle_->setSingleShot(true);
    settle_->setInterval(kMoveSettleTime);
    QObject::connect(settle_, &QTimer::timeout, widget_.get(), [this] { FollowPlace(); });
    widget_->SetPlaceListener([this] { settle_->start(); });
    widget_->SetInputListener([this] {
        if (!settle_->isActive()) return;
        settle_->stop();
        FollowPlace();
    });
}

TopLevelWindow::~TopLevelWindow() = default;

unsigned long TopLevelWindow::NativeId() const { return static_cast<unsigned long>(widget_->winId()); }

core::Rect TopLevelWindow::ClientOnPrimary() const {
    return core::Rect::FromLTRB(outer_.left + frame_.left, outer_.top + frame_.top,
                                std::max(outer_.left + frame_.left + 1, outer_.right - frame_.right),
                                std::max(outer_.top + frame_.top + 1, outer_.bottom - frame_.bottom));
}

core::Rect TopLevelWindow::OuterOnRoot() const {
    const core::Point origin = PrimaryScreenRect(desktop_).TopLeft();
    return outer_.Translated(origin.x, origin.y);
}

core::Point TopLevelWindow::WantedClientOrigin() const {
    const core::Point origin = PrimaryScreenRect(desktop_).TopLeft();
    const core::Rect client = ClientOnPrimary();
    return {client.left + origin.x, client.top + origin.y};
}

// What the window shows of its client area, in client coordinates: all of it while it is mapped.
// The parts beyond the primary display are on another display, or come into view when the user
// moves the window, and must then show the surface as it is now.
core::Rect TopLevelWindow::ShownClient() const {
    if (!onScreen_) return {};
    return core::Rect::FromSize(ClientOnPrimary().GetSize());
}

void TopLevelWindow::SetOuterRect(core::Rect outer) {
    outer_ = outer;
    Apply();
}

void TopLevelWindow::SetVisible(bool visible) {
    wanted_ = visible;
    Apply();
}

bool TopLevelWindow::TakeFrame(platform::FrameInsets frame) {
    if (frame == frame_) return false;
    frame_ = frame;
    Apply();
    return true;
}

void TopLevelWindow::Apply() {
    const core::Rect before = ShownClient();
    const core::Rect primary = core::Rect::FromSize(PrimaryScreenRect(desktop_).GetSize());
    const bool show = wanted_ && !outer_.Intersected(primary).IsEmpty();

    if (!show && onScreen_) {
        reactivate_ = wanted_ && widget_->isActiveWindow();
        widget_->hide();
        onScreen_ = false;
    }
    const core::Rect client = ClientOnPrimary();
    const core::Point at = WantedClientOrigin();
    const QSize size = widget_->ToToolkitSize(client.GetSize());
    widget_->setFixedSize(size);
    widget_->setGeometry(at.x, at.y, size.width(), size.height());
    if (show) {
        correctionsLeft_ = kPlacementCorrections;
        placedAt_ = std::chrono::steady_clock::now();
        // Looked at even when the window manager reports no move.
        settle_->start();
    }
    if (show && !onScreen_) {
        // A window manager gives a hidden window back to the root window where its frame stood
        // and frames it anew from wherever it lies when it is shown again (metacity: one title
        // bar higher). The place is asked for once the window is back, on the server itself.
        if (frames_ != nullptr) {
            frames_->WaitUntilReleased(NativeId(), kReleaseWait);
            frames_->MoveClient(NativeId(), at);
        }
        widget_->show();
        onScreen_ = true;
        if (reactivate_) widget_->activateWindow();
        reactivate_ = false;
    }
    SyncWithServer(desktop_);

    // What came into view is painted; what stayed in view keeps its pixels.
    const core::Rect after = ShownClient();
    if (!after.IsEmpty() && !before.Contains(after)) RequestPaint(after);
}

std::optional<core::Point> TopLevelWindow::ClientOriginOnRoot() const {
    if (frames_ != nullptr) return frames_->ClientOrigin(NativeId());
    const QPoint at = widget_->geometry().topLeft();
    return core::Point{at.x(), at.y()};
}

// The user dragged the window, or the window manager put it elsewhere than asked or gave it
// another size: the library learns where it is, so that its Left and Top, and any later
// placement, start from there; a place or size the window manager got wrong in answer to us is
// asked for again. (fluxbox, which cannot be asked for its frame beforehand, frames the window at
// the client size of a frameless one and now and then keeps that size when the program then
// asks for the client size its frame leaves: it answers the request by the size limits it had
// before that request, and a second request, once it has the new ones, lands.)
void TopLevelWindow::FollowPlace() {
    if (!onScreen_ || !widget_->isVisible()) return;
    const std::optional<core::Point> at = ClientOriginOnRoot();
    if (!at) return;
    const core::Point wanted = WantedClientOrigin();
    const QSize wantedSize = widget_->ToToolkitSize(ClientOnPrimary().GetSize());
    const std::int32_t dx = at->x - wanted.x;
    const std::int32_t dy = at->y - wanted.y;
    const bool answeringUs =
        correctionsLeft_ > 0 && std::chrono::steady_clock::now() - placedAt_ < kPlacementAnswerTime;
    // A window manager places a window before it maps it; until then its place is no answer.
    if (answeringUs && frames_ != nullptr && !frames_->Viewable(NativeId())) {
        settle_->start();
        return;
    }
    const bool sized = widget_->size() == wantedSize;
    if (dx == 0 && dy == 0 && sized) {
        correctionsLeft_ = 0;
        return;
    }
    if (answeringUs) {
        // The window manager misplaced or missized the window we placed: it is asked again, and
        // what follows is looked at once more.
        --correctionsLeft_;
        widget_->setGeometry(wanted.x, wanted.y, wantedSize.width(), wantedSize.height());
        if (frames_ != nullptr && (dx != 0 || dy != 0)) frames_->MoveClient(NativeId(), wanted);
        SyncWithServer(desktop_);
        settle_->start();
        return;
    }
    correctionsLeft_ = 0;
    if (dx == 0 && dy == 0) return;
    outer_ = outer_.Translated(dx, dy);
    widget_->Events().HandleMoved(outer_.TopLeft());
}

void TopLevelWindow::RequestPaint(core::Rect area) {
    pendingPaint_ = pendingPaint_.United(area);
    if (paintPosted_) return;
    paintPosted_ = true;
    // Delivered from the event loop, once the handler that moved the window has returned.
    QTimer::singleShot(0, widget_.get(), [this] { DeliverPaint(); });
}

void TopLevelWindow::DeliverPaint() {
    paintPosted_ = false;
    if (!onScreen_ || pendingPaint_.IsEmpty()) return;
    const core::Rect area = pendingPaint_;
    pendingPaint_ = {};
    widget_->Events().HandlePaintRequest(area);
}

}  // namespace qtdesktop
