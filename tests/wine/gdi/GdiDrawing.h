#pragma once

#include <cstdint>
#include <vector>

#include "DrawingCase.h"

namespace gdicheck {

// The same as DrawWithLayer, drawn by GDI on 32-bit DIB sections in memory device contexts.
std::vector<std::uint32_t> DrawWithGdi(const DrawingCase& drawing);

// GetPixel at `p` of a memory context holding a DIB section of `size` filled with SourcePixel.
std::uint32_t ReadBitmapWithGdi(core::Size size, core::Point p);

}  // namespace gdicheck
