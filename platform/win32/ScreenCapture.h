#pragma once

#include <windows.h>

#include "core/Geometry.h"
#include "core/ImageView.h"

namespace win32desktop {

// Reads the primary display through the desktop window's device context into a 32-bit DIB
// section kept between captures while the screen keeps its size.
class ScreenCapture {
public:
    ScreenCapture() = default;
    ~ScreenCapture();
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    static core::Size PrimaryScreenSize();
    // Copies the display from screen point (0, 0) into `destination`, as far as both reach.
    void CopyInto(core::ImageView destination);

private:
    void EnsureBuffer(core::Size size);
    void ReleaseBuffer();

    HDC bufferDC_ = nullptr;
    HBITMAP buffer_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    const std::uint32_t* bufferBits_ = nullptr;  // top-down
    core::Size bufferSize_;
};

}  // namespace win32desktop
