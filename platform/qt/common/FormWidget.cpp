#include "platform/qt/common/FormWidget.h"

#include <QCloseEvent>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/qt/common/QtInput.h"

namespace qtdesktop {

namespace {

// The colour shown where the window is larger than the surface for a moment, while a new
// frame size is being taken over: the library's window colour.
constexpr QRgb kUnpaintedColor = 0xFFF0F0F0;

QImage IconImage(const std::vector<std::uint32_t>& pixels) {
    constexpr int kSide = 32;
    if (pixels.size() != static_cast<std::size_t>(kSide * kSide)) return {};
    QImage image(kSide, kSide, QImage::Format_ARGB32);
    for (int y = 0; y < kSide; ++y)
        std::memcpy(image.scanLine(y), pixels.data() + y * kSide, kSide * sizeof(std::uint32_t));
    return image;
}

}  // namespace

FormWidget::FormWidget(platform::WindowEvents& events, const platform::WindowStyle& style, Desktop desktop)
    : QWidget(nullptr,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                  (style.minimizeBox ? Qt::WindowMinimizeButtonHint : Qt::WindowType{}) |
                  (style.maximizeBox ? Qt::WindowMaximizeButtonHint : Qt::WindowType{})),
      events_(events), alphaCounts_(desktop == Desktop::Wayland) {
    setWindowTitle(QString::fromStdString(style.caption));
    if (QImage icon = IconImage(style.icon32); !icon.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    // The form paints every pixel itself from the surface.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void FormWidget::AdoptChild(QWidget* child) { child->installEventFilter(this); }

QSize FormWidget::ToToolkitSize(core::Size device) const {
    const qreal ratio = devicePixelRatioF();
    return QSize(static_cast<int>(std::ceil(device.width / ratio)), static_cast<int>(std::ceil(device.height / ratio)));
}

QRect FormWidget::ToToolkitRect(core::Rect device) const {
    const qreal ratio = devicePixelRatioF();
    const int left = static_cast<int>(std::floor(device.left / ratio));
    const int top = static_cast<int>(std::floor(device.top / ratio));
    const int right = static_cast<int>(std::ceil(device.right / ratio));
    const int bottom = static_cast<int>(std::ceil(device.bottom / ratio));
    return QRect(left, top, right - left, bottom - top);
}

core::Point FormWidget::ToClientPoint(QPointF toolkit) const {
    // The widget's events carry positions rounded to whole toolkit units; the window's own event
    // just before has them as the compositor sent them, which on a scaled output tells the
    // device pixel apart.
    if (precise_ && precise_->toPoint() == toolkit.toPoint()) toolkit = *precise_;
    return qtdesktop::ToClientPoint(toolkit * devicePixelRatioF());
}

void FormWidget::WatchPrecisePointer() {
    if (QWindow* window = windowHandle()) window->installEventFilter(this);
}

void FormWidget::Present(core::ImageView surface, core::Rect area) {
    // Shown straight from the library's surface, which stays put until it presents another one,
    // so no second copy of the window's pixels is kept. The library's surfaces lie top-down. The
    // surface's fourth bytes are no colour; painting makes them opaque where the display reads them.
    const auto* top = reinterpret_cast<const uchar*>(surface.IsEmpty() ? nullptr : surface.Row(0));
    if (shown_.constBits() != top || shown_.width() != surface.Width() || shown_.height() != surface.Height()) {
        if (surface.IsEmpty() || surface.RowStride() <= 0) {
            shown_ = QImage(1, 1, QImage::Format_RGB32);
            shown_.fill(kUnpaintedColor);
        } else {
            shown_ = QImage(top, surface.Width(), surface.Height(),
                            static_cast<qsizetype>(surface.RowStride() * sizeof(std::uint32_t)), QImage::Format_RGB32);
        }
        // One surface pixel on one output pixel, also on a scaled output.
        shown_.setDevicePixelRatio(devicePixelRatioF());
        area = surface.Bounds();
    }
    area = area.Intersected(surface.Bounds());
    if (area.IsEmpty()) return;
    update(ToToolkitRect(area));
}

void FormWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal ratio = shown_.devicePixelRatio();
    for (const QRect& r : event->region()) {
        painter.fillRect(r, QColor::fromRgb(kUnpaintedColor));
        const QRectF source(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
        if (alphaCounts_) {
            QImage opaque = shown_.copy(source.toAlignedRect());
            for (int y = 0; y < opaque.height(); ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(opaque.scanLine(y));
                for (int x = 0; x < opaque.width(); ++x) row[x] |= 0xFF000000u;
            }
            opaque.setDevicePixelRatio(ratio);
            painter.drawImage(QRectF(r), opaque);
        } else {
            painter.drawImage(QRectF(r), shown_, source);
        }
    }
}

void FormWidget::BeforeInput() const {
    if (inputListener_) inputListener_();
}

void FormWidget::ClickButton(platform::ControlId button) {
    BeforeInput();
    events_.HandleButtonClick(button);
}

void FormWidget::Press(QMouseEvent* event, bool doubleClick) {
    BeforeInput();
    events_.HandleMouseDown(ToMouseButton(event->button()), ToShiftState(event), ToClientPoint(event->position()),
                            doubleClick);
}

void FormWidget::mousePressEvent(QMouseEvent* event) {
    if (!IsLibraryButton(event->button())) return;
    Press(event, false);
}

// The toolkit reports the second press of a double click only as this event.
void FormWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!IsLibraryButton(event->button())) return;
    Press(event, event->button() == Qt::LeftButton);
}

void FormWidget::mouseMoveEvent(QMouseEvent* event) {
    BeforeInput();
    events_.HandleMouseMove(ToShiftState(event), ToClientPoint(event->position()));
}

void FormWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!IsLibraryButton(event->button())) return;
    BeforeInput();
    events_.HandleMouseUp(ToMouseButton(event->button()), ToShiftState(event), ToClientPoint(event->position()));
}

// The toolkit drops a motion to the point where the pointer entered, so the entry is the first
// the library hears of the pointer's new place.
void FormWidget::enterEvent(QEnterEvent* event) {
    BeforeInput();
    events_.HandleMouseMove(ToShiftState(QGuiApplication::keyboardModifiers(), QGuiApplication::mouseButtons()),
                            ToClientPoint(event->position()));
}

void FormWidget::leaveEvent(QEvent*) { events_.HandleMouseLeave(); }

void FormWidget::closeEvent(QCloseEvent* event) {
    // The library decides whether and when the window goes.
    event->ignore();
    BeforeInput();
    events_.HandleCloseRequest();
}

void FormWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) events_.HandleActivate();
    QWidget::changeEvent(event);
}

void FormWidget::moveEvent(QMoveEvent*) {
    if (placeListener_) placeListener_();
}

void FormWidget::resizeEvent(QResizeEvent*) {
    if (placeListener_) placeListener_();
}

bool FormWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle()) {
        switch (event->type()) {
            case QEvent::MouseMove:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseButtonRelease:
            case QEvent::Enter:
                precise_ = static_cast<QSinglePointEvent*>(event)->position();
                break;
            default:
                break;
        }
        return false;
    }
    auto* child = qobject_cast<QWidget*>(watched);
    if (child == nullptr || child->window() != this) return false;
    switch (event->type()) {
        case QEvent::Enter:
            events_.HandleMouseLeave();
            return false;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            if (!captured_) return false;
            // A captured pointer belongs to the form even over a control.
            auto* mouse = static_cast<QMouseEvent*>(event);
            QMouseEvent forwarded(mouse->type(), mapFromGlobal(mouse->globalPosition()), mouse->scenePosition(),
                                  mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers());
            QWidget::event(&forwarded);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace qtdesktop
