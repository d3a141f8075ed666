/*
 * Does 32-bit integer arithmetic on pixel positions, sizes and rectangles, all plain values usable
 * in constant expressions. Edges are stored as given, never reordered, so crossed edges simply
 * count as empty. Sums and differences must fit in 32 bits, as nothing here widens or clamps them.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace core {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend constexpr bool operator==(Point, Point) = default;
};

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend constexpr bool operator==(Size, Size) = default;
};

// Right and bottom are exclusive: (0, 0, 3, 2) covers columns 0..2 and rows 0..1.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    static constexpr Rect FromLTRB(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) { return {l, t, r, b}; }
    // Point (10, 20) with size 3 x 2 gives (10, 20, 13, 22): the last column is 12, the last row
    // 21.
    static constexpr Rect FromPointSize(Point p, Size s) { return {p.x, p.y, p.x + s.width, p.y + s.height}; }
    static constexpr Rect FromSize(Size s) { return {0, 0, s.width, s.height}; }

    // Negative when the edges are crossed, so check IsEmpty() before using it as a count.
    constexpr std::int32_t Width() const { return right - left; }
    constexpr std::int32_t Height() const { return bottom - top; }
    constexpr Size GetSize() const { return {Width(), Height()}; }
    constexpr Point TopLeft() const { return {left, top}; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    // An empty r is contained wherever its edges lie, even in an empty rectangle.
    constexpr bool Contains(const Rect& r) const {
        return r.IsEmpty() || (r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom);
    }
    constexpr Rect Translated(std::int32_t dx, std::int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }

    // The empty result is normalised to (0, 0, 0, 0) so that empty rectangles compare equal.
    constexpr Rect Intersected(const Rect& o) const {
        // Operands apart cross the edges: columns 0..2 and 5..7 give left 5, right 3, hence empty.
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
        return r.IsEmpty() ? Rect{} : r;
    }
    // Smallest rectangle holding both; an empty operand does not widen the result.
    constexpr Rect United(const Rect& o) const {
        // Without these two returns, uniting (0, 0, 0, 0) with (5, 5, 8, 8) would stretch the
        // result to the origin.
        if (IsEmpty()) return o.IsEmpty() ? Rect{} : o;
        if (o.IsEmpty()) return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace core
