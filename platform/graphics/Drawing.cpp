#include "platform/graphics/Drawing.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "platform/graphics/EnlargedRow.h"

namespace platform {
namespace {

using core::ImageView;
using core::PixelWord;
using core::Rect;

// How one axis of a stretching copy maps destination positions to source positions. Lengths are
// 64-bit because right - left of two extreme 32-bit coordinates does not fit 32 bits, and the
// product in SourceOf is unsigned because it can exceed 2^63.
class AxisMap {
public:
    // Both ranges exclude their high end. The destination range must not be empty, because
    // SourceOf divides by its length.
    AxisMap(std::int32_t destinationLow, std::int32_t destinationHigh, std::int32_t sourceLow, std::int32_t sourceHigh)
        : destinationLow_(destinationLow),
          destinationLength_(std::int64_t{destinationHigh} - destinationLow),
          sourceLow_(sourceLow),
          sourceLength_(std::int64_t{sourceHigh} - sourceLow) {}

    bool IsOneToOne() const { return destinationLength_ == sourceLength_; }

    // Requires destinationLow <= p < destinationHigh.
    std::int64_t SourceOf(std::int32_t p) const {
        // The precondition makes the offset non-negative, so the conversion to unsigned keeps its
        // value.
        const auto offset = static_cast<std::uint64_t>(std::int64_t{p} - destinationLow_);
        if (IsOneToOne()) return sourceLow_ + static_cast<std::int64_t>(offset);
        // Multiplying before dividing keeps the fraction until the end: mapping 10 positions onto
        // 5, offset 3 gives 3 * 5 / 10 = 1. Both factors are below 2^32, so the product fits 64
        // unsigned bits.
        const auto scaled = offset * static_cast<std::uint64_t>(sourceLength_) / static_cast<std::uint64_t>(destinationLength_);
        return sourceLow_ + static_cast<std::int64_t>(scaled);
    }

    bool IsEnlarging() const { return destinationLength_ > sourceLength_; }

    // Calls visit(p, SourceOf(p)) for every p in [low, high) in order, each source from the one
    // before by whole steps and a carried remainder, so that only the first costs a division.
    // Requires destinationLow <= low and high <= destinationHigh.
    template <class Visit>
    void ForEachSource(std::int32_t low, std::int32_t high, Visit visit) const {
        if (low >= high) return;
        const auto length = static_cast<std::uint64_t>(destinationLength_);
        const auto step = static_cast<std::uint64_t>(sourceLength_) / length;
        const auto stepRemainder = static_cast<std::uint64_t>(sourceLength_) % length;
        const auto offset = static_cast<std::uint64_t>(std::int64_t{low} - destinationLow_);
        std::int64_t source = SourceOf(low);
        std::uint64_t remainder = offset * static_cast<std::uint64_t>(sourceLength_) % length;
        for (std::int32_t p = low;;) {
            visit(p, source);
            if (++p == high) break;
            source += static_cast<std::int64_t>(step);
            remainder += stepRemainder;
            if (remainder >= length) {
                remainder -= length;
                ++source;
            }
        }
    }

    // The positions of [low, high) whose source lies in [0, sourceSize). SourceOf never decreases,
    // so they form one run, found by bisection.
    std::pair<std::int32_t, std::int32_t> RunInside(std::int32_t low, std::int32_t high, std::int32_t sourceSize) const {
        // With source positions p - 2 and a source size of 5, the range 0 to 10 narrows to 2 to 7:
        // positions 0 and 1 map below zero, and 7 maps to 5, just past the end.
        const std::int32_t first = FirstWhere(low, high, [&](std::int32_t p) { return SourceOf(p) >= 0; });
        // Searching from `first` means that when no position qualifies the result is an empty run,
        // not a reversed one.
        const std::int32_t end = FirstWhere(first, high, [&](std::int32_t p) { return SourceOf(p) >= sourceSize; });
        return {first, end};
    }

private:
    // The first p in [low, high) for which the monotone `holds` is true; `high` if none.
    template <class Predicate>
    static std::int32_t FirstWhere(std::int32_t low, std::int32_t high, Predicate holds) {
        // Every position below lo fails the test and every one from hi on passes. The bounds are
        // 64-bit so that hi - lo cannot overflow, and only positions inside the range are tested,
        // as SourceOf requires.
        std::int64_t lo = low;
        std::int64_t hi = high;
        while (lo < hi) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            if (holds(static_cast<std::int32_t>(mid))) hi = mid;
            else lo = mid + 1;
        }
        return static_cast<std::int32_t>(lo);
    }

    // The low ends are 64-bit too, so offsets are subtracted and added without overflow.
    std::int64_t destinationLow_;
    std::int64_t destinationLength_;
    std::int64_t sourceLow_;
    std::int64_t sourceLength_;
};

// The memory an image's rows occupy, as addresses, lowest first.
std::pair<std::uintptr_t, std::uintptr_t> MemorySpan(const ImageView& image) {
    // In a bottom-up image the last row has the lowest address, so both ends are taken and sorted.
    // The image must not be empty, since its first and last rows are asked for.
    const auto top = reinterpret_cast<std::uintptr_t>(image.Row(0));
    const auto bottom = reinterpret_cast<std::uintptr_t>(image.Row(image.Height() - 1));
    const auto rowBytes = static_cast<std::uintptr_t>(image.Width()) * sizeof(std::uint32_t);
    return {std::min(top, bottom), std::max(top, bottom) + rowBytes};
}

bool SharesMemory(const ImageView& a, const ImageView& b) {
    const auto [aLow, aHigh] = MemorySpan(a);
    const auto [bLow, bHigh] = MemorySpan(b);
    // The high ends are exclusive: images that merely touch in memory do not count as shared.
    return aLow < bHigh && bLow < aHigh;
}

// A top-down copy of `image` held in `storage`.
ImageView CopyOf(const ImageView& image, std::vector<std::uint32_t>& storage) {
    // The returned view points into `storage`, which must outlive it and not be resized meanwhile.
    const auto width = static_cast<std::size_t>(image.Width());
    storage.resize(width * static_cast<std::size_t>(image.Height()));
    for (std::int32_t y = 0; y < image.Height(); ++y) {
        std::memcpy(storage.data() + width * static_cast<std::size_t>(y), image.Row(y), width * sizeof(std::uint32_t));
    }
    return ImageView(storage.data(), image.Width(), image.Height(), core::RowOrder::TopDown);
}

// A row copied with `mask` set in every word; a plain block copy when the mask is empty.
void CopyRow(std::uint32_t* out, const std::uint32_t* in, std::size_t count, std::uint32_t mask) {
    if (mask == 0) {
        std::memcpy(out, in, count * sizeof(std::uint32_t));
        return;
    }
    for (std::size_t k = 0; k < count; ++k) out[k] = in[k] | mask;
}

Rect ClippedArea(const ImageView& destination, const Rect& rect, const Rect& clip) {
    if (rect.IsEmpty() || destination.IsEmpty()) return {};
    return rect.Intersected(clip).Intersected(destination.Bounds());
}

// Rectangle bounds computed in 64 bits and brought back inside `outer`, so thick outlines of
// rectangles near the ends of the 32-bit range cannot overflow.
Rect Inside(const Rect& outer, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    // Clamping happens before narrowing, so the cast always receives a value within the 32-bit
    // range.
    auto clampTo = [](std::int64_t v, std::int32_t low, std::int32_t high) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, low, high));
    };
    return Rect::FromLTRB(clampTo(left, outer.left, outer.right), clampTo(top, outer.top, outer.bottom),
                          clampTo(right, outer.left, outer.right), clampTo(bottom, outer.top, outer.bottom));
}

Rect Outline(ImageView destination, const Rect& rect, PixelWord pixel, const Rect& clip, std::int32_t width) {
    if (rect.IsEmpty()) return {};
    // Widths below 1 draw as 1. The four sides overlap at the corners, which does no harm because
    // they write the same pixel value.
    const std::int64_t w = std::max(width, 1);
    const Rect sides[] = {
        Inside(rect, rect.left, rect.top, rect.right, rect.top + w),                // top
        Inside(rect, rect.left, std::int64_t{rect.bottom} - w, rect.right, rect.bottom),  // bottom
        Inside(rect, rect.left, rect.top, rect.left + w, rect.bottom),              // left
        Inside(rect, std::int64_t{rect.right} - w, rect.top, rect.right, rect.bottom),    // right
    };
    // The union also spans the untouched middle, so it bounds the written pixels rather than
    // listing them.
    Rect written;
    for (const Rect& side : sides) written = written.United(FillRect(destination, side, pixel, clip));
    return written;
}

}  // namespace

Rect StretchCopy(ImageView destination, Rect destinationRect, ImageView source, Rect sourceRect, Rect clip,
                 FourthByte fourth) {
    if (sourceRect.IsEmpty() || source.IsEmpty()) return {};
    const Rect area = ClippedArea(destination, destinationRect, clip);
    if (area.IsEmpty()) return {};

    const AxisMap columns(destinationRect.left, destinationRect.right, sourceRect.left, sourceRect.right);
    const AxisMap rows(destinationRect.top, destinationRect.bottom, sourceRect.top, sourceRect.bottom);
    const auto [x0, x1] = columns.RunInside(area.left, area.right, source.Width());
    const auto [y0, y1] = rows.RunInside(area.top, area.bottom, source.Height());
    if (x0 >= x1 || y0 >= y1) return {};

    std::vector<std::uint32_t> aliasStorage;
    if (SharesMemory(destination, source)) source = CopyOf(source, aliasStorage);

    const auto count = static_cast<std::size_t>(x1 - x0);
    const std::size_t rowBytes = count * sizeof(std::uint32_t);
    const bool oneToOneColumns = columns.IsOneToOne();
    const auto firstSourceColumn = static_cast<std::ptrdiff_t>(columns.SourceOf(x0));
    const auto mask = static_cast<std::uint32_t>(fourth);

    // Computed once per call so that no pixel costs a division. Kept between calls: a tracked
    // pointer move stretches the magnifier image on every event. Enlarging, most of a row goes
    // eight pixels per step (EnlargedRow.h) where the processor allows; the rest, and every
    // reducing row, is a load through the column map per pixel.
    thread_local std::vector<std::int32_t> columnMap;
    thread_local std::vector<EightColumns> eights;
    std::size_t columnsInEights = 0;
    if (!oneToOneColumns) {
        columnMap.resize(count);
        columns.ForEachSource(x0, x1, [&](std::int32_t x, std::int64_t sourceColumn) {
            columnMap[static_cast<std::size_t>(x - x0)] = static_cast<std::int32_t>(sourceColumn);
        });
        if (columns.IsEnlarging()) {
            GroupInEights(columnMap, source.Width(), eights);
            columnsInEights = 8 * eights.size();
        }
    }

    std::int64_t previousSourceRow = -1;
    const std::uint32_t* previousOut = nullptr;
    rows.ForEachSource(y0, y1, [&](std::int32_t y, std::int64_t sourceRow) {
        std::uint32_t* out = destination.Row(y) + x0;
        const std::uint32_t* in = source.Row(static_cast<std::int32_t>(sourceRow));
        if (sourceRow == previousSourceRow) {
            std::memcpy(out, previousOut, rowBytes);
        } else if (oneToOneColumns) {
            CopyRow(out, in + firstSourceColumn, count, mask);
        } else {
            if (columnsInEights > 0) StretchRowInEights(out, in, eights.data(), eights.size(), mask);
            const std::int32_t* map = columnMap.data();
            for (std::size_t k = columnsInEights; k < count; ++k) out[k] = in[map[k]] | mask;
        }
        previousSourceRow = sourceRow;
        previousOut = out;
    });
    return Rect::FromLTRB(x0, y0, x1, y1);
}

Rect FillRect(ImageView destination, Rect rect, PixelWord pixel, Rect clip) {
    const Rect area = ClippedArea(destination, rect, clip);
    if (area.IsEmpty()) return {};
    const auto count = static_cast<std::size_t>(area.Width());
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        std::fill_n(destination.Row(y) + area.left, count, pixel.bits);
    }
    return area;
}

Rect FrameRect(ImageView destination, Rect rect, PixelWord pixel, Rect clip) {
    return Outline(destination, rect, pixel, clip, 1);
}

Rect Rectangle(ImageView destination, Rect rect, PixelWord outline, PixelWord interior, Rect clip,
               std::int32_t outlineWidth) {
    if (rect.IsEmpty()) return {};
    const std::int64_t w = std::max(outlineWidth, 1);
    // With edges at 0 and 10 and a width of 3, the interior runs from 3 to 7. The sums are 64-bit
    // because w is, and Inside brings them back within rect.
    const Rect inner = Inside(rect, rect.left + w, rect.top + w, rect.right - w, rect.bottom - w);
    const Rect filled = FillRect(destination, inner, interior, clip);
    return filled.United(Outline(destination, rect, outline, clip, outlineWidth));
}

core::ColorValue ReadColor(ImageView image, core::Point p) {
    // Checked before At, so a point outside yields the failure value instead of a memory read.
    if (!image.Bounds().Contains(p)) return core::ColorValue::Failure();
    return core::ToColorValue(image.At(p.x, p.y));
}

}  // namespace platform
