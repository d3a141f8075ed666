#pragma once

#include <windows.h>

#include <cstdint>

#include "core/Geometry.h"
#include "core/ImageView.h"

namespace win32desktop {

// A 32-bit device-independent bitmap selected into a memory device context of its own, so GDI
// can draw to it and from it while its pixels stay addressable.
class DibSection {
public:
    // Throws std::runtime_error when the system cannot make one of that size.
    DibSection(core::Size size, core::RowOrder order);
    ~DibSection();
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    HDC DC() const { return dc_; }
    core::Size Size() const { return view_.GetSize(); }
    // The pixels, row 0 the top row; call GdiFlush before reading what GDI drew.
    core::ImageView View() const { return view_; }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    core::ImageView view_;
};

}  // namespace win32desktop
