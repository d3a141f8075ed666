#pragma once

#include <windows.h>

#include <memory>

#include "core/Geometry.h"
#include "core/ImageView.h"
#include "platform/win32/DibSection.h"

namespace win32desktop {

// Reads the primary display through the desktop window's device context into a 32-bit DIB
// section kept between captures while the screen keeps its size.
class ScreenCapture {
public:
    static core::Size PrimaryScreenSize();
    // Copies the display from screen point (0, 0) into `destination`, as far as both reach.
    void CopyInto(core::ImageView destination);

private:
    std::unique_ptr<DibSection> buffer_;
};

}  // namespace win32desktop
