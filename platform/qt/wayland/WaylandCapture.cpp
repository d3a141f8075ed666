#include "platform/qt/wayland/WaylandCapture.h"

#include <QByteArray>
#include <QImage>

#include <cstring>

#include "platform/base/TPersistent.h"
#include "platform/qt/common/DesktopPicture.h"
#include "platform/qt/portal/KWinScreenShot.h"
#include "platform/qt/portal/PortalScreenshot.h"
#include "platform/qt/wayland/WaylandScreenCopy.h"

namespace qtdesktop::wayland {

namespace {

std::string DesktopName() {
    const QByteArray name = qgetenv("XDG_CURRENT_DESKTOP");
    return name.isEmpty() ? "this Wayland desktop" : "this Wayland desktop (" + name.toStdString() + ")";
}

}  // namespace

WaylandCapture::WaylandCapture(Desktop desktop) : desktop_(desktop) {
    screenCopy_ = WaylandScreenCopy::Connect(screenCopyProblem_);
}

WaylandCapture::~WaylandCapture() = default;

void WaylandCapture::Capture(core::ImageView destination) {
    // A notice of ours that was on the screen goes away as a hidden window does.
    if (!settleNext_ && !CaptureOnce(destination)) return;
    settleNext_ = false;
    CaptureUntilStill(destination);
}

// Without the waiting notice: it would be in the pictures that are to show the screen without it.
void WaylandCapture::CaptureUntilStill(core::ImageView destination) {
    CaptureOnce(destination, false);
    const auto deadline = std::chrono::steady_clock::now() + kSettleLimit;
    const auto rowPixels = static_cast<std::size_t>(destination.Width());
    previous_.resize(rowPixels * static_cast<std::size_t>(destination.Height()));
    auto keep = [&] {
        for (std::int32_t y = 0; y < destination.Height(); ++y)
            std::memcpy(previous_.data() + rowPixels * static_cast<std::size_t>(y), destination.Row(y),
                        rowPixels * sizeof(std::uint32_t));
    };
    auto same = [&] {
        for (std::int32_t y = 0; y < destination.Height(); ++y)
            if (std::memcmp(previous_.data() + rowPixels * static_cast<std::size_t>(y), destination.Row(y),
                            rowPixels * sizeof(std::uint32_t)) != 0)
                return false;
        return true;
    };
    keep();
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            CaptureOnce(destination, false);
        } catch (const Exception&) {
            // `destination` still holds the capture before, which did succeed.
            return;
        }
        if (same()) return;
        keep();
    }
}

bool WaylandCapture::CaptureOnce(core::ImageView destination, bool notice) {
    if (screenCopy_) {
        screenCopy_->Capture(destination);
        return false;
    }
    // Both asked anew at every capture: a desktop entry installed, a portal started or a
    // permission given since is found on the next "actualize". KWin's own interface comes first
    // where it grants it: no pointer in the picture, no file, no question.
    std::string kwinProblem;
    try {
        const QImage picture = KWinScreenShot::Capture(desktop_);
        if (CopyPrimaryOutput(picture, core::Rect::FromSize({picture.width(), picture.height()}), destination, desktop_))
            return false;
        kwinProblem = "its picture was empty";
    } catch (const KWinScreenShot::Unavailable& e) {
        kwinProblem = e.what();
    }
    // A refusal is the user's answer and says so itself.
    std::string portalProblem;
    try {
        return PortalScreenshot::Capture(destination, desktop_, notice);
    } catch (const PortalScreenshot::Unavailable& e) {
        portalProblem = e.what();
    }
    std::string message = "Pixelmoth cannot read the screen on " + DesktopName() + ".";
    if (desktop_ == Desktop::XWayland)
        message += " It runs through XWayland here, where the screen reads as black; start it as a Wayland program "
                   "(with WAYLAND_DISPLAY set and QT_QPA_PLATFORM unset or \"wayland\").";
    message += " Tried: the wlroots screen copy: " + screenCopyProblem_ + "; KWin's screenshot interface: " + kwinProblem +
               "; the desktop portal's screenshot: " + portalProblem + ".";
    throw Exception(message);
}

}  // namespace qtdesktop::wayland
