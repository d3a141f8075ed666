/*
 * Measures and draws text in fixed cells, one per byte. DrawText first cuts the text's area down
 * to what may be drawn, then asks GlyphInks about the pixels of the cells that remain. MeasureText
 * supplies that area, so drawing never leaves the measured size.
 */
#include "platform/graphics/BitmapFont.h"

#include <cstdint>
#include <limits>

#include "platform/graphics/BitmapFontGlyphs.h"

namespace platform {

namespace {

using namespace bitmap_font;

const GlyphRows& GlyphOf(char c) {
    // Substituted before the subtraction below, which keeps the index inside the table; where char
    // is signed, bytes from 0x80 up arrive negative and are caught by the first test.
    if (c < kFirstChar || c > kLastChar) c = '?';
    return kGlyphs[c - kFirstChar];
}

// Text so long that its width overflows is cut where the 32-bit range ends; nothing beyond it
// lies on any surface.
std::int32_t TextWidth(std::size_t length) {
    // Limiting the cell count rather than the product means the multiplication cannot overflow.
    constexpr auto kMaxCells = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / kCellWidth);
    return static_cast<std::int32_t>(length < kMaxCells ? length : kMaxCells) * kCellWidth;
}

}  // namespace

core::Size MeasureText(std::string_view text) { return {TextWidth(text.size()), kCellHeight}; }

bool GlyphInks(char c, core::Point cell) {
    if (cell.x < 0 || cell.y < 0 || cell.x >= kCellWidth || cell.y >= kCellHeight) return false;
    // The highest bit is the leftmost pixel: column 0 tests 0x80, column 3 tests 0x10.
    return (GlyphOf(c)[static_cast<std::size_t>(cell.y)] & (0x80u >> cell.x)) != 0;
}

core::Rect DrawText(core::ImageView destination, core::Point origin, std::string_view text, core::PixelWord ink,
                    bool underline, core::Rect clip) {
    const core::Rect drawable = destination.Bounds().Intersected(clip);
    const core::Rect textArea = core::Rect::FromPointSize(origin, MeasureText(text)).Intersected(drawable);
    core::Rect written;
    if (textArea.IsEmpty()) return written;
    auto put = [&](std::int32_t x, std::int32_t y) {
        destination.Set(x, y, ink);
        written = written.United(core::Rect::FromLTRB(x, y, x + 1, y + 1));
    };
    // Only the cells that reach into the drawable area are visited, however long the text.
    const std::int64_t firstCell = (std::int64_t{textArea.left} - origin.x) / kCellWidth;
    // The right edge is exclusive, hence the - 1. With cells 8 wide, origin 10 and a visible span
    // of 20 to 30, cells 10 / 8 = 1 to 19 / 8 = 2 are visited.
    const std::int64_t lastCell = (std::int64_t{textArea.right} - 1 - origin.x) / kCellWidth;
    for (std::int64_t cell = firstCell; cell <= lastCell; ++cell) {
        const std::int64_t cellLeft = origin.x + cell * kCellWidth;
        const char c = text[static_cast<std::size_t>(cell)];
        for (std::int32_t y = textArea.top; y < textArea.bottom; ++y) {
            const std::int32_t row = y - origin.y;
            for (std::int32_t column = 0; column < kCellWidth; ++column) {
                const std::int64_t x = cellLeft + column;
                // The first and last visited cells may be only partly visible.
                if (x < textArea.left || x >= textArea.right) continue;
                // The underline row is inked across the full cell, blanks included, so the line
                // has no gaps.
                if ((underline && row == kAscent) || GlyphInks(c, {column, row})) put(static_cast<std::int32_t>(x), y);
            }
        }
    }
    return written;
}

}  // namespace platform
