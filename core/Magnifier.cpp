#include "core/Magnifier.h"

#include <algorithm>
#include <cstdint>

namespace core {

namespace {

// The part [first, last) of the window's offsets 0..windowLength-1 whose source coordinate
// origin + offset lies inside 0..sourceLength-1. Computed in 64 bits so that origins near the
// ends of the 32-bit range cannot overflow; empty when first >= last.
struct Span {
    std::int64_t first;
    std::int64_t last;
};

Span VisibleSpan(std::int32_t origin, std::int32_t windowLength, std::int32_t sourceLength) {
    const std::int64_t o = origin;
    return {std::max<std::int64_t>(0, -o), std::min<std::int64_t>(windowLength, std::int64_t{sourceLength} - o)};
}

}  // namespace

void ExtractMagnifier(ImageView source, std::int32_t left, std::int32_t top, ImageView target) {
    if (target.IsEmpty()) return;

    for (std::int32_t y = 0; y < target.Height(); ++y) std::fill_n(target.Row(y), target.Width(), 0u);

    // The window is one pixel smaller than the target each way, so the last column and row stay black.
    const Span columns = VisibleSpan(left, target.Width() - 1, source.Width());
    const Span rows = VisibleSpan(top, target.Height() - 1, source.Height());
    if (columns.first >= columns.last || rows.first >= rows.last) return;

    const auto count = static_cast<std::ptrdiff_t>(columns.last - columns.first);
    for (std::int64_t j = rows.first; j < rows.last; ++j) {
        const std::uint32_t* from = source.Row(static_cast<std::int32_t>(top + j)) + (left + columns.first);
        std::copy_n(from, count, target.Row(static_cast<std::int32_t>(j)) + columns.first);
    }
}

}  // namespace core
