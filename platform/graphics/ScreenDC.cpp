/*
 * Serves reads of the desktop through the current backend, asking it for the screen size anew
 * rather than relying on a stored one, so a changed display size takes effect at the next read. A
 * capture lands either in the caller's view, when the sizes match, or in the buffer kept here.
 */
#include "platform/graphics/ScreenDC.h"

#include <new>
#include <string>

#include "platform/backend/Backend.h"
#include "platform/base/TPersistent.h"

core::ImageView ScreenDC::SourcePixels() {
    const core::Size size = platform::CurrentBackend().PrimaryScreenSize();
    if (size.width <= 0 || size.height <= 0) return {};
    if (size != captureSize_) {
        try {
            capture_.assign(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0);
        } catch (const std::bad_alloc&) {
            // Buffer and size are cleared together, so the next call sees a mismatch and allocates
            // again instead of using a buffer of the wrong length.
            capture_ = {};
            captureSize_ = {};
            throw EOutOfResources("Not enough memory to capture a screen of " + std::to_string(size.width) +
                                  " x " + std::to_string(size.height) + " pixels");
        }
        captureSize_ = size;
    }
    const core::ImageView view(capture_.data(), size.width, size.height, core::RowOrder::TopDown);
    platform::CurrentBackend().CaptureScreen(view);
    return view;
}

bool ScreenDC::CaptureInto(core::ImageView destination) {
    if (destination.IsEmpty() || destination.GetSize() != platform::CurrentBackend().PrimaryScreenSize()) return false;
    platform::CurrentBackend().CaptureScreen(destination);
    return true;
}

core::Rect ScreenDC::ClipRect() { return core::Rect::FromSize(platform::CurrentBackend().PrimaryScreenSize()); }

bool ScreenDC::IsReadable(core::Point p) { return ClipRect().Contains(p); }
