#include "platform/win32/ScreenCapture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace win32desktop {

ScreenCapture::~ScreenCapture() { ReleaseBuffer(); }

core::Size ScreenCapture::PrimaryScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

void ScreenCapture::EnsureBuffer(core::Size size) {
    if (buffer_ != nullptr && size == bufferSize_) return;
    ReleaseBuffer();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.width;
    info.bmiHeader.biHeight = -size.height;  // top-down, so rows copy straight into the view
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    buffer_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (buffer_ == nullptr)
        throw std::runtime_error("Not enough memory to capture a screen of " + std::to_string(size.width) + " x " +
                                 std::to_string(size.height) + " pixels");
    bufferDC_ = CreateCompatibleDC(nullptr);
    previousBitmap_ = SelectObject(bufferDC_, buffer_);
    bufferBits_ = static_cast<const std::uint32_t*>(bits);
    bufferSize_ = size;
}

void ScreenCapture::ReleaseBuffer() {
    if (bufferDC_ != nullptr) {
        SelectObject(bufferDC_, previousBitmap_);
        DeleteDC(bufferDC_);
    }
    if (buffer_ != nullptr) DeleteObject(buffer_);
    bufferDC_ = nullptr;
    buffer_ = nullptr;
    bufferBits_ = nullptr;
    bufferSize_ = {};
}

void ScreenCapture::CopyInto(core::ImageView destination) {
    const core::Size screen = PrimaryScreenSize();
    if (screen.width <= 0 || screen.height <= 0 || destination.IsEmpty()) return;
    EnsureBuffer(screen);

    HWND desktop = GetDesktopWindow();
    HDC screenDC = GetWindowDC(desktop);
    if (screenDC == nullptr) throw std::runtime_error("The screen cannot be read");
    StretchBlt(bufferDC_, 0, 0, screen.width, screen.height, screenDC, 0, 0, screen.width, screen.height, SRCCOPY);
    ReleaseDC(desktop, screenDC);
    GdiFlush();

    const std::int32_t width = std::min(destination.Width(), screen.width);
    const std::int32_t height = std::min(destination.Height(), screen.height);
    for (std::int32_t y = 0; y < height; ++y)
        std::memcpy(destination.Row(y), bufferBits_ + static_cast<std::ptrdiff_t>(y) * screen.width,
                    static_cast<std::size_t>(width) * sizeof(std::uint32_t));
}

}  // namespace win32desktop
