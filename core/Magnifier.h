#pragma once

#include <cstdint>

#include "core/ImageView.h"

namespace core {

// Rewrites every pixel of `target`: pixel (i, j) for i < W - 1 and j < H - 1 is source pixel
// (left + i, top + j) where that lies inside the source, black elsewhere; the last column and
// the last row are always black. W and H are the target's size, read on every call.
void ExtractMagnifier(ImageView source, std::int32_t left, std::int32_t top, ImageView target);

}  // namespace core
