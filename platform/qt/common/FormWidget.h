#pragma once

#include <QImage>

#include <functional>
#include <optional>
#include <QWidget>

#include "core/Geometry.h"
#include "core/ImageView.h"
#include "platform/backend/Backend.h"
#include "platform/qt/common/Desktop.h"

namespace qtdesktop {

// One top-level window of the class library. Its client area shows the library's retained
// surface pixel for pixel; it turns the toolkit's pointer, close and activation events into the
// library's, and keeps the library's mouse capture: while captured, every pointer event reaches
// the form in client coordinates, wherever the pointer is, even over a native control.
class FormWidget : public QWidget {
public:
    FormWidget(platform::WindowEvents& events, const platform::WindowStyle& style, Desktop desktop);

    platform::WindowEvents& Events() const { return events_; }
    void Present(core::ImageView surface, core::Rect area);
    void SetCaptured(bool captured) { captured_ = captured; }
    bool Captured() const { return captured_; }
    // Native controls report the pointer coming over them here.
    void AdoptChild(QWidget* child);
    // Called whenever the window's position on the screen or its size changed, whoever changed it.
    void SetPlaceListener(std::function<void()> listener) { placeListener_ = std::move(listener); }
    // Called before any input reaches the library, so that it acts on the window's real place.
    void SetInputListener(std::function<void()> listener) { inputListener_ = std::move(listener); }
    // A native button of this form was clicked.
    void ClickButton(platform::ControlId button);

    // The library speaks device pixels; the toolkit lays out in its own units, which on a scaled
    // Wayland output are device pixels divided by the output's scale.
    QSize ToToolkitSize(core::Size device) const;
    QRect ToToolkitRect(core::Rect device) const;
    core::Point ToClientPoint(QPointF toolkit) const;
    // Takes pointer positions from the native window too, where they are not yet rounded.
    void WatchPrecisePointer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Press(QMouseEvent* event, bool doubleClick);
    void BeforeInput() const;

    platform::WindowEvents& events_;
    // An X server reads no alpha from a window's pixels, a Wayland compositor does: there the
    // painted area is copied with its fourth bytes made opaque.
    bool alphaCounts_;
    QImage shown_;
    bool captured_ = false;
    std::optional<QPointF> precise_;  // the last pointer position the window saw, toolkit units
    std::function<void()> placeListener_;
    std::function<void()> inputListener_;
};

}  // namespace qtdesktop
