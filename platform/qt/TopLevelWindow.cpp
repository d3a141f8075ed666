#include "platform/qt/TopLevelWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/qt/FormWidget.h"
#include "platform/qt/PrimaryScreen.h"
#include "platform/qt/WindowFrames.h"
#include "platform/qt/wayland/ToolkitRoundTrip.h"

namespace qtdesktop {

namespace {

core::Rect PrimaryOnRoot() { return PrimaryScreenRect(); }

constexpr auto kMoveSettleTime = std::chrono::milliseconds(150);

// Waits until the X server has carried out every request the toolkit has made, so that a window
// just hidden or moved is gone from the screen before the caller captures it.
void SyncWithServer() {
    wayland::ToolkitRoundTrip();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace

TopLevelWindow::TopLevelWindow(platform::WindowEvents& events, const platform::WindowStyle& style,
                               platform::FrameInsets frame, const WindowFrames* frames)
    : widget_(std::make_unique<FormWidget>(events, style)), frames_(frames), frame_(frame) {
    // The native window exists from now on, so that its frame can be watched before it shows.
    widget_->winId();
    widget_->WatchPrecisePointer();
    // A window manager framing or moving a window reports passing positions on the way; the
    // position is looked at once they have stopped for a moment.
    settle_ = new QTimer(widget_.get());
    settle_->setSingleShot(true);
    settle_->setInterval(kMoveSettleTime);
    QObject::connect(settle_, &QTimer::timeout, widget_.get(), [this] { FollowMove(); });
    widget_->SetMoveListener([this] { settle_->start(); });
    widget_->SetInputListener([this] {
        if (!settle_->isActive()) return;
        settle_->stop();
        FollowMove();
    });
}

TopLevelWindow::~TopLevelWindow() = default;

unsigned long TopLevelWindow::NativeId() const { return static_cast<unsigned long>(widget_->winId()); }

core::Rect TopLevelWindow::ClientOnPrimary() const {
    return core::Rect::FromLTRB(outer_.left + frame_.left, outer_.top + frame_.top,
                                std::max(outer_.left + frame_.left + 1, outer_.right - frame_.right),
                                std::max(outer_.top + frame_.top + 1, outer_.bottom - frame_.bottom));
}

// The part of the client area that lies on the primary display, in client coordinates.
core::Rect TopLevelWindow::VisibleClient() const {
    if (!onScreen_) return {};
    const core::Rect client = ClientOnPrimary();
    const core::Rect primary = core::Rect::FromSize(PrimaryOnRoot().GetSize());
    return client.Intersected(primary).Translated(-client.left, -client.top);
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
    const core::Rect before = VisibleClient();
    const core::Rect primary = core::Rect::FromSize(PrimaryOnRoot().GetSize());
    const bool show = wanted_ && !outer_.Intersected(primary).IsEmpty();

    if (!show && onScreen_) {
        reactivate_ = wanted_ && widget_->isActiveWindow();
        widget_->hide();
        onScreen_ = false;
    }
    const core::Rect client = ClientOnPrimary();
    const core::Point origin = PrimaryOnRoot().TopLeft();
    const QSize size = widget_->ToToolkitSize(client.GetSize());
    widget_->setFixedSize(size);
    widget_->setGeometry(client.left + origin.x, client.top + origin.y, size.width(), size.height());
    if (show && !onScreen_) {
        widget_->show();
        onScreen_ = true;
        if (reactivate_) widget_->activateWindow();
        reactivate_ = false;
    }
    SyncWithServer();

    // What came into view is painted; what stayed in view keeps its pixels.
    const core::Rect after = VisibleClient();
    if (!after.IsEmpty() && !before.Contains(after)) RequestPaint(after);
}

std::optional<core::Point> TopLevelWindow::ClientOriginOnRoot() const {
    if (frames_ != nullptr) return frames_->ClientOrigin(NativeId());
    const QPoint at = widget_->geometry().topLeft();
    return core::Point{at.x(), at.y()};
}

// The user dragged the window, or the window manager put it elsewhere than asked: the library
// learns where it is, so that its Left and Top, and any later placement, start from there.
void TopLevelWindow::FollowMove() {
    if (!onScreen_ || !widget_->isVisible()) return;
    const std::optional<core::Point> at = ClientOriginOnRoot();
    if (!at) return;
    const core::Point origin = PrimaryOnRoot().TopLeft();
    const core::Rect client = ClientOnPrimary();
    const std::int32_t dx = at->x - origin.x - client.left;
    const std::int32_t dy = at->y - origin.y - client.top;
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
