#pragma once

#include <string_view>

#include "core/Geometry.h"
#include "core/ImageView.h"
#include "core/PixelWord.h"

// The layer's one text face: a fixed-cell bitmap font built in, so that every backend shows the
// same text pixels. Each byte of a text takes one cell; bytes outside printable ASCII show as '?'.
// The font's name, height, weight and slant are not looked at.
namespace platform {

// Width is the number of bytes times the cell width, height one cell, for any text.
core::Size MeasureText(std::string_view text);

// Whether the glyph of `c` inks cell pixel (x, y); false outside the cell.
bool GlyphInks(char c, core::Point cell);

// Writes the ink of `text` (and, when `underline`, the whole first row below the baseline) in
// `ink`, with the first cell's top-left corner at `origin`; every other pixel keeps its value.
// Nothing is written outside `destination` or `clip`. Returns the smallest rectangle holding the
// pixels written, empty when none.
core::Rect DrawText(core::ImageView destination, core::Point origin, std::string_view text, core::PixelWord ink,
                    bool underline, core::Rect clip);

}  // namespace platform
