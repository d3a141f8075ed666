#include "platform/qt/common/PrimaryScreen.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace qtdesktop {

QScreen* PrimaryScreen() {
    if (QGuiApplication::platformName() != QLatin1String("wayland")) return QGuiApplication::primaryScreen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        if (screen->geometry().topLeft() == QPoint(0, 0)) return screen;
    return screens.isEmpty() ? QGuiApplication::primaryScreen() : screens.front();
}

core::Rect PrimaryScreenRect() {
    const QScreen* screen = PrimaryScreen();
    if (screen == nullptr) return {};
    const QRect g = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    auto device = [ratio](int logical) { return static_cast<std::int32_t>(std::lround(logical * ratio)); };
    return core::Rect::FromLTRB(device(g.left()), device(g.top()), device(g.left() + g.width()),
                                device(g.top() + g.height()));
}

}  // namespace qtdesktop
