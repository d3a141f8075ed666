#pragma once

// The implementations behind BuildPreview, exposed for tests and benchmarks.
// Everything reduces whole 3 x 3 blocks only; see BuildPreview for which blocks those are.

#include <cstdint>

#include "core/ImageView.h"

namespace core {

// Reduces `blocks` consecutive blocks whose three rows start at `top`, `middle` and `bottom`,
// writing one pixel word per block to `out`. Reads exactly 3 * blocks words from each row.
using ReduceRowFunction = void (*)(const std::uint32_t* top, const std::uint32_t* middle,
                                   const std::uint32_t* bottom, std::uint32_t* out, std::int32_t blocks);

// The reference arithmetic, weights 60/75/80 and a true division by 620.
void ReduceRowScalar(const std::uint32_t* top, const std::uint32_t* middle, const std::uint32_t* bottom,
                     std::uint32_t* out, std::int32_t blocks);

// Runs `reduceRow` over every destination row that has a whole block row in the source.
void ReduceImage(ReduceRowFunction reduceRow, ImageView source, ImageView destination);

#if PIXELMOTH_X86_KERNELS
// Bit-identical to ReduceRowScalar; the leftover blocks of a row go through ReduceRowScalar.
void ReduceRowSse2(const std::uint32_t* top, const std::uint32_t* middle, const std::uint32_t* bottom,
                   std::uint32_t* out, std::int32_t blocks);
// Requires a processor with AVX2 (ProcessorHasAvx2()).
void ReduceRowAvx2(const std::uint32_t* top, const std::uint32_t* middle, const std::uint32_t* bottom,
                   std::uint32_t* out, std::int32_t blocks);

bool ProcessorHasAvx2();
void BuildPreviewSse2(ImageView source, ImageView destination);
void BuildPreviewAvx2(ImageView source, ImageView destination);
#endif

}  // namespace core
