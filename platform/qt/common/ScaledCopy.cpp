/*
 * Resizes 32-bit pixels by picking, never blending: the source column of each destination column
 * is worked out once, then each row is copied whole where the widths match or gathered pixel by
 * pixel where they differ.
 */
#include "platform/qt/common/ScaledCopy.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qtdesktop {

namespace {

// The source index under the start of scaled pixel `i` of `scaled`: floor(i * source / scaled).
std::int32_t SourceIndex(std::int32_t i, std::int32_t source, std::int32_t scaled) {
    // The product is formed in 64 bits because i * source can exceed 32. With source 5 and scaled
    // 3, i = 0, 1, 2 give 0, 1, 3; i below scaled keeps the result below source.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(i) * source / scaled);
}

}  // namespace

void CopyScaled(PixelRows source, core::Size scaled, core::ImageView destination) {
    if (source.top == nullptr || source.size.width <= 0 || source.size.height <= 0 || scaled.width <= 0 ||
        scaled.height <= 0)
        return;
    const std::int32_t width = std::min(destination.Width(), scaled.width);
    const std::int32_t height = std::min(destination.Height(), scaled.height);
    if (width <= 0 || height <= 0) return;
    const bool sameWidth = scaled.width == source.size.width;
    std::vector<std::int32_t> columns;
    if (!sameWidth) {
        columns.resize(static_cast<std::size_t>(width));
        for (std::int32_t x = 0; x < width; ++x) columns[x] = SourceIndex(x, source.size.width, scaled.width);
    }
    for (std::int32_t y = 0; y < height; ++y) {
        // The stride is signed, so a picture stored bottom-up is read with `top` at its last row
        // in memory and a negative stride.
        const std::uint32_t* from = source.top + SourceIndex(y, source.size.height, scaled.height) * source.stride;
        std::uint32_t* to = destination.Row(y);
        if (sameWidth) {
            std::memcpy(to, from, static_cast<std::size_t>(width) * sizeof(std::uint32_t));
        } else {
            for (std::int32_t x = 0; x < width; ++x) to[x] = from[columns[x]];
        }
    }
}

}  // namespace qtdesktop
