/*
 * Reduces blocks with plain integer arithmetic, using the full kernel weights. ReduceRowScalar
 * steps three columns per block and is both the whole of BuildPreviewScalar's row work and the
 * tail of the vectorised rows, so it must accept a count of 0, for which it writes nothing.
 */
#include <cstdint>

#include "core/Preview.h"
#include "core/PreviewKernels.h"

namespace core {

namespace {

std::uint32_t ReduceBlock(const std::uint32_t* const rows[3]) {
    std::int32_t blue = 0;
    std::int32_t green = 0;
    std::int32_t red = 0;
    std::int32_t weight = 0;
    for (int dy = 0; dy < 3; ++dy) {
        for (int dx = 0; dx < 3; ++dx) {
            const PixelWord w{rows[dy][dx]};
            const std::int32_t k = ReductionKernel[dy][dx];
            blue += k * w.Blue();
            green += k * w.Green();
            red += k * w.Red();
            // Adds up to 620 over the nine pixels, so the divisor follows from the weights really
            // used.
            weight += k;
        }
    }
    // A block of all 255 gives 158100 / 620 = 255, so the narrowing to a byte loses nothing.
    return PixelWord::FromRgb(static_cast<std::uint8_t>(red / weight), static_cast<std::uint8_t>(green / weight),
                              static_cast<std::uint8_t>(blue / weight))
        .bits;
}

}  // namespace

void ReduceRowScalar(const std::uint32_t* top, const std::uint32_t* middle, const std::uint32_t* bottom,
                     std::uint32_t* out, std::int32_t blocks) {
    for (std::int32_t x = 0; x < blocks; ++x) {
        const std::uint32_t* const rows[3] = {top + 3 * x, middle + 3 * x, bottom + 3 * x};
        out[x] = ReduceBlock(rows);
    }
}

void BuildPreviewScalar(ImageView source, ImageView destination) {
    ReduceImage(ReduceRowScalar, source, destination);
}

}  // namespace core
