/*
 * Copies the primary screen into a caller's image by way of an intermediate bitmap, which is kept
 * between calls and rebuilt only when the screen size changes.
 */
#include "platform/win32/ScreenCapture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace win32desktop {

core::Size ScreenCapture::PrimaryScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

void ScreenCapture::CopyInto(core::ImageView destination) {
    const core::Size screen = PrimaryScreenSize();
    if (screen.width <= 0 || screen.height <= 0 || destination.IsEmpty()) return;
    if (!buffer_ || buffer_->Size() != screen) {
        // Frees the old bitmap before the new one is allocated, so both never take memory at once;
        // if creation throws, the next call starts again from empty.
        buffer_.reset();
        buffer_ = std::make_unique<DibSection>(screen, core::RowOrder::TopDown);
    }

    HWND desktop = GetDesktopWindow();
    HDC screenDC = GetWindowDC(desktop);
    if (screenDC == nullptr) throw std::runtime_error("The screen cannot be read");
    StretchBlt(buffer_->DC(), 0, 0, screen.width, screen.height, screenDC, 0, 0, screen.width, screen.height, SRCCOPY);
    ReleaseDC(desktop, screenDC);
    // GDI may batch drawing, so the copy must be finished before the pixels are read.
    GdiFlush();

    // Only the shared top left area is copied, without scaling: a 1920 x 1080 screen fills a 1280
    // x 720 destination with its top left part.
    const std::int32_t width = std::min(destination.Width(), screen.width);
    const std::int32_t height = std::min(destination.Height(), screen.height);
    for (std::int32_t y = 0; y < height; ++y)
        std::memcpy(destination.Row(y), buffer_->View().Row(y), static_cast<std::size_t>(width) * sizeof(std::uint32_t));
}

}  // namespace win32desktop
