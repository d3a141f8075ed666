#include "platform/qt/wayland/WaylandCapture.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>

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

// A 64-bit digest of every pixel: four interleaved multiply-xor lanes (so the read, not the
// multiplications, sets the pace), folded together at the end.
std::uint64_t PictureDigest(core::ImageView picture) {
    constexpr std::uint64_t kPrime = 0x100000001B3ull;
    std::uint64_t lanes[4] = {0xCBF29CE484222325ull, 0x84222325CBF29CE4ull, 0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full};
    for (std::int32_t y = 0; y < picture.Height(); ++y) {
        const std::uint32_t* row = picture.Row(y);
        std::int32_t x = 0;
        for (; x + 4 <= picture.Width(); x += 4)
            for (int lane = 0; lane < 4; ++lane) lanes[lane] = (lanes[lane] ^ row[x + lane]) * kPrime;
        for (; x < picture.Width(); ++x) lanes[0] = (lanes[0] ^ row[x]) * kPrime;
    }
    std::uint64_t digest = 0;
    for (const std::uint64_t lane : lanes) digest = (digest ^ lane ^ (lane >> 29)) * 0xBF58476D1CE4E5B9ull;
    return digest;
}

}  // namespace

WaylandCapture::WaylandCapture(Desktop desktop, std::shared_ptr<WaylandOutputs> outputs) : desktop_(desktop) {
    screenCopy_ = WaylandScreenCopy::Connect(std::move(outputs), screenCopyProblem_);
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
    // Compared by a digest, so that no second screen-sized picture is kept.
    std::uint64_t previous = PictureDigest(destination);
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            CaptureOnce(destination, false);
        } catch (const Exception&) {
            // `destination` still holds the capture before, which did succeed (in part only, where
            // the failed one broke off in the middle of its reading).
            return;
        }
        const std::uint64_t digest = PictureDigest(destination);
        if (digest == previous) return;
        previous = digest;
    }
}

std::unique_ptr<platform::CaptureMemory> WaylandCapture::LendCaptureMemory(core::Size screen) {
    return screenCopy_ ? screenCopy_->LendBuffer(screen) : nullptr;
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
        KWinScreenShot::Capture(desktop_, destination);
        return false;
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
