/*
 * Picks the screen that counts as primary and gives its rectangle in device pixels. Its size comes
 * from a registered source when that has a usable one, otherwise from the toolkit's layout size
 * times the scale.
 */
#include "platform/qt/common/PrimaryScreen.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <utility>

namespace qtdesktop {

namespace {

// One source for the whole program; being local to the function, it is constructed on first use.
std::function<std::optional<core::Size>()>& OutputPictureSource() {
    static std::function<std::optional<core::Size>()> source;
    return source;
}

std::int32_t Scaled(int logical, double scale) { return static_cast<std::int32_t>(std::lround(logical * scale)); }

}  // namespace

QScreen* PrimaryScreen(Desktop desktop) {
    // On Wayland the screen at the layout's origin is taken, or the first listed if none lies
    // there.
    if (desktop != Desktop::Wayland) return QGuiApplication::primaryScreen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        if (screen->geometry().topLeft() == QPoint(0, 0)) return screen;
    return screens.isEmpty() ? QGuiApplication::primaryScreen() : screens.front();
}

core::Rect PrimaryScreenRect(Desktop desktop) {
    const QScreen* screen = PrimaryScreen(desktop);
    // Without a screen the rectangle is empty, which callers have to expect.
    if (screen == nullptr) return {};
    const QRect g = screen->geometry();
    const qreal scale = screen->devicePixelRatio();
    const std::function<std::optional<core::Size>()>& source = OutputPictureSource();
    const core::Size size = DeviceScreenSize({g.width(), g.height()}, scale, source ? source() : std::nullopt);
    return core::Rect::FromPointSize({Scaled(g.left(), scale), Scaled(g.top(), scale)}, size);
}

void UseOutputPictureSize(std::function<std::optional<core::Size>()> source) { OutputPictureSource() = std::move(source); }

// A layout of 1280x720 at scale 1.5 gives 1920x1080, unless a picture size with both sides
// positive overrides it.
core::Size DeviceScreenSize(core::Size layout, double scale, std::optional<core::Size> outputPicture) {
    if (outputPicture && outputPicture->width > 0 && outputPicture->height > 0) return *outputPicture;
    return {Scaled(layout.width, scale), Scaled(layout.height, scale)};
}

}  // namespace qtdesktop
