#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Geometry.h"
#include "core/ImageView.h"

namespace qtdesktop {

// Pixel words to read: `size` of them, rows `stride` words apart.
struct PixelRows {
    const std::uint32_t* top = nullptr;
    std::ptrdiff_t stride = 0;
    core::Size size{};
};

// Copies `source` resized to `scaled` onto `destination` from its top-left corner: each pixel of
// the scaled picture takes the source pixel under its top-left corner, so a picture scaled up by
// a whole factor from `scaled` comes back exactly and equal sizes are a plain copy. Pixels of
// `destination` beyond the scaled picture keep their value.
void CopyScaled(PixelRows source, core::Size scaled, core::ImageView destination);

}  // namespace qtdesktop
