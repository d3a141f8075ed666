/*
 * Fills a view with the primary display's pixels by the first of three ways that works: a server
 * write straight into the screen-sized segment, shared-memory bands, then the toolkit's grab.
 * Capture tries them in that order and drops either of the first two when it fails, so later calls
 * start further down. Whether shm_ is null also decides what InUse and CanUseSegment report.
 */
#include "platform/qt/x11/ScreenCapture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/qt/common/PrimaryScreen.h"
#include "platform/qt/x11/CaptureSegment.h"
#include "platform/qt/x11/ShmScreenCapture.h"

namespace qtdesktop {

namespace {

// This capture serves every desktop but Wayland, where the toolkit names the primary display.
core::Rect PrimaryOnRoot() { return PrimaryScreenRect(Desktop::X11); }

}  // namespace

ScreenCapture::ScreenCapture(X11Connection* connection, Method preferred) {
    if (connection != nullptr && preferred == Method::SharedMemory) shm_ = ShmScreenCapture::Create(*connection);
}

// Defaulted here because unique_ptr needs the complete ShmScreenCapture to delete it, and the
// header only declares that type.
ScreenCapture::~ScreenCapture() = default;

ScreenCapture::Method ScreenCapture::InUse() const { return shm_ ? Method::SharedMemory : Method::ToolkitGrab; }

bool ScreenCapture::CanUseSegment() const { return shm_ && shm_->DeliversPixelWords(); }

void ScreenCapture::ReleaseBands() {
    if (shm_) shm_->Release();
}

void ScreenCapture::Capture(core::ImageView destination) {
    // The locked pointer keeps the segment alive through the capture; comparing areas rules out
    // one made before the display changed size.
    if (const std::shared_ptr<CaptureSegment> segment = segment_.lock();
        segment && shm_ && segment->Shared() && segment->IsViewOfAll(destination) && segment->Area() == PrimaryOnRoot()) {
        if (segment->Capture()) return;
        // The bands below still write every pixel into it.
        std::fputs("pixelmoth: screen capture into the screen-sized segment failed; capturing in bands\n", stderr);
        segment_.reset();
    }
    if (shm_) {
        if (shm_->Capture(PrimaryOnRoot(), destination)) return;
        std::fputs("pixelmoth: shared-memory screen capture failed; using the toolkit's grab from now on\n", stderr);
        // Only the constructor creates it, so CanUseSegment is false from here on.
        shm_.reset();
    }
    GrabWithToolkit(destination);
}

void ScreenCapture::GrabWithToolkit(core::ImageView destination) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen->geometry().size();
    // Window 0 is the whole display; the area is given relative to the display's corner.
    const QImage image = screen->grabWindow(0, 0, 0, size.width(), size.height()).toImage().convertToFormat(QImage::Format_RGB32);
    // The smaller size bounds the copy: a 1920-wide view of a 2560-wide image takes 1920 pixels
    // per row.
    const std::int32_t width = std::min(destination.Width(), image.width());
    const std::int32_t height = std::min(destination.Height(), image.height());
    for (std::int32_t y = 0; y < height; ++y)
        std::memcpy(destination.Row(y), image.constScanLine(y), static_cast<std::size_t>(width) * sizeof(std::uint32_t));
}

}  // namespace qtdesktop
