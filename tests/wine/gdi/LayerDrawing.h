#pragma once

#include <cstdint>
#include <vector>

#include "DrawingCase.h"

namespace gdicheck {

// The destination's pixel words, top row first and fourth byte cleared, after the layer's
// canvas drew `drawing` on it.
std::vector<std::uint32_t> DrawWithLayer(const DrawingCase& drawing);

// The layer's pixel read at `p` of a bitmap of `size` filled with SourcePixel.
std::uint32_t ReadBitmapWithLayer(core::Size size, core::Point p);

}  // namespace gdicheck
