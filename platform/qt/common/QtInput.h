#pragma once

#include <QMouseEvent>
#include <QtMath>

#include "core/Geometry.h"
#include "platform/base/Types.h"

// Translations of the toolkit's pointer events into the class library's terms.
namespace qtdesktop {

// The library knows the left, right and middle buttons only.
inline bool IsLibraryButton(Qt::MouseButton button) {
    return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

inline TMouseButton ToMouseButton(Qt::MouseButton button) {
    if (button == Qt::RightButton) return mbRight;
    if (button == Qt::MiddleButton) return mbMiddle;
    return mbLeft;
}

inline TShiftState ToShiftState(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons) {
    TShiftState shift;
    if (keys & Qt::ShiftModifier) shift << ssShift;
    if (keys & Qt::AltModifier) shift << ssAlt;
    if (keys & Qt::ControlModifier) shift << ssCtrl;
    if (buttons & Qt::LeftButton) shift << ssLeft;
    if (buttons & Qt::RightButton) shift << ssRight;
    if (buttons & Qt::MiddleButton) shift << ssMiddle;
    return shift;
}

inline TShiftState ToShiftState(const QMouseEvent* event) { return ToShiftState(event->modifiers(), event->buttons()); }

// With high-DPI scaling off, positions are whole device pixels; floor keeps a point left of or
// above the client area negative.
inline core::Point ToClientPoint(QPointF position) { return {qFloor(position.x()), qFloor(position.y())}; }

}  // namespace qtdesktop
