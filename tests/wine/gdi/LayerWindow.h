#pragma once

#include <cstdint>
#include <memory>

#include "core/Geometry.h"

namespace gdicheck {

// A form of the layer on the real desktop (the Win32 backend), with a native edit box on it and a
// picture filling its client area, shown and painted the way the program's window is.
class LayerWindow {
public:
    static constexpr core::Rect kEditBounds{88, 8, 88 + 121, 8 + 21};

    LayerWindow();
    ~LayerWindow();
    LayerWindow(const LayerWindow&) = delete;
    LayerWindow& operator=(const LayerWindow&) = delete;

    std::uintptr_t SystemHandle() const;
    core::Size ClientSize() const;
    // The form canvas's pixel read, as the program reads its own window.
    std::uint32_t Read(core::Point client) const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// The pixel word the form's picture holds at `p`.
std::uint32_t WindowPicturePixel(core::Point p);

}  // namespace gdicheck
