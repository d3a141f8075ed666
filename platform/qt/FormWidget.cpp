#include "platform/qt/FormWidget.h"

#include <QCloseEvent>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cstring>

#include "platform/qt/QtInput.h"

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

FormWidget::FormWidget(platform::WindowEvents& events, const platform::WindowStyle& style)
    : QWidget(nullptr,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                  (style.minimizeBox ? Qt::WindowMinimizeButtonHint : Qt::WindowType{}) |
                  (style.maximizeBox ? Qt::WindowMaximizeButtonHint : Qt::WindowType{})),
      events_(events) {
    setWindowTitle(QString::fromStdString(style.caption));
    if (QImage icon = IconImage(style.icon32); !icon.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    // The form paints every pixel itself from the surface.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void FormWidget::AdoptChild(QWidget* child) { child->installEventFilter(this); }

void FormWidget::Present(core::ImageView surface, core::Rect area) {
    // Shown straight from the library's surface, which stays put until it presents another one,
    // so no second copy of the window's pixels is kept. The library's surfaces lie top-down. The
    // surface's fourth bytes are no colour; the toolkit's opaque format and the window ignore them.
    const auto* top = reinterpret_cast<const uchar*>(surface.IsEmpty() ? nullptr : surface.Row(0));
    if (shown_.constBits() != top || shown_.width() != surface.Width() || shown_.height() != surface.Height()) {
        if (surface.IsEmpty() || surface.RowStride() <= 0) {
            shown_ = QImage(1, 1, QImage::Format_RGB32);
            shown_.fill(kUnpaintedColor);
        } else {
            shown_ = QImage(top, surface.Width(), surface.Height(),
                            static_cast<qsizetype>(surface.RowStride() * sizeof(std::uint32_t)), QImage::Format_RGB32);
        }
        area = surface.Bounds();
    }
    area = area.Intersected(surface.Bounds());
    if (area.IsEmpty()) return;
    update(QRect(area.left, area.top, area.Width(), area.Height()));
}

void FormWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : event->region()) {
        painter.fillRect(r, QColor::fromRgb(kUnpaintedColor));
        painter.drawImage(r.topLeft(), shown_, r);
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
    // The leave that the capture held back, now that it has ended elsewhere.
    if (!captured_ && !PointerOverSurface()) events_.HandleMouseLeave();
}

// The toolkit drops a motion to the point where the pointer entered, so the entry is the first
// the library hears of the pointer's new place.
void FormWidget::enterEvent(QEnterEvent* event) {
    BeforeInput();
    events_.HandleMouseMove(ToShiftState(QGuiApplication::keyboardModifiers(), QGuiApplication::mouseButtons()),
                            ToClientPoint(event->position()));
}

void FormWidget::leaveEvent(QEvent*) {
    if (!captured_) events_.HandleMouseLeave();
}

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
    if (moveListener_) moveListener_();
}

bool FormWidget::eventFilter(QObject* watched, QEvent* event) {
    auto* child = qobject_cast<QWidget*>(watched);
    if (child == nullptr || child->window() != this) return false;
    switch (event->type()) {
        case QEvent::Enter:
            if (!captured_) events_.HandleMouseLeave();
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

bool FormWidget::PointerOverSurface() const {
    const QPoint local = mapFromGlobal(QCursor::pos());
    return rect().contains(local) && childAt(local) == nullptr && isVisible();
}

}  // namespace qtdesktop
