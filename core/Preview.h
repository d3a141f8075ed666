#pragma once

#include <array>
#include <cstdint>

#include "core/ImageView.h"

namespace core {

inline constexpr std::int32_t PreviewFactor = 3;
inline constexpr std::int32_t ReductionDivisor = 620;

// Weights of the 3 x 3 block, [dy][dx]; they sum to ReductionDivisor.
inline constexpr std::array<std::array<std::int32_t, 3>, 3> ReductionKernel = {{
    {60, 75, 60},
    {75, 80, 75},
    {60, 75, 60},
}};

// Every destination pixel becomes the weighted mean (truncated) of the 3 x 3 source block
// at (3x, 3y), per channel, with a zero fourth byte. Source and destination must be distinct.
// Uses the fastest implementation the processor supports; all are bit-identical.
//
// A destination larger than a third of the source is not refused: only the blocks lying wholly
// inside the source are reduced, and destination columns x with 3x + 2 >= source width and rows
// y with 3y + 2 >= source height are left untouched, so nothing outside the source is read.
// A destination of width or height 0 reads and writes nothing.
void BuildPreview(ImageView source, ImageView destination);

// The portable reference the vectorised versions are checked against.
void BuildPreviewScalar(ImageView source, ImageView destination);

}  // namespace core
